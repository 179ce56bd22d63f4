#pragma once
#include "items/Item.h"

class CSaveManager;

// The thumbnail of a saved game on a load or save screen: whatever picture
// the core's save manager holds, drawn at the item's corner at its own size.
class CSaveItem : public CItem {
public:
    static constexpr int32_t kKind = 7;

    CSaveItem() : CItem(kKind) {}
    ~CSaveItem() override;

    // Sized by the save manager's thumbnail over the screen, once; false
    // without a save manager.
    bool Create(const char* name, float x, float y);
    void OnPaint() override;
    CSaveManager* GetSaveManager() const { return m_saveManager; }
    // The pixel the thumbnail's corner goes to.
    int32_t PixelX() const;
    int32_t PixelY() const;

private:
    CSaveManager* m_saveManager = nullptr;
};
