// The viewer page's command words (the scripts' SendCommandInterface): each
// word with the keys it reads, in their order, and its defaults.
#include "ui/MediaViewer2Interface.h"

#include "core/Core.h"
#include "ui/ButtonItem2.h"
#include "ui/LstBoxItem.h"
#include "ui/MediaViewer2Arguments.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"
#include "ui/Widget.h"

#include <strings.h>

#include <algorithm>

using Element = CMediaViewer2Element;
using Arguments = CMediaViewer2Arguments;

namespace {

// Case is ignored. Any other word gives 4, and so does the empty word left by a missing "A=".
int32_t Alignment(const std::string& word)
{
    if (strcasecmp(word.c_str(), "LEFT") == 0)
        return 0;
    if (strcasecmp(word.c_str(), "RIGHT") == 0)
        return 1;
    if (strcasecmp(word.c_str(), "CENTER") == 0)
        return 2;
    return 4;
}

// No argument text, or one that begins with "1".
bool SwitchOn(const char* arguments) { return !arguments || arguments[0] == '1'; }

// The id goes to the string table as unsigned, so an id read with Unsigned arrives with the same
// bits.
std::string StringOf(int32_t id) { return GetCore()->GetStringManager().GetString(uint32_t(id)); }

}  // namespace

// Each row holds the word, whether it needs arguments, and its handler. A handler marked false can
// be called with null and has to cope with it, which reading through Arguments or SwitchOn does.
// The search takes the first match, so a second row with the same word would never run.
const CMediaViewer2Interface::CommandWord CMediaViewer2Interface::kCommands[] = {
    {"SetDefaultBackground", true, &CMediaViewer2Interface::SetDefaultBackgroundCommand},
    {"AddPage", false, &CMediaViewer2Interface::AddPageCommand},
    {"AddText", true, &CMediaViewer2Interface::AddTextCommand},
    {"AddPicture", true, &CMediaViewer2Interface::AddPictureCommand},
    {"AddSprite", true, &CMediaViewer2Interface::AddSpriteCommand},
    {"SetButtonType", true, &CMediaViewer2Interface::SetButtonTypeCommand},
    {"AddButton", true, &CMediaViewer2Interface::AddButtonCommand},
    {"AddButtonFirstPage", true, &CMediaViewer2Interface::AddButtonFirstPageCommand},
    {"AddButtonPreviousPage", true, &CMediaViewer2Interface::AddButtonPreviousPageCommand},
    {"AddButtonNextPage", true, &CMediaViewer2Interface::AddButtonNextPageCommand},
    {"AddButtonLastPage", true, &CMediaViewer2Interface::AddButtonLastPageCommand},
    {"AddSlider", false, &CMediaViewer2Interface::AddSliderCommand},
    {"AddList", false, &CMediaViewer2Interface::AddListCommand},
    {"AddListSlider", false, &CMediaViewer2Interface::AddListSliderCommand},
    {"AddSaveItem", false, &CMediaViewer2Interface::AddSaveItemCommand},
    {"DisplayPage", false, &CMediaViewer2Interface::DisplayPageCommand},
    {"DisplayFirstPage", false, &CMediaViewer2Interface::DisplayFirstPageCommand},
    {"DisplayLastPage", false, &CMediaViewer2Interface::DisplayLastPageCommand},
    {"DisplayPreviousPage", false, &CMediaViewer2Interface::DisplayPreviousPageCommand},
    {"DisplayNextPage", false, &CMediaViewer2Interface::DisplayNextPageCommand},
    {"SetPageTransition", false, &CMediaViewer2Interface::SetPageTransitionCommand},
    {"QuitIfClick", false, &CMediaViewer2Interface::QuitIfClickCommand},
    {"ShowCursor", false, &CMediaViewer2Interface::ShowCursorCommand},
    {"SetTextColor", true, &CMediaViewer2Interface::SetTextColorCommand},
    {"SetColor", true, &CMediaViewer2Interface::SetColorCommand},
    {"SetListActiveColor", true, &CMediaViewer2Interface::SetListActiveColorCommand},
    {"SetListInactiveColor", true, &CMediaViewer2Interface::SetListInactiveColorCommand},
    {"SetListDisabledColor", true, &CMediaViewer2Interface::SetListDisabledColorCommand},
    {"SetListFocusColor", true, &CMediaViewer2Interface::SetListFocusColorCommand},
    {"SetNotify", true, &CMediaViewer2Interface::SetNotifyCommand},
    {"SetPicture", true, &CMediaViewer2Interface::SetPictureCommand},
    {"SetSprite", true, &CMediaViewer2Interface::SetSpriteCommand},
    {"SetText", true, &CMediaViewer2Interface::SetTextCommand},
    {"SetTextMultiple", true, &CMediaViewer2Interface::SetTextMultipleCommand},
    {"SetTextDirect", true, &CMediaViewer2Interface::SetTextDirectCommand},
    {"SetVisible", true, &CMediaViewer2Interface::SetVisibleCommand},
    {"ClearList", true, &CMediaViewer2Interface::ClearListCommand},
    {"AddListText", false, &CMediaViewer2Interface::AddListTextCommand},
    {"AddListTextID", false, &CMediaViewer2Interface::AddListTextIDCommand},
    {"SetButtonState", false, &CMediaViewer2Interface::SetButtonStateCommand},
    {"SetListSelection", true, &CMediaViewer2Interface::SetListSelectionCommand},
};

