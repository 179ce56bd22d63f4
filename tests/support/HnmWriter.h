#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Builds HNM movies: the 64-byte header, then one record per frame of tagged
// chunks (exact sizes, or sizes aligned to 4 with the pad count in the pad
// byte), and the payload makers the movies need: JPEG and XviD pictures, APC
// sound split into its 32-frame first chunk and one chunk a frame, an Ogg
// Vorbis stream split across frames, alpha runs.
class CHnmWriter {
public:
    struct Chunk {
        std::string tag;
        uint8_t channel = 0;
        std::vector<uint8_t> payload;
        bool alignedSize = false;  // store the aligned size and the pad count in byte 7
    };

    CHnmWriter(uint16_t width, uint16_t height, uint16_t framePeriod = 8);

    void SetColourOrder(uint8_t order) { m_colourOrder = order; }
    void SetSound(uint8_t channels) { m_soundChannels = channels, m_hasSound = 1; }
    void AddRecord(const std::vector<Chunk>& chunks);
    // A record exactly as given, its head included.
    void AddRawRecord(std::vector<uint8_t> bytes) { m_records.push_back(std::move(bytes)); }
    // Writes the frame count of the records added (or count).
    std::vector<uint8_t> Build(int32_t count = -1) const;

    static std::vector<uint8_t> ChunkBytes(const Chunk& chunk);
    // The chunks of a record, without its head.
    static std::vector<uint8_t> RecordBody(const std::vector<Chunk>& chunks);

private:
    uint16_t m_width, m_height, m_period;
    uint8_t m_colourOrder = 0, m_soundChannels = 0, m_hasSound = 0;
    std::vector<std::vector<uint8_t>> m_records;
};

// The records of a built movie, read until the first that does not read.
std::vector<std::span<const uint8_t>> HnmRecords(std::span<const uint8_t> file);

// A test picture of width x height, 3-byte blue-green-red pixels: bands and a
// square that moves with frame.
std::vector<uint8_t> MakeMoviePicture(int32_t width, int32_t height, int32_t frame);
// A JPEG of blue-green-red pixels.
std::vector<uint8_t> EncodeMovieJpeg(std::span<const uint8_t> bgr, int32_t width, int32_t height, int quality = 95);

// XviD pictures of one size, without B-frames; the first is a key frame that
// carries the stream's header.
class CXvidWriter {
public:
    CXvidWriter(int32_t width, int32_t height, int quantizer = 3);
    ~CXvidWriter();
    CXvidWriter(const CXvidWriter&) = delete;
    CXvidWriter& operator=(const CXvidWriter&) = delete;

    std::vector<uint8_t> Encode(std::span<const uint8_t> bgr, bool keyFrame = false);

private:
    void* m_handle = nullptr;
    int32_t m_width, m_height;
    int m_quantizer;
};

// An APC sound as a movie carries it: chunk 0 is the APC header and the codes
// of the first 32 frames, chunk n (n >= 1) the codes of frame n + 31; frames
// past the sound get none. samplesPerFrame must be even for mono.
std::vector<std::vector<uint8_t>> SplitApcForMovie(std::span<const int16_t> samples, uint32_t rate, bool stereo,
                                                   uint32_t samplesPerFrame, int32_t frames);
// An Ogg Vorbis stream as a movie carries it: chunk 0 the pages up to the
// sound of 33 frames, each later chunk the pages up to one frame more; the
// last takes what is left; a chunk may be empty.
std::vector<std::vector<uint8_t>> SplitOggForMovie(std::span<const uint8_t> ogg, uint32_t samplesPerFrame,
                                                   int32_t frames);
// Alpha runs {count - 1, level} covering pixels in order.
std::vector<uint8_t> MakeAlphaRuns(const std::vector<std::pair<uint32_t, uint8_t>>& runs);
