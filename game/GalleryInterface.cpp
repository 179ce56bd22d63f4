/*
 * Runs a gallery page that shows nine thumbnails at a time or one selected media full screen.
 * Commands and clicks that change the page, the selection or the view raise m_refresh, and the
 * next Update rebuilds the view with ShowPage, then the arrows with UpdateArrows, so no cell is
 * emptied while its own event is being handled. A playing video and a started comics are followed
 * from Update, which brings the grid back when they end. Create borrows the in-game interface's
 * widgets and pauses the music; Release undoes the borrowing before the widget tree goes.
 */
#include "game/GalleryInterface.h"

#include "core/Core.h"
#include "files/DataFileName.h"
#include "files/FileManager.h"
#include "framework/2DTexture.h"
#include "framework/Display.h"
#include "framework/Log.h"
#include "game/AdventureCore.h"
#include "game/ComicsInterface.h"
#include "game/PagingButton.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/MusicManager.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

// Pixels of the 1024 x 768 reference screen as fractions.
constexpr float X(float pixels) { return pixels / 1024.0f; }
constexpr float Y(float pixels) { return pixels / 768.0f; }

// In pixels of the reference screen; MakeWidget turns them into fractions.
struct Box {
    float x, y, w, h;
};

// Cells run row by row: cell 5 takes column 5 % 3 = 2 and row 5 / 3 = 1, so it lies at (666, 240).
constexpr float kCellColumns[3] = {101, 383, 666};
constexpr float kCellRows[3] = {19, 240, 460};
constexpr float kCellWidth = 256;
constexpr float kCellHeight = 192;
// One frame around each cell, in cell order: frame 0 starts at (93, 10), 8 pixels left of cell 0
// and 9 above it.
constexpr Box kFrames[CGalleryInterface::kCells] = {
    {93, 10, 272, 211},  {374, 11, 275, 211}, {657, 12, 273, 208}, {94, 230, 271, 211}, {375, 229, 273, 212},
    {658, 230, 271, 211}, {92, 451, 273, 208}, {375, 450, 273, 211}, {658, 450, 271, 211},
};
constexpr Box kFullScreen = {0, 0, 1024, 560};

struct ArrowRow {
    const char* widget;
    Box box;
    int32_t text;
    const char* button;
    const char* sprite;
};
// In the order of the Arrow enum: ArrowOf returns the position in this table and PressArrow
// compares it with kStart to kEnd.
constexpr ArrowRow kArrows[4] = {
    {"Start", {413, 667, 36, 47}, 52, "BStart", "Spr\\I_galerie_fleche_G_02.SPR"},
    {"Previous", {456, 667, 36, 46}, 51, "BPrev", "Spr\\I_galerie_fleche_G_01.SPR"},
    {"Next", {533, 667, 36, 47}, 50, "BNext", "Spr\\I_galerie_fleche_D_01.SPR"},
    {"End", {576, 667, 36, 47}, 53, "BEnd", "Spr\\I_galerie_fleche_D_02.SPR"},
};

// The text ids of the grid's cells by media kind.
constexpr int32_t kCellTexts[4] = {-1, 55, 5924, 54};
// The text a cell is created with; ShowGrid replaces it according to the media.
constexpr int32_t kCellText = 54;
// The single name under which the page's music is registered, so a new music has to remove the one
// before it.
constexpr char kMusic[] = "Musique";

CWidget* MakeWidget(const char* name, const Box& box, int32_t text)
{
    return new CWidget(name, X(box.x), Y(box.y), X(box.w), Y(box.h), 0, text, true, false);
}

// Hidden and, with its item, disabled: a hidden widget takes no pointer.
void Hide(CWidget* widget)
{
    widget->SetVisible(false);
    widget->Enable(false);
}

// Undoes both halves of Hide; making the widget visible alone would leave it deaf to the pointer.
void Show(CWidget* widget)
{
    widget->SetVisible(true);
    widget->Enable(true);
}

// Hidden, its item disabled and deleted.
void Empty(CWidget* widget)
{
    if (!widget)
        return;
    Hide(widget);
    widget->DeleteItem();
}

// "Vid\Intro.hnm" gives "txt\Intro.srt".
std::string SubtitleFile(const std::string& video) { return "txt\\" + DataFileBaseName(video) + ".srt"; }

}  // namespace

// Harmless after an explicit Release: m_created is then false and only the base class's Release
// runs again.
CGalleryInterface::~CGalleryInterface() { CGalleryInterface::Release(); }

