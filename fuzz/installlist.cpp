// The install list from any text: every line matched, the index filled.
#include "files/FileManager.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!file)
        return 0;
    CFileManager files;
    files.ReadList(file);
    std::fclose(file);
    files.FindEntry("A");
    return 0;
}
