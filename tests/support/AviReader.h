#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads back the video files the capture writer makes: the headers, both
// kinds of index, and each frame's bytes, checking as it goes that every
// chunk lies inside its part.
struct SAviFrameRef {
    uint64_t offset = 0;  // of the frame's data in the file
    uint32_t size = 0;
    bool keyFrame = false;
};

struct SAviContents {
    bool ok = false;
    std::string error;
    uint32_t mainTotalFrames = 0;  // "avih": frames of the first part
    uint32_t streamType = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t length = 0;
    uint32_t formatSize = 0;  // "strf" chunk size
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t extendedTotalFrames = 0;  // "dmlh"
    std::vector<std::string> partTypes;   // "AVI ", "AVIX", ...
    std::vector<SAviFrameRef> oldIndex;   // "idx1", offsets made absolute
    std::vector<SAviFrameRef> frames;     // through the super index and the standard indexes
    std::vector<uint8_t> bytes;           // the whole file

    std::vector<uint8_t> Frame(const SAviFrameRef& frame) const;
};

SAviContents ReadAviFile(const std::string& path);
