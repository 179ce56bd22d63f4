// Script functions of what is put over the game picture (message boxes, the
// mask, colour filters) and of the interfaces: puzzle screens, dialogue
// lines, the inventory, dragging, widgets, interface commands and the mouse
// buttons.
#include "script/ScriptFunction.h"

#include "core/Interface.h"
#include "core/ScriptOwner.h"
#include "items/Item.h"
#include "script/ScriptCore.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/Widget.h"
#include "ui/WidgetContainer.h"

#include <string>
#include <strings.h>

namespace {

// Carries script calls to the core or to one of its two interfaces, which are looked up afresh
// through the script manager rather than kept between calls. The chain from manager to core to
// interface is tested first, and a missing link makes a call give a fixed answer or do nothing.
// Inventory calls go to the main interface, while dialogue, dragging and widget calls go to the
// current one. A dialogue line must also settle on a sound manager, and a line with a negative id
// takes a path of its own that notifies scripts instead of playing.
constexpr uint8_t kVoiceCategory = 1;

// Null while there is no manager or the manager has no core, so callers have one pointer to test
// instead of two.
CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

// A non-null interface implies a non-null core, so SetDraggedItem can use Core() again without a
// second test.
CInterface* CurInterface()
{
    CScriptCore* core = Core();
    return core ? core->GetCurInterface() : nullptr;
}

// AddInventoryItem relies on the same implication: once this gives an interface, Core() may be
// dereferenced.
CInterface* MainInterface()
{
    CScriptCore* core = Core();
    return core ? core->GetMainInterface() : nullptr;
}

// Opaque ARGB from the low 8 bits of each component.
uint32_t PackColour(int32_t red, int32_t green, int32_t blue)
{
    // The mask wraps a component instead of limiting it: 256 becomes 0, 300 becomes 44 and -1
    // becomes 255. Red 255, green 128, blue 0 gives 0xFFFF8000. The parentheses around each mask
    // are needed because a shift binds tighter than &.
    return 0xFF000000u | (uint32_t(red) & 0xFF) << 16 | (uint32_t(green) & 0xFF) << 8 | (uint32_t(blue) & 0xFF);
}

// The scene's sound manager when a scene is activated and no screen is open,
// or the open screen lets the scene speak; else the current interface's.
CSoundManagerEx* DialogSoundManager(CScriptCore& core)
{
    CSoundManagerEx* scene = core.GetActiveSceneSoundManager();
    const CScriptOwner* screen = core.GetCurScreen();
    if (scene && (!screen || screen->IsSceneDialog()))
        return scene;
    // The current interface is the fallback both when no scene is active and when the open screen
    // keeps the scene quiet. Null here makes PlayDialog fail with -1.
    const CInterface* page = core.GetCurInterface();
    return page ? page->GetSoundManager() : nullptr;
}

// A line that plays nothing still ends at once for the scripts that wait for
// it: the sound manager's and the current interface's, each once.
void AnnounceSilentLine(CScriptCore& core, const CSoundManagerEx& manager, int32_t lineId)
{
    // Not tested for null: the core passed in was itself reached through this manager.
    CScriptManager* scripts = CScriptFunction::GetManager();
    // Scripts get the line id as decimal text, so line -1 is announced as "-1".
    const std::string name = std::to_string(lineId);
    const int32_t managerScript = manager.GetNotifyScript();
    if (managerScript != -1)
        scripts->SoundNotifyScript(managerScript, name.c_str(), false, true, kVoiceCategory);
    const CInterface* page = core.GetCurInterface();
    const int32_t pageScript = page ? page->GetScriptId() : -1;
    // The comparison keeps a script that serves both the sound manager and the page from hearing
    // of the same line twice.
    if (pageScript != -1 && pageScript != managerScript)
        scripts->SoundNotifyScript(pageScript, name.c_str(), false, true, kVoiceCategory);
}

}  // namespace

// ---- Message boxes, mask and colour filters ----------------------------------

int32_t CScriptFunction::ShowMessageHBox(int32_t scriptId, const char* spriteFile, int32_t textId, int32_t first,
                                         int32_t second)
{
    CScriptCore* core = Core();
    // The box needs a script to report to, so an id of -1 is refused before anything is shown.
    if (!core || scriptId == -1)
        return -1;
    core->ShowMessageHBox(spriteFile, textId, first != 0, second != 0, scriptId);
    return 0;
}

