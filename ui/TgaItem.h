#pragma once
#include "items/Item.h"

#include <cstdint>

namespace Ondrel {
class CSurface;
}

// A TGA picture drawn onto a target surface (the core's mask over the scene).
class CTgaItem : public CItem {
public:
    CTgaItem() = default;
    // keyColour: the colour drawn as transparent.
    bool Create(const char* name, const char* file, Ondrel::CSurface* target, int32_t x, int32_t y,
                const uint32_t& keyColour);
    void Release() override;
    const std::string& GetFile() const { return m_file; }
    uint32_t GetKeyColour() const { return m_keyColour; }

private:
    std::string m_file;
    Ondrel::CSurface* m_target = nullptr;
    uint32_t m_keyColour = 0;
};
