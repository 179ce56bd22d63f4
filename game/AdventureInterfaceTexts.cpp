// The in-game interface's texts: the dialogue lines with their voices and
// subtitles, the choice list and the retorts, cutting a line short, timed
// texts and the scrolling dialogue text.
#include "core/Core.h"
#include "core/DialogManager.h"
#include "files/StringManager.h"
#include "framework/Log.h"
#include "game/AdventureDialogManager.h"
#include "game/AdventureInterface.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "script/ScriptFunction.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "ui/LinkTextItem.h"
#include "ui/TxtItem.h"
#include "framework/Mouse.h"

namespace {

constexpr int32_t kVoiceCategory = 1;
// The subject with this id is written into the choice list as plain text followed by a blank line,
// not as a link.
constexpr int32_t kHeadingId = 4990;
// Subject flags are bits: a subject with flags 6 has both of these set and is left out, because
// the hidden bit is tested first.
constexpr int32_t kHiddenFlag = 2;
constexpr int32_t kToldFlag = 4;
// The answers stand at the left of their panel, centred vertically.
constexpr int32_t kChoiceAlign = 0;
constexpr int32_t kChoiceVerticalAlign = 2;

// Gives null both for a missing panel and for a panel holding another kind of item, so callers
// have a single pointer to test.
CTxtItem* PanelText(CFadingPanel* panel)
{
    return panel ? dynamic_cast<CTxtItem*>(panel->GetItem()) : nullptr;
}

// The panel fades in even when it holds no text item; colour, alignment and text are then simply
// passed over.
void ShowLine(CFadingPanel* panel, const std::string& text, uint32_t colour)
{
    if (CTxtItem* item = PanelText(panel)) {
        item->SetColour(colour);
        item->SetAlignment(2, 2);
        item->SetText(text.c_str());
    }
    if (panel)
        panel->FadeTo(true);
}

// Signed to match the start time fields, which take -1 when a text is shown without a duration.
int32_t Now() { return static_cast<int32_t>(GetCore()->GetTime()); }

}  // namespace

void CAdventureInterface::CenterMouse()
{
    // The halves are truncated to whole pixels: a screen 1365 wide gives x = 682.
    CCore& core = *GetCore();
    GetMouse().SetPosition(static_cast<int32_t>(core.GetScreenWidth() * 0.5),
                           static_cast<int32_t>(core.GetScreenHeight() * 0.5));
}

// ---- Timed texts and the info line ------------------------------------------------

void CAdventureInterface::ShowTimedDialogText(const char* text, int32_t duration, uint32_t colour)
{
    ShowDialogText(text, colour, 2);
    // The timer is written after the text is shown, so whatever the showing call leaves in these
    // fields is overwritten.
    m_timedTextStart = Now();
    m_timedTextDuration = duration;
}

void CAdventureInterface::ShowTimedDialogTextId(int32_t id, int32_t duration, uint32_t colour)
{
    ShowTimedDialogText(GetCore()->GetStringManager().GetString(static_cast<uint32_t>(id)).c_str(), duration, colour);
}

void CAdventureInterface::ShowInfoId(int32_t id, uint32_t colour)
{
    // -1 stands for no text. Without this test the cast would turn it into 4294967295 and look
    // that up as a string id.
    if (id == -1) {
        ShowInfo(nullptr, colour);
        return;
    }
    ShowInfo(GetCore()->GetStringManager().GetString(static_cast<uint32_t>(id)).c_str(), colour);
}

void CAdventureInterface::ShowTimedInfo(const char* text, int32_t duration, uint32_t colour)
{
    ShowInfo(text, colour);
    m_timedInfoStart = Now();
    m_timedInfoDuration = duration;
}

void CAdventureInterface::ShowInfoUntilTaken(const char* text, uint32_t colour)
{
    ShowInfo(text, colour);
    // Set after ShowInfo, so the flag holds for this text whatever that call does with it.
    m_infoEndsWithTaken = true;
}

// ---- Voices ----------------------------------------------------------------------------

std::string CAdventureInterface::VoiceFile(const std::string& voice)
{
    // The placeholder is known by its exact bytes.
    return voice == "BLABLA.WAV" ? "wav\\Blabla.wav" : "OGG\\" + voice + ".ogg";
}

