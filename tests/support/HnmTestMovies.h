#pragma once
#include <cstdint>
#include <vector>

// Small movies for the player's tests: flat pictures whose grey level tells
// the frame, with APC, Ogg Vorbis or no sound.
enum class HnmTestSound { kNone, kApc, kVorbis };

struct HnmTestMovie {
    int32_t frames = 10;
    HnmTestSound sound = HnmTestSound::kNone;
    uint16_t width = 32;
    uint16_t height = 24;
    uint16_t framePeriod = 8;  // 5 ms units: 8 is 25 frames a second, 0 the default 15
};

// The grey level (all three channels) of frame's picture.
uint8_t HnmTestLevel(int32_t frame);
std::vector<uint8_t> MakeHnmTestMovie(const HnmTestMovie& movie);
