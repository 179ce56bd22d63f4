// The in-game interface's command words: the scripts' SendCommandInterface
// and the game's own callers reach the HUD through them.
#include "core/Core.h"
#include "files/StringManager.h"
#include "game/AdventureInterface.h"
#include "game/CombiManager.h"
#include "game/HeldObjectFrame.h"
#include "game/ScrollTextItem.h"
#include "game/WorkshopInventory.h"
#include "ui/WidgetContainer.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// The argument's leading decimal numbers, as a run of "%d" conversions reads
// them: the first one that is not a number ends the run, and the numbers not
// read keep their defaults.
std::vector<int64_t> Numbers(const char* argument, std::vector<int64_t> values)
{
    // A null argument reads as empty text, so no number is found and the list comes back with its
    // defaults intact.
    const char* at = argument ? argument : "";
    for (int64_t& value : values) {
        char* end = nullptr;
        // strtoll sets errno only on overflow and leaves it alone on success, so an old ERANGE
        // would otherwise end the run at a good number.
        errno = 0;
        const long long read = std::strtoll(at, &end, 10);
        // A word without digits or a number too large for 64 bits ends the run, and nothing after
        // it is read. With defaults {-1, 3, 255}, "12 x 7" gives {12, 3, 255}: the 7 is not picked
        // up.
        if (end == at || errno == ERANGE)
            break;
        value = read;
        at = end;
    }
    return values;
}

// Whitespace-separated words of any length.
std::vector<std::string> Words(const char* argument, size_t count)
{
    std::istringstream in(argument ? argument : "");
    // The result has exactly count entries, whatever the argument holds. Words not found stay
    // empty strings, which is why the commands can index [0] or [1] without checking the size.
    std::vector<std::string> words(count);
    for (std::string& word : words)
        if (!(in >> word))
            break;
    return words;
}

// Looks at the first character alone: "1" and "10" are true, while " 1" is false because leading
// blanks are not skipped as Numbers and Words skip them.
bool Flag(const char* argument) { return argument && argument[0] == '1'; }

// A channel above 255, compared unsigned (so -1 too), counts as 255.
uint32_t Channel(int64_t value)
{
    // The cast keeps the low 32 bits, so -1 becomes 4294967295 and is then cut to 255.
    const auto unsignedValue = static_cast<uint32_t>(value);
    return unsignedValue > 255 ? 255u : unsignedValue;
}

uint32_t Colour(int64_t red, int64_t green, int64_t blue, int64_t alpha)
{
    // Alpha goes in the top byte although it is the last parameter, matching the order in which
    // the commands write their numbers. Red 255, green 128, blue 0, alpha 0 gives 0x00FF8000. Each
    // value must pass through Channel, or a large one would spill into its neighbour's bits.
    return Channel(alpha) << 24 | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
}

std::string Text(int64_t id)
{
    // An id of -1, the default of many commands, is not filtered here: it reaches the string
    // manager as 4294967295. Callers for which -1 means "none" test it first, as ObjectLabel does.
    return GetCore()->GetStringManager().GetString(static_cast<uint32_t>(id));
}

// In ExecuteCommand "1" is a yes for the query words, but for most action words it says only that
// the word was run: DisplayTakenObject answers "1" even when there is no object to show.
const std::string kOne = "1";
const std::string kZero = "0";

}  // namespace

std::string CAdventureInterface::ObjectLabel(const std::string& name)
{
    // An id of -1 stands for an object without a description and gives an empty label, so callers
    // can append the result without a test.
    const int32_t id = GetWorkshopInventory().GetObjectDescrId(name);
    return id == -1 ? std::string() : Text(id);
}

void CAdventureInterface::DisplayTakenObject(int32_t stringId)
{
    // Without an added object or a frame, the info line and its flag are left as they were.
    if (!m_lastAddedObject || !m_taken)
        return;
    m_taken->Start(m_lastAddedObject, false);
    ShowInfo((Text(stringId) + " " + ObjectLabel(m_lastAddedObject->GetName())).c_str(), 0xFFFFFFFFu);
    // While this is set, the ClearInfo command leaves the line on screen, so a script's clearing
    // does not wipe the text that belongs to the taken object.
    m_infoEndsWithTaken = true;
}

