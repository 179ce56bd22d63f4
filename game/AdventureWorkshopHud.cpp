/*
 * Passes the workshop's requests on to the in-game interface held in m_hud. HideHud lends the
 * widgets to a container and keeps what is needed to return them in m_state; RestoreHud gives them
 * back from that record, and m_target tells whether a loan is open. Parts the interface may lack,
 * such as a panel or the sound manager, are tested for null before use. The puzzle lines are saved
 * and loaded through the same interface's list.
 */
#include "game/AdventureWorkshopHud.h"

#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/CombiHistory.h"
#include "game/HeldObjectFrame.h"
#include "sound/SoundManagerEx.h"
#include "ui/WidgetContainer.h"

namespace {

constexpr int32_t kPanelAlignment = 2;

}  // namespace

void CAdventureWorkshopHud::HideHud(CWidgetContainer* target)
{
    if (!target)
        return;
    // Lent twice without coming back: the first record is the one to restore.
    if (m_target == target)
        return;
    // m_state has room for one loan, so a different container gets the widgets only after the
    // earlier one has given them back.
    if (m_target)
        RestoreHud();
    m_target = target;
    m_hud.HideHud(target, m_state);
}

void CAdventureWorkshopHud::RestoreHud()
{
    if (!m_target)
        return;
    // The workshop's hover and result texts do not stay over the game.
    m_hud.RestoreHud(m_target, m_state, true);
    // Closes the loan, so a second RestoreHud returns at once instead of applying the old record
    // again.
    m_target = nullptr;
}

void CAdventureWorkshopHud::ShowWorkshopLayout()
{
    m_hud.SetTextMode(0);
    const auto show = [](CWidget* widget, bool visible) {
        if (widget)
            widget->SetVisible(visible);
    };
    show(m_hud.GetTxtInfo(), false);
    ShowTextArea(true);
    for (CWidget* widget : {m_hud.GetTxtUp(), m_hud.GetFondDuTexte(), m_hud.GetTxtDown()})
        show(widget, true);
    show(m_hud.GetInHand(), false);
    show(m_hud.GetTaken(), false);
    m_hud.ShowInventoryButtons(true);
}

void CAdventureWorkshopHud::ShowTextArea(bool show)
{
    if (CFadingPanel* panel = m_hud.GetCurrentPanel())
        panel->SetVisible(show);
}

void CAdventureWorkshopHud::ClearTextArea() { m_hud.ClearTextArea(); }

void CAdventureWorkshopHud::ShowDialogText(const std::string& text, uint32_t colour)
{
    m_hud.ShowDialogText(text.c_str(), colour, kPanelAlignment);
}

void CAdventureWorkshopHud::ShowTimedDialogText(const std::string& text, uint32_t milliseconds, uint32_t colour)
{
    m_hud.ShowTimedDialogText(text.c_str(), int32_t(milliseconds), colour);
}

void CAdventureWorkshopHud::SetScrollText(const std::string* text)
{
    m_hud.SetScrollText(text ? text->c_str() : nullptr);
}

void CAdventureWorkshopHud::UpdateTextWork() { m_hud.UpdateTextWork(); }

void CAdventureWorkshopHud::NotifyVoiceOver(const std::string& speaker, int32_t id)
{
    m_hud.NotifyVoiceOver(speaker.c_str(), id);
}

void CAdventureWorkshopHud::SetEnigmePosition(float x, float y)
{
    if (CWidgetContainer* panel = m_hud.GetEnigme().GetContainer())
        panel->SetPos(x, y);
}

CWidget* CAdventureWorkshopHud::GetEnigmeWidget() { return m_hud.GetEnigme().GetContainer(); }

void CAdventureWorkshopHud::PlayBackSound(const std::string& name)
{
    if (CSoundManagerEx* sounds = m_hud.GetSoundManager())
        sounds->PlaySound(name, 1, false);
}

bool CAdventureWorkshopHud::IsWidget(const CWidget* widget, const char* name)
{
    // The test below compares addresses, and a getter may itself answer null; without this check a
    // null widget would match a button that does not exist.
    if (!widget || !name)
        return false;
    const std::string wanted = name;
    if (wanted == "BackToGame")
        return widget == m_hud.GetBackToGame();
    if (wanted == "TxtUp")
        return widget == m_hud.GetTxtUp();
    if (wanted == "TxtDown")
        return widget == m_hud.GetTxtDown();
    return false;
}

void CAdventureWorkshopHud::AddCombiHistoryRecord(const CombiFormula& formula)
{
    // Only the formula is filled in. The leading :: below reaches the free function, as the plain
    // name would find this method.
    Combination made;
    made.formula = formula;
    ::AddCombiHistoryRecord(made);
}

bool CAdventureWorkshopHud::IsCombiHistoryEmpty() { return ::IsCombiHistoryEmpty(); }

void CAdventureWorkshopHud::SaveEnigmeList(CByteWriter& out) { m_hud.GetEnigme().Save(out); }

bool CAdventureWorkshopHud::LoadEnigmeList(CByteReader& in)
{
    // The panel reads its lines as it goes: a damaged record puts back the
    // lines it had.
    CEnigmeList& enigme = m_hud.GetEnigme();
    CByteWriter before;
    enigme.Save(before);
    if (enigme.Load(in))
        return true;
    // Lines read before the failure are dropped first, so the copy is loaded into an empty list.
    // The answer stays false even though the old lines are back.
    enigme.Clear();
    CByteReader again(before.Bytes());
    enigme.Load(again);
    return false;
}
