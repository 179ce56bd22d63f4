/*
 * Sets up a recording core for a test and takes it down afterwards. Scripts live in memory and
 * files in a temporary folder, so a test reads results back as text: scene changes, a pending zone
 * transition, script globals, queued actions and the log. The core must be installed before the
 * rest, which reaches it through its script manager.
 */
#include "tests/items/ItemFixture.h"

#include "framework/Log.h"
#include "framework/Mouse.h"
#include "items/SpwItem.h"
#include "items/ZoneItem.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// Show is needed because Lua cannot join nil to a string. A call with "x" alone appends
// "(x,nil,nil,nil)", so the number and order of calls can be read from one global.
const char* const kRootScript =
    "defaults = \"\"\n"
    "function Show(value)\n"
    "  if value == nil then return \"nil\" end\n"
    "  return value\n"
    "end\n"
    "function DefaultZoneClicNotify(a, b, c, d)\n"
    "  defaults = defaults .. \"(\" .. Show(a) .. \",\" .. Show(b) .. \",\" .. Show(c) .. \",\" .. Show(d) .. \")\"\n"
    "end\n";

}  // namespace

void CRecordingCore::ChangeScene(const char* decor, const char* scene, const char* view)
{
    sceneChanges.push_back(std::string(decor) + "|" + scene + "|" + view);
}

std::string CRecordingCore::ZoneTransition() const
{
    // Without this test, an idle core would answer "||||" and not an empty text.
    if (!m_zoneTransitionPending)
        return "";
    return m_zoneTransitionDecor + "|" + m_zoneTransitionScene + "|" + m_zoneTransitionView + "|" +
           m_zoneTransitionVideo + "|" + m_zoneTransitionFirstView;
}

void CRecordingCore::FillCursorTable()
{
    // The table must exist before it is filled. All its entries share one sprite, which the core
    // owns.
    AllocTabCursor();
    for (CursorEntry& entry : m_cursors)
        entry.sprite = &m_cursorSprite;
}

ItemTest::ItemTest()
{
    CCore::SetInstance(nullptr);
    m_core = new CRecordingCore(m_folder.File("bin/game"));
    CCore::SetInstance(m_core);
    m_core->FillCursorTable();
    SetLoggingEnabled(true);
    CreateLog(m_folder.File("report.log").c_str(), true, false);

    AddScript("Scp\\Global.scp", kRootScript);
    m_scripts.Install(m_core->GetScriptManager());
    m_core->GetScriptManager().Create("Scp\\Global.scp");
    GetMouse().SetPosition(0, 0);
}

ItemTest::~ItemTest()
{
    CCore::SetInstance(nullptr);
    SetLoggingEnabled(false);
    // These switches belong to the class, not to the core, so they would carry over into the next
    // test.
    CZoneItem::SetInteractive(true);
    CZoneItem::SetMarkUnknownTargets(false);
    GetMouse().SetPosition(0, 0);
}

void ItemTest::AddScript(const std::string& name, const std::string& text) { m_scripts.Add(name, text); }

int32_t ItemTest::LoadScript(const std::string& name)
{
    return CMemoryScripts::Load(m_core->GetScriptManager(), name);
}

std::string ItemTest::Global(const char* name) { return CMemoryScripts::Global(m_core->GetScriptManager(), name); }

std::string ItemTest::Log() const { return m_folder.Read("report.log"); }

std::vector<std::string> ItemTest::FlushActions() { return m_scripts.Flush(m_core->GetScriptManager()); }
