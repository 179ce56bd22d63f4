/*
 * Shows text whose card links light up under the pointer and answer clicks. Build parses the
 * markup, measures the stripped text, prepares a 32-bit picture for it and turns each laid-out
 * piece of a label into an Entry with a rectangle and a state. Update changes those states from
 * the mouse and sends "Goto" on a click, while OnPaint reads them to pick each label's colour. The
 * plain text is painted into the picture when m_needsRedraw is set and then reused, with the
 * labels drawn over it at every paint. Entry rectangles are relative to the item, so both the
 * pointer test and the drawing convert to and from screen pixels.
 */
#include "ui/LinkTextItem.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "platform/CodePage.h"
#include "ui/FontManager.h"
#include "ui/LinkMarkup.h"

#include <algorithm>
#include <cmath>

namespace {

// ClearLabels measures with this pair and OnPaint draws with it. They have to agree, or the erased
// area would not match the label drawn over it.
constexpr int32_t kLabelAlign = 4;
constexpr int32_t kLabelVerticalAlign = 0;

// The largest of the red, green and blue bytes, with alpha ignored: 0xFF104020 gives 0x40, which
// is 64.
int32_t Brightest(uint32_t argb)
{
    return int32_t(std::max({(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF}));
}

}  // namespace

CLinkTextItem::CLinkTextItem() : CItem(5) {}

CLinkTextItem::~CLinkTextItem() { CLinkTextItem::Release(); }

void CLinkTextItem::ReleasePicture()
{
    m_picture.Release();
    m_pictureValid = false;
}

// m_text is kept here, but OnPaint also tests m_pictureValid, so nothing is drawn until a new
// Build succeeds.
void CLinkTextItem::Release()
{
    ReleasePicture();
    m_entries.clear();
    m_needsRedraw = false;
    CItem::Release();
}

// The entries stay, which lets the Refresh that follows find the chosen link and carry it over
// into the rebuilt ones.
void CLinkTextItem::Invalidate()
{
    ReleasePicture();
    if (m_text)
        m_text->Invalidate();
    CItem::Invalidate();
}

void CLinkTextItem::Refresh()
{
    // Build assigns to m_source, so it is given a separate copy instead of a pointer into the
    // string it is about to overwrite.
    const std::string source = m_source;
    BuildTextLink(source.c_str(), m_horizontalAlign, m_verticalAlign);
    CItem::Refresh();
    m_needsRedraw = true;
}

bool CLinkTextItem::Create(const char* name, const char* text, uint8_t font, float x, float y, float width,
                           float height)
{
    Release();
    if (!Init(name ? name : "", x, y, width, height))
        return false;
    // The font must be set before the build, which measures and lays out the text with it.
    m_font = font;
    return BuildTextLink(text, 3, 0);
}

// The remembered choice outlives the old links.
bool CLinkTextItem::SetLinkText(const char* text, int32_t horizontalAlign, int32_t verticalAlign)
{
    // Read before the entries are cleared, since the choice is stored only in their states.
    // Clearing them first also means that a failed build leaves no old labels behind, whereas
    // BuildTextLink keeps the old entries on failure.
    const int32_t chosen = ChosenEntry();
    m_entries.clear();
    return Build(text, horizontalAlign, verticalAlign, chosen);
}

void CLinkTextItem::SetColors(uint32_t plain, uint32_t link, uint32_t over, uint32_t secondKind)
{
    m_plainColour = plain;
    m_linkColour = link;
    m_overColour = over;
    m_secondKindColour = secondKind;
    if (m_text)
        m_text->SetColour(plain);
    // The plain colour is painted into the picture and also decides the background used by
    // ClearLabels, so the picture must be redrawn. The other colours are looked up at each paint.
    m_needsRedraw = true;
}

void CLinkTextItem::SetScrollLevel(float percent)
{
    m_scrollLevel = percent;
    const int32_t screenHeight = GetCore()->GetScreenHeight();
    const float itemHeight = m_height * float(screenHeight);
    // The percentage applies to the part of the text that exceeds the item. With 500 pixels of
    // text, an item 300 pixels high and 50 percent, the offset is 50 * 200 * 0.01 = 100 pixels. It
    // is computed only here, so a new text height counts from the next call on.
    m_scrollOffset = int32_t(percent * (float(m_textHeight) - itemHeight) * 0.01f);
}

int32_t CLinkTextItem::ChosenEntry() const
{
    if (!m_rememberChoice)
        return -1;
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.state == kChosen; });
    return found == m_entries.end() ? -1 : int32_t(found - m_entries.begin());
}

