#pragma once
#include "game/ScriptScreen.h"

class CGalleryInterface;

// The owner the game core opens for "Galerie": its page shows the media the
// player has unlocked in the current profile. While it is open it paints the
// frame black behind the page and passes display resets on to the interface
// it took the place of.
class CGalleryManager : public CScriptScreen {
public:
    static constexpr const char* kScript = "scp\\Interface\\GalleryManager.scp";
    static constexpr const char* kPageScript = "scp\\Interface\\GalleryManagerInterface.scp";

    CGalleryManager();

    void Draw() override;
    void ReleaseSurfaces() override;
    void RestoreSurfaces() override;

    CGalleryInterface* GetGalleryPage() const;

protected:
    CInterface* MakePage() override;
};
