/*
 * Checks that a save item gets its size and its drawing from the save manager installed in the
 * core. The fixture hands the core a manager that records each draw call, then the tests create
 * items and compare their size, or the recorded pixel and surface, with hand-worked values. The
 * manager has to be in place before an item's Create, which fails without one.
 */
#include "tests/ui/UiFixture.h"

#include "ui/SaveItem.h"

namespace {

// A save manager that notes where it is asked to draw its thumbnail.
class CNotingSaveManager : public CSaveManager {
public:
    void DrawThumbnail(int32_t x, int32_t y, Ondrel::CSurface* target, int32_t unused) override
    {
        // Recorded before forwarding, so a request counts even when the base class has no
        // thumbnail to draw.
        draws.push_back({x, y, target});
        CSaveManager::DrawThumbnail(x, y, target, unused);
    }
    struct Draw {
        int32_t x, y;
        Ondrel::CSurface* target;
        bool operator==(const Draw&) const = default;
    };
    std::vector<Draw> draws;
};

class SaveItemTest : public UiTest {
protected:
    CNotingSaveManager& InstallSaveManager(int32_t width, int32_t height)
    {
        auto manager = std::make_unique<CNotingSaveManager>();
        manager->CreateSurfaces(20, width, height);
        // The reference is taken before the move, since the pointer is empty afterwards. It is
        // good only while the core keeps this manager.
        CNotingSaveManager& noting = *manager;
        m_core->SetSaveManager(std::move(manager));
        return noting;
    }
};

TEST_F(SaveItemTest, WithoutASaveManagerThereIsNoItem)
{
    CSaveItem item;
    EXPECT_FALSE(item.Create("Slot", 0.1f, 0.1f));
    item.OnPaint();
}

TEST_F(SaveItemTest, TheSizeIsTheThumbnailOverTheScreenFixedAtCreate)
{
    CNotingSaveManager& manager = InstallSaveManager(200, 150);
    CSaveItem item;
    ASSERT_TRUE(item.Create("Slot", 0.25f, 0.5f));
    EXPECT_EQ(item.GetKind(), 7);
    EXPECT_FLOAT_EQ(item.GetWidth(), 200.0f / 800.0f);
    EXPECT_FLOAT_EQ(item.GetHeight(), 150.0f / 600.0f);
    manager.CreateSurfaces(20, 100, 50);
    EXPECT_FLOAT_EQ(item.GetWidth(), 0.25f) << "a later thumbnail size leaves the item as it was";
}

TEST_F(SaveItemTest, DrawsThroughTheSaveManagerAtTheRoundedPixel)
{
    CNotingSaveManager& manager = InstallSaveManager(200, 150);
    struct Case {
        float x, y;
        int32_t px, py;
    };
    // 800 x 600: 0.1006 * 800 = 80.48, 0.2009 * 600 = 120.54.
    const Case cases[] = {{0.1006f, 0.2009f, 80, 121}, {0.0f, 0.5f, 0, 300}, {0.99999f, 0.0f, 800, 0}};
    for (const Case& c : cases) {
        CSaveItem item;
        ASSERT_TRUE(item.Create("Slot", c.x, c.y));
        // One manager serves all cases. The vector comparison below then demands exactly one draw
        // per paint.
        manager.draws.clear();
        item.OnPaint();
        EXPECT_EQ(manager.draws, (std::vector<CNotingSaveManager::Draw>{{c.px, c.py, m_core->GetFrameSurface()}}))
            << c.x << " " << c.y;
    }
    EXPECT_FALSE(manager.IsThumbnailLoaded()) << "nothing loaded: the manager draws nothing";
}

} // namespace
