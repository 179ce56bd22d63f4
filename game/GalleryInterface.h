#pragma once
#include "core/Interface.h"
#include "game/AdventureInterface.h"
#include "framework/RefPtr.h"
#include "game/GalleryMedia.h"
#include "sound/VideoItem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class C2DTexture;
class CJpegItem;
class CSprItem;

// The gallery's page: the media of the profile's list as pages of nine
// thumbnails with paging arrows, and a full-screen view of one media: a
// picture, a video (with its subtitles when they are on), a music looping
// over its picture, or a comics played by the comics screen. It borrows the
// in-game interface's widgets for its back-to-game button.
class CGalleryInterface : public CInterface {
public:
    static constexpr int32_t kCells = 9;
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 480;
    // Cursor indexes: over nothing, over a cell, over the full-screen view.
    static constexpr int32_t kCursorNormal = 14;
    static constexpr int32_t kCursorCell = 12;
    static constexpr int32_t kCursorView = 9;
    // The arrows: "Start", "Previous", "Next", "End".
    enum Arrow : int32_t { kStart = 0, kPrevious = 1, kNext = 2, kEnd = 3 };

    CGalleryInterface() : CInterface(kWidth, kHeight) {}
    ~CGalleryInterface() override;

    bool Create(const char* scriptFile) override;
    // The page script's Initialize; its answer is the page's.
    bool PostCreate(const char* scriptFile) override;
    void Release() override;
    void Update(int32_t milliseconds) override;
    void Draw() override;
    void ReleaseSurfaces() override;
    void RestoreSurfaces() override;
    // "AddMedia", "SetBackground", "FixScreenMode", "SetScreenMode" (without
    // case); every answer is none.
    std::optional<std::string> ExecuteCommand(const char* word, const char* argument) override;
    void SetItemState(CWidget* widget, int32_t event, intptr_t value) override;

    // The page's own operations.
    // A picture behind the page, a global item of the core.
    void SetBackground(const char* file);
    // The profile's list, each line as "AddMedia"; a missing list is empty.
    void LoadMediaList();
    void ShowPage();
    void UpdateArrows();

    const std::vector<GalleryMedia>& GetMedia() const { return m_media; }
    bool IsGridMode() const { return m_gridMode; }
    bool IsFixedMode() const { return m_fixedMode; }
    bool IsRefreshPending() const { return m_refresh; }
    int32_t GetPageIndex() const { return m_pageIndex; }
    // -1 until a media is chosen.
    int32_t GetSelected() const { return m_selected; }
    CWidget* GetCell(int32_t index) const { return m_cells[size_t(index)]; }
    CWidget* GetFrame(int32_t index) const { return m_frames[size_t(index)]; }
    CSprItem* GetFrameSprite(int32_t index) const { return m_frameSprites[size_t(index)]; }
    CWidget* GetFullScreen() const { return m_fullScreen; }
    CWidget* GetArrow(int32_t arrow) const { return m_arrows[size_t(arrow)]; }
    bool IsVideoPlaying() const { return m_videoPlaying; }
    bool IsComicsStarted() const { return m_comicsStarted; }
    const CVideoItem& GetVideo() const { return m_video; }
    CJpegItem* GetBackground() const { return m_background; }
    CSprItem* GetBackSprite() const { return m_back; }
    int32_t GetCursorIndex() const { return m_cursorIndex; }

private:
    void LetGoOf(const CItem* item);
    void MakeArrows();
    void MakeCells();
    // Empties every cell and the full-screen view, all hidden.
    void ClearView();
    // Each cell's picture decoded into the former texture of that cell when it fits.
    void ShowGrid(std::array<CRefPtr<C2DTexture>, kCells>& former);
    // False when the selected media cannot be shown full screen.
    bool ShowFullScreen();
    void PlayMusic(const GalleryMedia& media);
    void PlayVideo(const GalleryMedia& media);
    bool PlayComics(const GalleryMedia& media);
    void StopVideo();
    void Select(int32_t index);
    void PressArrow(int32_t arrow);
    // The entry of cell j of the page shown; -1 when the cell holds none.
    int32_t CellEntry(int32_t cell) const;
    int32_t CellOf(const CWidget* widget) const;
    int32_t ArrowOf(const CWidget* widget) const;
    int32_t Count() const { return int32_t(m_media.size()); }

    std::vector<GalleryMedia> m_media;
    bool m_refresh = false;
    bool m_gridMode = true;
    bool m_fixedMode = false;
    int32_t m_pageIndex = 0;
    int32_t m_selected = -1;
    std::array<CWidget*, kCells> m_cells{};
    CWidget* m_fullScreen = nullptr;
    std::array<CWidget*, 4> m_arrows{};
    bool m_videoPlaying = false;
    bool m_comicsStarted = false;
    CVideoItem m_video;
    std::array<CSprItem*, kCells> m_frameSprites{};
    std::array<CWidget*, kCells> m_frames{};
    CJpegItem* m_background = nullptr;
    CSprItem* m_back = nullptr;
    int32_t m_cursorIndex = kCursorNormal;
    CAdventureInterface* m_hud = nullptr;
    CAdventureInterface::HudState m_hudState;
    bool m_hudLent = false;
    bool m_created = false;
    // The background is a global item: one deleted elsewhere is gone.
    CItemHolder m_backgroundHolder{[this](const CItem* item) { LetGoOf(item); }};
};
