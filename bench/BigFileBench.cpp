// Archive reads against plain file reads, and the decoder against memcpy.
#include "files/bigfile/BigFileCodec.h"
#include "files/bigfile/BigFileManager.h"
#include "tests/support/BigFileEncoder.h"
#include "tests/support/TextLikeBytes.h"
#include "tests/support/BigFileWriter.h"
#include "tests/support/MemoryCodecInput.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Sizes are whole multiples of the chunk: 1024 chunks for the entry, 256 for the decoded data. The
// read and copy loops below rely on that to end exactly at the last byte.
constexpr size_t kEntrySize = 64 << 20;
constexpr size_t kChunk = 64 << 10;
constexpr size_t kDecodedSize = 16 << 20;

// One 64 MB stored entry, and the same bytes as a plain file.
struct CFiles {
    CFiles()
    {
        // The process id in the name keeps two runs at the same time from overwriting each other's
        // files.
        const std::string base = (std::filesystem::temp_directory_path() / ("bigfile-bench-" + std::to_string(getpid()))).string();
        archive = base + ".bf";
        plain = base + ".bin";
        const std::vector<uint8_t> data = TextLikeBytes(kEntrySize, 11);
        CBigFileWriter writer;
        writer.AddFile("Big\\Entry.bin", data);
        writer.WriteTo(archive);
        std::FILE* f = std::fopen(plain.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    ~CFiles()
    {
        std::remove(archive.c_str());
        std::remove(plain.c_str());
    }
    std::string archive, plain;
};

// Built on the first call and shared by both read benchmarks. The static's destructor deletes the
// two files at normal program exit.
const CFiles& Files()
{
    static CFiles files;
    return files;
}

void BM_StoredEntryRead(benchmark::State& state)
{
    CBigFileManager manager;
    manager.Initialize(kBigFileLibraryVersion);
    // The archive is opened once, outside the loop; each round then times opening, reading and
    // closing the entry.
    manager.OpenArchive(Files().archive);
    std::vector<uint8_t> buffer(kChunk);
    for (auto _ : state) {
        int handle = 0;
        manager.OpenFile("Big\\Entry.bin", handle, kBigFileBinary);
        size_t read = 0;
        // Stops when a read fails or delivers nothing. The read count is needed because success
        // with zero bytes would otherwise loop on.
        while (manager.ReadFile(handle, buffer.data(), kChunk, &read) && read)
            benchmark::DoNotOptimize(buffer.data());
        manager.CloseFile(handle);
    }
    state.SetBytesProcessed(state.iterations() * kEntrySize);
}
BENCHMARK(BM_StoredEntryRead)->Unit(benchmark::kMillisecond);

void BM_PlainFileRead(benchmark::State& state)
{
    std::vector<uint8_t> buffer(kChunk);
    for (auto _ : state) {
        std::FILE* f = std::fopen(Files().plain.c_str(), "rb");
        // A short read ends the loop. After 1024 full chunks the next call returns 0, so no tail
        // is left uncounted.
        while (std::fread(buffer.data(), 1, kChunk, f) == kChunk)
            benchmark::DoNotOptimize(buffer.data());
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * kEntrySize);
}
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);

// Keeps the encoded bytes for the whole run, since encoding 16 MB in each round would swamp the
// decoding time.
const std::vector<uint8_t>& Packed()
{
    static const std::vector<uint8_t> packed = CBigFileEncoder::Encode(TextLikeBytes(kDecodedSize, 11));
    return packed;
}

void BM_DecodeCompressed(benchmark::State& state)
{
    std::vector<uint8_t> out(kChunk);
    Packed();  // encoded once, before the clock runs
    for (auto _ : state) {
        // A new input and codec each round start again from the first packed byte; setting them up
        // is part of the time.
        CMemoryCodecInput input(Packed());
        CBigFileCodec codec;
        codec.Initialize(CBigFileCodec::kVersion);
        codec.SetIO(&input, 16384);
        codec.Open();
        // Each read overwrites the same 64 KB buffer, so the full 16 MB is decoded without being
        // held at once.
        for (size_t done = 0; done < kDecodedSize; done += kChunk)
            codec.Read(out.data(), kChunk);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts decoded bytes rather than packed ones, to compare with the memcpy figure.
    state.SetBytesProcessed(state.iterations() * kDecodedSize);
}
BENCHMARK(BM_DecodeCompressed)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state)
{
    // Same size and seed as the data behind Packed, so both benchmarks produce the same bytes.
    const std::vector<uint8_t> source = TextLikeBytes(kDecodedSize, 11);
    std::vector<uint8_t> out(kChunk);
    for (auto _ : state) {
        // Copies chunk by chunk into one small buffer, as the decoder does, so the destination
        // memory is used alike.
        for (size_t done = 0; done < kDecodedSize; done += kChunk)
            std::memcpy(out.data(), source.data() + done, kChunk);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kDecodedSize);
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
