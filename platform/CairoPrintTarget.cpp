// Print targets on cairo: pages drawn into a PDF (a file, or the stream of a
// job on the default printer) or into PNG pictures, one a page.
#include "platform/CodePage.h"
#include "platform/PrintSpooler.h"
#include "platform/PrintTarget.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform {

namespace {

// An A4 page in points.
constexpr double kA4Width = 595.2756;
constexpr double kA4Height = 841.8898;
constexpr double kPointsPerInch = 72.0;

void AppendUtf8(std::string& out, char32_t c)
{
    // Each branch puts the high bits in the lead byte and six bits in each byte after it. U+00E9
    // gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The engine's texts are in its code page; cairo draws UTF-8.
std::string ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const int codePage = GetCodePage();
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        unsigned code = byte;
        // A lead byte joins the next byte into one code, 0x81 and 0x40 into 0x8140. As the last
        // byte of the text it has no partner and is looked up alone.
        if (IsLeadByte(byte) && i + 1 < text.size()) {
            code = byte * 256u + static_cast<unsigned char>(text[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        const char32_t c = ToUnicode(codePage, code);
        // A code for which ToUnicode gives 0 is drawn as a question mark.
        AppendUtf8(out, c ? c : U'?');
    }
    return out;
}

// Where the pages go.
enum class Output { kPdfFile, kPngPages, kPrinterJob };

// Callers draw in dots, at the settings' dotsPerInch, from the top left of the printable area;
// page size and margins are kept in points. The calls go BeginDocument, BeginPage, drawing,
// EndPage, EndDocument. Beginning a document or page ends the one still open, and drawing without
// an open page does nothing. m_surface stands for the open document and m_page for the open page,
// and both are null in between.
class CCairoPrintTarget : public CPrintTarget {
public:
    CCairoPrintTarget(Output output, std::string path, const PrintSettings& settings, double pageWidth,
                      double pageHeight, double marginLeft, double marginTop, double printableWidth,
                      double printableHeight)
        : m_output(output), m_path(std::move(path)), m_settings(settings), m_pageWidth(pageWidth),
          m_pageHeight(pageHeight), m_marginLeft(marginLeft), m_marginTop(marginTop)
    {
        // Dots a point. At 300 dots an inch this is 4.1667, so an A4 page is 2480 dots wide and
        // 3507 high, fractions dropped.
        const double scale = m_settings.dotsPerInch / kPointsPerInch;
        m_width = static_cast<int32_t>(printableWidth * scale);
        m_height = static_cast<int32_t>(printableHeight * scale);
        // A surface of one pixel is enough to measure text, and it lets MeasureLine work before
        // any document is open.
        m_measureSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        m_measure = cairo_create(m_measureSurface);
        SelectFont(m_measure, 1.0);
        cairo_font_extents_t extents;
        cairo_font_extents(m_measure, &extents);
        // A font is as high as its ascent and descent together, as the
        // engine's text layout counts it.
        const double cell = extents.ascent + extents.descent;
        // The font was measured at size 1, so the inverse turns a wanted height into a cairo size.
        // If the cell is 1.15, a height of 100 needs size 100 / 1.15 = 86.96.
        m_sizePerHeight = cell > 0 ? 1.0 / cell : 1.0;
    }

    ~CCairoPrintTarget() override
    {
        // Finishing a PDF may still write into m_spooler, so it has to happen here, before the
        // members are destroyed.
        if (m_surface)
            EndDocument();
        cairo_destroy(m_measure);
        cairo_surface_destroy(m_measureSurface);
    }

    // The spooler of the printer, its destination open and its options set.
    void SetPrinter(std::unique_ptr<CPrintSpooler> spooler) { m_spooler = std::move(spooler); }

    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }

    bool BeginDocument(const std::string& name) override
    {
        if (m_surface)
            EndDocument();
        m_pageNumber = 0;
        switch (m_output) {
        case Output::kPdfFile:
            m_surface = cairo_pdf_surface_create(m_path.c_str(), m_pageWidth, m_pageHeight);
            break;
        case Output::kPngPages:
            m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);  // stands for the document
            break;
        case Output::kPrinterJob:
            // When the job cannot start, m_surface stays null and BeginPage will refuse.
            if (!m_spooler || !m_spooler->StartJob(name))
                return false;
            // The surface keeps the bare spooler pointer and hands it to WriteToJob, so the
            // spooler must outlive the surface.
            m_surface = cairo_pdf_surface_create_for_stream(WriteToJob, m_spooler.get(), m_pageWidth, m_pageHeight);
            break;
        }
        // cairo reports failure through an error surface, not a null pointer, so the status is
        // what tells. An error surface may be destroyed like any other.
        if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(m_surface);
            m_surface = nullptr;
            // The job was started above and would otherwise stay open.
            if (m_output == Output::kPrinterJob)
                m_spooler->CancelJob();
            return false;
        }
        if (m_output != Output::kPngPages)
            cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, name.c_str());
        return true;
    }

    void EndDocument() override
    {
        // The open page has to be put out before its document is finished.
        if (m_page)
            EndPage();
        if (!m_surface)
            return;
        // Finishing writes the rest of the PDF, so the status shows only afterwards whether
        // everything was taken. It must also be read before the surface is destroyed.
        cairo_surface_finish(m_surface);
        const bool whole = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        // A document the job did not take whole is not printed in part.
        if (m_output == Output::kPrinterJob) {
            if (whole)
                m_spooler->FinishJob();
            else
                m_spooler->CancelJob();
        }
    }

    bool BeginPage() override
    {
        if (!m_surface)
            return false;
        if (m_page)
            EndPage();
        ++m_pageNumber;
        const double scale = m_settings.dotsPerInch / kPointsPerInch;
        // A PNG page is a picture of its own in dots. A new RGB24 picture is black, so it is
        // painted white first.
        if (m_output == Output::kPngPages) {
            m_pageSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(m_pageWidth * scale),
                                                       static_cast<int>(m_pageHeight * scale));
            m_page = cairo_create(m_pageSurface);
            cairo_set_source_rgb(m_page, 1, 1, 1);
            cairo_paint(m_page);
            // Rounded down to whole dots, so that whole coordinates still fall on pixel edges.
            cairo_translate(m_page, std::floor(m_marginLeft * scale), std::floor(m_marginTop * scale));
        } else {
            m_page = cairo_create(m_surface);
            // The margins are points, so they are applied before the scale; after it they would
            // count as dots. At 300 dots an inch the scale is 0.24, and 300 dots become 72 points.
            cairo_translate(m_page, m_marginLeft, m_marginTop);
            cairo_scale(m_page, 1.0 / scale, 1.0 / scale);
        }
        cairo_set_antialias(m_page, CAIRO_ANTIALIAS_NONE);
        return cairo_status(m_page) == CAIRO_STATUS_SUCCESS;
    }

    void EndPage() override
    {
        if (!m_page)
            return;
        if (m_output == Output::kPngPages) {
            // Pending drawing must reach the pixels before they are read for the file.
            cairo_surface_flush(m_pageSurface);
            cairo_surface_write_to_png(m_pageSurface, PngPagePath().c_str());
            // m_page holds a reference of its own, so the picture lives until that context is
            // destroyed below.
            cairo_surface_destroy(m_pageSurface);
            m_pageSurface = nullptr;
        } else {
            cairo_show_page(m_page);
        }
        // Only the target's own references go here. The kept pixel buffer becomes free once cairo
        // has let go of its surface too.
        for (cairo_surface_t* picture : m_pictures)
            cairo_surface_destroy(picture);
        m_pictures.clear();
        cairo_destroy(m_page);
        m_page = nullptr;
    }

    void FillRect(const PrintRect& rect, uint32_t colour) override
    {
        if (!m_page)
            return;
        SetColour(colour);
        cairo_rectangle(m_page, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_fill(m_page);
    }

    void FrameRect(const PrintRect& rect, uint32_t colour) override
    {
        if (!m_page || rect.Width() <= 0 || rect.Height() <= 0)
            return;
        SetColour(colour);
        cairo_set_line_width(m_page, 1.0);
        // A line is centred on its path, so half a dot inwards makes it cover exactly the
        // outermost dots. For edges at 10 and 20 the path runs from 10.5 to 19.5 and the ink from
        // 10 to 20.
        cairo_rectangle(m_page, rect.left + 0.5, rect.top + 0.5, rect.Width() - 1.0, rect.Height() - 1.0);
        cairo_stroke(m_page);
    }

    void DrawText(std::string_view text, const PrintRect& rect, int32_t fontHeight, PrintTextMode mode) override
    {
        if (!m_page || fontHeight <= 0)
            return;
        SelectFont(m_page, fontHeight * m_sizePerHeight);
        cairo_font_extents_t font;
        // cairo places text by its baseline, and the ascent is the way down to it from the top of
        // a line.
        cairo_font_extents(m_page, &font);
        SetColour(0x000000);
        if (mode == PrintTextMode::kWrapped) {
            // Lines are broken with the same measure that centres them, so wrapping and drawing
            // agree on widths.
            const auto lines = WrapTextLines(text, rect.Width(), [this, fontHeight](std::string_view line) {
                return MeasureLine(line, fontHeight);
            });
            double top = rect.top;
            for (const std::string_view line : lines) {
                ShowLine(line, rect.left, top + font.ascent);
                top += fontHeight;
            }
            return;
        }
        // Centres the font's height in the rectangle. With top 100, height 50 and a font of 30,
        // the text's top is at 110, and the ascent leads from there to the baseline.
        const double baseline = rect.top + (rect.Height() - fontHeight) / 2.0 + font.ascent;
        double left = rect.left;
        // Text wider than the rectangle gets a negative shift and sticks out equally on both
        // sides. The other single-line mode starts at the left edge.
        if (mode == PrintTextMode::kCentredLine)
            left += (rect.Width() - MeasureLine(text, fontHeight)) / 2.0;
        ShowLine(text, left, baseline);
    }

    int32_t MeasureLine(std::string_view text, int32_t fontHeight) override
    {
        if (text.empty() || fontHeight <= 0)
            return 0;
        // Laying out and drawing a body measure the same words again and
        // again: each text is measured once a height.
        constexpr size_t kMostWidths = 8192;
        // The height's bytes come first and always have the same length, so two different pairs of
        // height and text cannot share a key.
        std::string key(reinterpret_cast<const char*>(&fontHeight), sizeof fontHeight);
        key.append(text);
        if (const auto known = m_widths.find(key); known != m_widths.end())
            return known->second;
        // Setting up a font is repeated only when the height changes. m_measureHeight starts at 0,
        // a height refused above, so the first measurement always sets it.
        if (fontHeight != m_measureHeight) {
            SelectFont(m_measure, fontHeight * m_sizePerHeight);
            m_measureHeight = fontHeight;
        }
        const std::string utf8 = ToUtf8(text);
        cairo_text_extents_t extents;
        cairo_text_extents(m_measure, utf8.c_str(), &extents);
        // The advance includes spaces at the end, and rounding up keeps the width from being too
        // small by part of a dot.
        const auto width = static_cast<int32_t>(std::ceil(extents.x_advance));
        // A full table is emptied as a whole, which bounds its memory; texts still in use are
        // simply measured again.
        if (m_widths.size() >= kMostWidths)
            m_widths.clear();
        m_widths.emplace(std::move(key), width);
        return width;
    }

    bool DrawPicture(const PrintRect& rect, const uint8_t* pixels, int32_t width, int32_t height,
                     size_t pitch) override
    {
        return PaintPicture(rect, pixels, width, height, pitch, {});
    }

    bool DrawJpegPicture(const PrintRect& rect, const uint8_t* pixels, int32_t width, int32_t height, size_t pitch,
                         std::span<const uint8_t> jpeg) override
    {
        // Pages drawn into pictures have no use for the file.
        const bool keepsFile = m_output != Output::kPngPages;
        // An empty span tells PaintPicture to attach no file.
        return PaintPicture(rect, pixels, width, height, pitch, keepsFile ? jpeg : std::span<const uint8_t>());
    }

private:
    // The pixels, and when jpeg holds their file, the file too: a PDF then
    // embeds the file as it stands instead of compressing the pixels again.
    bool PaintPicture(const PrintRect& rect, const uint8_t* pixels, int32_t width, int32_t height, size_t pitch,
                      std::span<const uint8_t> jpeg)
    {
        if (!m_page || !pixels || width <= 0 || height <= 0)
            return false;
        cairo_surface_t* picture = MakePictureSurface(width, height);
        if (!picture)
            return false;
        uint8_t* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        // Source and surface rows may both be padded, each in its own way, so each side steps by
        // its own row length.
        for (int32_t y = 0; y < height; ++y)
            PackBgrRow(reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride),
                       pixels + static_cast<size_t>(y) * pitch, width);
        // The pixels were written behind cairo's back, and this makes it read them again.
        cairo_surface_mark_dirty(picture);
        if (!jpeg.empty())
            AttachJpeg(picture, jpeg);
        // Keeps the clip and scale below from affecting whatever is drawn next on the page.
        cairo_save(m_page);
        cairo_rectangle(m_page, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_clip(m_page);
        cairo_translate(m_page, rect.left, rect.top);
        // From here one unit is one picture pixel: 200 pixels across a rectangle of 400 dots give
        // a scale of 2. Width and height scale separately, so the picture fills the rectangle
        // whatever its shape.
        cairo_scale(m_page, double(rect.Width()) / width, double(rect.Height()) / height);
        cairo_set_source_surface(m_page, picture, 0, 0);
        // The filter belongs to the source pattern, so it can be set only after the picture has
        // become the source.
        cairo_pattern_set_filter(cairo_get_source(m_page), CAIRO_FILTER_GOOD);
        cairo_paint(m_page);
        cairo_restore(m_page);
        // Kept even when the status below is a failure, so that EndPage releases it in either
        // case.
        m_pictures.push_back(picture);
        return cairo_status(m_page) == CAIRO_STATUS_SUCCESS;
    }

    // Pixels kept from one picture to the next. Each surface made over them
    // holds them until cairo lets go of it, having copied what it still
    // needs; only then are they used again.
    struct PictureBuffer {
        std::vector<uint32_t> pixels;
        // Set when MakePictureSurface lends the pixels out, cleared by ReleasePictureBuffer. While
        // it is set the vector must not be resized, because a surface points into it.
        bool inUse = false;
    };

    // A picture surface over the kept pixels when they are free and not too
    // many to keep; else a surface of its own. Null when none can be made.
    cairo_surface_t* MakePictureSurface(int32_t width, int32_t height)
    {
        // 4194304 pixels, or 16 MB: a picture of 2048 x 2048 just fits. Larger ones get a surface
        // of their own, so the kept buffer never grows beyond this.
        constexpr int64_t kMostKeptPixels = int64_t(4) << 20;
        // Negative for a width cairo cannot handle, which the test below rules out.
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
        if (!m_pictureBuffer->inUse && stride > 0 && int64_t(stride / 4) * height <= kMostKeptPixels) {
            m_pictureBuffer->pixels.resize(static_cast<size_t>(stride / 4) * static_cast<size_t>(height));
            // The surface draws straight from the kept pixels and makes no copy of them.
            cairo_surface_t* picture =
                cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_pictureBuffer->pixels.data()),
                                                    CAIRO_FORMAT_RGB24, width, height, stride);
            // A counted reference for cairo to hold, so the pixels outlive the thread that kept
            // them if a surface is still around then.
            auto* holder = new std::shared_ptr<PictureBuffer>(m_pictureBuffer);
            if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS &&
                cairo_surface_set_user_data(picture, &kPictureBufferKey, holder, ReleasePictureBuffer) ==
                    CAIRO_STATUS_SUCCESS) {
                m_pictureBuffer->inUse = true;
                return picture;
            }
            // cairo takes over the holder only when the call above succeeds. Here it has not, so
            // the holder is still ours to delete.
            delete holder;
            cairo_surface_destroy(picture);
        }
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(picture);
            return nullptr;
        }
        // cairo asks for a flush before a surface's pixels are written directly, as the caller
        // does next.
        cairo_surface_flush(picture);
        return picture;
    }

    // cairo calls this when the surface's last reference is gone, which can be later than EndPage.
    static void ReleasePictureBuffer(void* holder)
    {
        auto* buffer = static_cast<std::shared_ptr<PictureBuffer>*>(holder);
        (*buffer)->inUse = false;
        // This may free the buffer itself, so the flag has to be cleared first.
        delete buffer;
    }

    // Only the address of the key matters; it tells this user data from others on the surface.
    static inline const cairo_user_data_key_t kPictureBufferKey{};

    // The surface keeps its own copy of the file for as long as the document
    // needs it; without one, the pixels are drawn as they are.
    static void AttachJpeg(cairo_surface_t* picture, std::span<const uint8_t> jpeg)
    {
        // Allocated with malloc because cairo gives the copy back through std::free.
        auto* copy = static_cast<unsigned char*>(std::malloc(jpeg.size()));
        if (!copy)
            return;
        std::memcpy(copy, jpeg.data(), jpeg.size());
        // On success cairo owns the copy and frees it itself; on failure it stays ours and is
        // freed here.
        if (cairo_surface_set_mime_data(picture, CAIRO_MIME_TYPE_JPEG, copy, jpeg.size(), std::free, copy) !=
            CAIRO_STATUS_SUCCESS)
            std::free(copy);
    }

    static cairo_status_t WriteToJob(void* spooler, const unsigned char* data, unsigned int length)
    {
        // A refused write leaves the surface in an error state. EndDocument finds it there and
        // cancels the job.
        return static_cast<CPrintSpooler*>(spooler)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                          : CAIRO_STATUS_WRITE_ERROR;
    }

    std::string PngPagePath() const
    {
        // Only paths that end in ".png" are drawn as pictures, so the last four characters can be
        // cut off. For "out.png" the second page becomes "out-2.png".
        const std::string stem = m_path.substr(0, m_path.size() - 4);
        return stem + "-" + std::to_string(m_pageNumber) + ".png";
    }

    // Used for measuring and for drawing alike, so that measured widths hold on the page.
    static void SelectFont(cairo_t* cr, double size)
    {
        cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        // Hinted metrics are rounded to whole dots. At the size of 1 used in the constructor, that
        // would spoil m_sizePerHeight for every height.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }

    void SetColour(uint32_t colour)
    {
        // Colours are 0xRRGGBB, while cairo takes parts from 0 to 1: 0xFF8000 gives 1, 0.502 and
        // 0.
        cairo_set_source_rgb(m_page, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             (colour & 0xFF) / 255.0);
    }

    void ShowLine(std::string_view text, double x, double baseline)
    {
        const std::string utf8 = ToUtf8(text);
        cairo_move_to(m_page, x, baseline);
        cairo_show_text(m_page, utf8.c_str());
    }

    Output m_output;
    std::string m_path;
    PrintSettings m_settings;
    // In points, like the height and margins below; m_width and m_height are in dots.
    double m_pageWidth;
    double m_pageHeight;
    double m_marginLeft;
    double m_marginTop;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // The cairo font size for one dot of font height.
    double m_sizePerHeight = 1.0;
    cairo_surface_t* m_measureSurface = nullptr;
    cairo_t* m_measure = nullptr;
    int32_t m_measureHeight = 0;  // the font height m_measure is set for
    std::unordered_map<std::string, int32_t> m_widths;  // by the font height's bytes and the text
    cairo_surface_t* m_surface = nullptr;
    // Set only while a PNG page is open; PDF pages are drawn on m_surface.
    cairo_surface_t* m_pageSurface = nullptr;
    cairo_t* m_page = nullptr;
    // Shared by the targets of a thread: a job opens a target of its own.
    static inline thread_local const std::shared_ptr<PictureBuffer> m_pictureBuffer =
        std::make_shared<PictureBuffer>();
    // The pictures of the open page: cairo refers to them until the page is
    // out, and would copy each one let go before.
    std::vector<cairo_surface_t*> m_pictures;
    int32_t m_pageNumber = 0;
    // Needed only for printer jobs; an open job's m_surface writes into it.
    std::unique_ptr<CPrintSpooler> m_spooler;
};