// Looks the word up without regard to case and runs its handler. No command gives a value back:
// the result is nullopt whether the word was run here, passed on or dropped.
std::optional<std::string> CMediaViewer2Interface::ExecuteCommand(const char* command, const char* arguments)
{
    if (!command)
        return std::nullopt;
    const auto known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const CommandWord& c) { return strcasecmp(c.word, command) == 0; });
    // A known word that lacks the arguments it needs is treated like an unknown one and goes on to
    // the main interface: "AddText" with null is passed on, while "AddPage" with null runs here.
    if (known != std::end(kCommands) && (arguments || !known->needsArguments)) {
        (this->*known->run)(arguments);
        return std::nullopt;
    }
    // The main interface never passes its words back here.
    CInterface* main = GetCore()->GetMainInterface();
    // When this page is itself the main interface, passing the word on would call this method
    // again without end.
    if (main && main != this)
        main->ExecuteCommand(command, arguments);
    return std::nullopt;
}

// ---- Declaring pages and elements ------------------------------------------------

Element& CMediaViewer2Interface::AddElement(int32_t kind, int32_t x, int32_t y, int32_t textId,
                                            const std::string& name)
{
    CMediaViewer2Page& page = LastPage();
    // The numbers start at 1 on the default page and at 1000 on an added one, so the third element
    // gets 3 or 1002. The number ends up in the names of the element's item and, if it has no name
    // of its own, of its widget. It has to be worked out before the element is stored, since it
    // counts those already there.
    const int32_t first = &page == &m_defaultPage ? 1 : 1000;
    const int32_t index = first + int32_t(page.elements.size());
    page.elements.push_back(std::make_unique<Element>(kind, x, y, textId, name, index));
    // The page owns the element through a unique_ptr, so this reference stays good when the vector
    // grows.
    return *page.elements.back();
}

// A text without "BACK=" clears the default background.
void CMediaViewer2Interface::SetDefaultBackgroundCommand(const char* arguments)
{
    std::string back;
    Arguments(arguments).Word("BACK=", back);
    m_defaultPage.background = back;
}

// The page is added even with null arguments, with an empty background and -1 for the three
// numbers. "BACK=a NEXT=2" leaves next at -1 as well, because the reading stops where "PREV=" was
// expected.
void CMediaViewer2Interface::AddPageCommand(const char* arguments)
{
    std::string back;
    int32_t previous = -1, next = -1, time = -1;
    Arguments(arguments).Word("BACK=", back).Number("PREV=", previous).Number("NEXT=", next).Number("TIME=", time);
    m_pages.emplace_back(back, previous, next, time);
}

