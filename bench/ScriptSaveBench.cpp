// Saved tables: the game's saved-table script over the stream's primitives,
// against the same script walking the same table with script functions of
// its own in place of the primitives.
#include "tests/support/ScriptFixture.h"
#include "tests/support/VariableStreamWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// 10,000 entries, numbers and strings in turn.
const char kTableScript[] =
    "T = {}\n"
    "local i = 1\n"
    "while i <= 10000 do\n"
    "  if mod(i, 2) == 0 then T[i] = i * 0.5 else T['key' .. i] = 'value number ' .. i end\n"
    "  i = i + 1\n"
    "end\n";

// The stream's primitives as script functions over a list of records.
const char kScriptPrimitives[] =
    "RECORDS = {} RN = 0 RP = 0\n"
    "function Put(value) RN = RN + 1 RECORDS[RN] = value end\n"
    "function WriteNumber(file, value) Put('n') Put(value) end\n"
    "function WriteString(file, value) Put('s') Put(value) end\n"
    "function WriteTableHeader(file) Put('t') end\n"
    "function ReadType(file) RP = RP + 1 return RECORDS[RP] end\n"
    "ReadNumber = ReadType ReadString = ReadType\n";

// Keeps one Lua state with the table T and the bytes of the last save, so that Load can be
// repeated on what a single Save produced. The flag picks which set of primitives the saved-table
// script ends up calling.
class CSavedTableScripts {
public:
    explicit CSavedTableScripts(bool scriptPrimitives)
    {
        m_fixture.Manager().Create(nullptr);
        m_fixture.Eval(SaveArraysScript());
        m_fixture.Eval(kTableScript);
        // Evaluated after Create and the saved-table script, so these functions replace any
        // globals of the same names.
        if (scriptPrimitives)
            m_fixture.Eval(kScriptPrimitives);
    }

    // The table saved into a memory stream; its size.
    size_t Save()
    {
        // The stream allocates this buffer and sets the pointer and size. Both are dependable only
        // after a flush or close, which is why they are read after fclose, and the caller has to
        // free the buffer.
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* file = open_memstream(&buffer, &size);
        // Restarts the record list, so repeated saves overwrite RECORDS from index 1 instead of
        // growing it with every iteration. With the stream's own primitives this only sets an
        // unused global.
        m_fixture.Eval("RN = 0");
        m_fixture.Manager().SaveGlobalArray(file, "T");
        std::fclose(file);
        m_saved.assign(buffer, size);
        std::free(buffer);
        return size;
    }

    void Load()
    {
        // Rewinds the script reader. ReadType raises RP before it reads, so the first read returns
        // RECORDS[1], the first value Put stored.
        m_fixture.Eval("RP = 0");
        // Some C libraries refuse a stream of size zero, so an empty save is opened as one byte.
        // That byte exists, because the string's data ends with a terminator.
        std::FILE* file = fmemopen(m_saved.data(), m_saved.size() ? m_saved.size() : 1, "rb");
        m_fixture.Manager().LoadGlobalArray(file);
        std::fclose(file);
    }

private:
    CScriptFixture m_fixture;
    std::string m_saved;
};

void SaveTable(benchmark::State& state, bool scriptPrimitives)
{
    CSavedTableScripts scripts(scriptPrimitives);
    for (auto _ : state)
        benchmark::DoNotOptimize(scripts.Save());
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

void LoadTable(benchmark::State& state, bool scriptPrimitives)
{
    CSavedTableScripts scripts(scriptPrimitives);
    // One untimed save fills both m_saved and, with script primitives, RECORDS, so either variant
    // has something to load. Each Load then starts again from the beginning.
    scripts.Save();
    for (auto _ : state)
        scripts.Load();
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

}  // namespace

static void BM_SaveTable10000ThroughStream(benchmark::State& state) { SaveTable(state, false); }
BENCHMARK(BM_SaveTable10000ThroughStream)->Unit(benchmark::kMillisecond);

static void BM_SaveTable10000ScriptOnly(benchmark::State& state) { SaveTable(state, true); }
BENCHMARK(BM_SaveTable10000ScriptOnly)->Unit(benchmark::kMillisecond);

static void BM_LoadTable10000ThroughStream(benchmark::State& state) { LoadTable(state, false); }
BENCHMARK(BM_LoadTable10000ThroughStream)->Unit(benchmark::kMillisecond);

static void BM_LoadTable10000ScriptOnly(benchmark::State& state) { LoadTable(state, true); }
BENCHMARK(BM_LoadTable10000ScriptOnly)->Unit(benchmark::kMillisecond);
