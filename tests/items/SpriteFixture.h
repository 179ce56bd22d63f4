#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Core.h"
#include "files/FileManager.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/TemporaryFolder.h"

// A core whose display mode tests choose.
class CSpriteTestCore : public CCore {
public:
    explicit CSpriteTestCore(const std::string& executablePath) : CCore(executablePath) {}
    void SetDisplay(CPixelFormat format, bool hardware)
    {
        m_screenFormat = format;
        m_hardware = hardware;
    }
    void SetDevMode(bool on) { m_developerMode = on; }
    void SetCameras(int32_t screenWidth, int32_t screenHeight, int32_t deviceWidth, int32_t deviceHeight)
    {
        m_interfaceCamera.SetViewportRect(CViewport(0, 0, screenWidth - 1, screenHeight - 1));
        m_screenCamera.SetViewportRect(CViewport(0, 0, deviceWidth - 1, deviceHeight - 1));
    }
};

// A core installed as the singleton whose file manager reads loose files
// from a temporary data folder; Start runs the sprite library's start-up.
class SpriteTest : public ::testing::Test {
protected:
    SpriteTest();
    ~SpriteTest() override;

    void Start(CPixelFormat format, bool hardware = false);
    CFileManager& Files() { return m_core->GetFileManager(); }
    void WriteData(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void WriteData(const std::string& name, const std::string& bytes) const;
    std::string Log() const;

    CTemporaryFolder m_folder;
    CSpriteTestCore* m_core = nullptr;
};

// Common pictures: a w x h frame of one colour with holes where (x + y) % 3 == 0.
SpriteImage HoledImage(int32_t width, int32_t height, uint32_t argb);