// Keys can be left out only from the end. "NAME=title X=10 Y=20 ID=5" stops at the missing "T=",
// so the id stays -1 and the size, font and alignment keep their defaults too.
void CMediaViewer2Interface::AddTextCommand(const char* arguments)
{
    std::string name, align;
    int32_t x = 0, y = 0, tip = -1, id = -1, width = -1, height = -1;
    uint32_t font = 0;
    Arguments(arguments)
        .Word("NAME=", name)
        .Number("X=", x)
        .Number("Y=", y)
        .Number("T=", tip)
        .Number("ID=", id)
        .Number("W=", width)
        .Number("H=", height)
        .Unsigned("F=", font)
        .Word("A=", align);
    Element& text = AddElement(Element::kText, x, y, tip, name);
    text.textIds[0] = id;
    text.width = width;
    text.height = height;
    text.font = int32_t(font);
    // The colour is copied now: a later SetTextColor changes only the texts added after it.
    text.textColour = m_textColour;
    text.alignment = Alignment(align);
}

// Only the declaration is kept here; the picture item is made from it when the element's widget is
// created. "T=" has to be given for "FILE=" to be reached.
void CMediaViewer2Interface::AddPictureCommand(const char* arguments)
{
    std::string name, file;
    int32_t x = 0, y = 0, tip = -1;
    Arguments(arguments).Word("NAME=", name).Number("X=", x).Number("Y=", y).Number("T=", tip).Word("FILE=", file);
    AddElement(Element::kPicture, x, y, tip, name).file = file;
}

// "X=-1" or "Y=-1" leaves the sprite at its own place, while a missing "X=" means 0. The default
// rate of -1 becomes a period of 0 in MakeSprite.
void CMediaViewer2Interface::AddSpriteCommand(const char* arguments)
{
    std::string name, file;
    int32_t x = 0, y = 0, tip = -1, fps = -1, frame = 0;
    Arguments(arguments)
        .Word("NAME=", name)
        .Number("X=", x)
        .Number("Y=", y)
        .Number("T=", tip)
        .Word("FILE=", file)
        .Number("FPS=", fps)
        .Number("FRAME=", frame);
    Element& sprite = AddElement(Element::kSprite, x, y, tip, name);
    sprite.file = file;
    sprite.framesPerSecond = fps;
    sprite.frame = frame;
}

// Without "TYPE=" the buttons are push buttons.
void CMediaViewer2Interface::SetButtonTypeCommand(const char* arguments)
{
    int32_t type = 0;
    Arguments(arguments).Number("TYPE=", type);
    // Any number but 1 counts as 0. The type holds for the buttons added from now on; those
    // already declared keep the one they copied.
    m_buttonType = type == 1 ? 1 : 0;
}

void CMediaViewer2Interface::AddButtonCommand(const char* arguments)
{
    std::string name, file;
    int32_t x = 0, y = 0, tip = -1;
    Arguments(arguments).Word("NAME=", name).Number("X=", x).Number("Y=", y).Number("T=", tip).Word("FILE=", file);
    Element& button = AddElement(Element::kButton, x, y, tip, name);
    button.file = file;
    button.buttonType = m_buttonType;
}

// The name comes from the caller, so the text has to begin with "X=". A "NAME=" in front would end
// the reading at once and leave the button at 0, 0 without a file.
void CMediaViewer2Interface::AddPageButton(const char* name, const char* arguments)
{
    std::string file;
    int32_t x = 0, y = 0, tip = -1;
    Arguments(arguments).Number("X=", x).Number("Y=", y).Number("T=", tip).Word("FILE=", file);
    Element& button = AddElement(Element::kButton, x, y, tip, name);
    button.file = file;
    button.buttonType = m_buttonType;
}