// Differs from ShowMessageHBox in taking the text itself instead of a text id, hence the extra
// null test. For both switches, any value other than 0 counts as true.
int32_t CScriptFunction::ShowMessageTBox(int32_t scriptId, const char* spriteFile, const char* text, int32_t first,
                                         int32_t second)
{
    CScriptCore* core = Core();
    if (!core || scriptId == -1 || !text)
        return -1;
    core->ShowMessageTBox(spriteFile, text, first != 0, second != 0, scriptId);
    return 0;
}

// Gives -1 when no box is on show, so a script can tell a real closing from a call that had
// nothing to close.
int32_t CScriptFunction::CloseMessageBox()
{
    CInterface* page = CurInterface();
    if (!page || !page->IsMessageBoxShown())
        return -1;
    page->CloseMessageBox();
    return 0;
}

void CScriptFunction::CreateMask(const char* pictureFile)
{
    if (CScriptCore* core = Core(); core && pictureFile)
        core->CreateMask(pictureFile);
}

void CScriptFunction::DestroyMask()
{
    if (CScriptCore* core = Core())
        core->DestroyMask();
}

void CScriptFunction::CreateColorFilter(int32_t, int32_t, int32_t) {}

void CScriptFunction::DestroyColorFilter() {}

// ---- Puzzle screens ---------------------------------------------------------

int32_t CScriptFunction::StopPuzzleIm()
{
    // Closes through CloseScreenNow, where StopPuzzle uses CloseScreen. The answer is 0 even
    // without a core, so scripts cannot detect that case.
    if (CScriptCore* core = Core())
        core->CloseScreenNow();
    return 0;
}

void CScriptFunction::PausePuzzle()
{
    if (CScriptCore* core = Core())
        core->SuspendScreen();
}

void CScriptFunction::ResumePuzzle()
{
    if (CScriptCore* core = Core())
        core->ResumeScreen();
}

// ---- Dialogues ------------------------------------------------------------------

int32_t CScriptFunction::PlayDialog(const char* name, int32_t mode, int32_t lineId, int32_t red, int32_t green,
                                    int32_t blue)
{
    CScriptCore* core = Core();
    if (!core || !name)
        return -1;
    CSoundManagerEx* manager = DialogSoundManager(*core);
    if (!manager)
        return -1;
    // Tested before the page is fetched: a silent line succeeds on the scene's sound manager even
    // when no interface is current. It still needs a non-null name and a sound manager, because
    // both tests come earlier.
    if (lineId < 0) {
        AnnounceSilentLine(*core, *manager, lineId);
        return 0;
    }
    CInterface* page = core->GetCurInterface();
    if (!page)
        return -1;
    // The page plays the line, but on the manager chosen above, which may belong to the scene
    // rather than to the page.
    return page->PlayDialog(name, mode, lineId, PackColour(red, green, blue), manager) ? 0 : -1;
}

// The five numbers after the name go to the page unchanged. Unlike PlayDialog, no sound manager is
// chosen here and negative values get no special path.
int32_t CScriptFunction::PlayMultipleChoiceDialog(const char* name, int32_t a, int32_t b, int32_t c, int32_t d,
                                                  int32_t e, int32_t red1, int32_t green1, int32_t blue1,
                                                  int32_t red2, int32_t green2, int32_t blue2)
{
    CInterface* page = CurInterface();
    if (!page || !name)
        return -1;
    const bool played = page->PlayMultipleChoiceDialog(name, a, b, c, d, e, PackColour(red1, green1, blue1),
                                                       PackColour(red2, green2, blue2));
    return played ? 0 : -1;
}

int32_t CScriptFunction::StopDialog()
{
    CInterface* page = CurInterface();
    if (!page)
        return -1;
    page->StopDialog();
    return 0;
}

// ---- Inventory ------------------------------------------------------------------

int32_t CScriptFunction::AddInventoryItem(const char* item)
{
    CInterface* page = MainInterface();
    if (!page || !item)
        return -1;
    // The item is looked up by name in the core and then handed to the main interface, whose
    // refusal becomes -1.
    return page->AddItem(Core()->FindItem(item)) ? 0 : -1;
}

int32_t CScriptFunction::SupInventoryItem(const char* item)
{
    CInterface* page = MainInterface();
    if (!page || !item)
        return -1;
    // Removal goes by name within the interface, so the core's item search plays no part.
    return page->RemoveItemByName(item) ? 0 : -1;
}

