// Saved tables from any bytes: the stream's read primitives driven by the
// sample game's saved-table script, as a load runs them.
#include "tests/support/ScriptFixture.h"
#include "tests/support/VariableStreamWriter.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CScriptFixture& scripts = QuietSavedTableScripts();
    std::vector<uint8_t> copy(data, data + size);
    std::FILE* stream = fmemopen(copy.data(), size, "rb");
    if (!stream)
        return 0;
    scripts.Manager().LoadGlobalArray(stream);
    const long consumed = std::ftell(stream);
    std::fclose(stream);
    CollectScriptGarbage(scripts);
    if (consumed < 0 || size_t(consumed) > size)
        __builtin_trap();
    return 0;
}
