// Subtitle files of either format from any bytes: the first byte picks the
// format, the rest is the file; every entry is then asked for its text.
#include "sound/Subtitle.h"
#include "sound/SubtitleDisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CSubtitle lines;
    CSubtitleDisplay blocks;
    CSubtitle& subtitles = (data[0] & 1) ? static_cast<CSubtitle&>(blocks) : lines;
    subtitles.SetTimeBase((data[0] & 2) ? 60.0f : 100.0f);
    subtitles.Parse(std::span<const uint8_t>(data + 1, size - 1));
    for (const CSubtitle::Entry& entry : std::vector<CSubtitle::Entry>(subtitles.GetEntries()))
        subtitles.GetText((entry.start + entry.end) / 2);
    return 0;
}
