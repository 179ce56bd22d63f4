#pragma once
// The lines one layout of the text manager builds: a line holds the runs
// drawn on it (in practice one), each a copy of its characters.

#include "platform/TextDevice.h"

#include <cstdint>
#include <string>
#include <vector>

struct CTextRun {
    int32_t x = 0;  // the left limit when the run was added
    int32_t height = 0;
    int32_t width = 0;
    std::string text;
    Platform::COLORREF textColor = 0;
    Platform::COLORREF backgroundColor = 0;
    bool transparent = true;
    const char* source = nullptr;  // the run's first character in the caller's text
};

struct CTextLine {
    int32_t width = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t extra = 0;  // justification spread over the separators
    int32_t gap = 0;
    int32_t remainder = 0;
    int32_t height = 0;
    const char* source = nullptr;
    bool lastOfParagraph = false;
    std::vector<CTextRun> runs;
};
