#pragma once
#include "sound/Subtitle.h"

// Subtitles in numbered blocks: a number line, a time line
// "h:m:s,ms --> h:m:s,ms", text lines up to an empty line. A text "@id" is
// string id of the string table. Times are base x base x h + base x m + s +
// ms / 1000 (base 60 gives seconds).
class CSubtitleDisplay : public CSubtitle {
public:
    void ParseEntry(std::istream& in, float& start, float& end, std::string& text) override;
};