bool CGalleryInterface::Create(const char* scriptFile)
{
    if (!CInterface::Create(scriptFile))
        return false;
    // Set before anything is borrowed or built, so that Release takes its full path from here on.
    m_created = true;
    CCore& core = *GetCore();
    // Null when the main interface is of another type; the page then has no back-to-game button
    // and its videos no subtitles.
    m_hud = dynamic_cast<CAdventureInterface*>(core.GetMainInterface());
    if (m_hud) {
        // m_hudState must stay untouched until Release hands it back to RestoreHud; m_hudLent
        // records that there is something to give back.
        m_hud->HideHud(m_root, m_hudState);
        m_hudLent = true;
        m_hud->HideAll();
        m_hud->ShowInventoryButtons(true);
    }
    m_fullScreen = MakeWidget("WMediaFullScreen", kFullScreen, -1);
    Hide(m_fullScreen);
    m_root->AddChild(m_fullScreen, false);
    MakeCells();
    MakeArrows();
    // This sprite belongs to no widget, so the page itself draws it, passes surface changes to it
    // and deletes it.
    m_back = new CSprItem();
    m_back->Create("Back", "SPR\\I_galerie_planches.SPR", -1, 0.0f, 0.0f, core.GetScreenWidth(),
                   core.GetScreenHeight(), 0, false);
    m_back->SetVisible(true);
    LoadMediaList();
    if (CMusicManager* music = core.GetMusicManager())
        music->PauseMusic();
    // An empty list raises no refresh, so the arrows get their first state here rather than in
    // Update.
    UpdateArrows();
    return true;
}

// A page without a script counts as initialised.
bool CGalleryInterface::PostCreate(const char*)
{
    return m_scriptManager && m_scriptId != -1 ? m_scriptManager->InitializeScript(m_scriptId) : true;
}

// Each cell starts hidden and empty, and ShowGrid fills it. The frame sprites are also kept in
// m_frameSprites so that SetItemState can switch their image, but the frame widgets own them.
void CGalleryInterface::MakeCells()
{
    CCore& core = *GetCore();
    for (int32_t k = 0; k < kCells; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "WMedia%d", k + 1);
        const Box cell = {kCellColumns[k % 3], kCellRows[k / 3], kCellWidth, kCellHeight};
        m_cells[size_t(k)] = MakeWidget(name, cell, kCellText);
        Hide(m_cells[size_t(k)]);
        m_root->AddChild(m_cells[size_t(k)], false);

        char spriteName[32], spriteFile[64];
        std::snprintf(spriteName, sizeof spriteName, "CacheMedia_%02d", k + 1);
        std::snprintf(spriteFile, sizeof spriteFile, "Spr\\Galerie_cadre_%02d.SPR", k + 1);
        auto* sprite = new CSprItem();
        sprite->Create(spriteName, spriteFile, -1, 0.0f, 0.0f, core.GetScreenWidth(), core.GetScreenHeight(), 0,
                       false);
        sprite->SetVisible(true);
        m_frameSprites[size_t(k)] = sprite;
        std::snprintf(name, sizeof name, "WCadre%d", k + 1);
        CWidget* frame = MakeWidget(name, kFrames[k], -1);
        frame->SetItem(sprite, false);
        Hide(frame);
        m_root->AddChild(frame, false);
        m_frames[size_t(k)] = frame;
    }
}

// The buttons report to this page, where SetItemState recognises them through ArrowOf.
void CGalleryInterface::MakeArrows()
{
    for (size_t i = 0; i < std::size(kArrows); ++i) {
        const ArrowRow& row = kArrows[i];
        m_arrows[i] = AddPagingButton(*m_root, MakeWidget(row.widget, row.box, row.text), row.button, row.sprite,
                                      m_scriptId, this);
    }
}

// Lines pass through ExecuteCommand, so the profile's list gets the same checks as a script's
// "AddMedia". Without a profile path or a readable list m_media stays as it is. Entries are
// appended, so a second call would list them twice.
void CGalleryInterface::LoadMediaList()
{
    const auto* core = dynamic_cast<const CAdventureCore*>(GetCore());
    const std::optional<std::string> path =
        core ? CAdventureCore::ProfileFile(core->GetProfile(), CAdventureCore::kMediaList) : std::nullopt;
    const std::optional<std::vector<std::string>> lines = path ? GalleryMedia::ReadList(*path) : std::nullopt;
    if (!lines)
        return;
    for (const std::string& line : *lines)
        ExecuteCommand("AddMedia", line.c_str());
}

