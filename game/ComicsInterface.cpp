/*
 * Plays a comics as a timed sequence driven by Update. Create borrows the in-game interface, loads
 * the sprite and sound and waits for the opening transition; the first Update after it starts the
 * clock. From then on each Update fades the current frame, moves on when its time is up or at a
 * click, and ends once the frames are used up and no voice or caption is pending. Draw paints from
 * the state Update left, OnEndFrame tells both when a transition is over, and Release gives back
 * what Create took.
 */
#include "game/ComicsInterface.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "files/DataFileName.h"
#include "framework/Display.h"
#include "game/Comics.h"
#include "game/FadingPanel.h"
#include "game/HeldObjectFrame.h"
#include "items/WarpItem.h"
#include "platform/Clock.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/SprItem.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearDepth = 2;
constexpr uint32_t kVoiceColour = 0xFFC0C0C0;
constexpr int32_t kEndTransition = 32000;
constexpr int32_t kCloseTransition = 25;

void ClearScreen()
{
    const uint32_t black = 0;
    CDisplay::Clear(kClearTarget | kClearDepth, &black, 1.0f, 0);
}

// A clock stepping back counts as no time.
uint32_t Elapsed(uint32_t since, uint32_t now) { return now >= since ? now - since : 0; }

}  // namespace

// The comparison ignores case, so "BDI_01.spr" in any folder counts, and a base name under three
// characters does not.
bool CComicsInterface::KeepsHudWidgets(const std::string& spriteFile)
{
    const std::string base = DataFileBaseName(spriteFile);
    return base.size() >= 3 && strncasecmp(base.c_str(), "bdi", 3) == 0;
}

CComicsInterface::~CComicsInterface() { CComicsInterface::Release(); }

bool CComicsInterface::Create(const char* scriptFile)
{
    // Each lock needs one unlock: the failure path below gives it back at once, and after a
    // successful Create it is Release that does.
    CWarpItem::Look().LockWarp();
    if (!CInterface::Create(scriptFile)) {
        CWarpItem::Look().UnlockWarp();
        return false;
    }
    m_created = true;
    if (m_scriptManager && m_scriptId != -1)
        m_scriptManager->InitializeScript(m_scriptId);
    CCore& core = *GetCore();
    const std::string spriteFile = m_owner ? m_owner->GetSpriteFile() : std::string();
    const std::string soundFile = m_owner ? m_owner->GetSoundFile() : std::string();
    m_hud = dynamic_cast<CAdventureInterface*>(core.GetMainInterface());
    m_keepsHud = KeepsHudWidgets(spriteFile);
    if (m_hud) {
        // The state passed here goes back to RestoreHud in Release, so it has to stay untouched in
        // between.
        m_hud->HideHud(m_root, m_hudState);
        if (!m_keepsHud)
            m_hud->HideAll();
        m_hud->SetTextMode(m_keepsHud ? 0 : 1);
    }
    // A sprite that does not load leaves a comics of no frames: it ends at once.
    m_sprite = new CSprItem();
    if (!m_sprite->Create("Comics", spriteFile.c_str(), -1, 0.0f, 0.0f, core.GetScreenWidth(),
                          core.GetScreenHeight(), 0, false)) {
        delete m_sprite;
        m_sprite = nullptr;
    }
    if (!soundFile.empty())
        m_soundManager->CreateSound(soundFile, soundFile, 1, true, true);
    // Input goes off while the comics plays; Release uses the saved value to put it back.
    m_savedInput = core.GetInputSwitch().IsOn();
    core.GetInputSwitch().Set(false);
    m_playing = false;
    m_drawing = false;
    // Taken as running until OnEndFrame reports otherwise, so no frame time or sound starts behind
    // the opening transition.
    m_transitionRunning = true;
    if (m_hud)
        m_hud->SkipLine();
    return true;
}

void CComicsInterface::Release()
{
    // Only a created page has a HUD, an input switch and a warp lock to give back. Since the flag
    // is cleared right after, the destructor's call following an explicit Release does not undo
    // them twice.
    if (!m_created) {
        CInterface::Release();
        return;
    }
    m_created = false;
    CCore& core = *GetCore();
    if (m_hud) {
        // The counterpart of HideAll in Create, which was skipped for a comics that keeps the
        // widgets.
        if (!m_keepsHud) {
            if (CWidget* inHand = m_hud->GetInHand())
                inHand->SetVisible(true);
            if (CWidget* taken = m_hud->GetTaken())
                taken->SetVisible(true);
        }
        m_hud->RestoreHud(m_root, m_hudState, true);
    }
    core.StartTransition(kCloseTransition);
    // If something has switched input on in the meantime, that stands, and the saved value is not
    // applied over it.
    if (!core.GetInputSwitch().IsOn())
        core.GetInputSwitch().Set(m_savedInput);
    delete m_sprite;
    m_sprite = nullptr;
    CInterface::Release();
    if (s_centerMouse)
        CAdventureInterface::CenterMouse();
    // Back to true whatever it was, so switching the centring off lasts for one comics.
    s_centerMouse = true;
    CWarpItem::Look().UnlockWarp();
    m_released = true;
}

