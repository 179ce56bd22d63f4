/*
 * Builds a scrolling list of text lines with a slider, a background and a close button, and saves
 * and restores its contents. Create assembles the widgets into one container that owns them, and
 * m_list is a plain pointer to the list inside it. The line methods forward to that list and
 * report failure or do nothing until Create has succeeded. Save and Load share one record layout:
 * a line count, six integers per line, then the scroll position.
 */
#include "game/EnigmeList.h"

#include "core/Core.h"
#include "files/StringManager.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "framework/Log.h"
#include "game/ScrollTextItem.h"
#include "ui/ButtonItem2.h"
#include "ui/SliderItem.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <algorithm>
#include <memory>

namespace {

// Limits a stored channel to one byte. The cast makes negatives huge, so -1 and 300 both give 255,
// while 128 stays 128.
uint32_t Channel(int32_t value) { return static_cast<uint32_t>(std::min<uint32_t>(static_cast<uint32_t>(value), 255u)); }

}  // namespace

CEnigmeList::~CEnigmeList() { Destroy(); }

void CEnigmeList::Destroy()
{
    delete m_container;
    m_container = nullptr;
    // The list went with the container, so this pointer must be dropped with it; the other methods
    // test it before use.
    m_list = nullptr;
}

bool CEnigmeList::Create(float x, float y)
{
    // A second call keeps the existing widgets and their lines, and ignores the new position.
    if (m_container)
        return true;
    CCore& core = *GetCore();
    const float W = core.GetScreenWidth(), H = core.GetScreenHeight();
    // Both sizes are divisors below.
    if (W <= 0.0f || H <= 0.0f)
        return false;
    auto list = std::make_unique<CScrollTextItem>();
    auto slider = std::make_unique<CSliderItem>();
    auto texts = std::make_unique<CWidget>("WEnigmeTexts", 0.0298507f, 0.0134831f, 0.841791f, 0.941704f, 0, -1,
                                           true, false);
    auto button = std::make_unique<CButtonItem2>();
    auto close = std::make_unique<CWidget>("WEnigmeClose", 0.2313433f, 0.9865471f, 0.5373135f, 0.1816144f, 0, -1,
                                           true, false);
    auto background = std::make_unique<CSprItem>();
    auto container = std::make_unique<CWidgetContainer>("WEnigme", x / W, y / H, 335.0f / W, 446.0f / H, 0, -1,
                                                        true, false);
    // Pixel sizes become fractions of the screen: at 800 by 600, 335 by 446 is about 0.419 by
    // 0.743. A list that fails here ends Create, and the unique_ptrs free everything made so far;
    // a slider or button that fails is only logged.
    if (!list->Init("EnigmeList", 0.0f, 0.0f, 335.0f / W, 446.0f / H)) {
        LogMessage("Erreur( CEnigmeList \\ Create ) : Erreur creation liste !");
        return false;
    }
    if (!slider->Create("EnigmeSlider", 283.0f / W, -4.0f / H, 40.0f / W, 456.0f / H, "SPR\\I_enigme_txt_haut.spr",
                        "SPR\\I_enigme_txt_bas.spr", "SPR\\I_enigme_slider.spr"))
        LogMessage("Erreur( CEnigmeList \\ Create ) : Erreur creation slider !");
    list->SetSlider(slider.release());
    texts->SetItem(list.get(), true);
    // Ownership has passed to the widget, so the unique_ptr lets go and the raw pointer is kept
    // for m_list.
    CScrollTextItem* listItem = list.release();
    texts->Enable(false);

    const std::string& label = core.GetStringManager().GetString(4089);
    if (!button->Create("EnigmeClose", 0.0f, 0.0f, "SPR\\I_EnigmeClose.SPR", label.c_str(), 5, -1.0f, 4, 0, 0.0f,
                        false, false, true))
        LogMessage("Erreur( CEnigmeList \\ Create ) : Erreur creation bouton !");
    const uint32_t normal = 0xFFE1E1E1, highlighted = 0xFFFFFFFF, disabled = 0xFFFFFFFF;
    button->SetColors(normal, highlighted, disabled);
    close->SetItem(button.release(), true);
    close->Enable(true);

    background->Create("EnigmeFondSPR", "SPR\\I_EnigmeFond.SPR", -1, 0.0f, 0.0f, core.GetScreenWidth(),
                       core.GetScreenHeight(), 0, false);
    container->SetItem(background.release(), true);
    container->AddChild(texts.release(), false);
    container->AddChild(close.release(), false);
    // Starts hidden and disabled; whoever uses the list has to show it.
    container->SetVisible(false);
    container->Enable(false);
    // The members are set only at the end, so a Create that fails leaves both null and can be
    // tried again.
    m_container = container.release();
    m_list = listItem;
    m_closeButtonShown = true;
    return true;
}

