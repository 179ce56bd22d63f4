#include "game/AdventureCore.h"

#include "core/CoreStartup.h"
#include "core/level/Level.h"
#include "game/AdventureDialogManager.h"
#include "ui/MsgBox.h"
#include "core/Interface.h"
#include "files/FileManager.h"
#include "files/StringManager.h"
#include "framework/Mouse.h"
#include "game/AdventureInterface.h"
#include "game/AdventureSaveManager.h"
#include "game/CombiHistory.h"
#include "game/MsgBoxScreen.h"
#include "game/Comics.h"
#include "game/GalleryManager.h"
#include "items/WarpItem.h"
#include "platform/Process.h"
#include "platform/Volume.h"
#include "ui/BlackFadeTransition.h"
#include "ui/CrossFadeTransition.h"
#include "ui/MediaViewer2.h"
// The workshop screen and its record.
#include "game/Atelier.h"
#include "game/CombiManager.h"
#include "game/WorkshopChunk.h"
#include "game/WorkshopInventory.h"

#include "framework/Keyboard.h"
#include "game/KnotsViewer.h"
#include "script/ScriptFunction.h"
#include "sound/Sound.h"
#include "ui/KeyboardQueue.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <strings.h>

namespace {

constexpr int32_t kInterfaceWidth = 1024;
constexpr int32_t kInterfaceHeight = 768;
constexpr int32_t kThumbnailWidth = 319;
constexpr int32_t kThumbnailHeight = 239;
constexpr int32_t kBold = 700;
constexpr char kFace[] = "Times New Roman";

// The game's fonts by slot: height, italic, strike-out.
const std::array<FontRecord, 13> kFonts = {{
    {kFace, 16, kBold, 0, 0, 0},
    {kFace, 20, kBold, 0, 0, 0},
    {kFace, 30, kBold, 0, 0, 0},
    {kFace, 12, kBold, 0, 0, 0},
    {kFace, 14, kBold, 0, 0, 0},
    {kFace, 25, kBold, 0, 0, 0},
    {kFace, 37, kBold, 0, 0, 0},
    {kFace, 15, kBold, 0, 1, 0},
    {kFace, 20, kBold, 0, 0, 0},
    {kFace, 20, kBold, 0, 0, 0},
    {kFace, 18, kBold, 0, 0, 0},
    {kFace, 18, kBold, 0, 1, 0},
    {kFace, 18, kBold, 1, 0, 0},
}};

constexpr uint32_t kDiscLabelString = 1313;
constexpr char kDefaultProfile[] = "Profile1";
constexpr int32_t kStartCursor = 14;
constexpr int32_t kSpaceKey = 57;
constexpr uint32_t kVersionColour = 0xFF808080;
constexpr uint32_t kTitleString = 1300;
constexpr uint32_t kDiscPromptString = 1315;

}  // namespace

std::string CAdventureCore::GetDiscPromptText(int32_t) { return GetStringManager().GetString(kDiscPromptString); }

std::string CAdventureCore::GetDiscLabelText() { return GetStringManager().GetString(kTitleString); }

int32_t CAdventureCore::FindDiscDrive(int32_t disc)
{
    const std::string wanted = FormatNumberText(GetStringManager().GetString(kDiscLabelString), disc);
    for (int32_t drive = kFirstDiscDrive; drive <= kLastDiscDrive; ++drive) {
        std::string label;
        if (Platform::GetVolumeLabel(GetFileManager().GetDriveFolder(drive), label) &&
            strcasecmp(label.c_str(), wanted.c_str()) == 0)
            return drive;
    }
    return 0;
}

std::string CAdventureCore::FormatNumberText(const std::string& text, int32_t value)
{
    std::string out;
    bool used = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && std::strchr("-+ 0", text[end]))
            ++end;
        for (int digits = 0; end < text.size() && digits < 2 && text[end] >= '0' && text[end] <= '9'; ++digits)
            ++end;
        if (used || end >= text.size() || !std::strchr("diu", text[end])) {
            out += '%';
            continue;
        }
        const std::string spec = text.substr(i, end - i) + 'd';
        char number[64];
        std::snprintf(number, sizeof number, spec.c_str(), value);
        out += number;
        used = true;
        i = end;
    }
    return out;
}

const FontRecord* CAdventureCore::GetFontTable() { return kFonts.data(); }

uint8_t CAdventureCore::GetFontTableSize() { return static_cast<uint8_t>(kFonts.size()); }

bool CAdventureCore::Startup() { return Startup(Platform::ExecutablePath()); }

