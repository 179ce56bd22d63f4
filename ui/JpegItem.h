#pragma once
#include "items/Item.h"

#include <string>

namespace Ondrel {
class CSurface;
}

// A picture read from a JPEG file and painted onto a target surface. Until
// the interface pictures are built it keeps its file and paints nothing.
class CJpegItem : public CItem {
public:
    CJpegItem() : CItem(kJpeg) {}

    // Sized by the picture itself; keeps the file name.
    bool Create(const char* name, const char* file, Ondrel::CSurface* target, int32_t x, int32_t y);
    const std::string& GetFile() const { return m_file; }

private:
    std::string m_file;
};
