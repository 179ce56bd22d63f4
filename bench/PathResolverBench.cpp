/*
 * Times Platform::ResolvePath on names with the wrong case and a backslash, against a plain stat
 * of the exact path. Both benchmarks step through the same 10,000 files of one temporary tree. The
 * tree is built on first use, before either timed loop, and is then shared.
 */
#include "platform/PathResolver.h"
#include "tests/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

// 10,000 files: Folder00/File0000.dat ... Folder99/File9999.dat.
struct Tree {
    CTemporaryFolder folder;
    // Members are initialised in the order they are declared, so folder has to stay above root.
    std::string root = folder.Path().string();
    std::vector<std::string> exactPaths;
    std::vector<std::string> wrongCaseNames;

    Tree()
    {
        for (int f = 0; f < kFolders; ++f) {
            // Adding 100 and dropping the first digit pads to two digits: f = 7 gives "107", then
            // "Folder07".
            const std::string dir = "Folder" + std::to_string(100 + f).substr(1);
            std::filesystem::create_directory(folder.Path() / dir);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const std::string file = "File" + std::to_string(10000 + f * kFilesPerFolder + i).substr(1) + ".dat";
                std::ofstream(folder.Path() / dir / file);
                exactPaths.push_back(root + "/" + dir + "/" + file);
                // With f = 7 and i = 5, Folder07/File0705.dat is stored here as
                // FOLDER07\file0705.DAT, at the same index as its exact path.
                wrongCaseNames.push_back("FOLDER" + dir.substr(6) + "\\file" + file.substr(4, 4) + ".DAT");
            }
        }
    }
};

Tree& SharedTree()
{
    static Tree tree;
    return tree;
}

void BM_StatExactName(benchmark::State& state)
{
    const Tree& tree = SharedTree();
    size_t i = 0;
    struct stat info {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(stat(tree.exactPaths[i].c_str(), &info));
        i = (i + 1) % tree.exactPaths.size();
    }
}
BENCHMARK(BM_StatExactName);

void BM_ResolveWrongCaseName(benchmark::State& state)
{
    const Tree& tree = SharedTree();
    for (const std::string& name : tree.wrongCaseNames)  // listings read once, as in a running game
        Platform::ResolvePath(tree.root, name);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Platform::ResolvePath(tree.root, tree.wrongCaseNames[i]));
        i = (i + 1) % tree.wrongCaseNames.size();
    }
}
BENCHMARK(BM_ResolveWrongCaseName);

}  // namespace