bool CAdventureCore::Startup(const std::string& executablePath)
{
    auto* core = new CAdventureCore(executablePath);
    CCore::SetInstance(core);
    CoreStartup parameters;
    parameters.developerDataRoot =
        (std::filesystem::path(executablePath).parent_path() / ".." / ".." / "Datas").string();
    parameters.interface = std::make_unique<CAdventureInterface>(kInterfaceWidth, kInterfaceHeight);
    parameters.saveManager = std::make_unique<CAdventureSaveManager>();
    parameters.stringTableFile = "Txt\\demo.bin";
    parameters.fontCount = static_cast<uint8_t>(kFonts.size());
    parameters.fonts = kFonts.data();
    parameters.thumbnailWidth = kThumbnailWidth;
    parameters.thumbnailHeight = kThumbnailHeight;
    // The workshop keeps its record in every saved game.
    static_cast<CAdventureSaveManager&>(*parameters.saveManager)
        .SetChunk(CAdventureSaveManager::kWorkshopTag, {WorkshopChunk::Write, WorkshopChunk::Read});
    if (!GetWorkshopInventory().GetCombiManager()) {
        core->m_combiManager.reset(new CCombiManager);
        GetWorkshopInventory().SetCombiManager(core->m_combiManager.get());
    }
    core->m_subtitle = std::make_unique<CTxtItem>();
    core->SetSubtitleItem(core->m_subtitle.get());
    if (!core->Create(std::move(parameters)))
        return false;
    core->StartGame();
    // Developers switch the capture tool on in config.ini ("CAPTURETOOL=1").
    std::string captureTool;
    if (core->IsDevMode() && core->GetMemoVar("CAPTURETOOL", captureTool) && captureTool == "1")
        core->CreateCaptureTool();
    return true;
}

void CAdventureCore::StartGame()
{
    CreateGameSubtitleItem();
    m_dialogue = std::make_unique<CAdventureDialogManager>();
    SetDialogManager(m_dialogue.get());
    CreateProfile(kDefaultProfile);
    m_colorFilter.Create(&m_colorFilterColour);
    m_fadeFilter.Create(&m_fadeFilterColour);
    BuildMenu();
    ConfigureMessageBox();
    m_currentCursor = kStartCursor;
    SetCursorLoops();
    SetWindowCaption(GetDiscLabelText().c_str());
    CScriptFunction::SendCommand("SetProfile", kDefaultProfile);
    SetProfile(kDefaultProfile);
    ApplyStartupSettings();
    CScriptFunction::StartPuzzle("Logos");
    GetMainInterface()->SetSize(GetScreenWidth(), GetScreenHeight());
    SetDragCursor(true);
    CSound::SetVoiceAnalysis(4, 8000, 800);
}

void CAdventureCore::CreateGameSubtitleItem()
{
    if (!m_subtitle)
        return;
    const uint32_t white = 0xFFFFFFFF;
    m_subtitle->Create("SubTitle", "", 1, &white, 0.03125f, 0.8815104f, 2, 2, 0.9375f, 0.1184896f);
}

void CAdventureCore::SetCursorLoops()
{
    for (size_t i = 0; i + 1 < m_cursors.size(); ++i)
        if (CSprItem* sprite = m_cursors[i].sprite)
            sprite->SetLoop(true);
}

int32_t CAdventureCore::ProfileNumber(const char* key, int32_t fallback)
{
    const std::optional<std::string> value = ExecuteCommand("GetProfileVar", key);
    return value ? static_cast<int32_t>(std::strtol(value->c_str(), nullptr, 10)) : fallback;
}

// A missing setting takes the value a new profile gets.
void CAdventureCore::ApplyStartupSettings()
{
    const int32_t bright = ProfileNumber("nBright", 45);
    ExecuteCommand("SetGamma", std::to_string(2 * bright + 10).c_str());
    CScriptFunction::SetVolumeAmbient(ProfileNumber("nVolume1", 100));
    const int32_t effects = ProfileNumber("nVolume2", 100);
    CScriptFunction::SetVolumeSfx(effects);
    CScriptFunction::SetVolumeSfx3d(effects);
    CScriptFunction::SetVolumeVoice(ProfileNumber("nVolume3", 100));
}

void CAdventureCore::CombiManagerRelease::operator()(CCombiManager* manager) const
{
    if (GetWorkshopInventory().GetCombiManager() == manager)
        GetWorkshopInventory().SetCombiManager(nullptr);
    delete manager;
}

