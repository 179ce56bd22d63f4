// The class data of sprite-world item records from any bytes: read into a
// parameter block and freed as a scene would.
#include "framework/ByteReader.h"
#include "items/SpwItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CByteReader in(data, size);
    std::unique_ptr<ItemBlock> block;
    if (CSpwItem::Loader(in, block))
        CSpwItem::Destroyer(block, nullptr);
    return 0;
}
