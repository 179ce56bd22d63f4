/*
 * Times the decoding of ADPCM and Ogg sound into 16-bit stereo PCM. The inputs are tones encoded
 * once and kept in function statics, which each benchmark fetches before its loop, so encoding is
 * never timed. The ADPCM minute is decoded in one call and then in stream-sized segments, both
 * counted in frames. The Ogg sound is read in segments from an archive, read whole from the
 * archive, and read in segments from a loose file by vorbisfile alone. Those three count the same
 * compressed bytes, so their rates compare directly.
 */
#include <benchmark/benchmark.h>

#include "sound/Adpcm.h"
#include "sound/OggReader.h"
#include "tests/support/OggWriter.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/SoundSamples.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kApcSeconds = 60;
// One stream segment of 22050 Hz stereo: 1/32 s rounded up to 4 bytes.
constexpr uint32_t kSegmentBytes = 2760;

// Encoded on the first call and then shared by reference, so both ADPCM benchmarks decode
// identical input.
const std::vector<uint8_t>& ApcMinute()
{
    static const std::vector<uint8_t> apc =
        EncodeApc(MakeTone(kRate * kApcSeconds, 2, kRate, 440, 12000), kRate, true);
    return apc;
}

// 60 s of stereo decoded in one go; the figure to compare with real time is
// seconds of sound per second of decoding (items are frames).
void BM_ApcDecodeWhole60sStereo(benchmark::State& state)
{
    const std::vector<uint8_t>& apc = ApcMinute();
    // Room for the whole minute: 22050 x 60 x 2 = 2,646,000 samples. The decoder is told the size
    // in bytes, hence the doubling in the call.
    std::vector<int16_t> pcm(size_t(kRate) * kApcSeconds * 2);
    for (auto _ : state) {
        Adpcm_Decode(apc.data(), apc.size(), pcm.data(), pcm.size() * 2);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kRate) * kApcSeconds);
    // A rate counter is divided by the measured time. Ten iterations in half a second give 600 /
    // 0.5 = 1200 times real time.
    state.counters["realtime_x"] =
        benchmark::Counter(double(kApcSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApcDecodeWhole60sStereo)->Unit(benchmark::kMillisecond);

// The same minute as a stream reads it: one segment of PCM per call.
void BM_ApcDecodePieces60sStereo(benchmark::State& state)
{
    const std::vector<uint8_t>& apc = ApcMinute();
    std::vector<int16_t> pcm(kSegmentBytes / 2);
    for (auto _ : state) {
        // A fresh state for each iteration, since the previous one has been run down to zero
        // frames.
        AdpcmStreamState decoder;
        Adpcm_StreamDecodeInit(apc.data(), apc.size(), &decoder);
        // The loop relies on each call lowering framesRemaining. At 2760 / 4 = 690 frames a call,
        // the 1,323,000 frames take 1918 calls, and the last has only 270 left to deliver.
        while (decoder.framesRemaining > 0) {
            // The decoder gets the address of this pointer and may move it, so it is set back to
            // the start of the buffer for each segment.
            int16_t* out = pcm.data();
            uint32_t leftOver = 0;
            Adpcm_StreamDecode(&out, &decoder, kSegmentBytes / 4, &leftOver);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kRate) * kApcSeconds);
    state.counters["realtime_x"] =
        benchmark::Counter(double(kApcSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApcDecodePieces60sStereo)->Unit(benchmark::kMillisecond);

// 20 s of 22050 Hz stereo music in an archive and loose.
class COggFiles {
public:
    COggFiles()
    {
        m_ogg = EncodeOgg(MakeTone(kRate * 20, 2, kRate, 440, 9000), 2, kRate);
        m_files.Add("ogg\\Music.ogg", m_ogg);
        // The result is dropped: calling it here keeps any work of a first call out of the timed
        // loops.
        m_files.Archived();
        m_loosePath = m_folder.File("Music.ogg");
        // The loose copy holds exactly the bytes given to the archive, so the readers differ only
        // in how they reach them.
        std::FILE* f = std::fopen(m_loosePath.c_str(), "wb");
        std::fwrite(m_ogg.data(), 1, m_ogg.size(), f);
        std::fclose(f);
    }
    CFileManager& Archived() { return m_files.Archived(); }
    const std::string& LoosePath() const { return m_loosePath; }
    size_t Bytes() const { return m_ogg.size(); }

private:
    std::vector<uint8_t> m_ogg;
    CSoundFiles m_files;
    CTemporaryFolder m_folder;
    std::string m_loosePath;
};

COggFiles& OggFiles()
{
    static COggFiles files;
    return files;
}

void BM_OggFromArchiveThroughOurReader(benchmark::State& state)
{
    COggFiles& files = OggFiles();
    std::vector<uint8_t> pcm(kSegmentBytes);
    for (auto _ : state) {
        OggReaderContext context;
        context.files = &files.Archived();
        uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
        OggStreamOpen("ogg\\Music.ogg", &bytes, &rate, &bits, &channels, &context);
        // Only whole segments are read. 20 s make 1,764,000 bytes of PCM, so 639 segments are read
        // and the last 360 bytes are left.
        for (uint32_t at = 0; at + kSegmentBytes <= bytes; at += kSegmentBytes)
            OggStreamRead(pcm.data(), kSegmentBytes, &context);
        OggClose(&context);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(files.Bytes()));
}
BENCHMARK(BM_OggFromArchiveThroughOurReader)->Unit(benchmark::kMillisecond);

// A static sound's load: the whole sound decoded at the open, then read.
void BM_OggStaticLoadFromArchive(benchmark::State& state)
{
    COggFiles& files = OggFiles();
    std::vector<uint8_t> pcm;
    for (auto _ : state) {
        OggReaderContext context;
        context.files = &files.Archived();
        uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
        OggOpen("ogg\\Music.ogg", &bytes, &rate, &bits, &channels, &context);
        // The size is known only after the open. Later iterations ask for the same size, so only
        // the first one allocates.
        pcm.resize(bytes);
        OggRead(pcm.data(), bytes, &context);
        OggClose(&context);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(files.Bytes()));
}
BENCHMARK(BM_OggStaticLoadFromArchive)->Unit(benchmark::kMillisecond);

void BM_OggLooseThroughVorbisfile(benchmark::State& state)
{
    COggFiles& files = OggFiles();
    std::vector<char> pcm(kSegmentBytes);
    for (auto _ : state) {
        OggVorbis_File decoder;
        ov_fopen(files.LoosePath().c_str(), &decoder);
        // The total is in frames; four bytes each for 16-bit stereo turn it into the byte count
        // the segment loop needs.
        const int64_t bytes = ov_pcm_total(&decoder, -1) * 4;
        for (int64_t at = 0; at + kSegmentBytes <= bytes; at += kSegmentBytes) {
            int done = 0, bitstream = 0;
            while (done < int(kSegmentBytes)) {
                // ov_read often returns less than asked, so the inner loop repeats until the
                // segment is full. The arguments 0, 2, 1 select little-endian, 16-bit, signed
                // samples.
                const long got = ov_read(&decoder, pcm.data() + done, int(kSegmentBytes) - done, 0, 2, 1, &bitstream);
                // Zero means the end of the file and a negative value an error. Leaving the inner
                // loop here prevents an endless wait for a segment that cannot be filled.
                if (got <= 0)
                    break;
                done += int(got);
            }
        }
        // Also closes the file that ov_fopen opened, so iterations do not pile up open files.
        ov_clear(&decoder);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(files.Bytes()));
}
BENCHMARK(BM_OggLooseThroughVorbisfile)->Unit(benchmark::kMillisecond);

}  // namespace