bool EndsWithPng(const std::string& path)
{
    // Without this test the subtraction below would wrap around for a shorter path.
    if (path.size() < 4)
        return false;
    std::string ending = path.substr(path.size() - 4);
    // Capitals count as well. The cast to unsigned char is needed because tolower is undefined for
    // negative values.
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".png";
}

// Hundredths of millimetres to points.
double Points(int hundredths) { return hundredths * kPointsPerInch / 2540.0; }

}  // namespace

std::unique_ptr<CPrintTarget> OpenPrintFile(const std::string& path, const PrintSettings& settings)
{
    // Files get a whole A4 page without margins. Nothing is created yet, so a path that cannot be
    // written shows up only when drawing starts.
    const Output output = EndsWithPng(path) ? Output::kPngPages : Output::kPdfFile;
    return std::make_unique<CCairoPrintTarget>(output, path, settings, kA4Width, kA4Height, 0.0, 0.0, kA4Width,
                                               kA4Height);
}

PrintOpenResult OpenPrintTarget(const PrintSettings& settings, std::unique_ptr<CPrintTarget>& target)
{
    // Emptied first, so that a failure leaves the caller with no target rather than an old one.
    target.reset();
    // A variable that is set but empty counts as not set, and the default printer is used.
    if (const char* file = std::getenv(kPrintFileVariable); file && *file) {
        target = OpenPrintFile(file, settings);
        return PrintOpenResult::kOk;
    }
    return OpenSpoolerTarget(settings, CreateSystemPrintSpooler(), target);
}