int32_t CComicsInterface::FrameCount() const { return m_sprite ? m_sprite->GetFrameCount() : 0; }

void CComicsInterface::Update(int32_t time)
{
    CCore& core = *GetCore();
    if (m_released) {
        m_released = false;
        if (m_owner && m_owner->IsClear())
            core.StartTransition(kEndTransition);
    }
    // The level's sounds are updated ahead of the early returns below, so they go on during a
    // transition and after the end.
    if (CDecor* decor = core.GetCurDecor())
        decor->UpdateSound();
    if (CScene* scene = core.GetCurScene())
        scene->UpdateSound();
    CInterface::Update(time);
    if (m_transitionRunning) {
        m_drawing = false;
        return;
    }
    if (m_ended)
        return;
    const uint32_t now = Platform::TimeGetTime();
    if (!m_playing)
        Start(now);
    m_drawing = true;
    Fade(now);
    // True only on the update where the button goes down, so holding it does not race through the
    // frames.
    const bool click = core.GetMouseButtons()[0] != 0 && core.GetLastMouseButtons()[0] == 0;
    if (ShouldAdvance(now, click))
        Advance(now, click);
    // With 3 frames this is reached when the counter goes to 3. Without a sprite the count is 0,
    // so the first Advance already gets there, though a text set for frame 0 still holds the end
    // back.
    if (m_currentFrame >= FrameCount() && m_voiceState == kNoVoice)
        End();
}

void CComicsInterface::Start(uint32_t now)
{
    m_playing = true;
    m_frameStart = now;
    m_fadeStepTime = now;
    // One before the first frame: the flag set below makes this same Update call Advance, which
    // steps to frame 0 and shows its text.
    m_currentFrame = -1;
    m_fadeLevel = 0;
    m_fadeAccumulator = 0;
    if (m_owner && !m_owner->GetSoundFile().empty())
        m_soundManager->PlaySound(m_owner->GetSoundFile(), 1, false);
    m_justStarted = true;
}

// The level follows the time added up since the frame began, read again
// every 62 ms, up to opaque.
void CComicsInterface::Fade(uint32_t now)
{
    if (m_fadeLevel >= 32)
        return;
    const uint32_t step = Elapsed(m_fadeStepTime, now);
    m_fadeAccumulator += step;
    if (step > kFadeStep) {
        // Works out to 0.016 levels per accumulated millisecond: 1000 gives 16, and from 1938 on
        // the level is 31, where the cap holds it.
        m_fadeLevel = std::min(kOpaque, int32_t(float(m_fadeAccumulator) * 0.0005f * 32.0f));
        m_fadeStepTime = now;
    }
}

bool CComicsInterface::ShouldAdvance(uint32_t now, bool click) const
{
    if (click || m_justStarted)
        return true;
    // A frame with no time set waits for a click. The comparison is strict, so a time of 2000
    // passes at 2001, and it is signed, so a negative time passes at once.
    const std::optional<int32_t> time = m_owner ? m_owner->GetFrameTime(m_currentFrame) : std::nullopt;
    return time && int64_t(Elapsed(m_frameStart, now)) > int64_t(*time);
}

void CComicsInterface::Advance(uint32_t now, bool click)
{
    m_justStarted = false;
    // A caption lasts as long as its frame. A voice id is left alone, so a voice can run on over
    // the following frames until "EndVoixOff" clears it.
    if (m_voiceState == kCaptionShown)
        m_voiceState = kNoVoice;
    // A click leaves the sound where the frame it ends stops; a frame without
    // an end time leaves it where it is.
    if (click && m_currentFrame >= 0 && m_owner) {
        // With ends at 2000 and 3500, a click during frame 1 moves the sound to 3500, where frame
        // 2 begins.
        if (const std::optional<int32_t> end = m_owner->GetFrameEnd(m_currentFrame))
            m_soundManager->SetPlayPositionSnd(m_owner->GetSoundFile(), *end);
    }
    m_frameStart = now;
    m_fadeStepTime = now;
    ++m_currentFrame;
    m_fadeLevel = 0;
    m_fadeAccumulator = 0;
    // Comes last because it looks up the text of the frame just stepped to.
    ShowFrameText();
}