bool CAdventureInterface::PlayVoice(int32_t textId, CSoundManagerEx* soundManager)
{
    // A line that cannot be said does not leave the game in a dialogue.
    const bool wasInDialog = m_dialogPlaying;
    m_dialogPlaying = true;
    // Each failing exit goes through here and puts back the captured value: a failure in the
    // middle of a dialogue leaves the flag true, one outside a dialogue leaves it false.
    const auto fail = [this, wasInDialog] {
        m_dialogPlaying = wasInDialog;
        return false;
    };
    std::string text, voice;
    // Failing here leaves m_dialogSoundName on the previous line, since the name changes only
    // below.
    if (!GetCore()->GetStringManager().GetStrings(static_cast<uint32_t>(textId), text, voice) || !soundManager)
        return fail();
    // The sound is named by the text id in decimal, so id 1234 plays as "1234". IsVoiceSilent and
    // CutVoice find the running voice by this name.
    m_dialogSoundName = std::to_string(textId);
    // The same line said again replaces its sound rather than failing on the name.
    if (soundManager->HasSound(m_dialogSoundName))
        soundManager->DestroySound(m_dialogSoundName);
    // The placeholder is tried only when the line's own recording cannot be created; the line
    // fails when neither can.
    if (!soundManager->CreateSound(m_dialogSoundName, VoiceFile(voice), kVoiceCategory, true, true) &&
        !soundManager->CreateSound(m_dialogSoundName, "wav\\Blabla.wav", kVoiceCategory, true, true))
        return fail();
    if (!soundManager->PlaySound(m_dialogSoundName, 1, false))
        return fail();
    // Cleared only once the new voice is playing, which lets CutVoice act again. A line that
    // failed leaves the earlier state.
    m_voiceCut = false;
    return true;
}

// Returns -1 when the id has no strings, and 0 when there is no sound manager or the sound cannot
// be created or played. Otherwise the sound is started muted, its length is read and it is
// destroyed again.
float CAdventureInterface::GetVoiceDuration(int32_t textId)
{
    std::string text, voice;
    CCore& core = *GetCore();
    if (!core.GetStringManager().GetStrings(static_cast<uint32_t>(textId), text, voice))
        return -1.0f;
    CSoundManagerEx* sounds = core.GetSoundManager();
    if (!sounds)
        return 0.0f;
    // A name of its own, so a line being spoken is not disturbed.
    const std::string name = "Duration" + std::to_string(textId);
    if (!sounds->CreateSound(name, VoiceFile(voice), kVoiceCategory, false, true) &&
        !sounds->CreateSound(name, "wav\\Blabla.wav", kVoiceCategory, false, true))
        return 0.0f;
    float length = 0.0f;
    if (CSound* sound = sounds->GetNameSnd(name)) {
        // Measured, never heard.
        sound->SetVolume(0.0f);
        if (sound->Play(1, false))
            length = static_cast<float>(sound->GetLength());
    }
    // Done even when playing failed, so the name is free the next time the same line is measured.
    sounds->DestroySound(name);
    return length;
}

// False also covers having no voice to ask about: no dialogue, no manager or no sound of that
// name. Callers cannot take it to mean that someone is speaking.
bool CAdventureInterface::IsVoiceSilent() const
{
    if (!m_dialogPlaying || !m_voiceSoundManager || !m_voiceSoundManager->HasSound(m_dialogSoundName))
        return false;
    const CSound* sound = m_voiceSoundManager->GetNameSnd(m_dialogSoundName);
    return sound && sound->IsSilent();
}

// True only for the call that makes the cut. Further calls return false until PlayVoice starts
// another line, and nothing is cut while m_cursorShown is set.
bool CAdventureInterface::CutVoice()
{
    if (m_voiceCut || m_cursorShown)
        return false;
    m_voiceCut = true;
    // A voice that no longer exists counts as cut. If an existing one refuses to stop, the flag is
    // taken back so that a later call can try again, and the text stays up with the voice.
    if (m_voiceSoundManager && m_voiceSoundManager->HasSound(m_dialogSoundName) &&
        !m_voiceSoundManager->StopSound(m_dialogSoundName)) {
        m_voiceCut = false;
        return false;
    }
    if (m_currentPanel)
        m_currentPanel->FadeTo(false);
    return true;
}

