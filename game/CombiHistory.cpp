/*
 * Keeps the program's single list of found formulas, saves and loads it, and shows it on a paged
 * screen. CCombiHistory opens the screen: it remembers the current interface, puts a
 * CCombiHistoryInterface in its place and restores the old one on release. The page builds a fixed
 * grid of named widgets once, then ShowPage empties and refills it from the list whenever the page
 * number changes. Clicks reach SetItemState, which turns them into GoTo calls. The adventure
 * interface is borrowed meanwhile, so Release must run before the previous interface becomes
 * current again.
 */
#include "game/CombiHistory.h"

#include "core/Core.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "framework/Log.h"
#include "game/CombiManager.h"
#include "game/PagingButton.h"
#include "items/WarpItem.h"
#include "platform/Clock.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The list is built on first use, so it is ready even for a caller that runs during static
// initialization. Adding to it or loading it may move the formulas, so references into it should
// not be kept across those calls.
std::vector<CombiFormula>& History()
{
    static std::vector<CombiFormula> history;
    return history;
}

// Pixels of the 1024 x 768 page as fractions.
constexpr float X(float pixels) { return pixels / 1024.0f; }
constexpr float Y(float pixels) { return pixels / 768.0f; }

}  // namespace

// ---- The history list ------------------------------------------------------------

bool AddCombiHistoryRecord(const Combination& combination)
{
    const auto& results = combination.formula.results;
    // The empty test must come first, because front() on an empty vector is undefined. A "NULL"
    // beside another result does not cause a refusal.
    if (results.empty() || (results.size() == 1 && results.front().Name() == "NULL"))
        return false;
    // Only the formula is copied; the recipe id and cursor are dropped, and later changes to the
    // combination do not reach the history.
    AddCombiHistoryFormula(combination.formula);
    return true;
}

void AddCombiHistoryFormula(const CombiFormula& formula) { History().push_back(formula); }

void ClearCombiHistory() { History().clear(); }

bool IsCombiHistoryEmpty() { return History().empty(); }

const std::vector<CombiFormula>& GetCombiHistory() { return History(); }

bool SaveCombiHistory(CByteWriter& out)
{
    // One timer reading serves the whole list, so all formulas are written against the same
    // moment.
    const uint32_t now = Platform::TimeGetTime();
    out.PutI32(static_cast<int32_t>(History().size()));
    for (const CombiFormula& formula : History())
        CCombiManager::WriteFormula(out, formula, now);
    return true;
}

bool LoadCombiHistory(CByteReader& in)
{
    const uint32_t now = Platform::TimeGetTime();
    const int32_t count = in.ReadI32();
    // The sign is tested before the cast: -1 as uint64_t would be 18446744073709551615. A count of
    // 0 is valid and gives an empty history.
    if (!in.Ok() || count < 0 || !in.CanHold(uint64_t(count), CCombiManager::kMinFormulaRecord)) {
        LogMessage("Erreur( LoadCombiHistory ) : Erreur nombre de formules invalide !");
        return false;
    }
    // The list grows with the formulas read: a count the record cannot back
    // takes no room.
    std::vector<CombiFormula> loaded;
    for (int32_t i = 0; i < count; ++i) {
        CombiFormula formula;
        if (!CCombiManager::ReadFormula(in, formula, now)) {
            LogMessage("Erreur( LoadCombiHistory ) : Erreur lecture formule !");
            return false;
        }
        loaded.push_back(std::move(formula));
    }
    // Reached only once every formula has been read, so an error halfway leaves the current
    // history as it was.
    History() = std::move(loaded);
    return true;
}

// ---- The owner ----------------------------------------------------------------------

CCombiHistory::~CCombiHistory() { CCombiHistory::ReleaseScript(); }

bool CCombiHistory::Create()
{
    if (!CScriptOwner::Create("CombiHistory", "scp\\Interface\\CombiHistory.scp", 100.0f))
        return false;
    CCore& core = *GetCore();
    m_previous = core.GetInterface();
    // A flag of its own, rather than a null test on m_previous, says that there is something to
    // put back, so even a null previous interface is restored. It is set before the page is built
    // so that the failure path below can undo everything through ReleaseScript.
    m_previousKept = true;
    m_page = new CCombiHistoryInterface(1024, 768);
    core.SetInterface(m_page);
    if (!m_page->Create("scp\\Interface\\CombiHistoryInterface.scp")) {
        ReleaseScript();
        return false;
    }
    return m_scriptManager ? m_scriptManager->InitializeScript(m_scriptId) : true;
}