std::optional<std::string> CGalleryInterface::ExecuteCommand(const char* word, const char* argument)
{
    if (!word)
        return std::nullopt;
    const std::string text = argument ? argument : "";
    if (strcasecmp(word, "AddMedia") == 0) {
        // A refused line adds nothing and asks for no refresh.
        if (std::optional<GalleryMedia> media = GalleryMedia::Read(text)) {
            m_media.push_back(std::move(*media));
            m_refresh = true;
        }
    } else if (strcasecmp(word, "SetBackground") == 0) {
        if (argument)
            SetBackground(argument);
    } else if (strcasecmp(word, "FixScreenMode") == 0) {
        // Everything but "0" fixes the mode, a missing argument included, since it reads as an
        // empty text.
        m_fixedMode = text != "0";
    } else if (strcasecmp(word, "SetScreenMode") == 0) {
        if (!argument)
            return std::nullopt;
        // "1" asks for the grid; another value asks for the full-screen view, which needs a valid
        // selection to show.
        if (text == "1") {
            m_gridMode = true;
        } else if (m_selected >= 0 && m_selected < Count()) {
            m_gridMode = false;
        } else {
            LogMessage("Erreur( CGalleryInterface \\ SetScreenMode ) : aucun média choisi !\n");
            return std::nullopt;
        }
        m_refresh = true;
    }
    return std::nullopt;
}

// Called through m_backgroundHolder; it only compares addresses, so the item is not read.
void CGalleryInterface::LetGoOf(const CItem* item)
{
    if (m_background == item)
        m_background = nullptr;
}

// The core holds the picture once it is added, so the old one goes through DestroyItem and is
// never deleted directly. The pointer is cleared before the new item is made.
void CGalleryInterface::SetBackground(const char* file)
{
    CCore& core = *GetCore();
    if (m_background) {
        core.DestroyItem(m_background);
        m_background = nullptr;
    }
    m_background = new CJpegItem();
    m_background->Create("JPG_CanonFOND", file, core.GetFrameSurface(), 0.0f, 0.0f);
    m_background->SetVisible(true);
    core.AddItem(m_background);
}

// With 20 media on page 2, cell 1 gives 1 + 9 * 2 = 19, the last entry; cell 2 gives 20, which is
// past the end, so -1.
int32_t CGalleryInterface::CellEntry(int32_t cell) const
{
    const int32_t index = cell + kCells * m_pageIndex;
    return cell >= 0 && index < Count() ? index : -1;
}

// The null test keeps a null widget from matching a slot that is still, or again, null.
int32_t CGalleryInterface::CellOf(const CWidget* widget) const
{
    for (int32_t k = 0; k < kCells; ++k)
        if (widget && m_cells[size_t(k)] == widget)
            return k;
    return -1;
}

int32_t CGalleryInterface::ArrowOf(const CWidget* widget) const
{
    for (int32_t k = 0; k < 4; ++k)
        if (widget && m_arrows[size_t(k)] == widget)
            return k;
    return -1;
}

// Works on a page partly built or already released, since Empty passes over null widgets.
void CGalleryInterface::ClearView()
{
    for (CWidget* cell : m_cells)
        Empty(cell);
    Empty(m_fullScreen);
}

void CGalleryInterface::StopVideo()
{
    m_video.Release();
    m_videoPlaying = false;
}

// Rebuilds the view from m_gridMode, m_pageIndex and m_selected. It may itself change m_gridMode,
// so UpdateArrows has to follow it.
void CGalleryInterface::ShowPage()
{
    // Comes before the new view is built, because ShowFullScreen may start a music under the same
    // name.
    if (m_soundManager && m_soundManager->HasSound(kMusic))
        m_soundManager->DestroySound(kMusic);
    if (m_videoPlaying)
        StopVideo();
    // The thumbnails shown give their textures to the next ones, which are
    // decoded into them rather than into new ones.
    std::array<CRefPtr<C2DTexture>, kCells> former;
    // These references must be taken before ClearView deletes the pictures, or the textures would
    // go with them.
    for (int32_t j = 0; j < kCells; ++j)
        if (const auto* picture = m_cells[size_t(j)] ? dynamic_cast<const CJpegItem*>(m_cells[size_t(j)]->GetItem())
                                                     : nullptr)
            former[size_t(j)] = CRefPtr<C2DTexture>(picture->GetTexture());
    ClearView();
    // A selection that cannot be shown falls back to the grid instead of leaving an empty page.
    if (!m_gridMode && !ShowFullScreen()) {
        ClearView();
        m_gridMode = true;
    }
    if (m_gridMode)
        ShowGrid(former);
}

