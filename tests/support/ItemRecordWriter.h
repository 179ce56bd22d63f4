#pragma once
#include "framework/3DVector.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Scene item records and the class data of the scene-item classes, for
// fixtures of the item factory and for the items of level files
// (LevelFileItem::data); numbers and strings in the level files' forms.
class CItemRecordWriter {
public:
    CItemRecordWriter& I32(int32_t value);
    CItemRecordWriter& U8(uint8_t value);
    CItemRecordWriter& F32(float value);
    // An int32 length, then the bytes.
    CItemRecordWriter& String(const std::string& text);
    CItemRecordWriter& Bytes(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& Data() const { return m_bytes; }

    // One item record: item name, class name, data size, class data.
    static std::vector<uint8_t> Record(const std::string& name, const std::string& className,
                                       const std::vector<uint8_t>& classData);

    struct Zone {
        std::string name;
        std::array<C3DVector, 4> corners{};
        std::string decor;
        std::string scene;
        std::string view;
        bool transition = false;
        std::string transitionView;
        std::string transitionVideo;
    };
    static std::vector<uint8_t> ZoneData(const Zone& zone);
    static std::vector<uint8_t> FixedViewData(const std::string& name, const std::string& pictureFile,
                                              const std::string& sceneName);

private:
    std::vector<uint8_t> m_bytes;
};