// Can be called repeatedly: after a failed Create the destructor comes through here again and
// finds the flag cleared, so the interface is not switched a second time.
void CCombiHistory::ReleaseScript()
{
    if (m_previousKept) {
        CCore& core = *GetCore();
        // The page goes before the previous interface is current again, so
        // the lent widgets are back where they belong.
        if (m_page) {
            m_page->Release();
            delete m_page;
            m_page = nullptr;
        }
        core.SetInterface(m_previous);
        m_previousKept = false;
    }
    CScriptOwner::ReleaseScript();
}

// ---- The page --------------------------------------------------------------------------

CCombiHistoryInterface::~CCombiHistoryInterface() { CCombiHistoryInterface::Release(); }

bool CCombiHistoryInterface::Create(const char* scriptFile)
{
    CWarpItem::Look().LockWarp();
    if (!CInterface::Create(scriptFile))
        return false;
    CCore& core = *GetCore();
    m_background = new CJpegItem();
    m_background->Create("JPGBackground", "jpg\\I_BricolageFond.jpg", core.GetFrameSurface(), 0.0f, 0.0f);
    m_background->SetVisible(true);

    // Null when the main interface is of another type; the page then works without borrowed
    // widgets or item descriptions, and later uses of m_hud test for this.
    m_hud = dynamic_cast<CAdventureInterface*>(core.GetMainInterface());
    if (m_hud) {
        // m_hudState is filled in here and handed back to RestoreHud in Release, so it must stay
        // untouched in between.
        m_hud->HideHud(m_root, m_hudState);
        m_hudLent = true;
        // The order counts: everything is hidden first, then the inventory buttons alone are
        // brought back.
        m_hud->HideAll();
        m_hud->ShowInventoryButtons(true);
    }

    m_frameContainer = new CWidgetContainer("", X(205), Y(44), X(677), Y(563), 0, -1, true, false);
    m_frameContainer->Enable(false);
    m_root->AddChild(m_frameContainer, false);

    // The frame and water sprites are not attached to a widget, so this class has to update, paint
    // and delete them itself.
    m_frame = new CSprItem();
    m_frame->Create("CadreBricolage", "SPR\\I_montage_cadre.spr", -1, 0.0f, 0.0f, core.GetScreenWidth(),
                    core.GetScreenHeight(), 0, false);
    m_water = new CSprItem();
    m_water->Create("Water", "SPR\\i_montage_mer.SPR", 66, 0.0f, 0.0f, core.GetScreenWidth(),
                    core.GetScreenHeight(), 0, false);

    struct Paging {
        const char* widget;
        float x;
        int32_t text;
        const char* button;
        const char* sprite;
    };
    // The order is shared with m_paging, the flags in UpdateButtons and the comparisons in
    // SetItemState; moving a row means changing all of them.
    static constexpr Paging kPaging[] = {
        {"Start", 411, 52, "BStart", "Spr\\I_montage_fleche_G_01.SPR"},
        {"Previous", 452, 51, "BPrev", "Spr\\I_montage_fleche_G_02.SPR"},
        {"Next", 536, 50, "BNext", "Spr\\I_montage_fleche_D_01.SPR"},
        {"End", 578, 53, "BEnd", "Spr\\I_montage_fleche_D_02.SPR"},
    };
    for (size_t i = 0; i < std::size(kPaging); ++i) {
        const Paging& p = kPaging[i];
        auto* widget = new CWidget(p.widget, X(p.x), Y(633), X(35), Y(35), 0, p.text, true, false);
        m_paging[i] = AddPagingButton(*m_root, widget, p.button, p.sprite, m_scriptId, this);
    }
    SetHintDelay(100);

    for (int32_t i = 0; i < kLines; ++i) {
        char name[32];
        // Lines are placed in pixels of the 677 x 563 container. Their tops are at 10, 124, 238,
        // 352 and 466, and the last ends at 548, still inside.
        std::snprintf(name, sizeof name, "wbrico_%d", i);
        auto* line = new CWidgetContainer(name, 10.0f / 677.0f, (114.0f * i + 10.0f) / 563.0f, 608.0f / 677.0f,
                                          82.0f / 563.0f, 0, -1, true, false);
        for (int32_t k = 0; k < kElements; ++k) {
            // The prefixes "elt_" and "ope_" are relied on later: ClearLines tells the two kinds
            // apart by them and ShowFormula finds a slot by its full name.
            std::snprintf(name, sizeof name, "elt_%d", k);
            line->AddChild(new CWidget(name, 127.0f * k / 608.0f, 0.0f, 78.0f / 608.0f, 78.0f / 82.0f, 0, -1, true,
                                       false),
                           false);
        }
        for (int32_t k = 0; k < kOperators; ++k) {
            std::snprintf(name, sizeof name, "ope_%d", k);
            // Each operator sits in the gap between two elements: element 0 ends at pixel 78,
            // operator 0 covers 88 to 117, and element 1 starts at 127.
            auto* op = new CWidget(name, (127.0f * k + 88.0f) / 608.0f, 24.5f / 82.0f, 29.0f / 608.0f, 29.0f / 82.0f,
                                   0, -1, true, false);
            auto* sprite = new CSprItem();
            sprite->Create(name, "Spr\\I_Formule.SPR", -1, 0.0f, 0.0f, core.GetScreenWidth(), core.GetScreenHeight(),
                           0, false);
            op->SetItem(sprite, true);
            op->SetVisible(false);
            line->AddChild(op, false);
        }
        line->Enable(false);
        m_frameContainer->AddChild(line, false);
        // Borrowed pointer: the line lives in the widget tree, and Release forgets it without
        // deleting it.
        m_lines[size_t(i)] = line;
    }

    const int32_t records = static_cast<int32_t>(GetCombiHistory().size());
    // Rounds up: 11 records give (11 + 4) / 5 = 3 pages. An empty history would give 0 and is
    // raised to 1, which also keeps the bounds of the clamp in GoTo in order.
    m_pageCount = std::max(1, (records + kLines - 1) / kLines);
    // Opens on the last page, where the latest formulas are.
    m_page = m_pageCount;
    ShowPage();
    UpdateButtons();
    return m_scriptManager ? m_scriptManager->InitializeScript(m_scriptId) : true;
}

