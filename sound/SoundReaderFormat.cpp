/*
 * Small helpers for sound readers that hand back a format, find the file manager and locate a file
 * name's extension.
 */
#include "sound/SoundReaderFormat.h"

#include "core/Core.h"

int32_t SoundReaderFormat::Answer(uint32_t* outBytes, uint32_t* outRate, uint32_t* outBits,
                                  uint32_t* outChannels) const
{
    if (outBytes)
        *outBytes = dataBytes;
    if (outRate)
        *outRate = rate;
    if (outBits)
        *outBits = bits;
    if (outChannels)
        *outChannels = channels;
    return 1;
}

CFileManager* ReaderFiles(CFileManager*& files)
{
    // Stored through the caller's pointer, so a manager once found is not looked up again.
    if (!files && GetCore())
        files = &GetCore()->GetFileManager();
    return files;
}

size_t FindExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    const size_t folder = name.find_last_of("\\/:");
    // In "a.b/c" the dot belongs to the folder, so there is no extension.
    if (dot == std::string::npos || (folder != std::string::npos && dot < folder))
        return std::string::npos;
    return dot;
}
