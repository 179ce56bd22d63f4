#pragma once
// One zone per drawn line of a layout: the line's rectangle and where the line
// starts in the caller's text (to continue a long text on a later page).

#include "platform/TextDevice.h"

#include <memory>
#include <vector>

struct CTextZone {
    Platform::RECT rect;
    const char* value = nullptr;
};

class CTextZoneList {
public:
    bool Add(int x, int y, int width, int height, const char* value);
    int GetCount() const { return static_cast<int>(m_zones.size()); }
    bool GetRect(int index, Platform::RECT* out) const;
    bool GetId(int index, const char** out) const;
    // Layouts only append; callers clear before a layout that starts afresh.
    void Clear() { m_zones.clear(); }

private:
    std::vector<std::unique_ptr<CTextZone>> m_zones;
};
