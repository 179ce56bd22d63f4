// The compressed-stream decoder on any bytes: reads of varied sizes, then a
// backward seek and a read again.
#include "files/bigfile/BigFileCodec.h"
#include "tests/support/MemoryCodecInput.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemoryCodecInput input(std::vector<uint8_t>(data, data + size));
    CBigFileCodec codec;
    codec.Initialize(CBigFileCodec::kVersion);
    codec.SetIO(&input, 64);
    if (codec.Open() < 0)
        return 0;
    std::vector<uint8_t> buffer(4096);
    size_t want = 1;
    for (int i = 0; i < 64 && codec.Read(buffer.data(), want) == 0; ++i)
        want = want * 3 % buffer.size() + 1;
    codec.Seek(codec.Position() / 2, 0);
    codec.Read(buffer.data(), buffer.size());
    return 0;
}