void CGalleryInterface::ShowGrid(std::array<CRefPtr<C2DTexture>, kCells>& former)
{
    CCore& core = *GetCore();
    for (int32_t j = 0; j < kCells; ++j) {
        const int32_t index = CellEntry(j);
        // Entries fill the cells without gaps, so the first cell without one ends the page; the
        // rest stay hidden after ClearView.
        if (index < 0)
            break;
        const GalleryMedia& media = m_media[size_t(index)];
        char name[32];
        std::snprintf(name, sizeof name, "Item%d", index);
        // A picture that does not load leaves an empty cell.
        auto* picture = new CJpegItem();
        // Offered before Create, which is where the picture is decoded. Each cell takes only its
        // own former texture, and the move leaves that slot empty.
        picture->OfferTexture(std::move(former[size_t(j)]));
        picture->Create(name, media.picture.c_str(), core.GetFrameSurface(), 0.0f, 0.0f);
        CWidget* cell = m_cells[size_t(j)];
        cell->SetItem(picture, true);
        // KindOf yields 0 to 3, which matches the four entries of the table.
        cell->SetTextId(kCellTexts[media.kind]);
        Show(cell);
    }
}

bool CGalleryInterface::ShowFullScreen()
{
    if (m_selected < 0 || m_selected >= Count())
        return false;
    const GalleryMedia& media = m_media[size_t(m_selected)];
    // The comics take another screen, so the full-screen widget stays hidden and the result tells
    // whether they could start.
    if (media.kind == GalleryMedia::kComics)
        return PlayComics(media);
    CCore& core = *GetCore();
    Show(m_fullScreen);
    switch (media.kind) {
    case GalleryMedia::kVideo:
        PlayVideo(media);
        break;
    case GalleryMedia::kSound:
    case GalleryMedia::kPicture:
    default: {
        auto* picture = new CJpegItem();
        // A music shows its companion picture, while a picture shows its own file.
        const std::string& file = media.kind == GalleryMedia::kSound ? media.picture : media.file;
        picture->Create("FullScreen", file.c_str(), core.GetFrameSurface(), 0.0f, 0.0f);
        m_fullScreen->SetItem(picture, true);
        if (media.kind == GalleryMedia::kSound)
            PlayMusic(media);
        break;
    }
    }
    // In fixed mode the view's item is disabled, in step with SetItemState ignoring clicks that
    // would leave the view. A video is not an item of this widget.
    if (CItem* item = m_fullScreen->GetItem())
        item->Enable(!m_fixedMode);
    return true;
}

// Replaces the music already there, if there is one: clicking a second sound cell stops the first.
// When the stream cannot be created the page stays silent.
void CGalleryInterface::PlayMusic(const GalleryMedia& media)
{
    if (!m_soundManager)
        return;
    if (m_soundManager->HasSound(kMusic)) {
        m_soundManager->StopSound(kMusic);
        m_soundManager->DestroySound(kMusic);
    }
    if (m_soundManager->CreateStream(kMusic, media.file, int32_t(SoundCategory::Ambient), false))
        m_soundManager->PlaySound(kMusic, -1, false);
}

// The single video item is reused, hence the Release before Create. Input is switched off here and
// switched on again by Update once the video is no longer playing.
void CGalleryInterface::PlayVideo(const GalleryMedia& media)
{
    CCore& core = *GetCore();
    m_video.Release();
    m_video.Create("FullScreen", CDisplay::GetWindowHandle(), media.file.c_str(), -1.0f, -1.0f, 800.0f, 600.0f, true,
                   true);
    // Subtitles follow the in-game interface's setting and are attached before playback starts.
    if (m_hud && m_hud->HasSubtitles())
        m_video.SetSubtitles(SubtitleFile(media.file).c_str(), 0, nullptr, nullptr);
    m_video.Play();
    m_videoPlaying = true;
    core.GetInputSwitch().Set(false);
}

