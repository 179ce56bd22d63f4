#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The argument texts of the game's command words. Numbers are read in
// order; a missing or malformed field keeps its starting value and so does
// every field after it. Words are whole runs of non-blank characters, of
// any length.
namespace WordArguments {

// "R=%d G=%d B=%d A=%d", fields from 0, packed with PackColor.
uint32_t FilterColour(const std::string& text);
// "%d %d %d" (red, green, blue), fields from 0, packed opaque.
uint32_t TextColour(const std::string& text);
// "key value": the text before the first blank and the first word after
// it; none without a blank or without a value.
struct Setting {
    std::string key;
    std::string value;
};
std::optional<Setting> ProfileSetting(const std::string& text);
// "%d %d %d %d": the text and the three button labels; -1 for a missing one.
std::array<int32_t, 4> MsgBoxNumbers(const std::string& text);
// "%d %d": frame and milliseconds, from 0.
std::array<int32_t, 2> FrameTime(const std::string& text);
// "%d %d %s": frame, string id and the kind word: "off" 0, "dial" 1,
// "text" 3, any other 2.
struct FrameText {
    int32_t frame = 0;
    int32_t id = 0;
    int32_t kind = 2;
};
FrameText ComicsFrameText(const std::string& text);
// "%s %s %s %d": the media kind word, the media file, its picture and a
// value, -1 when missing; the words are empty when missing.
struct MediaLine {
    std::string kind;
    std::string file;
    std::string picture;
    int32_t value = -1;
};
MediaLine Media(const std::string& text);
// The first word; empty when there is none.
std::string FirstWord(const std::string& text);
// "%d", from 0.
int32_t Number(const std::string& text);

}  // namespace WordArguments
