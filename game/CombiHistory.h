#pragma once
#include "core/Interface.h"
#include "core/ScriptOwner.h"
#include "game/AdventureInterface.h"
#include "game/CombiFormula.h"

#include <array>
#include <cstdint>
#include <vector>

class CByteReader;
class CByteWriter;
class CJpegItem;
class CSprItem;
class CWidgetContainer;

// ---- The history of the formulas found in the workshop --------------------------
// One list for the whole program, in the order the formulas were found.

// Refuses a combination without result and one whose only result is "NULL".
bool AddCombiHistoryRecord(const Combination& combination);
void AddCombiHistoryFormula(const CombiFormula& formula);
void ClearCombiHistory();
bool IsCombiHistoryEmpty();
const std::vector<CombiFormula>& GetCombiHistory();
// The count, then each formula as the workshop's state record keeps it.
bool SaveCombiHistory(CByteWriter& out);
// Replaces the list; false, with the list unchanged, for a bad record.
bool LoadCombiHistory(CByteReader& in);

// ---- The history screen -------------------------------------------------------------

// The page: five formulas a page over the workshop's background, with the
// in-game interface's widgets lent to it while it is open.
class CCombiHistoryInterface : public CInterface {
public:
    static constexpr int32_t kLines = 5;
    static constexpr int32_t kElements = 5;
    static constexpr int32_t kOperators = 4;

    CCombiHistoryInterface(uint32_t width, uint32_t height) : CInterface(width, height) {}
    ~CCombiHistoryInterface() override;

    bool Create(const char* scriptFile) override;
    void Release() override;
    void Update(int32_t time) override;
    void Draw() override;
    void ReleaseSurfaces() override;
    void RestoreSurfaces() override;
    std::optional<std::string> ExecuteCommand(const char*, const char*) override { return std::nullopt; }
    void SetItemState(CWidget* widget, int32_t event, intptr_t value) override;

    int32_t GetPage() const { return m_page; }
    int32_t GetPageCount() const { return m_pageCount; }
    // Start, Previous, Next, End.
    CWidget* GetPagingWidget(int32_t index) const { return m_paging[size_t(index)]; }
    CWidgetContainer* GetLine(int32_t index) const { return m_lines[size_t(index)]; }
    void GoTo(int32_t page);

private:
    void ClearLines();
    void ShowPage();
    void UpdateButtons();
    void ShowFormula(CWidgetContainer& line, const CombiFormula& formula);

    CJpegItem* m_background = nullptr;
    CSprItem* m_frame = nullptr;
    CSprItem* m_water = nullptr;
    std::array<CWidget*, 4> m_paging{};
    CWidgetContainer* m_frameContainer = nullptr;
    std::array<CWidgetContainer*, kLines> m_lines{};
    CAdventureInterface* m_hud = nullptr;
    CAdventureInterface::HudState m_hudState;
    bool m_hudLent = false;
    int32_t m_page = 1;
    int32_t m_pageCount = 1;
};

// The owner the core opens for "CombiHistory": it makes the page current
// and gives the previous interface back when it closes.
class CCombiHistory : public CScriptOwner {
public:
    CCombiHistory() = default;
    ~CCombiHistory() override;

    bool Create() override;
    void ReleaseScript() override;
    void Update(int32_t) override {}
    void Draw() override {}
    void RestoreSurfaces() override {}
    void OnReload() override {}
    bool PlayAnimSprite(const char*, const char*, int32_t) override { return false; }
    int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }

    CCombiHistoryInterface* GetPage() const { return m_page; }

private:
    CInterface* m_previous = nullptr;
    bool m_previousKept = false;
    CCombiHistoryInterface* m_page = nullptr;
};
