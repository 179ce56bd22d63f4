#pragma once
#include "framework/3DVector.h"

#include <array>
#include <utility>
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
    // A view: its name, then rotation x, y, z, w, position and field of view.
    static std::vector<uint8_t> ViewData(const std::string& name, const std::array<float, 4>& rotation,
                                         const C3DVector& position, float fieldOfView);
    static std::vector<uint8_t> FixedViewData(const std::string& name, const std::string& pictureFile,
                                              const std::string& sceneName);

    // The sounds of one animation of a sprite-world item; a delay of -1 plays
    // one sound per start of the animation, -2 plays them back to back.
    struct SoundSet {
        int32_t volume = 100;
        int32_t pitch = 0;
        int32_t chance = 100;
        float minDistance = 1000.0f;
        float maxDistance = 5000.0f;
        int32_t delay = -1;
        std::vector<std::string> sounds;
    };
    struct SpwTic {
        // The code character of the item that plays it, a separator, then
        // the animation's name: "b:Yawn".
        std::string animation;
        int32_t chance = 100;
        int32_t minInterval = 0;
    };
    // Frame ranges are inclusive; loop count -1 loops endlessly; a loop last
    // of -1 runs to the file's last frame.
    struct SpwAnimation {
        std::string name;
        bool isDefault = false;
        bool hasStart = false;
        bool hasLoop = false;
        bool hasEnd = false;
        int32_t startFirst = 0;
        int32_t startLast = 0;
        int32_t loopFirst = 0;
        int32_t loopLast = 0;
        int32_t loopCount = -1;
        int32_t endFirst = 0;
        int32_t endLast = 0;
        bool notifyStart = false;
        bool notifyLoop = false;
        bool notifyEnd = false;
        SoundSet sounds;
        std::vector<SpwTic> tics;
    };
    // A sprite-world item ("CSpwItem"): its file is a ".spw" sprite world or
    // a plain sprite file; behaviour 1 takable, 2 examinable, 4 actionable,
    // 8 talkable.
    struct Spw {
        std::string name;
        std::string file;
        bool clickable = false;
        int32_t behaviour = 0;
        std::vector<SpwAnimation> animations;
        std::string initialAnimation;
    };
    static std::vector<uint8_t> SpwData(const Spw& item);

    // A 3D character ("C3DItem"): its name, its model file (a data name such
    // as "db\\Hero.db"), a spare name, and one sound set per automaton state,
    // written in the given order (a name may repeat).
    struct Character {
        std::string name;
        std::string modelFile;
        std::string extraName;
        std::vector<std::pair<std::string, SoundSet>> soundSets;
    };
    static std::vector<uint8_t> CharacterData(const Character& item);
    // One sound set's record.
    CItemRecordWriter& SoundSetData(const SoundSet& set);

private:
    void SpwAnimationData(const SpwAnimation& animation);

    std::vector<uint8_t> m_bytes;
};
