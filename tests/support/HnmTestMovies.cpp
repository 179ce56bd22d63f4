/*
 * Builds a whole movie in memory: the sound is made and split first, then each frame's flat grey
 * picture is encoded and recorded with its sound chunk, if it has one.
 */
#include "tests/support/HnmTestMovies.h"

#include "tests/support/HnmWriter.h"
#include "tests/support/OggWriter.h"
#include "tests/support/SoundSamples.h"

namespace {

constexpr uint32_t kRate = 22050;

}  // namespace

// Levels run from 30 to 230 and repeat every 11 frames: frame 12 gives 50.
uint8_t HnmTestLevel(int32_t frame) { return uint8_t(30 + 20 * (frame % 11)); }

std::vector<uint8_t> MakeHnmTestMovie(const HnmTestMovie& movie)
{
    CHnmWriter writer(movie.width, movie.height, movie.framePeriod);
    // A period of 8 gives 25 frames a second, and so 882 samples a frame.
    const float rate = movie.framePeriod ? 200.0f / float(movie.framePeriod) : 15.0f;
    uint32_t perFrame = uint32_t(float(kRate) / rate);
    perFrame &= ~1u;  // mono APC codes come in pairs
    std::vector<std::vector<uint8_t>> sound;
    if (movie.sound == HnmTestSound::kApc) {
        writer.SetSound(1);
        // Chunk n carries frame n + 31, so the sound must outlast the pictures.
        const auto samples = MakeTone(perFrame * uint32_t(movie.frames + 32), 1, kRate, 440, 8000);
        sound = SplitApcForMovie(samples, kRate, false, perFrame, movie.frames);
    } else if (movie.sound == HnmTestSound::kVorbis) {
        writer.SetSound(1);
        // Chunk n reaches to the end of n + 33 frames of sound, which makes the last one need
        // frames + 32.
        const auto samples = MakeTone(perFrame * uint32_t(movie.frames + 33), 2, kRate, 440, 8000);
        sound = SplitOggForMovie(EncodeOgg(samples, 2, kRate), perFrame, movie.frames);
    }
    const size_t pixels = size_t(movie.width) * movie.height * 3;
    for (int32_t f = 0; f < movie.frames; ++f) {
        const std::vector<uint8_t> grey(pixels, HnmTestLevel(f));
        std::vector<CHnmWriter::Chunk> record = {{"JP", 0, EncodeMovieJpeg(grey, movie.width, movie.height)}};
        if (size_t(f) < sound.size() && !sound[size_t(f)].empty())
            record.push_back({movie.sound == HnmTestSound::kApc ? "BB" : "OG", 0, sound[size_t(f)]});
        writer.AddRecord(record);
    }
    return writer.Build();
}
