/*
 * Compares decoding through CHnmPlayer with calling the codec directly, for XviD and for JPEG.
 * Twelve pictures are encoded once in both formats, and each encoded frame is kept both as a bare
 * payload and inside a movie file. The player benchmarks walk the movie's records and the others
 * walk the payloads, so the difference between a pair is what the player adds. XviD frames must be
 * decoded in order from the key frame on.
 */
#include <benchmark/benchmark.h>

#include "platform/Jpeg.h"
#include "sound/HnmPlayer.h"
#include "tests/support/HnmWriter.h"

#include <xvid.h>

#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kFrames = 12;

// 640 x 480 pictures as XviD (a key frame, then P-frames) and as JPEG, each in
// its own movie.
struct Movies {
    std::vector<uint8_t> xvidFile, jpegFile;
    std::vector<std::vector<uint8_t>> xvid, jpeg;

    Movies()
    {
        // One encoder serves the whole sequence, because each P-frame is coded against the picture
        // before it.
        CXvidWriter encoder(kWidth, kHeight, 4);
        CHnmWriter xvidMovie(kWidth, kHeight), jpegMovie(kWidth, kHeight);
        for (int32_t f = 0; f < kFrames; ++f) {
            const std::vector<uint8_t> picture = MakeMoviePicture(kWidth, kHeight, f * 8);
            // Only frame 0 is forced to be a key frame. AddRecord takes the payload just stored,
            // so the file and the list hold the same bytes.
            xvid.push_back(encoder.Encode(picture, f == 0));
            jpeg.push_back(EncodeMovieJpeg(picture, kWidth, kHeight, 85));
            xvidMovie.AddRecord({{"XV", 0, xvid.back()}});
            jpegMovie.AddRecord({{"JP", 0, jpeg.back()}});
        }
        xvidFile = xvidMovie.Build();
        jpegFile = jpegMovie.Build();
    }
};

const Movies& TheMovies()
{
    // Encoded on the first call only. The library may run a benchmark function several times to
    // settle its iteration count, and would otherwise encode again each time.
    static const Movies movies;
    return movies;
}

// The movie's frames through the player into 32-bit pixels; items are frames.
void BM_HnmXvidFrames640x480(benchmark::State& state)
{
    const Movies& movies = TheMovies();
    const auto records = HnmRecords(movies.xvidFile);
    // The records come from the shared movie, which is static and so outlives the player.
    CHnmPlayer player;
    player.ReadHeader(movies.xvidFile, kHnmOutput32);
    player.StartCodecs();
    // Each pass starts at the key frame.
    for (auto _ : state) {
        for (size_t f = 0; f < records.size(); ++f)
            player.DecodeFrame(records[f], int32_t(f), nullptr, 0);
        benchmark::DoNotOptimize(player.GetOutput());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_HnmXvidFrames640x480)->Unit(benchmark::kMillisecond);

// The same payloads straight through xvid_decore, for comparison.
void BM_XvidDecoreFrames640x480(benchmark::State& state)
{
    const Movies& movies = TheMovies();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
    // xvidcore has to be initialised before a decoder is created. The structures start zeroed, and
    // each carries the version it was filled in for.
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    // Width and height stay zero, so the decoder takes the picture size from the stream.
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
    // One decoder handles all passes. The key frame that opens the payload list lets it start over
    // after the last P-frame of the pass before.
    for (auto _ : state) {
        for (const std::vector<uint8_t>& payload : movies.xvid) {
            const uint8_t* at = payload.data();
            int left = int(payload.size());
            xvid_dec_stats_t stats{};
            // A call may use up only stream headers and report a type of zero or less. The loop
            // then goes on with the rest: if 30 of 5,000 bytes were used, the next call gets
            // 4,970. It ends once a picture is decoded or the payload is used up.
            do {
                xvid_dec_frame_t frame{};
                frame.version = XVID_VERSION;
                // Asks for each picture at once instead of one call late, which suits a stream
                // read one payload at a time.
                frame.general = XVID_LOWDELAY;
                // The field is not const in xvidcore's interface, hence the cast.
                frame.bitstream = const_cast<uint8_t*>(at);
                frame.length = left;
                frame.output.csp = XVID_CSP_BGRA;
                frame.output.plane[0] = out.data();
                frame.output.stride[0] = kWidth * 4;
                stats = xvid_dec_stats_t{};
                stats.version = XVID_VERSION;
                const int used = xvid_decore(create.handle, XVID_DEC_DECODE, &frame, &stats);
                // Without this exit, a call that fails or uses no bytes would leave the position
                // unchanged and repeat forever.
                if (used <= 0)
                    break;
                at += used, left -= used;
            } while (stats.type <= 0 && left > 0);
        }
        benchmark::DoNotOptimize(out.data());
    }
    xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_XvidDecoreFrames640x480)->Unit(benchmark::kMillisecond);

// JPEG frames through the player into its frame surface (3-byte pixels).
void BM_HnmJpegFrames640x480(benchmark::State& state)
{
    const Movies& movies = TheMovies();
    const auto records = HnmRecords(movies.jpegFile);
    std::vector<uint8_t> surface(size_t(kWidth) * kHeight * 4);
    CHnmPlayer player;
    // With kHnmOutputNone the pictures go to the surface passed to SetOutput, so that call must
    // come before the first DecodeFrame.
    player.ReadHeader(movies.jpegFile, kHnmOutputNone);
    player.StartCodecs();
    player.SetOutput(surface.data(), surface.size());
    for (auto _ : state) {
        for (size_t f = 0; f < records.size(); ++f)
            player.DecodeFrame(records[f], int32_t(f), nullptr, 0);
        benchmark::DoNotOptimize(surface.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_HnmJpegFrames640x480)->Unit(benchmark::kMillisecond);

// The bare JPEG decode of the same payloads.
void BM_JpegDecodeFrames640x480(benchmark::State& state)
{
    const Movies& movies = TheMovies();
    // Same size as the surface in the player's benchmark, 1,228,800 bytes, although rows of 640 *
    // 3 bytes fill only 921,600 of them.
    std::vector<uint8_t> surface(size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        for (const std::vector<uint8_t>& jpeg : movies.jpeg)
            Platform::DecodeJpegBgr(jpeg, surface.data(), kWidth, kHeight, size_t(kWidth) * 3, surface.size());
        benchmark::DoNotOptimize(surface.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_JpegDecodeFrames640x480)->Unit(benchmark::kMillisecond);

}  // namespace
