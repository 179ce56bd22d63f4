// The gallery's list of media from any bytes, read as the page reads it:
// line by line, each line as the word "AddMedia". Nothing may crash or read
// past the text, and every entry read must fit the entry's limits.
#include "game/GalleryMedia.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : GalleryMedia::SplitLines(bytes)) {
        if (line.find('\n') != std::string::npos)
            std::abort();
        const std::optional<GalleryMedia> media = GalleryMedia::Read(line);
        if (!media)
            continue;
        if (line.size() > GalleryMedia::kLongestLine || media->file.size() > GalleryMedia::kLongestField ||
            media->picture.size() > GalleryMedia::kLongestField || media->kind < GalleryMedia::kPicture ||
            media->kind > GalleryMedia::kComics)
            std::abort();
    }
    return 0;
}