// The comics script comes from the player's list: only a script the file
// manager finds among the game's data is played.
bool CGalleryInterface::PlayComics(const GalleryMedia& media)
{
    auto* core = dynamic_cast<CAdventureCore*>(GetCore());
    if (!core || !core->GetFileManager().FindEntry(media.file)) {
        LogMessage("Erreur( CGalleryInterface \\ ShowPage ) : bande dessinée introuvable : %s\n",
                   media.file.c_str());
        return false;
    }
    CComicsInterface::SetCenterMouseAfterComics(false);
    core->ComicsCommand(media.file);
    // Tells later Updates to watch for this page becoming the current interface again.
    m_comicsStarted = true;
    return true;
}

// With 20 media, page 1 has more to come since 9 + 9 = 18 < 20, but page 2 does not since 18 + 9 =
// 27. Start and Previous stay enabled even on the first page, where PressArrow has nothing to
// move.
void CGalleryInterface::UpdateArrows()
{
    bool further = false;
    if (m_gridMode)
        further = kCells * m_pageIndex + kCells < Count();
    else
        further = m_selected < Count() - 1;
    for (int32_t arrow : {kStart, kPrevious})
        if (m_arrows[size_t(arrow)])
            m_arrows[size_t(arrow)]->Enable(true);
    for (int32_t arrow : {kNext, kEnd})
        if (m_arrows[size_t(arrow)])
            m_arrows[size_t(arrow)]->Enable(further);
}

void CGalleryInterface::Update(int32_t milliseconds)
{
    CCore& core = *GetCore();
    // Read before the refresh below, which can start a comics while this page is still the current
    // interface.
    const bool comicsWasStarted = m_comicsStarted;
    if (m_videoPlaying) {
        // A skip request only stops the video; the state test that follows then handles it like a
        // normal end.
        if (core.IsVideoSkipRequested(m_video.GetName().c_str(), true))
            m_video.Stop();
        if (m_video.GetState() == CVideoItem::kPlaying) {
            m_video.Update(milliseconds);
        } else {
            StopVideo();
            m_gridMode = true;
            m_refresh = true;
            core.GetInputSwitch().Set(true);
        }
    }
    CInterface::Update(milliseconds);
    core.SetCurCursor(m_cursorIndex);
    if (m_refresh) {
        // Cleared first, so a request raised while the page is being rebuilt is kept for the next
        // Update.
        m_refresh = false;
        ShowPage();
        UpdateArrows();
    }
    // The comics screen has closed (or never opened) once this page is the
    // current one again, after the update that started it.
    if (comicsWasStarted && m_comicsStarted && core.GetInterface() == this) {
        // Must precede ShowPage: still in full-screen mode, it would start the same comics again.
        m_gridMode = true;
        m_refresh = true;
        m_comicsStarted = false;
        ShowPage();
        UpdateArrows();
    }
    if (m_scriptManager && m_scriptId != -1)
        m_scriptManager->ScriptUpdate(m_scriptId, milliseconds);
}

// Keeps the page in step with the selection, so leaving the full-screen view shows the page that
// holds it: entry 20 is on page 20 / 9 = 2. The callers pass valid indexes only.
void CGalleryInterface::Select(int32_t index)
{
    m_selected = index;
    m_pageIndex = index / kCells;
    m_refresh = true;
}

// Moves by pages in the grid and by single media in the full-screen view. A move past either end
// changes nothing, so clicks on an enabled arrow at the first page do no harm.
void CGalleryInterface::PressArrow(int32_t arrow)
{
    const int32_t count = Count();
    if (m_gridMode) {
        // Subtracting one keeps a full last page last: 18 media give 17 / 9 = 1, where 18 / 9
        // would name an empty page 2.
        const int32_t last = count > 0 ? (count - 1) / kCells : 0;
        if (arrow == kStart)
            m_pageIndex = 0;
        else if (arrow == kPrevious && m_pageIndex > 0)
            --m_pageIndex;
        else if (arrow == kNext && kCells * (m_pageIndex + 1) < count)
            ++m_pageIndex;
        else if (arrow == kEnd)
            m_pageIndex = last;
        m_refresh = true;
        return;
    }
    if (count == 0)
        return;
    if (arrow == kStart)
        Select(0);
    else if (arrow == kPrevious && m_selected > 0)
        Select(m_selected - 1);
    else if (arrow == kNext && m_selected < count - 1)
        Select(m_selected + 1);
    else if (arrow == kEnd)
        Select(count - 1);
    m_refresh = true;
}