void CCombiHistoryInterface::GoTo(int32_t page)
{
    // Callers may pass a page outside the range; Previous and Next simply give m_page - 1 and
    // m_page + 1.
    page = std::clamp(page, 1, m_pageCount);
    if (page == m_page)
        return;
    m_page = page;
    ShowPage();
    UpdateButtons();
}

void CCombiHistoryInterface::UpdateButtons()
{
    // With a single page all four are off; on page 2 of 3 all four are on.
    const bool enabled[] = {m_page != 1, m_page > 1, m_page < m_pageCount, m_page < m_pageCount};
    for (size_t i = 0; i < m_paging.size(); ++i)
        if (m_paging[i])
            m_paging[i]->Enable(enabled[i]);
}

void CCombiHistoryInterface::ClearLines()
{
    for (CWidgetContainer* line : m_lines) {
        // Release also comes here for a page whose Create stopped before the lines were made.
        if (!line)
            continue;
        for (CWidget* child : line->GetChildren()) {
            if (child->GetName().rfind("elt_", 0) == 0) {
                child->DeleteItem();
                // Removed along with the picture, or an empty slot would keep the hint of the
                // formula shown before.
                child->SetTextId(-1);
            } else {
                // Operators keep the sprite given to them in Create and are only hidden, ready for
                // the next formula.
                child->SetVisible(false);
            }
        }
    }
}

void CCombiHistoryInterface::ShowPage()
{
    // Needed because the last page may be partly filled: with 11 records page 3 uses one line, and
    // the other four would still show page 2.
    ClearLines();
    const auto& history = GetCombiHistory();
    for (size_t r = 0; r < history.size(); ++r) {
        if (static_cast<int32_t>(r / kLines) + 1 != m_page)
            continue;
        if (CWidgetContainer* line = m_lines[r % kLines])
            ShowFormula(*line, history[r]);
    }
}