// The four page buttons differ only in the fixed name they pass. As these are real names, the
// element constructor does not disable the buttons as it does unnamed elements.
void CMediaViewer2Interface::AddButtonFirstPageCommand(const char* arguments)
{
    AddPageButton("MV_FirstPage", arguments);
}

void CMediaViewer2Interface::AddButtonPreviousPageCommand(const char* arguments)
{
    AddPageButton("MV_PreviousPage", arguments);
}

void CMediaViewer2Interface::AddButtonNextPageCommand(const char* arguments)
{
    AddPageButton("MV_NextPage", arguments);
}

void CMediaViewer2Interface::AddButtonLastPageCommand(const char* arguments)
{
    AddPageButton("MV_LastPage", arguments);
}

void CMediaViewer2Interface::AddSliderCommand(const char* arguments)
{
    std::string name, file;
    int32_t x = 0, y = 0, width = 0, value = 0, tip = -1;
    Arguments(arguments)
        .Word("NAME=", name)
        .Number("X=", x)
        .Number("Y=", y)
        .Number("W=", width)
        .Number("V=", value)
        .Number("T=", tip)
        .Word("FILE=", file);
    Element& slider = AddElement(Element::kSlider, x, y, tip, name);
    slider.sliderWidth = width;
    // The value is a percentage of the slider's width: "V=150" is kept as 100 and "V=-5" as 0, so
    // the thumb cannot be placed beyond either end of its track.
    slider.sliderValue = std::clamp(value, 0, 100);
    slider.file = file;
}

void CMediaViewer2Interface::AddListCommand(const char* arguments)
{
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0, tip = -1;
    uint32_t font = 0;
    Arguments(arguments)
        .Word("NAME=", name)
        .Number("X=", x)
        .Number("Y=", y)
        .Number("W=", width)
        .Number("H=", height)
        .Unsigned("F=", font)
        .Number("T=", tip);
    Element& list = AddElement(Element::kList, x, y, tip, name);
    list.width = width;
    list.height = height;
    list.font = int32_t(font);
    // All four list colours are copied now, so they must be set before the list is added.
    list.listColours = m_listColours;
}

// Adds no element: it gives a scroll bar to a list declared earlier. MakeList reads these fields
// when it builds the list, so a list that already has its widget shows no change until the widget
// is created again.
void CMediaViewer2Interface::AddListSliderCommand(const char* arguments)
{
    std::string name, up, thumb, down;
    int32_t x = -1, y = -1, width = -1, height = -1;
    Arguments(arguments)
        .Word("NAME=", name)
        .Number("X=", x)
        .Number("Y=", y)
        .Number("W=", width)
        .Number("H=", height)
        .Word("UP=", up)
        .Word("SLIDER=", thumb)
        .Word("DOWN=", down);
    Element* list = m_defaultPage.FindElement(name);
    // The default page is searched first, then the added pages in order, and only the first
    // element with the name is changed. This differs from the commands that go through Named,
    // which change one on every page.
    for (auto page = m_pages.begin(); !list && page != m_pages.end(); ++page)
        list = page->FindElement(name);
    // A bar declared before its list is dropped.
    if (!list)
        return;
    // If "X=" was not read this is -1, which MakeList takes as no scroll bar.
    list->scrollX = x;
    list->scrollY = y;
    list->scrollWidth = width;
    list->scrollHeight = height;
    list->scrollUp = up;
    list->scrollThumb = thumb;
    list->scrollDown = down;
}

void CMediaViewer2Interface::AddSaveItemCommand(const char* arguments)
{
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0, tip = -1;
    Arguments(arguments)
        .Word("NAME=", name)
        .Number("X=", x)
        .Number("Y=", y)
        .Number("W=", width)
        .Number("H=", height)
        .Number("T=", tip);
    // The size is used for the widget, not for the save item, which is given only its position.
    // Without "W=" and "H=" the widget is created with a size of 0.
    Element& slot = AddElement(Element::kSaveSlot, x, y, tip, name);
    slot.width = width;
    slot.height = height;
}