namespace {

// The game's screens that are paged viewers, by name: owner script, page script.
struct ScriptScreenRow {
    const char* name;
    const char* ownerScript;
    const char* pageScript;
};

const ScriptScreenRow kScriptScreens[] = {
    {"Menus", "SCP\\Interface\\Menus.scp", "SCP\\Interface\\MenusInterface.scp"},
    {"Credits", "SCP\\Interface\\Credits.scp", "SCP\\Interface\\CreditsInterface.scp"},
    {"Avatar", "SCP\\Interface\\Avatar.scp", "SCP\\Interface\\AvatarInterface.scp"},
    {"Logos", "SCP\\logos.scp", "SCP\\logosInterface.scp"},
};

CScriptOwner* MakeKnots(int32_t mode)
{
    GetCore()->GetScriptManager().ExecuteString(mode ? "nKnotMode = 1" : "nKnotMode = 0");
    return new CKnotsViewer;
}

CScriptOwner* MakeScreen(const char* name)
{
    for (const ScriptScreenRow& row : kScriptScreens)
        if (strcasecmp(name, row.name) == 0)
            return new CMediaViewer2(row.ownerScript, row.pageScript);
    if (strcasecmp(name, "Atelier") == 0)
        return new CAtelier;
    if (strcasecmp(name, "CombiHistory") == 0)
        return new CCombiHistory;
    if (strcasecmp(name, "Knots") == 0)
        return MakeKnots(0);
    if (strcasecmp(name, "NewKnot") == 0)
        return MakeKnots(1);
    if (strcasecmp(name, "Comics") == 0)
        return new CComics;
    if (strcasecmp(name, "MsgBox") == 0)
        return new CMsgBoxScreen;
    if (strcasecmp(name, "Galerie") == 0)
        return new CGalleryManager;
    return nullptr;
}

}  // namespace

CScriptOwner* CAdventureCore::CreateInterface(const char* name)
{
    CScriptOwner* screen = name ? MakeScreen(name) : nullptr;
    if (screen)
        OpenScreen(screen);
    return screen;
}

void CAdventureCore::ComicsCommand(const std::string& script)
{
    if (auto* comics = dynamic_cast<CComics*>(CreateInterface("Comics")))
        comics->SetComicsScript(script);
}

void CAdventureCore::OpenMsgBox(int32_t text, int32_t button1, int32_t button2, int32_t button3)
{
    if (auto* box = dynamic_cast<CMsgBoxScreen*>(CreateInterface("MsgBox")))
        box->SetParameters(text, button1, button2, button3);
}

void CAdventureCore::ConfigureMessageBox()
{
    CMsgBox::SetBackgroundSprite("spr\\I_popup_H.SPR");
    CMsgBox::SetButtonDefinition(1, 185, "spr\\I_popup_H_boutonG.SPR");
    CMsgBox::SetButtonDefinition(2, 186, "spr\\I_popup_H_boutonD.SPR");
    CMsgBox::SetButtonDefinition(3, 185, "spr\\I_popup_H_boutonG.SPR");
    CMsgBox::SetButtonDefinition(4, 186, "spr\\I_popup_H_boutonD.SPR");
}

CAdventureCore::CAdventureCore() = default;

CAdventureCore::CAdventureCore(const std::string& executablePath) : CCore(executablePath) {}

CAdventureCore::~CAdventureCore()
{
    // The engine's release, run by the base, ends a running transition: it
    // must not find one this core has deleted.
    ReleaseGame();
}

void CAdventureCore::ReleaseGame()
{
    EndTransition();
    if (GetSubtitleItem() == m_subtitle.get())
        SetSubtitleItem(nullptr);
    m_subtitle.reset();
    // The keyboard queue belongs to the running game, not to a core made
    // beside it.
    if (FindInstance() == this)
        CKeyboardQueue::Destroy();
    m_colorFilter.Release();
    m_fadeFilter.Release();
    m_transitionObject.reset();
    if (GetDialogManager() == m_dialogue.get())
        SetDialogManager(nullptr);
    m_dialogue.reset();
}

void CAdventureCore::Release()
{
    ReleaseGame();
    CCore::Release();
}

void CAdventureCore::ReleaseGlobalItems()
{
    m_colorFilter.Release();
    m_fadeFilter.Release();
    if (m_transitionObject)
        m_transitionObject->ReleaseResources();
    CCore::ReleaseGlobalItems();
}

void CAdventureCore::RestoreGlobalItems()
{
    m_colorFilter.Create(&m_colorFilterColour);
    m_fadeFilter.Create(&m_fadeFilterColour);
    if (m_transitionObject)
        m_transitionObject->RestoreResources();
    CCore::RestoreGlobalItems();
    SetCursorLoops();
}

void CAdventureCore::OnReInitGame()
{
    if (CLevel* level = GetCurLevel())
        level->DeactivateCurDecor();
    SetCursorLoops();
    ClearCombiHistory();
    if (m_dialogue)
        m_dialogue->ResetSubjects();
}