bool CLinkTextItem::BuildTextLink(const char* text, int32_t horizontalAlign, int32_t verticalAlign)
{
    return Build(text, horizontalAlign, verticalAlign, ChosenEntry());
}

// Rebuilds everything derived from the text; chosen is the index of an entry to mark afterwards,
// or -1. The new entries replace the old ones only at the end, after each step that can fail.
// m_source and the alignments are stored first, so a later Refresh repeats the latest request even
// if this one fails.
bool CLinkTextItem::Build(const char* text, int32_t horizontalAlign, int32_t verticalAlign, int32_t chosen)
{
    m_source = text ? text : "";
    m_horizontalAlign = horizontalAlign;
    m_verticalAlign = verticalAlign;

    LinkMarkup markup;
    const LinkMarkupError error = CLinkMarkupParser::Parse(m_source, Platform::GetCodePage(), markup);
    if (error != LinkMarkupError::kNone) {
        LogMessage("%s", CLinkMarkupParser::ErrorText(error));
        return false;
    }
    m_stripped = std::move(markup.text);

    CCore& core = *GetCore();
    CFontManager& fonts = core.GetFontManager();
    const int32_t screenWidth = core.GetScreenWidth();
    const int32_t screenHeight = core.GetScreenHeight();
    const int32_t boxWidth = int32_t(std::floor(m_width * float(screenWidth) + 0.5f));
    const int32_t itemHeight = int32_t(std::floor(m_height * float(screenHeight) + 0.5f));
    const int32_t measured = fonts.MeasureTextHeight(boxWidth, core.GetFrameSurface(), m_stripped.c_str(), m_font,
                                                     horizontalAlign, verticalAlign, false, nullptr);
    // The picture is at least as high as the item, so short text still covers the whole box.
    m_textHeight = std::max(measured, itemHeight);

    auto textItem = std::make_unique<CTxtItem>();
    const float textHeight = screenHeight > 0 ? float(m_textHeight) / float(screenHeight) : 0.0f;
    if (!textItem->Create("Txt", m_stripped.c_str(), m_font, &m_plainColour, 0.0f, 0.0f, horizontalAlign,
                          verticalAlign, m_width, textHeight)) {
        LogMessage("Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur createur objet texte !");
        return false;
    }
    m_text = std::move(textItem);

    // Snaps the width to whole pixels: 0.3335 of a 1000 pixel screen becomes 333 pixels, or 0.333.
    // The half added on the next line keeps float rounding from turning 333 into 332.
    m_width = screenWidth > 0 ? float(int32_t(m_width * float(screenWidth))) / float(screenWidth) : 0.0f;
    m_pictureWidth = int32_t(m_width * float(screenWidth) + 0.5f);
    ReleasePicture();
    if (m_pictureWidth <= 0 || m_textHeight <= 0) {
        LogMessage("Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur createur surface !");
        return false;
    }
    // Always 32 bits a pixel, whatever the screen's format: the text is
    // drawn and read back as ARGB.
    m_picture.Create(m_pictureWidth, m_textHeight, CPixelFormat::kA8R8G8B8);
    m_pictureValid = true;
    // Starts from fully transparent pixels, since the text is painted onto whatever the picture
    // already holds.
    std::fill_n(reinterpret_cast<uint32_t*>(m_picture.bits), size_t(m_picture.pitch) * size_t(m_textHeight), 0u);
    // From here on m_text paints into the picture instead of the frame, which OnPaint relies on.
    m_text->SetTarget(&m_picture);
    m_needsRedraw = true;

    std::vector<TextSpanRecord> spans;
    for (size_t i = 0; i < markup.links.size(); ++i) {
        const LinkMarkupLink& link = markup.links[i];
        if (link.length == 0)
            continue;
        TextSpanRecord& span = spans.emplace_back();
        // Spans point into m_stripped, so that string must stay unchanged until the layout is
        // done.
        span.text = m_stripped.c_str() + link.start;
        span.length = int32_t(link.length);
        // The link's index travels with the span. Empty labels are skipped and a wrapped label
        // yields several pieces, so a span's position does not tell which link it belongs to.
        span.value = int32_t(i);
    }
    const TextBox box{0, 0, m_pictureWidth, m_textHeight};
    if (!spans.empty() && !fonts.LayoutSpans(&box, &m_picture, m_stripped.c_str(), spans, m_font, horizontalAlign,
                                             verticalAlign, false))
        spans.clear();

    std::vector<Entry> entries;
    entries.reserve(spans.size());
    for (const TextSpanRecord& span : spans) {
        const LinkMarkupLink& link = markup.links[size_t(span.value)];
        Entry& entry = entries.emplace_back();
        entry.label = span.piece;
        entry.card = link.card;
        entry.rect = span.rect;
        entry.baseState = link.secondKind ? kSecondKind : kLink;
        entry.state = entry.baseState;
    }
    m_entries = std::move(entries);
    // The new text may have fewer entries than the old one; an index past the end is dropped and
    // no link is chosen.
    if (chosen >= 0 && size_t(chosen) < m_entries.size())
        SetLinkState(size_t(chosen), kChosen);
    return true;
}

