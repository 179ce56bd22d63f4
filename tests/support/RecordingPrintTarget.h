#pragma once
#include "platform/PrintTarget.h"

#include <cstdio>
#include <string>
#include <vector>

// A print target that draws nothing: each call becomes a line of text, and
// text measures with a fixed advance of half the font's height a byte.
class CRecordingPrintTarget : public Platform::CPrintTarget {
public:
    CRecordingPrintTarget(int32_t width, int32_t height) : m_width(width), m_height(height) {}

    std::vector<std::string> calls;

    static std::string Rect(const Platform::PrintRect& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    bool BeginDocument(const std::string& name) override { return Add("BeginDocument " + name); }
    void EndDocument() override { Add("EndDocument"); }
    bool BeginPage() override { return Add("BeginPage"); }
    void EndPage() override { Add("EndPage"); }
    void FillRect(const Platform::PrintRect& rect, uint32_t colour) override
    {
        Add("Fill " + Rect(rect) + " " + Hex(colour));
    }
    void FrameRect(const Platform::PrintRect& rect, uint32_t colour) override
    {
        Add("Frame " + Rect(rect) + " " + Hex(colour));
    }
    void DrawText(std::string_view text, const Platform::PrintRect& rect, int32_t fontHeight,
                  Platform::PrintTextMode mode) override
    {
        static const char* const kModes[] = {"centred", "left", "wrapped"};
        Add(std::string("Text ") + kModes[int(mode)] + " " + Rect(rect) + " h" + std::to_string(fontHeight) + " '" +
            std::string(text) + "'");
    }
    int32_t MeasureLine(std::string_view text, int32_t fontHeight) override
    {
        return static_cast<int32_t>(text.size()) * (fontHeight / 2);
    }
    // " grey" follows a picture whose every pixel is a shade of grey.
    bool DrawPicture(const Platform::PrintRect& rect, const uint8_t* pixels, int32_t width, int32_t height,
                     size_t pitch) override
    {
        bool grey = true;
        for (int32_t y = 0; y < height && grey; ++y)
            for (const uint8_t* p = pixels + y * pitch; p < pixels + y * pitch + width * 3 && grey; p += 3)
                grey = p[0] == p[1] && p[1] == p[2];
        Add("Picture " + Rect(rect) + " " + std::to_string(width) + "x" + std::to_string(height) + (grey ? " grey" : ""));
        return pictureAnswer;
    }

    // A picture with its JPEG file is recorded as a picture; the file's size
    // is kept here, one entry a picture drawn with one.
    bool DrawJpegPicture(const Platform::PrintRect& rect, const uint8_t* pixels, int32_t width, int32_t height,
                         size_t pitch, std::span<const uint8_t> jpeg) override
    {
        jpegSizes.push_back(jpeg.size());
        return DrawPicture(rect, pixels, width, height, pitch);
    }

    bool pictureAnswer = true;
    std::vector<size_t> jpegSizes;

    // The calls that start with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

private:
    bool Add(const std::string& call)
    {
        calls.push_back(call);
        return true;
    }
    static std::string Hex(uint32_t colour)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%06X", colour & 0xFFFFFFu);
        return text;
    }

    int32_t m_width;
    int32_t m_height;
};