void CAdventureCore::EndFrame(bool draw)
{
    CCore::EndFrame(draw);
    DrawVersion(draw);
}

void CAdventureCore::DrawVersion(bool draw)
{
    if (!draw)
        return;
    if (m_colorFilterEnabled)
        m_colorFilter.Draw();
    if (m_fadeFilterEnabled)
        m_fadeFilter.Draw();
    if (!s_versionShown)
        return;
    char text[48];
    std::snprintf(text, sizeof text, "v%d.%d%d", m_versionMajor, m_versionMinor, m_versionPatch);
    Ondrel::CSurface& surface = m_frameSurface;
    surface.flags |= Ondrel::kSurfaceViewportLock | Ondrel::kSurfaceLockTarget;
    surface.VirtualLock(0);
    Ondrel::CSurface::DrawText(surface, 0, GetScreenHeight() - 15, text, kVersionColour);
    surface.flags &= Ondrel::kSurfaceUnlockMask;
    surface.VirtualUnlock();
}

void CAdventureCore::SetColorFilterColour(uint32_t colour)
{
    m_colorFilterColour = colour;
    m_colorFilter.SetColor(&m_colorFilterColour);
}

void CAdventureCore::SetFadeFilterColour(uint32_t colour)
{
    m_fadeFilterColour = colour;
    m_fadeFilter.SetColor(&m_fadeFilterColour);
}

bool CAdventureCore::IsVideoSkipRequested(const char*, bool)
{
    const bool left = GetMouseButtons()[0] != 0;
    const bool wasLeft = GetLastMouseButtons()[0] != 0;
    const bool space = GetKeyboard().IsEngineKeyDown(kSpaceKey);
    if (!m_videoSkipLatch) {
        m_videoSkipLatch = !wasLeft && (left || space);
        return m_videoSkipLatch;
    }
    if (left || space)
        GetMouseButtons()[0] = 0;
    else
        m_videoSkipLatch = false;
    return false;
}

CTransition* CAdventureCore::CreateTransition(int32_t kind)
{
    struct Kind {
        int32_t first, last;
        bool blackFade;
        int32_t duration;
    };
    static constexpr Kind kKinds[] = {
        {1, 1, false, 350},          {25, 25, false, 350},         {10, 10, false, 2000},
        {20, 31999, false, 200},     {33000, 33000, true, 2000},   {32000, INT32_MAX, true, 700},
    };
    const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [kind](const Kind& k) { return kind >= k.first && kind <= k.last; });
    if (found == std::end(kKinds))
        return nullptr;
    m_transitionObject.reset();
    if (found->blackFade)
        m_transitionObject = std::make_unique<CBlackFadeTransition>();
    else
        m_transitionObject = std::make_unique<CCrossFadeTransition>();
    TransitionParameters parameters;
    parameters.duration = found->duration;
    m_transitionObject->SetParameters(parameters);
    CWarpItem::Look().LockCamera(true);
    return m_transitionObject.get();
}

void CAdventureCore::ReleaseTransition(CTransition* transition)
{
    CWarpItem::Look().LockCamera(false);
    // Kept for the next CreateTransition to delete; its pictures are not
    // needed any more.
    if (transition && transition == m_transitionObject.get())
        transition->ReleaseResources();
}

void CAdventureCore::BeginFrame()
{
    CCore::BeginFrame();
    SampleMouseButtons();
    OfferTheMenuWhenNoPlaceIsLeft();
}

// A player in no place would face a dead screen: the game's menu is given
// him instead, again each time it closes onto no place, so that he can load
// a game or quit. A menu that cannot open is not asked for again until a
// place is shown.
void CAdventureCore::OfferTheMenuWhenNoPlaceIsLeft()
{
    if (!IsPlaceLost()) {
        m_menuOffered = false;
        return;
    }
    if (GetCurScreen()) {
        m_menuOffered = false;
        return;
    }
    if (m_menuOffered)
        return;
    m_menuOffered = true;
    CScriptFunction::StartPuzzle("Menus");
}

void CAdventureCore::SampleMouseButtons()
{
    static constexpr uint8_t kBits[3] = {CMouse::kLeft, CMouse::kRight, CMouse::kMiddle};
    const uint8_t down = GetMouse().GetButtons();
    for (size_t i = 0; i < 3; ++i) {
        GetLastMouseButtons()[i] = m_sampledButtons[i];
        uint8_t pressed = (down & kBits[i]) != 0;
        if (i == 0 && m_syntheticLeftClick)
            pressed = 1;
        GetMouseButtons()[i] = pressed;
        GetScriptMouseButtons()[i] = pressed;
        m_sampledButtons[i] = pressed;
    }
    m_syntheticLeftClick = false;
}
