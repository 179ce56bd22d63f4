/*
 * Gives sprite tests a new core as the singleton, with a temporary folder as the root of its file
 * manager and a log that can be read back. The constructor leaves the display and the sprite
 * library alone, so a test calls Start before it loads or draws sprites. Data files are written
 * below the same root.
 */
#include "tests/items/SpriteFixture.h"

#include "framework/Log.h"
#include "items/Spr.h"
#include "items/SprLib.h"

SpriteTest::SpriteTest()
{
    CCore::SetInstance(nullptr);
    m_core = new CSpriteTestCore(m_folder.File("bin/game"));
    CCore::SetInstance(m_core);
    // Writing a file puts the data folder in place before it becomes the root path.
    m_folder.Write("data/.keep", "");
    Files().SetDeveloperMode(true);
    Files().SetRootPath(m_folder.File("data").c_str());
    SetLoggingEnabled(true);
    CreateLog(m_folder.File("report.log").c_str(), true, false);
}

SpriteTest::~SpriteTest()
{
    // The library is released while the core is still installed; the singleton is cleared last.
    ReleaseSprLib();
    CSpr::SetReadFeed(nullptr);
    SetLoggingEnabled(false);
    CCore::SetInstance(nullptr);
}

void SpriteTest::Start(CPixelFormat format, bool hardware)
{
    m_core->SetDisplay(format, hardware);
    InitializeSprLib();
}

void SpriteTest::WriteData(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    WriteData(name, std::string(bytes.begin(), bytes.end()));
}

void SpriteTest::WriteData(const std::string& name, const std::string& bytes) const
{
    m_folder.Write("data/" + name, bytes);
}

std::string SpriteTest::Log() const { return m_folder.Read("report.log"); }

SpriteImage HoledImage(int32_t width, int32_t height, uint32_t argb)
{
    SpriteImage image = SpriteImage::Filled(width, height, argb);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if ((x + y) % 3 == 0)
                image.At(x, y) = 0;
    return image;
}