void CCombiHistoryInterface::ShowFormula(CWidgetContainer& line, const CombiFormula& formula)
{
    CCore& core = *GetCore();
    const auto child = [&line](const char* format, int32_t k) -> CWidget* {
        char name[32];
        std::snprintf(name, sizeof name, format, k);
        for (CWidget* widget : line.GetChildren())
            if (widget->GetName() == name)
                return widget;
        return nullptr;
    };
    // A line holds five elements and four operators: a longer formula shows
    // its first ingredients and as many results as fit.
    const size_t shownIngredients = std::min<size_t>(formula.ingredients.size(), kElements);
    // Cannot wrap below zero, as shownIngredients is at most kElements. Five ingredients leave no
    // room for a result.
    const size_t shownResults = std::min<size_t>(formula.results.size(), kElements - shownIngredients);
    std::vector<const CombiElement*> elements;
    for (size_t i = 0; i < shownIngredients; ++i)
        elements.push_back(&formula.ingredients[i]);
    for (size_t i = 0; i < shownResults; ++i)
        elements.push_back(&formula.results[i]);
    for (size_t k = 0; k < elements.size(); ++k) {
        CWidget* widget = child("elt_%d", int32_t(k));
        if (!widget)
            continue;
        auto* global = dynamic_cast<CSprItem*>(core.FindGlobalItem(elements[k]->Name().c_str()));
        // An element without a global sprite leaves its slot empty, but the following ones keep
        // their places and the operators still line up.
        if (!global)
            continue;
        // The slot receives what Create returns rather than the global item itself, because
        // ClearLines deletes whatever an element slot holds.
        widget->SetItem(global->Create("", global->GetX(), global->GetY()), true);
        const CItem* described = m_hud ? m_hud->CInterface::FindItemByName(elements[k]->Name().c_str()) : nullptr;
        widget->SetTextId(described ? described->GetShortDescriptionId() : -1);
        widget->SetVisible(true);
        widget->Enable(true);
    }
    const auto showOperator = [&](int32_t k, int32_t frame) {
        CWidget* widget = k < kOperators ? child("ope_%d", k) : nullptr;
        if (!widget)
            return;
        widget->SetVisible(true);
        if (auto* sprite = dynamic_cast<CSprItem*>(widget->GetItem()))
            if (frame == 0 || sprite->GetFrameCount() > 1)
                sprite->SetCurrentFrame(frame);
    };
    // Signed on purpose: with one ingredient n - 2 is -1 and the loop does not run, whereas an
    // unsigned value would wrap to a huge one.
    const int32_t n = static_cast<int32_t>(shownIngredients), m = static_cast<int32_t>(shownResults);
    for (int32_t k = 0; k <= n - 2; ++k)
        showOperator(k, 0);
    // Frame 1 separates ingredients from results and frame 0 joins elements on the same side. For
    // three ingredients and two results, operators 0 and 1 get frame 0, operator 2 gets frame 1
    // and operator 3 gets frame 0. With five ingredients the sign would be operator 4, which does
    // not exist, and showOperator ignores it.
    const int32_t sign = n == 0 ? 0 : n - 1;
    showOperator(sign, 1);
    for (int32_t k = 1; k < m; ++k)
        showOperator(sign + k, 0);
}

void CCombiHistoryInterface::SetItemState(CWidget* widget, int32_t event, intptr_t value)
{
    // The null test also protects the comparisons below, since a missing paging widget is null and
    // would otherwise match.
    if (event != kClic || value != 1 || !widget)
        return;
    if (m_hud && widget == m_hud->GetBackToGame()) {
        // Returns straight after this call, because closing the screen can take this page down
        // with it.
        GetCore()->CloseScreen();
        return;
    }
    if (widget == m_paging[0])
        GoTo(1);
    else if (widget == m_paging[1])
        GoTo(m_page - 1);
    else if (widget == m_paging[2])
        GoTo(m_page + 1);
    else if (widget == m_paging[3])
        GoTo(m_pageCount);
}

void CCombiHistoryInterface::Update(int32_t time)
{
    CInterface::Update(time);
    if (m_water)
        m_water->Update(time);
    if (m_frame)
        m_frame->Update(time);
}

void CCombiHistoryInterface::Draw()
{
    // Painted from back to front: background, water, frame, and finally the widgets drawn by the
    // base class.
    if (m_background)
        m_background->OnPaint();
    if (m_water)
        m_water->OnPaint();
    if (m_frame)
        m_frame->OnPaint();
    CInterface::Draw();
}

void CCombiHistoryInterface::ReleaseSurfaces()
{
    CInterface::ReleaseSurfaces();
    if (m_background)
        m_background->Invalidate();
    if (m_frame)
        m_frame->Invalidate();
}

void CCombiHistoryInterface::RestoreSurfaces()
{
    CInterface::RestoreSurfaces();
    if (m_background)
        m_background->Refresh();
    if (m_frame)
        m_frame->Refresh();
}

void CCombiHistoryInterface::Release()
{
    // Must precede CInterface::Release, as RestoreHud still needs m_root. Clearing the flag keeps
    // a second Release from restoring again.
    if (m_hudLent && m_hud) {
        m_hud->RestoreHud(m_root, m_hudState, false);
        m_hudLent = false;
    }
    // The line pointers are still valid here; after the base release they would not be.
    ClearLines();
    if (m_background) {
        m_background->Release();
        delete m_background;
        m_background = nullptr;
    }
    delete m_water;
    m_water = nullptr;
    delete m_frame;
    m_frame = nullptr;
    // Read before the base release, so the answer does not depend on what that leaves in m_root.
    // The mouse and the warp lock are touched only for a page that really had a root.
    const bool created = m_root != nullptr;
    m_frameContainer = nullptr;
    m_lines.fill(nullptr);
    m_paging.fill(nullptr);
    CInterface::Release();
    if (created) {
        CAdventureInterface::CenterMouse();
        CWarpItem::Look().UnlockWarp();
    }
}
