/*
 * Turns a surface into the frames of an AVI file. Open takes the size from the source, creates the
 * streams and sets the format; WriteFrame then sends the caller's pixels or a fresh grab under a
 * running index, and Close ends the file. The stream pointers come from m_file and are dropped
 * along with it. m_pixels is both the grab buffer and the measure of a frame's size.
 */
#include "tools/AviWriter.h"

#include "framework/Log.h"

namespace {

constexpr int32_t kFrameBytesPerPixel = 4;

}  // namespace

CAviWriter::CAviWriter(Ondrel::CSurface* source) : m_source(source) {}

CAviWriter::~CAviWriter() = default;

bool CAviWriter::Open(const char* fileName, int32_t rate, int32_t keyFrameInterval)
{
    m_file.reset();
    m_stream = nullptr;
    m_compressedStream = nullptr;
    m_file = fileName ? Platform::CAviFile::Open(fileName) : nullptr;
    if (!m_file) {
        LogMessage("Unable to create AVI file\n");
        return false;
    }
    m_width = m_source ? m_source->width : 0;
    m_height = m_source ? m_source->height : 0;
    const uint32_t frameBytes = uint32_t(m_width) * uint32_t(m_height) * kFrameBytesPerPixel;
    Platform::SAviStreamInfo info;
    info.type = Platform::FourCC("vids");
    info.scale = 1;
    info.rate = uint32_t(rate);
    info.suggestedBufferSize = frameBytes;
    info.right = m_width;
    info.bottom = m_height;
    m_stream = m_file->CreateStream(info);
    if (!m_stream) {
        LogMessage("Unable to create Video Stream\n");
        m_file.reset();
        return false;
    }
    // A negative interval leaves m_compressedStream null, and SetFormat and WriteFrame then use
    // the plain stream.
    if (keyFrameInterval >= 0) {
        // The screen codec's settings file is not written: its compressor is
        // not available here and frames are kept uncompressed.
        m_compressedStream = m_file->MakeCompressedStream(m_stream, Platform::FourCC("cscd"), keyFrameInterval);
        if (!m_compressedStream) {
            LogMessage("Unable to create the Compressed Video Stream\n");
            m_stream = nullptr;
            m_file.reset();
            return false;
        }
    }
    // Sized before SetFormat, because FrameHeader takes sizeImage from this buffer: 640 x 480
    // gives 1228800 bytes.
    m_pixels.assign(frameBytes, 0);
    SetFormat();
    m_frameIndex = 0;
    m_writeFailed = false;
    m_open = true;
    return true;
}

// Every frame is 32 bits a pixel whatever the source's format: the grab
// converts, so the header and the frames always agree.
SBitmapInfoHeader CAviWriter::FrameHeader() const
{
    SBitmapInfoHeader header;
    header.width = m_width;
    header.height = m_height;
    header.bitCount = 32;
    header.sizeImage = uint32_t(m_pixels.size());
    header.xPelsPerMeter = 0;
    header.yPelsPerMeter = 0;
    return header;
}

void CAviWriter::SetFormat()
{
    Platform::CAviStream* stream = m_compressedStream ? m_compressedStream : m_stream;
    stream->SetFormat(FrameHeader());
}

void CAviWriter::GrabSurface()
{
    if (!m_source || m_pixels.empty())
        return;
    Ondrel::CSurface frame;
    // The view starts at the buffer's last row and steps back one width a row, so the picture's
    // top row lands last, as bottom-up rows need. At 640 x 480 it starts 479 x 640 x 4 = 1226240
    // bytes in.
    uint8_t* lastRow = m_pixels.data() + size_t(m_height - 1) * size_t(m_width) * kFrameBytesPerPixel;
    frame.InitWithBits(m_width, m_height, CPixelFormat(CPixelFormat::kX8R8G8B8), -m_width, lastRow, 0, 1);
    Ondrel::CSurface::Convert(frame, *m_source);
}

void CAviWriter::WriteFrame(const void* pixels)
{
    if (!m_open)
        return;
    if (!pixels) {
        GrabSurface();
        pixels = m_pixels.data();
    }
    Platform::CAviStream* stream = m_compressedStream ? m_compressedStream : m_stream;
    // The write stands first in the test, so frames after a failure are still tried and only the
    // repeated message is held back. The index rises either way, which keeps later frames at their
    // own place in time.
    if (!stream->Write(m_frameIndex, pixels, uint32_t(m_pixels.size()), true) && !m_writeFailed) {
        m_writeFailed = true;
        LogMessage("Unable to write AVI file\n");
    }
    ++m_frameIndex;
}

void CAviWriter::Close()
{
    if (!m_open)
        return;
    m_compressedStream = nullptr;
    m_stream = nullptr;
    // Release comes before the reset because its result tells whether the file ended well; that
    // failure is logged only if no frame's failure was.
    if (!m_file->Release() && !m_writeFailed)
        LogMessage("Unable to write AVI file\n");
    m_file.reset();
    m_open = false;
    m_frameIndex = 0;
}