// Three answers: 1 when the item is held, 0 when it is not, -1 when the question could not be
// asked. A script that tests only for non-zero would take -1 for a yes.
int32_t CScriptFunction::IsItemInInventory(const char* item)
{
    CInterface* page = MainInterface();
    if (!page || !item)
        return -1;
    return page->FindItemByName(item) ? 1 : 0;
}

// ---- Dragging -------------------------------------------------------------------

// An unknown name hands the interface no item, which ends any drag.
int32_t CScriptFunction::SetDraggedItem(const char* item)
{
    CInterface* page = CurInterface();
    if (!page || !item)
        return -1;
    page->SetDraggedItem(Core()->FindItem(item));
    return 0;
}

// The name is ignored: whatever item is being dragged is let go, and 0 comes back even if there
// was none.
int32_t CScriptFunction::RemDraggedItem(const char*)
{
    CInterface* page = CurInterface();
    if (!page)
        return -1;
    page->SetDraggedItem(nullptr);
    return 0;
}

int32_t CScriptFunction::IsDraggedItem(const char* item)
{
    CInterface* page = CurInterface();
    if (!page || !item)
        return -1;
    const CItem* dragged = page->GetDraggedItem();
    // Names are compared without case, and the conditional applies to the whole && expression, so
    // no dragged item gives 0 rather than -1.
    return dragged && strcasecmp(dragged->GetName().c_str(), item) == 0 ? 1 : 0;
}

int32_t CScriptFunction::HasDraggedItem()
{
    CInterface* page = CurInterface();
    if (!page)
        return -1;
    return page->GetDraggedItem() ? 1 : 0;
}

// No value stands for no interface or no dragged item, which keeps both apart from an item whose
// name is empty.
std::optional<std::string> CScriptFunction::GetDraggedItemName()
{
    CInterface* page = CurInterface();
    const CItem* dragged = page ? page->GetDraggedItem() : nullptr;
    if (!dragged)
        return std::nullopt;
    return dragged->GetName();
}

void CScriptFunction::UndoDrag()
{
    if (CInterface* page = CurInterface())
        page->UndoDrag();
}

// ---- Widgets and commands ----------------------------------------------------

// Only the root's own children are looked at, with case.
std::string CScriptFunction::GetWidgetItem(const char* widget)
{
    CInterface* page = CurInterface();
    const CWidgetContainer* root = page ? page->GetRoot() : nullptr;
    if (!root || !widget)
        return "";
    // The first child with the name settles the answer, even if it holds no item; later children
    // of the same name are not tried.
    for (const CWidget* child : root->GetChildren()) {
        if (child->GetName() != widget)
            continue;
        // An empty string therefore has several causes: no page, no such child, or a child without
        // an item.
        return child->GetItem() ? child->GetItem()->GetName() : "";
    }
    return "";
}

// The widget's enabled flag is its notify flag; it passes the state on to
// the widget's item.
int32_t CScriptFunction::SetNotifyWidget(const char* widget, int32_t flag)
{
    CInterface* page = CurInterface();
    CWidgetContainer* root = page ? page->GetRoot() : nullptr;
    // The search is left to the root container's FindWidget, not to the loop over direct children
    // that GetWidgetItem uses.
    CWidget* found = root && widget ? root->FindWidget(widget) : nullptr;
    if (!found)
        return -1;
    // Only 1 switches the widget on; 2 or -1 switches it off, unlike the calls here that take any
    // non-zero value as true.
    const bool on = flag == 1;
    // Enable is called on a real change only, so repeating the same flag does not pass the state
    // to the widget's item again.
    if (found->IsEnabled() != on)
        found->Enable(on);
    return 0;
}

std::optional<std::string> CScriptFunction::SendCommandInterface(const char* command, const char* arguments)
{
    CInterface* page = CurInterface();
    // Both strings are required. A command without arguments has to be sent with an empty string,
    // since null ends the call with no value.
    if (!page || !command || !arguments)
        return std::nullopt;
    return page->ExecuteCommand(command, arguments);
}

// ---- Mouse buttons ----------------------------------------------------------------

void CScriptFunction::ClearInputEvent()
{
    if (CScriptCore* core = Core())
        core->ClearClickButtons();
}

int32_t CScriptFunction::GetInputEvent()
{
    CScriptCore* core = Core();
    // Without a core the answer is 0, not the -1 used for failure elsewhere.
    return core ? core->GetInputEvent() : 0;
}