void CAdventureInterface::SkipLine()
{
    // ShowChoices sets m_dialogPlaying too, so the second test is what keeps a skip from acting
    // while the player is choosing.
    if (!m_dialogPlaying || m_inChoiceList)
        return;
    CutVoice();
}

// ---- Dialogue lines -----------------------------------------------------------------------

void CAdventureInterface::LockScene()
{
    // PlayDialog calls this for each line, so the guard keeps LockWarp from being called again
    // before StopDialog has made the one matching unlock.
    if (m_sceneLocked)
        return;
    CWarpItem::Look().LockWarp();
    CSpwItem::SetInteractive(false);
    CZoneItem::SetInteractive(false);
    m_sceneLocked = true;
}

// Starts the voice first and touches the panel only if that worked and mode is 0 or more. With a
// negative mode the result of the voice is all the caller gets.
bool CAdventureInterface::ShowSubtitle(int32_t mode, int32_t textId, uint32_t colour, CSoundManagerEx* soundManager)
{
    SetRootFlag(false);
    CloseChoiceList();
    // Mode 2 is the one ShowChoices switches to; a spoken line has to leave it.
    if (m_textMode == 2)
        SetTextMode(0);
    const bool played = PlayVoice(textId, soundManager);
    if (!played || mode < 0)
        return played;
    if (m_subtitles) {
        // Drops the start time of an earlier timed text, which belonged to the text now being
        // replaced.
        m_timedTextStart = -1;
        ShowLine(m_currentPanel, GetCore()->GetStringManager().GetString(static_cast<uint32_t>(textId)), colour);
    } else if (m_currentPanel) {
        m_currentPanel->SetVisible(false);
    }
    return true;
}

bool CAdventureInterface::PlayDialog(const char*, int32_t mode, int32_t textId, uint32_t colour,
                                     CSoundManagerEx* soundManager)
{
    // Stored before the line starts, because CutVoice and IsVoiceSilent look for the voice in this
    // manager.
    m_voiceSoundManager = soundManager;
    LockScene();
    // Below -1 the line is voice only: ShowSubtitle returns before its text part and no text is
    // added here.
    if (mode < -1) {
        const bool shown = ShowSubtitle(mode, textId, colour, soundManager);
        if (shown)
            m_dialogPlaying = true;
        return shown;
    }
    if (mode >= 0)
        return ShowSubtitle(mode, textId, colour, soundManager);
    // For mode -1 ShowSubtitle plays the voice and leaves the panel alone, so the text is put up
    // here. With subtitles off the panel stays as it was, whereas mode 0 would hide it.
    const bool shown = ShowSubtitle(-1, textId, colour, soundManager);
    if (shown && m_subtitles) {
        m_timedTextStart = -1;
        ShowLine(m_currentPanel, GetCore()->GetStringManager().GetString(static_cast<uint32_t>(textId)), colour);
        m_dialogPlaying = true;
    }
    return shown;
}

// Makes one link per visible subject: id 5001 with the text "Yes" becomes "@5001[Yes]", or
// "_5001[Yes]" once it has been told. The heading carries no marker.
std::string CAdventureInterface::BuildChoiceText() const
{
    CCore& core = *GetCore();
    const CDialogManager* dialogs = core.GetDialogManager();
    // Null when the manager is of another class; then only the told bit in the subject's flags can
    // mark a line as told.
    const auto* told = dynamic_cast<const CAdventureDialogManager*>(dialogs);
    std::string text;
    if (!dialogs)
        return text;
    for (const CDialogManager::Subject& subject : dialogs->GetSubjects()) {
        const int32_t flags = subject.data.flags;
        if (flags & kHiddenFlag)
            continue;
        const int32_t id = subject.data.id;
        const std::string& said = core.GetStringManager().GetString(static_cast<uint32_t>(id));
        if (id == kHeadingId) {
            text += said + "\r\n\r\n";
            continue;
        }
        const bool wasTold = (told && told->HasRetortBeenTold(subject.name)) || (flags & kToldFlag);
        text += wasTold ? "_" : "@";
        text += std::to_string(id) + "[" + said + "]\r\n";
    }
    return text;
}

