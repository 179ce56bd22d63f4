#pragma once
// Where printed pages go: a document of pages the engine lays out itself in
// device pixels, with filled and framed rectangles, lines of text in one
// sans-serif face and pictures. The default printer is one target, a file
// (PDF, or PNG pages) another; tests record what is drawn.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A rectangle of device pixels: left and top inside, right and bottom outside.
struct PrintRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const PrintRect&) const = default;
};

// How a text is placed in its rectangle.
enum class PrintTextMode {
    kCentredLine,  // one line, centred both ways
    kLeftLine,     // one line at the left, centred up and down
    kWrapped,      // broken at blanks into lines as wide as the rectangle, from its top; not clipped
};

class CPrintTarget {
public:
    virtual ~CPrintTarget() = default;

    // The printable size in device pixels.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;

    // A document holds pages; its name is the job's title.
    virtual bool BeginDocument(const std::string& name) = 0;
    virtual void EndDocument() = 0;
    virtual bool BeginPage() = 0;
    virtual void EndPage() = 0;

    // Colours 0xRRGGBB. A frame is one pixel wide, inside the rectangle.
    virtual void FillRect(const PrintRect& rect, uint32_t colour) = 0;
    virtual void FrameRect(const PrintRect& rect, uint32_t colour) = 0;
    // Text in the current code page, in black, fontHeight pixels high.
    virtual void DrawText(std::string_view text, const PrintRect& rect, int32_t fontHeight, PrintTextMode mode) = 0;
    // The width in pixels of text as one line.
    virtual int32_t MeasureLine(std::string_view text, int32_t fontHeight) = 0;
    // Three-byte blue-green-red pixels, rows top down pitch bytes apart,
    // stretched into rect.
    virtual bool DrawPicture(const PrintRect& rect, const uint8_t* pixels, int32_t width, int32_t height,
                             size_t pitch) = 0;
    // The same, for pixels decoded from the JPEG file whose bytes are jpeg: a
    // target that can keep the file as it stands does (a PDF embeds it
    // unchanged); the others draw the pixels.
    virtual bool DrawJpegPicture(const PrintRect& rect, const uint8_t* pixels, int32_t width, int32_t height,
                                 size_t pitch, std::span<const uint8_t> jpeg)
    {
        return DrawPicture(rect, pixels, width, height, pitch);
    }

    // The height text needs when broken into lines width pixels wide.
    int32_t MeasureWrapped(std::string_view text, int32_t width, int32_t fontHeight);
};

// The lines text breaks into at blanks and tabs so that each measures at most
// width; a word wider than width stands alone on its line, unbroken. A line
// feed always ends a line; carriage returns are dropped.
std::vector<std::string_view> WrapTextLines(std::string_view text, int32_t width,
                                            const std::function<int32_t(std::string_view)>& measure);

// The same word wrap read front to back: the lines of every beginning of the
// text in one pass, each word measured once.
class CLineWrapper {
public:
    CLineWrapper(std::string_view text, int32_t width, std::function<int32_t(std::string_view)> measure);
    // Reads on to end, which is a blank, a line feed or the text's end;
    // never backwards.
    void ReadTo(size_t end);
    // The lines of what has been read.
    size_t LineCount() const;
    std::vector<std::string_view> Lines() const;

private:
    std::string_view m_text;
    int32_t m_width;
    std::function<int32_t(std::string_view)> m_measure;
    std::vector<std::string_view> m_lines;  // the finished ones
    size_t m_position = 0;
    size_t m_paragraphStart = 0;
    size_t m_lineStart = std::string_view::npos;  // none: no word yet on the line
    size_t m_lineEnd = 0;
};

// One row of count three-byte blue-green-red pixels as 0x00RRGGBB words, the
// way a picture's pixels are handed to the drawing library.
void PackBgrRow(uint32_t* out, const uint8_t* bgr, int32_t count);

// What opening a print target can answer.
enum class PrintOpenResult {
    kOk,
    kNoDefaultPrinter,   // no default destination is configured
    kCannotOpen,         // the destination does not answer
    kNoProperties,       // its media size cannot be read
    kCannotSetOptions,   // the job's options cannot be made
};

struct PrintSettings {
    // Device pixels per inch of the page.
    int32_t dotsPerInch = 300;
    bool greyOutput = false;  // monochrome output
    bool landscape = false;
    // The print quality asked of the printer: 3 draft, 4 normal, 5 high.
    int32_t quality = 4;
};

// The setting that sends print jobs to a file instead of the default
// printer: a path ending in ".png" writes one PNG a page beside it
// ("name-1.png", "name-2.png"...), any other a PDF.
inline constexpr const char kPrintFileVariable[] = "ONDREL_PRINT_FILE";

// The default printer, or the file that the setting names.
PrintOpenResult OpenPrintTarget(const PrintSettings& settings, std::unique_ptr<CPrintTarget>& target);
// A file target: PDF, or PNG pages when path ends in ".png". An A4 page with
// no margins.
std::unique_ptr<CPrintTarget> OpenPrintFile(const std::string& path, const PrintSettings& settings);

// A PNG file's pixels as 0xRRGGBB, rows top down: what a page printed to
// PNG files shows. False when the file cannot be read as a PNG.
bool ReadPngFile(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels);

}  // namespace Platform