// Pieces of a wrapped label sit next to each other with the same card, so the run around index is
// treated as one link. With cards 5, 7, 7, 9 and index 2, entries 1 and 2 change and 2 is
// returned. Adjacent links to the same card are joined in the same way. The index must be valid.
size_t CLinkTextItem::SetLinkState(size_t index, int32_t state)
{
    const int32_t card = m_entries[index].card;
    size_t first = index;
    while (first > 0 && m_entries[first - 1].card == card)
        --first;
    size_t last = index;
    while (last + 1 < m_entries.size() && m_entries[last + 1].card == card)
        ++last;
    for (size_t i = first; i <= last; ++i)
        m_entries[i].state = state;
    return last;
}

void CLinkTextItem::Update(int32_t time)
{
    CItem::Update(time);
    CCore& core = *GetCore();
    if (!core.GetInputSwitch().IsOn() || !m_enabled || !m_visible || m_entries.empty())
        return;
    const float screenWidth = float(core.GetScreenWidth());
    const float screenHeight = float(core.GetScreenHeight());
    if (screenWidth <= 0.0f || screenHeight <= 0.0f)
        return;
    // Pointer position relative to the item, rounded to the nearest pixel: on an 800 pixel wide
    // screen, with the mouse at 300 and m_x at 0.25, x is 100. The y value also adds the scroll
    // offset, as entry rectangles are measured from the top of the full text.
    const int32_t x = int32_t(std::floor(screenWidth * (float(GetMouse().GetX()) / screenWidth - m_x) + 0.5f));
    const int32_t y = int32_t(
        std::floor(screenHeight * (float(GetMouse().GetY() + m_scrollOffset) / screenHeight - m_y) + 0.5f));
    const auto& buttons = core.GetMouseButtons();
    const auto& last = core.GetLastMouseButtons();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        // Only a remembered choice resists hovering; otherwise a clicked link falls back to the
        // hover or base state at a later update.
        const bool kept = m_rememberChoice && entry.state == kChosen;
        if (!entry.rect.Contains(x, y)) {
            if (!kept)
                entry.state = entry.baseState;
            continue;
        }
        // A press counts when the button was up in the previous state, so holding it down does not
        // send "Goto" again.
        if (buttons[0] != 0 && last[0] == 0) {
            const int32_t card = entry.card;
            // A new choice replaces the old one, so all entries return to their base state before
            // this run is marked.
            if (m_rememberChoice && !kept)
                for (Entry& other : m_entries)
                    other.state = other.baseState;
            // Continuing after the last entry of the run matters: its other lines lie outside the
            // pointer and would be reset to their base state by this same loop.
            i = SetLinkState(i, kChosen);
            core.ClearMouseButtons();
            Notify("Goto", int32_t(reinterpret_cast<intptr_t>(m_notifyValue)), card);
            continue;
        }
        i = SetLinkState(i, kept ? kChosen : kOver);
    }
}

