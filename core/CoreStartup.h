#pragma once
#include "core/Interface.h"
#include "core/SaveManager.h"
#include "ui/FontManager.h"

#include <cstdint>
#include <memory>
#include <string>

// What the game gives CCore::Create.
struct CoreStartup {
    // The data root in developer mode.
    std::string developerDataRoot;
    // Becomes the current and the main interface; required. The core owns it.
    std::unique_ptr<CInterface> interface;
    // The game's save manager; the core owns it.
    std::unique_ptr<CSaveManager> saveManager;
    // Loaded into the string table.
    std::string stringTableFile;
    // The fonts of the font manager, by index.
    uint8_t fontCount = 0;
    const FontRecord* fonts = nullptr;
    // Thumbnail size of a saved game; 0 x 0 derives it from the screen.
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
};