void CAdventureInterface::DisplayEnigme(bool open)
{
    CWidgetContainer* panel = m_enigme.GetContainer();
    if (!panel)
        return;
    // Visibility and input are switched together, so a closed panel does not keep taking events.
    panel->SetVisible(open);
    panel->Enable(open);
    if (!open)
        return;
    // The list and its close button take events; the text widget does not.
    if (CWidget* texts = panel->FindWidget("WEnigmeTexts"))
        texts->Enable(false);
    // The button is given its own recorded state again, after the calls on the whole panel, so a
    // close button hidden by DisplayEnigmeClose is still hidden when the panel opens.
    m_enigme.ShowCloseButton(m_enigme.IsCloseButtonShown());
}

// Finds the word in a table of small functions, ignoring case, and runs the one that matches with
// the raw argument, which each parses for itself through Numbers, Words or Flag. An empty optional
// comes back for an unknown or null word, but also from several known words such as
// InventoryEnabled and ToggleEnigme, so a caller cannot take it as proof that the word does not
// exist.
std::optional<std::string> CAdventureInterface::ExecuteCommand(const char* word, const char* argument)
{
    if (!word)
        return std::nullopt;
    const char* arg = argument ? argument : "";
    CWorkshopInventory& inventory = GetWorkshopInventory();
    using Answer = std::optional<std::string>;
    struct Entry {
        const char* word;
        std::function<Answer()> run;
    };
    // Built anew on each call because the functions capture arg and inventory by reference. Making
    // the table static would leave them pointing at the first call's locals.
    const Entry table[] = {
        {"LookAt", [&]() -> Answer { LookAt(Words(arg, 1)[0].c_str(), true); return kOne; }},
        {"ImmediateLookAt", [&]() -> Answer { LookAt(Words(arg, 1)[0].c_str(), false); return kOne; }},
        {"IsInQCM", [&]() -> Answer { return m_inChoiceList ? kOne : kZero; }},
        {"IsCursorVisible", [&]() -> Answer { return m_cursorShown ? kOne : kZero; }},
        {"GetRetortDuration",
         [&]() -> Answer {
             char text[64];
             // "%f" writes six decimals, so 2.5 seconds is answered as "2.500000", and an id
             // without a record as "-1.000000".
             std::snprintf(text, sizeof text, "%f", GetVoiceDuration(static_cast<int32_t>(Numbers(arg, {-1})[0])));
             return std::string(text);
         }},
        {"InventoryEnabled",
         [&]() -> Answer {
             const int64_t value = Numbers(arg, {-1})[0];
             // Only 0 and 1 change the setting. A missing or unreadable argument yields the
             // default -1 and leaves it alone.
             if (value == 0 || value == 1)
                 m_inventoryEnabled = value == 1;
             return std::nullopt;
         }},
        {"OpenInventory", [&]() -> Answer { OpenWorkshop(); return kOne; }},
        {"DisplayTimedMessage",
         [&]() -> Answer {
             // The order is id, duration, red, green, blue, alpha. "742 5 255 0 0" shows string
             // 742 with duration 5 and colour 0x00FF0000, and the id alone gives duration 3 and
             // 0x00FFFFFF.
             const auto n = Numbers(arg, {-1, 3, 255, 255, 255, 0});
             ShowTimedDialogTextId(int32_t(n[0]), int32_t(n[1]), Colour(n[2], n[3], n[4], n[5]));
             return kOne;
         }},
        {"DisplayTakenObject", [&]() -> Answer { DisplayTakenObject(742); return kOne; }},
        {"DisplayUsedObject", [&]() -> Answer { DisplayTakenObject(2160); return kOne; }},
        {"DisplayInfo",
         [&]() -> Answer {
             // With no readable number the id stays -1, which ShowInfoId takes as the order to
             // hide the line.
             const auto n = Numbers(arg, {-1, 255, 255, 255, 0});
             ShowInfoId(int32_t(n[0]), Colour(n[1], n[2], n[3], n[4]));
             return kOne;
         }},
        {"DisplayMultipleInfo",
         [&]() -> Answer {
             const auto n = Numbers(arg, {-1, -1, -1, -1, 255, 255, 255, 0});
             // A number of -1 means the string stands alone, so -1 itself cannot be displayed as a
             // value.
             const auto line = [](int64_t id, int64_t number) {
                 return number == -1 ? Text(id) : Text(id) + " " + std::to_string(number);
             };
             std::string text = line(n[0], n[1]);
             // The second line appears only when its id is given. "10 4 11" gives string 10
             // followed by 4, then string 11 without a number.
             if (n[2] != -1)
                 text += "\r\n" + line(n[2], n[3]);
             ShowInfo(text.c_str(), Colour(n[4], n[5], n[6], n[7]));
             return kOne;
         }},
        {"DisplayTimedInfo",
         [&]() -> Answer {
             const auto n = Numbers(arg, {-1, 3, 255, 255, 255, 0});
             ShowTimedInfo(Text(n[0]).c_str(), int32_t(n[1]), Colour(n[2], n[3], n[4], n[5]));
             return kOne;
         }},
        {"DisplayTextInfo", [&]() -> Answer { ShowInfo(arg, 0x00FFFFFF); return kOne; }},
        {"DisplayTakeInfo",
         [&]() -> Answer {
             const auto n = Numbers(arg, {-1, 255, 255, 255, 0});
             ShowInfo((Text(2151) + " " + Text(n[0])).c_str(), Colour(n[1], n[2], n[3], n[4]));
             return kOne;
         }},
        {"DisplayUselessManip",
         [&]() -> Answer {
             ShowInfo((Text(2157) + " " + ObjectLabel(Words(arg, 1)[0])).c_str(), 0x00FFFFFF);
             return kOne;
         }},
        {"DisplayInfoCompte",
         [&]() -> Answer {
             const auto n = Numbers(arg, {-1, -1, -1, -1, -1});
             // The numbers are not shown in argument order: the fifth closes the first line. "5
             // 100 7 101 9" puts 5, string 100 and 9 on the first line, and 7 with string 101 on
             // the second.
             const std::string text = Text(5935) + " " + std::to_string(n[0]) + " " + Text(n[1]) + " ; " +
                                      Text(5936) + " " + std::to_string(n[4]) + "\r\n" + Text(5937) + " " +
                                      std::to_string(n[2]) + " " + Text(n[3]);
             ShowInfo(text.c_str(), 0x00FFFFFF);
             return kOne;
         }},
        {"DisplayInfoCurseur",
         [&]() -> Answer {
             const auto n = Numbers(arg, {-1, 0, 0, 0});
             // The first value picks the layout. "300 2 3 4" shows "2 + 3 + 4 = 9" under string
             // 300, whereas "300 0 3 4" shows string 5944 and ignores the 3 and 4. The sum is made
             // in 64 bits so that three large values cannot overflow it.
             const int32_t a = int32_t(n[1]), b = int32_t(n[2]), c = int32_t(n[3]);
             const std::string text =
                 a != 0 ? Text(n[0]) + "\r\n" + Text(5945) + " " + std::to_string(a) + " + " + std::to_string(b) +
                              " + " + std::to_string(c) + " = " + std::to_string(int64_t(a) + b + c) + "\r\n\r\n" +
                              Text(5938)
                        : Text(n[0]) + "\r\n" + Text(5944) + "\r\n\r\n" + Text(5938);
             ShowDialogText(text.c_str(), 0x00FFFFFF, 2);
             return kOne;
         }},
        {"ClearInfo",
         [&]() -> Answer {
             if (!m_infoEndsWithTaken)
                 ShowInfo(nullptr, 0x00FFFFFF);
             return kOne;
         }},
        {"DisplayBackToGame", [&]() -> Answer { ShowInventoryButtons(Flag(arg)); return kOne; }},
        {"DisplayText",
         [&]() -> Answer {
             const auto n = Numbers(arg, {-1, 255, 255, 255, 0});
             ShowDialogTextId(int32_t(n[0]), Colour(n[1], n[2], n[3], n[4]), 2);
             return kOne;
         }},
        {"DisplayText2", [&]() -> Answer { ShowDialogText(arg, 0x00FFFFFF, 2); return kOne; }},
        {"ClearText", [&]() -> Answer { HideDialogText(!Flag(arg)); return kOne; }},
        {"AddItemToInventory",
         [&]() -> Answer {
             const std::string name = Words(arg, 1)[0];
             // This is the object that DisplayTakenObject and DisplayUsedObject show, so a script
             // must add before it displays. An empty name clears it, and those two words then do
             // nothing.
             m_lastAddedObject = name.empty() ? nullptr : inventory.AddObjectToHolding(name, -1);
             return kOne;
         }},
        {"RemoveItemFromInventory",
         [&]() -> Answer { inventory.RemoveObjectFromInventory(Words(arg, 1)[0], true); return kOne; }},
        {"RemoveItemsFromInventory",
         [&]() -> Answer { inventory.RemoveObjectFromInventory(Words(arg, 1)[0], false); return kOne; }},
        {"SetObjInvInHand",
         [&]() -> Answer {
             const std::string name = Words(arg, 1)[0];
             // The hand is emptied into the holding before anything else, so the object it carried
             // is kept when the new one takes its place. SetObjInHand skips both this step and the
             // removal from the inventory.
             inventory.ReturnHandToHolding();
             inventory.RemoveObjectFromInventory(name, true);
             inventory.PutObjectInHand(name);
             return kOne;
         }},
        {"SetObjInHand", [&]() -> Answer { inventory.PutObjectInHand(Words(arg, 1)[0]); return kOne; }},
        {"ChangeObj",
         [&]() -> Answer {
             const auto words = Words(arg, 2);
             inventory.ChangeObject(words[0], words[1]);
             return kOne;
         }},
        {"LeaveDraggedItem", [&]() -> Answer { LeaveDraggedItem(); return kOne; }},
        {"IsObjectOfClass",
         [&]() -> Answer {
             const auto words = Words(arg, 2);
             return m_combiManager && m_combiManager->IsObjectOfClass(words[0], words[1]) ? kOne : kZero;
         }},
        {"HasEnoughItem",
         [&]() -> Answer { return inventory.CountObject(Words(arg, 1)[0]) >= 3 ? kOne : kZero; }},
        {"IsVoiceSilent", [&]() -> Answer { return IsVoiceSilent() ? kOne : kZero; }},
        {"LinkItemToCursor",
         [&]() -> Answer {
             // The name of the object to link comes third, after the two undo words, so a script
             // with nothing to show again must still fill the first place, for example with "--".
             const auto words = Words(arg, 3);
             LinkItemToCursor(words[0], words[1], words[2]);
             return kOne;
         }},
        {"IsItemLinkedToCursor", [&]() -> Answer { return IsItemLinkedToCursor() ? kOne : kZero; }},
        {"DisplayLinkItemToCursor", [&]() -> Answer { DisplayLinkItemToCursor(Flag(arg)); return std::nullopt; }},
        {"DisplayObjInHand",
         [&]() -> Answer {
             if (m_inHand)
                 m_inHand->SetVisible(Flag(arg));
             return kOne;
         }},
        {"IsEnigmeVisible",
         [&]() -> Answer {
             const CWidgetContainer* panel = m_enigme.GetContainer();
             return panel && panel->IsVisible() ? kOne : kZero;
         }},
        {"DisplayEnigme", [&]() -> Answer { DisplayEnigme(Flag(arg)); return std::nullopt; }},
        {"DisplayEnigmeClose", [&]() -> Answer { m_enigme.ShowCloseButton(Flag(arg)); return std::nullopt; }},
        {"ToggleEnigme",
         [&]() -> Answer {
             const CWidgetContainer* panel = m_enigme.GetContainer();
             // A missing panel counts as hidden; the request to open it then ends at the null test
             // in DisplayEnigme.
             DisplayEnigme(!(panel && panel->IsVisible()));
             return std::nullopt;
         }},
        {"SetEnigmePosition",
         [&]() -> Answer {
             const auto n = Numbers(arg, {0, 0});
             if (CWidgetContainer* panel = m_enigme.GetContainer()) {
                 CCore& core = *GetCore();
                 // Scripts give pixels, and the panel takes fractions of the screen: 512 on a
                 // screen 1024 wide becomes 0.5. Coordinates must be zero or more, since the cast
                 // is unsigned.
                 panel->SetPos(float(uint32_t(n[0])) / core.GetScreenWidth(),
                               float(uint32_t(n[1])) / core.GetScreenHeight());
             }
             return std::nullopt;
         }},
        {"AddEnigmeText",
         [&]() -> Answer {
             const auto n = Numbers(arg, {-1, 0, 0, 0, 0, 0});
             // Unlike in the dialogue and info words, missing colour numbers default to 0 here, so
             // leaving them all out gives 0x00000000 and not white.
             const uint32_t colour = Colour(n[2], n[3], n[4], n[5]);
             m_enigme.AddLine(int32_t(n[0]), int32_t(n[1]), &colour);
             return std::nullopt;
         }},
        {"SetEnigmeText",
         [&]() -> Answer {
             const auto n = Numbers(arg, {-1, -1, 0});
             m_enigme.ReplaceLine(int32_t(n[0]), int32_t(n[1]), int32_t(n[2]));
             return std::nullopt;
         }},
        {"SetEnigmeTextColor",
         [&]() -> Answer {
             // Takes the same three leading numbers as SetEnigmeText, then a colour from the
             // fourth on; SetEnigmeText hands no colour over at all.
             const auto n = Numbers(arg, {-1, -1, 0, 0, 0, 0, 0});
             const uint32_t colour = Colour(n[3], n[4], n[5], n[6]);
             m_enigme.SetLine(int32_t(n[0]), int32_t(n[1]), int32_t(n[2]), &colour);
             return std::nullopt;
         }},
        {"CenterEnigmeOn",
         [&]() -> Answer { return m_enigme.CenterOn(int32_t(Numbers(arg, {-1})[0])) ? kOne : kZero; }},
        {"SetScrollTextSpeed", [&]() -> Answer { SetScrollStep(int32_t(Numbers(arg, {-1})[0])); return kOne; }},
        {"SetScrollTextColor",
         [&]() -> Answer {
             const auto n = Numbers(arg, {255, 255, 255, 0});
             SetScrollColor(Colour(n[0], n[1], n[2], n[3]));
             return kOne;
         }},
        {"SetScrollText", [&]() -> Answer { SetScrollText(arg); return kOne; }},
        {"SetScrollTextMaxLines",
         [&]() -> Answer {
             // The current value serves as the default, so an unreadable argument leaves the page
             // length unchanged.
             const auto n = Numbers(arg, {m_scrollLinesPerPage});
             SetScrollLinesPerPage(int32_t(n[0]));
             return kOne;
         }},
        {"ShowScrollers", [&]() -> Answer { ShowScrollArrows(Numbers(arg, {0})[0] == 1); return kOne; }},
        {"SetScrollTextVAlign",
         [&]() -> Answer { SetScrollVAlign(Numbers(arg, {0})[0] == 0 ? 0 : 2); return kOne; }},
    };
    // The first match wins, so a second entry with the same word, even in other case, would not be
    // reached.
    for (const Entry& entry : table)
        if (strcasecmp(entry.word, word) == 0)
            return entry.run();
    return std::nullopt;
}