void CAdventureInterface::CloseChoiceList()
{
    // Disables the panel only if the list was open, so calling this for each line does no harm. It
    // does not hide the panel.
    if (m_inChoiceList && m_dialogue3)
        m_dialogue3->Enable(false);
    m_inChoiceList = false;
}

void CAdventureInterface::ShowChoices()
{
    SetRootFlag(false);
    // The page takes no clicks while the list is up, but the list itself
    // must: a click on a retort is how the player answers.
    if (m_dialogue3)
        m_dialogue3->Enable(true);
    m_choicesShown = true;
    m_inChoiceList = true;
    if (m_textMode == 0) {
        // Read before the mode changes, because the switch may alter what is visible; the list
        // panel then takes over the first panel's visibility. From mode 1 nothing is carried over.
        const bool firstShown = m_dialogue1 && m_dialogue1->IsVisible();
        SetTextMode(2);
        if (firstShown && m_dialogue3)
            m_dialogue3->SetVisible(true);
    } else if (m_textMode == 1) {
        SetTextMode(2);
    }
    CCore& core = *GetCore();
    CScriptFunction::ChangeCursor(8);
    core.CenterView(false);
    LockScene();
    // LockScene returns at once when the scene is already locked, so these two calls turn the
    // items off in that case as well.
    CSpwItem::SetInteractive(false);
    CZoneItem::SetInteractive(false);
    core.ShowCursor(true);
    // Built into a member so that the pointer handed to the list stays valid after this function
    // returns, until the next rebuild. An empty list is passed as a single space.
    m_choiceText = BuildChoiceText();
    if (auto* list = m_dialogue3 ? dynamic_cast<CLinkTextItem*>(m_dialogue3->GetItem()) : nullptr)
        list->SetLinkText(m_choiceText.empty() ? " " : m_choiceText.c_str(), kChoiceAlign, kChoiceVerticalAlign);
    if (m_dialogue3)
        m_dialogue3->FadeTo(true);
    // Waiting for an answer counts as dialogue although no voice is running.
    m_dialogPlaying = true;
}

// Leaves the choice list and speaks the current retort. Returns true also when there is no retort
// to say; false means only that its voice could not be played.
bool CAdventureInterface::StartRetort()
{
    SetRootFlag(false);
    CloseChoiceList();
    if (m_textMode == 2) {
        // The reverse of ShowChoices: visibility goes back from the list to the first panel, but
        // only when subtitles are on.
        const bool listShown = m_dialogue3 && m_dialogue3->IsVisible();
        SetTextMode(0);
        if (listShown && m_subtitles && m_dialogue1)
            m_dialogue1->SetVisible(true);
    }
    CCore& core = *GetCore();
    core.ShowCursor(false);
    CDialogManager* dialogs = core.GetDialogManager();
    const CDialogManager::Retort* retort = dialogs ? dialogs->GetCurrentRetort() : nullptr;
    if (!retort)
        return true;
    m_voiceSoundManager = core.GetSoundManager();
    if (!PlayVoice(retort->textId, m_voiceSoundManager)) {
        // Nothing is said: the player keeps the cursor and the page.
        core.ShowCursor(true);
        SetRootFlag(true);
        return false;
    }
    if (!m_subtitles) {
        if (m_currentPanel)
            m_currentPanel->FadeTo(false);
        return true;
    }
    m_timedTextStart = -1;
    const CDialogManager::Speaker* speaker = dialogs->FindSpeaker(retort->speaker.c_str());
    // A speaker the manager does not know gets white text.
    ShowLine(m_currentPanel, core.GetStringManager().GetString(static_cast<uint32_t>(retort->textId)),
             speaker ? speaker->colour : 0x00FFFFFFu);
    return true;
}

void CAdventureInterface::StopDialog()
{
    CInterface::StopDialog();
    CCore& core = *GetCore();
    core.ShowCursor(false);
    if (m_currentPanel)
        m_currentPanel->FadeTo(false);
    // Unlocks only what LockScene locked, so each UnlockWarp answers one LockWarp.
    if (m_sceneLocked) {
        CWarpItem::Look().UnlockWarp();
        CSpwItem::SetInteractive(true);
        CZoneItem::SetInteractive(true);
        m_sceneLocked = false;
    }
    // Tests m_choicesShown and not m_inChoiceList, because StartRetort has already cleared the
    // latter when an answer was picked. The former lasts until here, so the view is restored after
    // the final line.
    if (m_choicesShown) {
        CenterMouse();
        core.CenterView(true);
    }
    m_inChoiceList = m_choicesShown = m_dialogPlaying = false;
    SetRootFlag(true);
    core.ReleaseCursor();
}