void CLinkTextItem::ClearLabels()
{
    CFontManager& fonts = GetCore()->GetFontManager();
    // Dark text gets a white background and bright text a black one, with 128 still counted as
    // dark.
    const uint32_t background = Brightest(m_plainColour) <= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    for (const Entry& entry : m_entries) {
        const CViewport measured = fonts.MeasureTextRect(entry.rect.Width(), entry.rect.Height(), &m_picture,
                                                         entry.label.c_str(), m_font, kLabelAlign,
                                                         kLabelVerticalAlign, false, nullptr);
        // The measured rectangle starts from the label's own corner, so it is shifted to the
        // label's place in the picture.
        const CViewport moved(measured.left + entry.rect.left, measured.top + entry.rect.top,
                              measured.right + entry.rect.left, measured.bottom + entry.rect.top);
        const auto [clipped, inside] = CViewport::Intersect(moved, m_picture.Bounds());
        if (!inside)
            continue;
        // Right and bottom are inclusive, hence the <= here and the + 1 in the fill below.
        for (int32_t row = clipped.top; row <= clipped.bottom; ++row) {
            auto* pixels = reinterpret_cast<uint32_t*>(m_picture.Row(row));
            std::fill(pixels + clipped.left, pixels + clipped.right + 1, background);
        }
    }
}

uint32_t CLinkTextItem::ColourOf(int32_t state) const
{
    switch (state) {
    case kOver:
        return m_overColour;
    // A chosen link takes the plain text's colour, so it blends in with the text around it.
    case kChosen:
        return m_plainColour;
    case kSecondKind:
        return m_secondKindColour;
    default:
        return m_linkColour;
    }
}

void CLinkTextItem::OnPaint()
{
    if (!m_visible || !m_pictureValid || !m_text)
        return;
    CCore& core = *GetCore();
    CFontManager& fonts = core.GetFontManager();
    const int32_t x = int32_t(m_x * float(core.GetScreenWidth()));
    const int32_t y = int32_t(m_y * float(core.GetScreenHeight()));
    if (m_needsRedraw) {
        m_needsRedraw = false;
        // The order matters: the text is painted first, then its labels are erased. Erasing before
        // painting would leave plain copies under the coloured labels.
        m_text->OnPaint();
        m_textRect = m_text->GetTextBounds();
        ClearLabels();
    }
    fonts.DrawTextTexture(m_picture, m_textRect, x + m_textRect.left, y + m_textRect.top, &m_plainColour);
    // Labels are drawn at each paint, so a state changed by Update shows without redrawing the
    // picture.
    for (const Entry& entry : m_entries) {
        if (entry.state < kLink || entry.state > kSecondKind)
            continue;
        const uint32_t colour = ColourOf(entry.state);
        fonts.DrawText(core.GetFrameSurface(), entry.label.c_str(), m_font, &colour, x + entry.rect.left,
                       y + entry.rect.top, entry.rect.Width(), entry.rect.Height(), kLabelAlign, kLabelVerticalAlign,
                       false);
    }
}