void CEnigmeList::ShowCloseButton(bool show)
{
    m_closeButtonShown = show;
    if (!m_container)
        return;
    // Looked up by name, which must stay the same as the one given in Create.
    if (CWidget* close = m_container->FindWidget("WEnigmeClose")) {
        close->SetVisible(show);
        close->Enable(show);
    }
}

bool CEnigmeList::AddLine(int32_t stringId, int32_t font, const uint32_t* colour)
{
    if (!m_list)
        return false;
    m_list->AddLine(stringId, font, colour);
    return true;
}

bool CEnigmeList::ReplaceLine(int32_t oldId, int32_t newId, int32_t font)
{
    return m_list && m_list->ReplaceLine(oldId, newId, font);
}

bool CEnigmeList::SetLine(int32_t oldId, int32_t newId, int32_t font, const uint32_t* colour)
{
    return m_list && m_list->SetLine(oldId, newId, font, colour);
}

bool CEnigmeList::IsEmpty() const { return !m_list || m_list->GetLines().empty(); }

void CEnigmeList::Clear()
{
    if (m_list)
        m_list->Clear();
}

bool CEnigmeList::CenterOn(int32_t stringId)
{
    if (!m_list)
        return false;
    const auto& lines = m_list->GetLines();
    // If several lines share the id, the first one counts.
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [stringId](const CScrollTextItem::Line& line) { return line.stringId == stringId; });
    if (found == lines.end())
        return false;
    int32_t first = found->firstVisualLine;
    // Splits the spare room evenly above and below. If kVisibleLines were 15, an entry of 3 visual
    // lines starting at 20 would scroll to 14, and one starting at 4 to 0. An entry that fills the
    // view or more starts at its top.
    if (found->visualLineCount < kVisibleLines)
        first = std::max(first - (kVisibleLines - found->visualLineCount) / 2, 0);
    m_list->SetScroll(first);
    return true;
}

bool CEnigmeList::Save(CByteWriter& out) const
{
    // Without a list, a count of 0 and a scroll of 0 are still written, so the record keeps its
    // shape.
    const auto& lines = m_list ? m_list->GetLines() : std::vector<CScrollTextItem::Line>{};
    out.PutI32(static_cast<int32_t>(lines.size()));
    for (const CScrollTextItem::Line& line : lines) {
        out.PutI32(line.stringId);
        out.PutI32(line.font);
        // The colour is split into red, green, blue and alpha, an integer each: 0xFFE1E1E1 is
        // written as 225, 225, 225, 255.
        out.PutI32(static_cast<int32_t>((line.colour >> 16) & 0xFF));
        out.PutI32(static_cast<int32_t>((line.colour >> 8) & 0xFF));
        out.PutI32(static_cast<int32_t>(line.colour & 0xFF));
        out.PutI32(static_cast<int32_t>(line.colour >> 24));
    }
    out.PutI32(m_list ? m_list->GetScroll() : 0);
    return true;
}

bool CEnigmeList::Load(CByteReader& in)
{
    if (!m_list)
        return false;
    // The old lines go before anything is read, so a failed Load leaves the list empty or with the
    // lines read up to then.
    m_list->Clear();
    const uint32_t count = in.ReadU32();
    // Checked before the loop, so a false count cannot add lines without end.
    if (!in.Ok() || !in.CanHold(count, kLineRecordSize)) {
        LogMessage("Erreur( CEnigmeList \\ Load ) : Erreur nombre de lignes invalide !");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t id = in.ReadI32();
        const int32_t font = in.ReadI32();
        // Separate initialisers run from left to right, which keeps the reads in the order
        // written; as arguments of a single call their order would not be fixed.
        const uint32_t red = Channel(in.ReadI32()), green = Channel(in.ReadI32()), blue = Channel(in.ReadI32());
        const uint32_t alpha = Channel(in.ReadI32());
        const uint32_t colour = alpha << 24 | red << 16 | green << 8 | blue;
        m_list->AddLine(id, font, &colour);
    }
    const int32_t scroll = in.ReadI32();
    // One test covers all the reads above, the scroll included.
    if (!in.Ok()) {
        LogMessage("Erreur( CEnigmeList \\ Load ) : Erreur lecture !");
        return false;
    }
    // Applied once the lines are back, since a scroll position refers to them.
    m_list->SetScroll(scroll);
    return true;
}