// The base class sees the event first. Entering and leaving change only the cursor and the frame's
// image; the rest handles a click whose value is 1.
void CGalleryInterface::SetItemState(CWidget* widget, int32_t event, intptr_t value)
{
    CInterface::SetItemState(widget, event, value);
    if (!widget)
        return;
    const int32_t cell = CellOf(widget);
    if (event == kEnter) {
        if (cell >= 0) {
            // A sprite with a single image has no highlighted one to switch to.
            if (CSprItem* frame = m_frameSprites[size_t(cell)]; frame && frame->GetFrameCount() > 1)
                frame->SetCurrentFrame(1);
            m_cursorIndex = kCursorCell;
        } else if (widget == m_fullScreen) {
            m_cursorIndex = kCursorView;
        }
        return;
    }
    if (event == kLeave) {
        m_cursorIndex = kCursorNormal;
        if (cell >= 0 && m_frameSprites[size_t(cell)])
            m_frameSprites[size_t(cell)]->SetCurrentFrame(0);
        return;
    }
    if (event != kClic || value != 1)
        return;
    if (cell >= 0) {
        const int32_t index = CellEntry(cell);
        if (index < 0)
            return;
        // A sound plays without leaving the grid, so it works in fixed mode too; the other kinds
        // need the full-screen view.
        if (m_media[size_t(index)].kind == GalleryMedia::kSound) {
            PlayMusic(m_media[size_t(index)]);
        } else if (!m_fixedMode) {
            Select(index);
            m_gridMode = false;
        }
        return;
    }
    // This button belongs to the in-game interface and is only lent to the page. The music paused
    // by Create resumes before the menus are started, and nothing of the page is used after that.
    if (m_hud && widget == m_hud->GetBackToGame()) {
        m_hud->PlayBackSound();
        if (CMusicManager* music = GetCore()->GetMusicManager())
            music->ResumeMusic();
        CScriptFunction::StopPuzzle();
        CScriptFunction::StartPuzzle("Menus");
        return;
    }
    if (const int32_t arrow = ArrowOf(widget); arrow >= 0) {
        PressArrow(arrow);
        return;
    }
    // A click on the view or on the bare page goes back to the grid.
    if ((widget == m_fullScreen || widget == m_root) && !m_fixedMode) {
        m_gridMode = true;
        m_refresh = true;
    }
}

// The background lies lowest, then the page's sprite, then the widgets. A running video is drawn
// in place of the widgets; once it has stopped, neither is drawn until Update has restored the
// grid.
void CGalleryInterface::Draw()
{
    if (m_background)
        m_background->OnPaint();
    if (m_back)
        m_back->OnPaint();
    if (!m_videoPlaying)
        CInterface::Draw();
    else if (m_video.GetState() == CVideoItem::kPlaying)
        m_video.OnPaint();
}

// The background, the page's sprite and the video lie outside the widget tree, so they are told
// here, as in RestoreSurfaces.
void CGalleryInterface::ReleaseSurfaces()
{
    CInterface::ReleaseSurfaces();
    if (m_background)
        m_background->Invalidate();
    if (m_back)
        m_back->Invalidate();
    if (m_videoPlaying)
        m_video.Invalidate();
}

void CGalleryInterface::RestoreSurfaces()
{
    CInterface::RestoreSurfaces();
    if (m_background)
        m_background->Refresh();
    if (m_back)
        m_back->Refresh();
    if (m_videoPlaying)
        m_video.Refresh();
}

void CGalleryInterface::Release()
{
    // A page never created, or already released, has nothing of its own to undo.
    if (!m_created) {
        CInterface::Release();
        return;
    }
    m_created = false;
    // Has to come while m_root still exists, since the lent widgets are taken back from it.
    if (m_hudLent && m_hud) {
        m_hud->RestoreHud(m_root, m_hudState, true);
        m_hudLent = false;
    }
    // The widgets own the cells' pictures and the frames' sprites; they go
    // with the root.
    ClearView();
    // These arrays only borrow their pointers; clearing them keeps later calls from reaching
    // deleted widgets.
    m_frameSprites.fill(nullptr);
    StopVideo();
    delete m_back;
    m_back = nullptr;
    if (m_background) {
        GetCore()->DestroyItem(m_background);
        m_background = nullptr;
    }
    m_cells.fill(nullptr);
    m_frames.fill(nullptr);
    m_arrows.fill(nullptr);
    m_fullScreen = nullptr;
    CInterface::Release();
}