void CComicsInterface::ShowFrameText()
{
    const std::optional<CComics::FrameText> text = m_owner ? m_owner->GetFrameText(m_currentFrame) : std::nullopt;
    if (!text || text->id == -1)
        return;
    switch (text->kind) {
    case CComics::kVoiceOff:
    case CComics::kDialogue:
        // Holds back the end of the comics until "EndVoixOff" arrives with this id.
        m_voiceState = text->id;
        if (m_hud)
            m_hud->PlayDialog("Player", text->kind == CComics::kVoiceOff ? -1 : 0, text->id, kVoiceColour,
                              m_soundManager);
        break;
    default:
        // Set even when subtitles are off and nothing is displayed; the next Advance clears it.
        // While it is set, Draw leaves the panel alone.
        m_voiceState = kCaptionShown;
        if (m_hud && (text->kind == CComics::kText || m_hud->HasSubtitles())) {
            m_hud->ShowInfoId(text->id, m_owner->GetTextColour());
            if (CFadingPanel* panel = m_hud->GetCurrentPanel())
                panel->SetVisible(true);
        }
        break;
    }
}

void CComicsInterface::End()
{
    m_playing = false;
    // Makes later Updates return early, so the screen is closed and "ComicsEnd" sent just once.
    m_ended = true;
    m_fadeLevel = kOpaque;
    CCore& core = *GetCore();
    core.CloseScreen();
    const char* name = m_owner ? m_owner->GetComicsScript().c_str() : "";
    CScriptManager& scripts = core.GetScriptManager();
    if (m_scriptId != -1)
        scripts.ActionNotifyScript(m_scriptId, name, "ComicsEnd", 0, 0);
    if (const CScene* scene = core.GetCurScene())
        scripts.ActionNotifyScript(scene->GetScriptId(), name, "ComicsEnd", 0, 0);
}

void CComicsInterface::Draw()
{
    if (!m_owner || m_owner->IsClear())
        ClearScreen();
    else if (m_previous)
        m_previous->Draw();
    // Skipped when the HUD is the previous interface, which would otherwise be drawn twice if the
    // comics is not clear.
    if (m_hud && m_hud != m_previous)
        m_hud->Draw();
    if (m_drawing && m_sprite) {
        const int32_t frames = FrameCount();
        // All frames so far are repainted, the older ones opaque and the current one at its fade
        // level. The counter can pass the last frame while a voice is pending; the sprite then
        // stays on the last frame and paints it again.
        for (int32_t i = 0; i <= m_currentFrame; ++i) {
            m_sprite->SetTransparency(i == m_currentFrame ? m_fadeLevel : kOpaque);
            if (i < frames)
                m_sprite->SetCurrentFrame(i);
            m_sprite->OnPaint();
        }
    }
    // With nothing being said or captioned, the panel is emptied and hidden on each draw, so an
    // old text does not linger.
    if (m_drawing && m_voiceState == kNoVoice && m_hud) {
        m_hud->ShowInfo("", 0x00FFFFFF);
        if (CFadingPanel* panel = m_hud->GetCurrentPanel())
            panel->SetVisible(false);
    }
    CInterface::Draw();
}

void CComicsInterface::OnEndFrame(bool)
{
    const bool running = GetCore()->IsTransitionRunning();
    // Clears once, on the frame where the transition stops. The member must be updated after this
    // test, as it still holds the previous frame's answer.
    if (m_owner && m_owner->IsClear() && !running && m_transitionRunning)
        ClearScreen();
    m_transitionRunning = running;
}

// Dialogue requests that reach this page go to the interface underneath; without one the answer is
// false.
bool CComicsInterface::PlayDialog(const char* speaker, int32_t mode, int32_t textId, uint32_t colour,
                                  CSoundManagerEx* soundManager)
{
    return m_previous ? m_previous->PlayDialog(speaker, mode, textId, colour, soundManager) : false;
}

void CComicsInterface::StopDialog()
{
    if (m_previous)
        m_previous->StopDialog();
}

std::optional<std::string> CComicsInterface::ExecuteCommand(const char* word, const char* argument)
{
    if (!word)
        return std::nullopt;
    CCore& core = *GetCore();
    if (strcasecmp(word, "ExitPuzzleComics") == 0) {
        if (const CScene* scene = core.GetCurScene())
            core.GetScriptManager().ActionNotifyScript(scene->GetScriptId(), "ExitPuzzleComics", "ExitPuzzleComics",
                                                       0, 0);
        // Stops here, whereas the other words, "EndVoixOff" included, are passed on to the
        // previous interface.
        return std::nullopt;
    }
    if (strcasecmp(word, "EndVoixOff") == 0 && m_voiceState >= 0) {
        // The id must match, so the late end of an earlier voice does not release the one now
        // playing.
        if (argument && std::atoi(argument) == m_voiceState) {
            if (m_hud)
                m_hud->StopDialog();
            m_voiceState = kNoVoice;
        }
    }
    return m_previous ? m_previous->ExecuteCommand(word, argument) : std::nullopt;
}
