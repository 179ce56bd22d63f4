#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One media the player has unlocked for the gallery, as a line of the
// profile's list "Media.ini" gives it: "kind file picture value". The file is
// the picture, the video, the music or the comics script; the picture is the
// thumbnail (and the picture shown while a music plays).
struct GalleryMedia {
    enum Kind : int32_t { kPicture = 0, kVideo = 1, kSound = 2, kComics = 3 };
    // The entry's texts hold at most this many characters, and a list line
    // at most kLongestLine.
    static constexpr size_t kLongestField = 63;
    static constexpr size_t kLongestLine = 254;
    // A list file larger than this is not read: thousands of media lines.
    static constexpr size_t kLargestList = size_t(1) << 20;

    int32_t kind = kPicture;
    std::string file;
    std::string picture;
    int32_t value = -1;

    // "Picture", "Video", "Sound" or "Bd" without regard to case; any other
    // word is a picture.
    static int32_t KindOf(const std::string& word);
    // A media line: none for a line without a kind word, and (with the
    // engine's log line) for a line longer than kLongestLine or a file or
    // picture longer than kLongestField, which would not fit the entry.
    static std::optional<GalleryMedia> Read(const std::string& line);
    // The lines of a list file's bytes, each without its line end ("\n" or
    // "\r\n").
    static std::vector<std::string> SplitLines(std::string_view bytes);
    // The lines of a list file; none (with the engine's log line when it is
    // larger than kLargestList) when it cannot be read.
    static std::optional<std::vector<std::string>> ReadList(const std::string& path);
    // Adds line at the end of the list file (made when absent) unless a line
    // of the file is equal to it, letter case included. False, with the file
    // unchanged, for an empty line, a line holding a line end, or a file that
    // cannot be read or written or is larger than kLargestList.
    static bool AddToList(const std::string& path, const std::string& line);
};