// ---- Showing -----------------------------------------------------------------------

void CMediaViewer2Interface::DisplayPageCommand(const char* arguments)
{
    // With an empty key the number stands alone in the text: "3" calls DisplayPage(3). Null or a
    // text that is no number asks for page 1.
    uint32_t number = 1;
    Arguments(arguments).Unsigned("", number);
    DisplayPage(number);
}

// Null switches the transition on, but an empty text switches it off, as does a word such as
// "true": only a leading "1" counts.
void CMediaViewer2Interface::SetPageTransitionCommand(const char* arguments) { m_pageTransition = SwitchOn(arguments); }

void CMediaViewer2Interface::QuitIfClickCommand(const char* arguments)
{
    m_quitOnClick = SwitchOn(arguments);
    // Disarmed whether the option goes on or off, so an arming from before this command does not
    // carry over.
    m_quitArmed = false;
}

void CMediaViewer2Interface::ShowCursorCommand(const char* arguments)
{
    // The test is the reverse of SwitchOn: only a leading "0" hides the cursor, and an empty text
    // shows it.
    m_cursorShown = !(arguments && arguments[0] == '0');
    GetCore()->ShowCursor(m_cursorShown);
}

// ---- Colours -------------------------------------------------------------------------

void CMediaViewer2Interface::SetTextColorCommand(const char* arguments) { Arguments(arguments).Colour(m_textColour); }

// Recolours the elements of that name on all pages. The name has to come first, as the components
// are read only after it.
void CMediaViewer2Interface::SetColorCommand(const char* arguments)
{
    std::string name;
    uint32_t colour = 0;
    Arguments(arguments).Word("NAME=", name).Colour(colour);
    for (Element* element : Named(name)) {
        // Kept in the element so that a text whose widget is made later is created in this colour.
        // A text that has its widget now is recoloured through its item below.
        element->textColour = colour;
        if (element->kind == Element::kText && element->widget)
            if (auto* text = dynamic_cast<CTxtItem*>(element->widget->GetItem()))
                text->SetColour(colour);
    }
}

// The index is 0 for active, 1 for inactive, 2 for disabled and 3 for focus, and MakeList relies
// on this order. Only lists added afterwards take the colour. Components that are left out get
// their defaults, so "R=255" alone gives opaque red whatever the colour was before.
void CMediaViewer2Interface::SetListColour(size_t which, const char* arguments)
{
    Arguments(arguments).Colour(m_listColours[which]);
}

void CMediaViewer2Interface::SetListActiveColorCommand(const char* arguments) { SetListColour(0, arguments); }

void CMediaViewer2Interface::SetListInactiveColorCommand(const char* arguments) { SetListColour(1, arguments); }

void CMediaViewer2Interface::SetListDisabledColorCommand(const char* arguments) { SetListColour(2, arguments); }

void CMediaViewer2Interface::SetListFocusColorCommand(const char* arguments) { SetListColour(3, arguments); }

// ---- Changing named elements ---------------------------------------------------------

std::vector<Element*> CMediaViewer2Interface::Named(const std::string& name)
{
    // Takes at most one element from each page, the default page's first, so a name repeated on
    // several pages is changed on all of them, shown or not. An unknown name gives an empty list,
    // and the command then does nothing. The pages still own the elements, so the pointers must
    // not be kept.
    std::vector<Element*> found;
    if (Element* element = m_defaultPage.FindElement(name))
        found.push_back(element);
    for (const CMediaViewer2Page& page : m_pages)
        if (Element* element = page.FindElement(name))
            found.push_back(element);
    return found;
}

