// Opening and reading 10,000 small files through the file manager, from an
// archive and from loose files.
#include "files/FileManager.h"
#include "tests/support/BigFileWriter.h"
#include "tests/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

std::string Name(int folder, int file)
{
    return "Level" + std::to_string(folder) + "\\Item" + std::to_string(file) + ".dat";
}

// Sizes run from 150 to 249 bytes and vary between neighbours: folder 3, file 5 gives 150 + 26 =
// 176 bytes of 'f'. Both copies of a file come from here, so they hold the same bytes.
std::string Content(int folder, int file)
{
    return std::string(150 + (folder * 7 + file) % 100, static_cast<char>('a' + file % 26));
}

bool NeverAsked(int, void*) { return false; }

// The same files in loc_FR_med.bf of the hard-disk copy and loose under LOC\FR\MED.
struct CData {
    CData()
    {
        CBigFileWriter writer;
        for (int d = 0; d < kFolders; ++d) {
            for (int f = 0; f < kFilesPerFolder; ++f) {
                writer.AddFile(Name(d, f), Content(d, f));
                std::string loose = Name(d, f);
                std::replace(loose.begin(), loose.end(), '\\', '/');
                root.Write("LOC/FR/MED/" + loose, Content(d, f));
            }
        }
        // The empty file has to come first, as the archive is then written over it at the same
        // path.
        root.Write("cd1/loc_FR_med.bf", "");
        writer.WriteTo(root.File("cd1/loc_FR_med.bf"));
    }
    CTemporaryFolder root;
};

const CData& Data()
{
    // Built on the first call and shared by both benchmarks. ReadAll makes that call before its
    // loop, so writing the 10,000 files twice is not timed.
    static CData data;
    return data;
}

void ReadAll(benchmark::State& state, bool fromArchive)
{
    CFileManager files;
    files.SetRootPath(Data().root.Path().c_str());
    files.SetFindDiscCallback(&NeverAsked, nullptr);
    files.AddBigFile("loc_FR_med.bf", 0, 1);
    std::vector<std::string> names;
    for (int d = 0; d < kFolders; ++d) {
        for (int f = 0; f < kFilesPerFolder; ++f) {
            names.push_back(Name(d, f));
            // The archive is added in both runs; only these two arguments differ, so the gap
            // between the results is the cost of where a file lies.
            files.AddFile(names.back().c_str(), fromArchive ? 0 : 255, fromArchive);
        }
    }
    // Larger than the longest content, 249 bytes, so a single Read can take a whole file.
    char buffer[512];
    for (auto _ : state) {
        for (const std::string& name : names) {
            uint32_t handle = 0;
            files.Open(handle, name.c_str(), "rb");
            benchmark::DoNotOptimize(files.Read(handle, buffer, sizeof buffer));
            files.Close(handle);
        }
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}

void BM_OpenSmallFilesFromArchive(benchmark::State& state) { ReadAll(state, true); }
BENCHMARK(BM_OpenSmallFilesFromArchive)->Unit(benchmark::kMillisecond);

void BM_OpenSmallFilesLoose(benchmark::State& state) { ReadAll(state, false); }
BENCHMARK(BM_OpenSmallFilesLoose)->Unit(benchmark::kMillisecond);

}  // namespace
