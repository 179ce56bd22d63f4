#pragma once
// The pieces of the print manager's page layout that need no printer: link
// markup taken out of card bodies, a body cut into what fits a page,
// greyscale pictures and a picture fitted to a page.
#include "platform/PrintTarget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The body without its encyclopedia links' markup: "@12[the wall]" prints as
// "the wall"; every "@", "[" and "]" is dropped wherever it stands. A link
// number of more than 15 digits leaves the whole body unchanged. Double-byte
// characters of the current code page are copied whole.
std::string RemoveLinkMarkup(std::string_view body);

// How much of a text fits a rectangle when broken into lines.
struct TextFit {
    size_t length = 0;  // the bytes that fit
    bool hasNext = false;
    size_t next = 0;  // where the rest starts, after the blanks at the break
};

// The text up to its last blank whose part before it still fits rect, the
// whole text when every such part fits (its last word is not measured), and
// nothing when its first word does not fit.
TextFit FitTextToRect(std::string_view text, Platform::CPrintTarget& target, const Platform::PrintRect& rect,
                      int32_t fontHeight);

// Every pixel of three-byte blue-green-red rows turned grey:
// 0.299 red + 0.587 green + 0.114 blue, truncated.
// It runs in the widest vector code this machine has.
void ConvertToGreyscale(uint8_t* pixels, int32_t width, int32_t height, size_t pitch);
// The same in the code every machine the build targets runs, whatever this
// one has; the two give the same bytes.
void ConvertToGreyscaleBaseline(uint8_t* pixels, int32_t width, int32_t height, size_t pitch);

// A picture of width x height as large as the page allows with its shape
// kept, centred on the page.
Platform::PrintRect FitPictureToPage(int32_t width, int32_t height, int32_t pageWidth, int32_t pageHeight);