void CMediaViewer2Interface::SetNotifyCommand(const char* arguments)
{
    std::string name;
    // A missing "NOTIFY=" counts as 0 and disables the element.
    int32_t notify = 0;
    Arguments(arguments).Word("NAME=", name).Number("NOTIFY=", notify);
    for (Element* element : Named(name)) {
        // The flag is stored for elements without a widget too: CreateWidget applies it when it
        // builds one.
        element->enabled = notify == 1;
        if (element->widget)
            element->widget->Enable(element->enabled);
    }
}

void CMediaViewer2Interface::SetVisibleCommand(const char* arguments)
{
    std::string name;
    // A missing "VISIBLE=" shows the element, unlike SetNotify, whose default switches off. Any
    // number but 1 hides it: "VISIBLE=2" hides.
    int32_t visible = 1;
    Arguments(arguments).Word("NAME=", name).Number("VISIBLE=", visible);
    for (Element* element : Named(name)) {
        element->visible = visible == 1;
        if (element->widget) {
            element->widget->SetVisible(element->visible);
            // A hidden widget is disabled as well as not drawn.
            element->widget->Enable(element->visible);
        }
    }
}

void CMediaViewer2Interface::SetPictureCommand(const char* arguments)
{
    std::string name, file;
    Arguments(arguments).Word("NAME=", name).Word("FILE=", file);
    for (Element* element : Named(name)) {
        // Elements of other kinds may share the name and are passed over. A picture that already
        // has this file is left alone, which saves loading it again.
        if (element->kind != Element::kPicture || element->file == file)
            continue;
        element->file = file;
        if (element->widget) {
            // The old item goes before the new one is made. Both have the same item name, since
            // the name comes from the element's kind and index, and neither changes.
            element->widget->DeleteItem();
            element->widget->SetItem(element->MakePicture(file));
        }
    }
}

// The frame is read before the file, so "NAME=a SPR=b" stops at the missing "FRAME=": the file
// stays as it is and the sprite goes to frame 0.
void CMediaViewer2Interface::SetSpriteCommand(const char* arguments)
{
    std::string name, file;
    int32_t frame = 0;
    Arguments(arguments).Word("NAME=", name).Number("FRAME=", frame).Word("SPR=", file);
    for (Element* element : Named(name)) {
        if (element->kind != Element::kSprite)
            continue;
        element->frame = frame;
        // The sprite is replaced only when a different file was given; otherwise the current item
        // just changes its frame. The element still holds the old file here, which is why the new
        // one is passed to MakeSprite.
        if (element->widget && !file.empty() && file != element->file) {
            element->widget->DeleteItem();
            // The second argument makes the same choice as MakeWidget: a sprite with -1 for a
            // coordinate stays at its own place.
            element->widget->SetItem(element->MakeSprite(file), element->x != -1 && element->y != -1);
        }
        // Comes after the replacement, so that a new item also gets the frame.
        if (element->widget)
            if (auto* sprite = dynamic_cast<CSprItem*>(element->widget->GetItem()))
                sprite->SetCurrentFrame(frame);
        // Stored last, because the test above compares with the old file. It is stored without a
        // widget too, for the next one to be created.
        if (!file.empty())
            element->file = file;
    }
}

// Brings the shown texts into line with their elements. The callers change the ids or the direct
// text first, then call this; an element without a widget needs nothing more, as MakeText composes
// the text again when the widget is created.
void CMediaViewer2Interface::ShowTexts(const std::string& name)
{
    for (Element* element : Named(name))
        if (element->kind == Element::kText && element->widget)
            if (auto* text = dynamic_cast<CTxtItem*>(element->widget->GetItem()))
                text->SetText(element->ComposeText().c_str());
}

void CMediaViewer2Interface::SetTextCommand(const char* arguments)
{
    std::string name;
    int32_t id = 0;
    Arguments(arguments).Word("NAME=", name).Number("ID=", id);
    // All three ids are replaced, so paragraphs left by an earlier SetTextMultiple disappear:
    // ComposeText skips a second or third id of -1.
    for (Element* element : Named(name))
        if (element->kind == Element::kText)
            element->textIds = {id, -1, -1};
    ShowTexts(name);
}

