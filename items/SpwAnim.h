#pragma once
#include "items/ItemBlock.h"
#include "items/ItemSoundSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One named animation of a sprite-world item: an optional start part, a loop
// part played a number of times or endlessly, and an end part, each a range
// of frames of the item's file.
struct SpwAnim {
    static constexpr int32_t kNoPhase = 0;
    static constexpr int32_t kStart = 1;
    static constexpr int32_t kLoop = 2;
    static constexpr int32_t kEnd = 3;
    static constexpr int32_t kEndless = -1;

    bool isDefault = false;
    bool hasStart = false;
    bool hasLoop = false;
    bool hasEnd = false;
    int32_t startFirst = 0;
    int32_t startLast = 0;
    int32_t loopFirst = 0;
    int32_t loopLast = 0;
    int32_t loopCount = 0;
    int32_t endFirst = 0;
    int32_t endLast = 0;
    bool notifyStart = false;
    bool notifyLoop = false;
    bool notifyEnd = false;
    int32_t phase = kNoPhase;
    int32_t currentFrame = 0;
    int32_t loopCounter = 0;
    std::unique_ptr<CItemSoundSet> soundSet;

    // The phase of the first part the animation has; kNoPhase without parts.
    int32_t FirstPhase() const { return hasStart ? kStart : hasLoop ? kLoop : hasEnd ? kEnd : kNoPhase; }
    // The first frame of a part; the current frame for any other phase.
    int32_t PhaseFirst(int32_t part) const;
    int32_t PhaseLast(int32_t part) const;
};

// An idle animation that breaks now and then into an endless loop.
struct SpwTic {
    // The code character of the item that plays it, a separator, then the
    // animation's name.
    std::string text;
    std::string owner;
    int32_t chance = 0;
    int32_t minInterval = 0;
    int32_t lastStart = -1;

    char Code() const { return text.empty() ? '\0' : text[0]; }
    std::string Animation() const { return text.size() > 2 ? text.substr(2) : std::string(); }
};

using SpwAnimTable = std::map<std::string, SpwAnim>;

// The class data of a sprite-world item's record.
struct SpwItemBlock : ItemBlock {
    std::string itemName;
    std::string file;
    SpwAnimTable animations;
    std::string initialAnimation;
    bool clickable = false;
    int32_t behaviour = 0;
    std::vector<SpwTic> tics;
};
