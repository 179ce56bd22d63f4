// The script functions that make interface items.
#include "script/ScriptFunction.h"

#include "script/ScriptCore.h"
#include "script/ScriptManager.h"

#include <cstring>
#include <optional>

namespace {

struct AlignWord {
    const char* word;
    int32_t value;
};

const AlignWord kHorizontalWords[] = {
    {"HA_DEFAULT", 4}, {"HA_LEFT", 0}, {"HA_RIGHT", 1}, {"HA_CENTER", 2}, {"HA_JUSTIFY", 3},
};
const AlignWord kVerticalWords[] = {
    {"VA_DEFAULT", 0}, {"VA_TOP", 0}, {"VA_BOTTOM", 1}, {"VA_CENTER", 2}, {"VA_JUSTIFY", 3},
};

template <size_t N>
std::optional<int32_t> FindWord(const AlignWord (&words)[N], const char* word)
{
    if (!word)
        return std::nullopt;
    for (const AlignWord& entry : words)
        if (std::strcmp(entry.word, word) == 0)
            return entry.value;
    return std::nullopt;
}

// Each component keeps its low byte, so a value out of range cannot spill
// into its neighbours.
uint32_t OpaqueColour(int32_t red, int32_t green, int32_t blue)
{
    return 0xFF000000u | (uint32_t(red) & 0xFF) << 16 | (uint32_t(green) & 0xFF) << 8 | (uint32_t(blue) & 0xFF);
}

}  // namespace

CItem* CScriptFunction::CreateTextItem(const char* name, int32_t stringId, int32_t font, float x, float y,
                                       float width, float height, int32_t red, int32_t green, int32_t blue,
                                       const char* horizontal, const char* vertical)
{
    const std::optional<int32_t> horizontalAlign = FindWord(kHorizontalWords, horizontal);
    const std::optional<int32_t> verticalAlign = FindWord(kVerticalWords, vertical);
    CScriptManager* manager = GetManager();
    CScriptCore* core = manager ? manager->GetCore() : nullptr;
    if (!horizontalAlign || !verticalAlign || !core)
        return nullptr;
    return core->CreateTextItem(name, stringId, font, x, y, width, height, OpaqueColour(red, green, blue),
                                *horizontalAlign, *verticalAlign);
}

CItem* CScriptFunction::CreateSprItem(const char* name, const char* file, int32_t framePeriod, float x, float y,
                                      int32_t)
{
    CScriptManager* manager = GetManager();
    CScriptCore* core = manager ? manager->GetCore() : nullptr;
    return core ? core->CreateSprItem(name, file, framePeriod, x, y) : nullptr;
}