// "ID1=10 ID2=11" stores 10, 11 and -1, which ComposeText turns into two paragraphs. "ID2=" is not
// reached without "ID1=".
void CMediaViewer2Interface::SetTextMultipleCommand(const char* arguments)
{
    std::string name;
    int32_t first = -1, second = -1, third = -1;
    Arguments(arguments).Word("NAME=", name).Number("ID1=", first).Number("ID2=", second).Number("ID3=", third);
    for (Element* element : Named(name))
        if (element->kind == Element::kText)
            element->textIds = {first, second, third};
    ShowTexts(name);
}

void CMediaViewer2Interface::SetTextDirectCommand(const char* arguments)
{
    std::string name;
    Arguments(arguments).Word("NAME=", name);
    // Taken from the whole argument text and not through the reader, since a word would end at the
    // first blank.
    const std::string text = Arguments::FreeText(arguments);
    for (Element* element : Named(name))
        if (element->kind == Element::kText) {
            // This mark in the first id makes ComposeText use directText instead of looking up a
            // string.
            element->textIds[0] = Element::kDirectText;
            element->directText = text;
        }
    ShowTexts(name);
}

// The state goes straight to the button item and is not kept in the element, so the command has no
// effect on a button without a widget. Only 1 counts as set.
void CMediaViewer2Interface::SetButtonStateCommand(const char* arguments)
{
    std::string name;
    int32_t state = 0;
    Arguments(arguments).Word("NAME=", name).Number("STATE=", state);
    for (Element* element : Named(name))
        if (element->kind == Element::kButton && element->widget)
            if (auto* button = dynamic_cast<CButtonItem2*>(element->widget->GetItem()))
                button->SetButtonState(state == 1);
}

// ---- Lists ---------------------------------------------------------------------------

CLstBoxItem* CMediaViewer2Interface::ShownList(const std::string& name)
{
    // A list counts as shown once it has a widget. One that is only declared is passed over, and
    // the search goes on to the next page.
    const auto shown = [&](const CMediaViewer2Page& page) -> CLstBoxItem* {
        for (const auto& element : page.elements)
            if (element->kind == Element::kList && element->name == name && element->widget)
                return dynamic_cast<CLstBoxItem*>(element->widget->GetItem());
        return nullptr;
    };
    if (CLstBoxItem* list = shown(m_defaultPage))
        return list;
    for (const CMediaViewer2Page& page : m_pages)
        if (CLstBoxItem* list = shown(page))
            return list;
    // Null for a list without a widget. The list commands then do nothing and store nothing in the
    // element, so they have to come after the list's page has been shown.
    return nullptr;
}

void CMediaViewer2Interface::ClearListCommand(const char* arguments)
{
    std::string name;
    Arguments(arguments).Word("NAME=", name);
    if (CLstBoxItem* list = ShownList(name))
        list->ClearLines();
}

void CMediaViewer2Interface::AddListTextCommand(const char* arguments)
{
    std::string name;
    Arguments(arguments).Word("NAME=", name);
    // Without "TEXT=" an empty line is added.
    if (CLstBoxItem* list = ShownList(name))
        list->AddLine(Arguments::FreeText(arguments));
}

void CMediaViewer2Interface::AddListTextIDCommand(const char* arguments)
{
    std::string name;
    // A missing "ID=" adds the string with id 0.
    uint32_t id = 0;
    Arguments(arguments).Word("NAME=", name).Unsigned("ID=", id);
    if (CLstBoxItem* list = ShownList(name))
        list->AddLine(StringOf(int32_t(id)));
}

void CMediaViewer2Interface::SetListSelectionCommand(const char* arguments)
{
    std::string name;
    // A missing "POS=" selects position 0.
    int32_t position = 0;
    Arguments(arguments).Word("NAME=", name).Number("POS=", position);
    if (CLstBoxItem* list = ShownList(name))
        list->SetLstPos(position);
}
