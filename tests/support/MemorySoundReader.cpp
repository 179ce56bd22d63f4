/*
 * Stands in for a file behind a sound library's callbacks: each one finds its object through user.
 * Open comes first, since it moves the shared position past the header to the first PCM byte; Read
 * and Seek then work from there.
 */
#include "tests/support/MemorySoundReader.h"

#include <cstring>

namespace TestSupport {

int32_t CMemorySoundReader::Open(const char*, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                                 void* user)
{
    auto* self = static_cast<CMemorySoundReader*>(user);
    if (self->failOpen)
        return 0;
    ++self->opens;
    self->position = kHeaderBytes;
    *dataBytes = uint32_t(self->pcm.size());
    *rate = self->rate;
    *bits = self->bits;
    *channels = self->channels;
    return 1;
}

int32_t CMemorySoundReader::Read(void* target, uint32_t bytes, void* user)
{
    auto* self = static_cast<CMemorySoundReader*>(user);
    // With failReadAfter 2, two reads pass and the third fails. A read refused here is not
    // counted, while one refused by the range check below is.
    if (self->failReadAfter >= 0 && self->reads >= self->failReadAfter)
        return 0;
    ++self->reads;
    const int64_t offset = self->position - kHeaderBytes;
    // A read is all or nothing: with 10 PCM bytes and offset 8, asking for 4 copies nothing and
    // leaves position alone.
    if (offset < 0 || offset + int64_t(bytes) > int64_t(self->pcm.size()))
        return 0;
    std::memcpy(target, self->pcm.data() + offset, bytes);
    self->position += bytes;
    return 1;
}

int32_t CMemorySoundReader::Seek(int32_t offset, int32_t mode, void* user)
{
    auto* self = static_cast<CMemorySoundReader*>(user);
    ++self->seeks;
    // Modes 1, 2 and 4 count from the file's start, the current position and the end. The result
    // is not range-checked here; Read does that.
    if (mode == 1)
        self->position = offset;
    else if (mode == 2)
        self->position += offset;
    else if (mode == 4)
        self->position = kHeaderBytes + int64_t(self->pcm.size()) + offset;
    else
        return -1;
    return int32_t(self->position);
}

int32_t CMemorySoundReader::Close(void* user)
{
    ++static_cast<CMemorySoundReader*>(user)->closes;
    return 1;
}

}  // namespace TestSupport