PrintOpenResult OpenSpoolerTarget(const PrintSettings& settings, std::unique_ptr<CPrintSpooler> spooler,
                                  std::unique_ptr<CPrintTarget>& target)
{
    target.reset();
    PrintMedia size;
    if (const PrintOpenResult opened = spooler->OpenDefault(size); opened != PrintOpenResult::kOk)
        return opened;
    // Margins that leave no printable area are refused here, so the target always has a positive
    // width and height in points.
    if (size.width - size.left - size.right <= 0 || size.length - size.top - size.bottom <= 0)
        return PrintOpenResult::kNoProperties;
    if (!spooler->SetOptions(PrintJobOptions(settings)))
        return PrintOpenResult::kCannotSetOptions;
    // Media sizes are in hundredths of a millimetre. A width of 21000 with margins of 500 on both
    // sides leaves 20000, which is 20000 * 72 / 2540 = 566.93 points.
    const double printableWidth = Points(size.width - size.left - size.right);
    const double printableHeight = Points(size.length - size.top - size.bottom);
    auto printer = std::make_unique<CCairoPrintTarget>(Output::kPrinterJob, std::string(), settings,
                                                       Points(size.width), Points(size.length), Points(size.left),
                                                       Points(size.top), printableWidth, printableHeight);
    // The spooler is handed over only after every check has passed; on the earlier returns it is
    // destroyed with the parameter.
    printer->SetPrinter(std::move(spooler));
    target = std::move(printer);
    return PrintOpenResult::kOk;
}

bool ReadPngFile(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels)
{
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // As with other surfaces, a file that cannot be read gives an error surface, so there is
    // something to destroy in either case. The outputs stay untouched then.
    const bool read = cairo_surface_status(png) == CAIRO_STATUS_SUCCESS;
    if (read) {
        cairo_surface_flush(png);
        width = cairo_image_surface_get_width(png);
        height = cairo_image_surface_get_height(png);
        const int stride = cairo_image_surface_get_stride(png);
        const uint8_t* data = cairo_image_surface_get_data(png);
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
            // Rows are a stride apart, which may be more than the width, while the output is
            // packed without gaps.
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int32_t x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = row[x] & 0xFFFFFFu;
        }
    }
    cairo_surface_destroy(png);
    return read;
}

}  // namespace Platform
