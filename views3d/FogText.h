#pragma once
#include <cstdint>
#include <string_view>

// The fog a fixed view's characters are drawn with, as its camera's second
// string gives it: the word "fog", then start, end, red, green and blue.
struct CFogText {
    float start = 0.0f;
    float end = 0.0f;
    uint32_t color = 0;  // 0xAARRGGBB, alpha 255
};

// Reads "fog start end red green blue" (blanks between the six fields,
// anything may follow). False, fog unchanged, for another first word, fewer
// than five numbers or a field that is not a number. A colour component is
// truncated towards zero; one below 0, above 255 or not a number gives 255.
bool ReadFogText(std::string_view text, CFogText& fog);