// ---- The scrolling dialogue text --------------------------------------------------------

void CAdventureInterface::SetScrollText(const char* text)
{
    if (m_textMode == 2)
        SetTextMode(0);
    // Fetched after the mode change, so the text goes to the panel that is current in the new
    // mode.
    CTxtItem* item = PanelText(m_currentPanel);
    if (text && *text) {
        m_scrollText = text;
        m_hasScrollText = true;
        if (item) {
            item->SetColour(m_scrollColour);
            // The item is given the member's buffer and not the caller's, so the pointer stays
            // valid until m_scrollText changes.
            item->SetTextRef(m_scrollText.c_str());
            m_scrollLineCount = item->CountLines();
            // Lines can be counted only once the text is set. With 10 lines per page, a text of 9
            // lines gets vertical alignment 2, and one of 10 or more gets 0 and starts at the top.
            item->SetAlignment(item->GetHorizontalAlign(), m_scrollLineCount >= m_scrollLinesPerPage ? 0 : 2);
        }
        if (m_currentPanel)
            m_currentPanel->FadeTo(true);
        m_timedTextStart = -1;
    } else {
        m_scrollText.clear();
        m_hasScrollText = false;
        if (item)
            item->SetText(" ");
        m_scrollLineCount = 0;
    }
    m_scrollFirstLine = 0;
    if (item)
        item->SetFirstVisibleLine(0);
    UpdateScrollArrows();
}

void CAdventureInterface::UpdateScrollArrows()
{
    const bool up = m_hasScrollText && m_scrollFirstLine > 0;
    // With 25 lines and 10 per page, down is enabled while the first line is below 15. A text
    // shorter than a page gives a negative limit, so the arrow stays off.
    const bool down = m_hasScrollText && m_scrollFirstLine < m_scrollLineCount - m_scrollLinesPerPage;
    if (m_txtUp)
        m_txtUp->Enable(up);
    if (m_txtDown)
        m_txtDown->Enable(down);
}

void CAdventureInterface::ResetTextScroll()
{
    // The arrows are not touched here; UpdateTextWork brings them in line with the new position.
    m_scrollFirstLine = 0;
    if (CTxtItem* item = PanelText(m_currentPanel))
        item->SetFirstVisibleLine(0);
}

void CAdventureInterface::ClearTextArea()
{
    // Clears only what is displayed: m_scrollText and the line count keep their values.
    if (CTxtItem* item = PanelText(m_currentPanel))
        item->SetText(" ");
}

void CAdventureInterface::UpdateTextWork()
{
    UpdateScrollArrows();
    UpdateTimedTexts();
    UpdateSkipInput();
}

void CAdventureInterface::ScrollText(CWidget* arrow)
{
    if (!arrow)
        return;
    if (arrow == m_txtUp)
        m_scrollFirstLine = std::max(m_scrollFirstLine - m_scrollStep, 0);
    else if (arrow == m_txtDown)
        m_scrollFirstLine = std::min(m_scrollFirstLine + m_scrollStep, std::max(m_scrollLineCount - 2, 0));
    else
        return;
    if (CTxtItem* item = PanelText(m_currentPanel))
        item->SetFirstVisibleLine(m_scrollFirstLine);
}

// Changes visibility only; whether an arrow can be used is decided in UpdateScrollArrows.
void CAdventureInterface::ShowScrollArrows(bool show)
{
    for (CWidget* arrow : {m_txtUp, m_txtDown})
        if (arrow)
            arrow->SetVisible(show);
}

// Forces the horizontal alignment to 2, whereas SetScrollText keeps the one the item already has.
void CAdventureInterface::SetScrollVAlign(int32_t alignment)
{
    if (CTxtItem* item = PanelText(m_currentPanel))
        item->SetAlignment(2, alignment);
}
