#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Core.h"
#include "core/SaveManager.h"
#include "framework/BufferSurface.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/TileTexture.h"
#include "tests/support/TemporaryFolder.h"
#include "ui/FontManager.h"
#include "ui/Menu.h"

// A core whose screen and modes the interface tests choose.
class CUiTestCore : public CCore {
public:
    explicit CUiTestCore(const std::string& executablePath) : CCore(executablePath) {}
    void SetScreen(uint16_t width, uint16_t height)
    {
        m_screenWidth = width;
        m_screenHeight = height;
        // The frame's extent, without a device behind it.
        m_frameSurface.Init(width, height, CPixelFormat::kX8R8G8B8, 0, 0, 1);
        m_interfaceCamera.SetViewportRect(CViewport(0, 0, width - 1, height - 1));
        m_screenCamera.SetViewportRect(CViewport(0, 0, width - 1, height - 1));
    }
    // Notes the transitions asked for and makes none.
    CTransition* CreateTransition(int32_t id) override
    {
        transitions.push_back(id);
        return nullptr;
    }
    void SetMenu(std::unique_ptr<CMenu> menu) { m_menu = std::move(menu); }
    void SetDevMode(bool on) { m_developerMode = on; }
    void SetHardware(bool on) { m_hardware = on; }
    void SetScreenFormat(CPixelFormat format) { m_screenFormat = format; }
    void SetSaveManager(std::unique_ptr<CSaveManager> manager) { m_saveManager = std::move(manager); }
    // Pages the test owns: taken back with null before the core goes.
    void SetPages(CInterface* current, CInterface* main)
    {
        m_interface = current;
        m_mainInterface = main;
    }
    // The two halves of a display reset that reach the pages.
    using CCore::ReleaseScreenSurfaces;
    using CCore::RestoreScreenSurfaces;
    std::vector<int32_t> transitions;
};


// The interface on a recording device of 800 x 600: a core installed as the
// singleton, the font manager started with the game's thirteen fonts and its
// text going through a memory scratch surface and recorded tile textures.
class UiTest : public ::testing::Test {
public:
    struct Corner {
        float x, y, u, v;
    };

protected:
    UiTest();
    ~UiTest() override;

    CFontManager& Fonts() { return m_core->GetFontManager(); }
    // The drawn quads' corners and texture coordinates, one vector per draw.
    std::vector<std::vector<Corner>> DrawnQuads() const;
    // Sides of the tile textures asked for, in order.
    const std::vector<int32_t>& AskedTiles() const { return m_asked; }

    CTemporaryFolder m_folder;
    CUiTestCore* m_core = nullptr;
    CRecordingDevice m_device{2, 800, 600};
    CBufferSurface m_scratch{800, 600, CPixelFormat::kX8R8G8B8};
    std::map<int32_t, std::unique_ptr<CTileTexture>> m_tiles;
    std::vector<int32_t> m_asked;
};
