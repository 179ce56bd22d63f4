/*
 * Measures a JPEG held in memory, then decodes it into a surface the caller supplies. ReadHeader
 * keeps only a view of the bytes and the size that Decode checks against, so it must run first and
 * the bytes must stay alive until Decode returns.
 */
#include "items/JpegStream.h"

#include "framework/Log.h"
#include "framework/Surface.h"
#include "platform/Jpeg.h"

#include <cstdlib>

bool CJpegStream::ReadHeader(std::span<const uint8_t> data)
{
    m_data = data;
    m_width = m_height = 0;
    if (Platform::ReadJpegSize(data, m_width, m_height))
        return true;
    LogMessage("Jpg %d", Platform::kJpegBadData);
    return false;
}

int CJpegStream::Decode(Ondrel::CSurface& image)
{
    // Stays the result when the surface fails the test below, so a refused surface is logged like
    // a decoder error.
    int result = Platform::kJpegWrongSize;
    const bool opaque32 = image.format == CPixelFormat::kA8R8G8B8 || image.format == CPixelFormat::kX8R8G8B8;
    if (image.bits != nullptr && (image.format.BitsPerPixel() == 24 || opaque32) && image.width == m_width &&
        image.height == m_height && image.pitch > 0) {
        const size_t rowBytes = size_t(image.RowBytes());
        const size_t bytes = rowBytes * size_t(m_height);
        result = opaque32 ? Platform::DecodeJpegBgra(m_data, image.bits, m_width, m_height, rowBytes, bytes)
                          : Platform::DecodeJpegBgr(m_data, image.bits, m_width, m_height, rowBytes, bytes);
    }
    if (result != Platform::kJpegOk)
        LogMessage("Jpg %d", result);
    return result;
}
