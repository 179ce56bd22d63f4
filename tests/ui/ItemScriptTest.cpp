// Interface items made and filled by scripts.
#include "tests/ui/ScreenFixture.h"

#include "script/ScriptManager.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/StringTableWriter.h"
#include "ui/ButtonItem.h"
#include "ui/ButtonItem2.h"
#include "ui/JpegItem.h"
#include "ui/LstBoxItem.h"
#include "ui/SaveItem.h"
#include "ui/SliderItem.h"
#include "ui/SprItem.h"
#include "ui/TgaItem.h"
#include "ui/TxtItem.h"
#include "ui/VerticalSliderItem.h"

#include <string>
#include <vector>

namespace {

// Each frame has its own shade of blue, 40 apart, so frames can be told from one another. Up to
// seven frames the value stays within the blue byte.
std::vector<uint8_t> Sprite(int32_t width, int32_t height, int frames = 1)
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    for (int i = 0; i < frames; ++i)
        writer.AddFrame(SpriteImage::Filled(width, height, 0xFF000000u | uint32_t(i * 40)));
    return writer.Build();
}

// A started core on a 1024 x 768 screen with the list box's sprites, a
// button sprite, a picture and the text 40 "Play".
class ItemScriptTest : public ScreenTest {
protected:
    ItemScriptTest()
    {
        AddData("Spr/ListBack.spr", Sprite(400, 300, 2));
        // The scroll bar of a list box takes these three by fixed names; no list box call below
        // passes them.
        AddData("Spr/Test_ButtonUp.spr", Sprite(20, 20, 3));
        AddData("Spr/Test_ButtonDown.spr", Sprite(20, 20, 3));
        AddData("Spr/Test_Slider.spr", Sprite(20, 30, 3));
        AddData("Spr/Button.spr", Sprite(80, 40, 4));
        AddData("Gfx/Pic.jpg", EncodeJpegFace(std::vector<uint8_t>(32 * 24 * 3, 0x40), 32, 24));
        CStringTableWriter strings;
        strings.Add(40, "Play");
        const std::vector<uint8_t> table = strings.Build();
        AddData("Txt/demo.bin", table);
    }


    template <typename Item>
    Item* Find(const char* name) const
    {
        // Gives null both for an unknown name and for an item of another kind, so one null check
        // in a test covers both.
        return dynamic_cast<Item*>(m_core->FindItem(name));
    }
};

TEST_F(ItemScriptTest, AListBoxComesWithItsBackgroundMarginsAndScrollBar)
{
    ASSERT_TRUE(Start());
    // Four backslashes here are two in the script and one in the string it passes on. The data was
    // added with forward slashes, so these names also rely on both separators finding the same
    // file.
    EXPECT_EQ(Run("r = CreateLstBoxItem('Saves', 'Spr\\\\ListBack.spr', 1, 0.1, 0.1, 0.2, 0.2)"), "userdata");
    const CLstBoxItem* list = Find<CLstBoxItem>("Saves");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFont(), 1);
    EXPECT_FLOAT_EQ(list->GetLineHeight(), 0.0333f);
    const auto* background = dynamic_cast<const CSprItem*>(list->GetBackgroundSprite());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetName(), "lstspr");
    EXPECT_EQ(background->GetFramePeriod(), 1000) << "one frame a second";
    // The 0.2 x 0.2 asked for gives way to the background's 400 / 800 by 300 / 600, although the
    // screen is 1024 x 768. The row count below follows from that height: 0.4332 / 0.0333 = 13.01,
    // cut to 13, so a slightly larger margin would lose a row.
    EXPECT_FLOAT_EQ(list->GetWidth(), 0.5f) << "sized by its background, drawn for 800 x 600";
    EXPECT_FLOAT_EQ(list->GetHeight(), 0.5f);
    // (0.5 - 0.033388983 * 2) / 0.0333 rows.
    EXPECT_EQ(list->GetVisibleCount(), 13);
    const CSliderItem* bar = list->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "ScrollBar");
    EXPECT_FLOAT_EQ(bar->GetX(), 0.1f);
    EXPECT_FLOAT_EQ(bar->GetY(), 0.15826377f);
    EXPECT_FLOAT_EQ(bar->GetWidth(), 0.027534418f);
    EXPECT_FLOAT_EQ(bar->GetHeight(), 0.58430719f);
    ASSERT_NE(bar->GetThumb(), nullptr);
    EXPECT_EQ(bar->GetUpArrow()->GetFile(), "Spr\\Test_ButtonUp.spr");
    EXPECT_EQ(bar->GetDownArrow()->GetFile(), "Spr\\Test_ButtonDown.spr");
    EXPECT_EQ(bar->GetThumb()->GetFile(), "Spr\\Test_Slider.spr");

    // Only the font number differs in kind from the call above. A refused list must not stay
    // findable under its name.
    EXPECT_EQ(Run("r = CreateLstBoxItem('Bad', 'Spr\\\\ListBack.spr', 300, 0.1, 0.1, 0.2, 0.2)"), "nil");
    EXPECT_EQ(m_core->FindItem("Bad"), nullptr);
}

TEST_F(ItemScriptTest, ListBoxesAreFilledAndReadByName)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(Run("r = CreateLstBoxItem('Saves', 'Spr\\\\ListBack.spr', 0, 0.1, 0.1, 0.2, 0.2)"), "userdata");
    // The steps share one list and depend on their order. AddLstLine answers the new line count,
    // and a number is accepted as text. The nil line adds nothing, so three lines remain and
    // position 40 is held to the last index, 2. SetLstPos answers 0 for success, not the position
    // reached.
    const struct {
        const char* call;
        const char* answer;
    } kSteps[] = {
        {"AddLstLine('Saves', 'Monday')", "1"},
        {"AddLstLine('Saves', 'Tuesday')", "2"},
        {"AddLstLine('Saves', 3)", "3"},
        {"AddLstLine('Saves', nil)", "-1"},
        {"GetLstPos('Saves')", "0"},
        {"SetLstPos('Saves', 40)", "0"},
        {"GetLstPos('Saves')", "2"},
        {"SetLstPos('Saves', -5)", "0"},
        {"GetLstPos('Saves')", "0"},
        {"ClearLstLines('Saves')", "0"},
        {"AddLstLine('Saves', 'Again')", "1"},
    };
    for (const auto& step : kSteps)
        EXPECT_EQ(Run(std::string("r = ") + step.call), step.answer) << step.call;
    EXPECT_EQ(Find<CLstBoxItem>("Saves")->GetLine(0), "Again");

    // No list of that name, or an item of another kind.
    Run("CreateTextItem('Label', -1, 0, 0, 0, 0.1, 0.1, 0, 0, 0, 'HA_LEFT', 'VA_TOP')");
    for (const char* name : {"'Nowhere'", "'Label'", "nil"})
        for (const std::string& call : {"AddLstLine(%, 'x')", "ClearLstLines(%)", "GetLstPos(%)", "SetLstPos(%, 1)"}) {
            // The % stands for the name argument, which is put in with its quotes so that nil can
            // be passed bare.
            std::string code = call;
            code.replace(code.find('%'), 1, name);
            EXPECT_EQ(Run("r = " + code), "-1") << code;
        }
}

TEST_F(ItemScriptTest, ButtonsTakeTheirTextFromTheStringTableAndTheirColoursMasked)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Run("r = CreateButtonItem('Play', 'Spr\\\\Button.spr', 40, 0, 0.01, 0.2, 0.3, 0.005, 800, 600)"),
              "userdata");
    const CButtonItem* play = Find<CButtonItem>("Play");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->GetLabel(), nullptr);
    EXPECT_EQ(play->GetLabel()->GetText(), "Play");
    // The sprite is 80 pixels wide, which is 0.1 of the 800 given in the call. The label thus
    // starts at 0.2 + 0.1 + 0.01, and its height is moved by the separate offset 0.005.
    EXPECT_FLOAT_EQ(play->GetLabel()->GetX(), 0.2f + 0.1f + 0.01f) << "right of the sprite, after the gap";
    EXPECT_FLOAT_EQ(play->GetLabel()->GetY(), 0.3f + 0.005f);
    EXPECT_FLOAT_EQ(play->GetSprite()->GetWidth(), 0.1f) << "the sprite drawn for 800 x 600";

    EXPECT_EQ(Run("r = CreateButtonItem('Icon', 'Spr\\\\Button.spr', -1, 0, 0.01, 0.5, 0.5, 0, 800, 600)"),
              "userdata");
    EXPECT_EQ(Find<CButtonItem>("Icon")->GetLabel(), nullptr) << "text id -1 gives no label";
    // With neither a sprite nor a text there is nothing to show, and no button is made.
    EXPECT_EQ(Run("r = CreateButtonItem('Nothing', nil, -1, 0, 0, 0.5, 0.5, 0, 800, 600)"), "nil");
    EXPECT_EQ(m_core->FindItem("Nothing"), nullptr);

    const struct {
        int32_t component;
        uint32_t colour;
    } kColours[] = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}, {300, 0xFF2C2C2Cu}, {-1, 0xFFFFFFFFu}, {256, 0xFF000000u}};
    // Each component keeps its low eight bits: 300 gives 0x2C, -1 gives 0xFF and 256 gives 0. The
    // three triples are grey, blue only and red only, so a swapped component or a mixed-up state
    // would show in the masks below.
    for (const auto& c : kColours) {
        const std::string v = std::to_string(c.component);
        EXPECT_EQ(Run("r = SetColorTxtButtonItem('Play', " + v + ", " + v + ", " + v + ", 0, 0, " + v + ", " + v +
                      ", 0, 0)"),
                  "0");
        EXPECT_EQ(play->GetNormalColour(), c.colour) << v;
        EXPECT_EQ(play->GetHighlightedColour(), 0xFF000000u | (c.colour & 0xFFu)) << v;
        EXPECT_EQ(play->GetDisabledColour(), 0xFF000000u | (c.colour & 0xFF0000u)) << v;
    }
    Run("CreateTextItem('Label', -1, 0, 0, 0, 0.1, 0.1, 0, 0, 0, 'HA_LEFT', 'VA_TOP')");
    EXPECT_EQ(Run("r = SetColorTxtButtonItem('Label', 1, 2, 3, 4, 5, 6, 7, 8, 9)"), "-1");
    EXPECT_EQ(Run("r = SetColorTxtButtonItem('Nowhere', 1, 2, 3, 4, 5, 6, 7, 8, 9)"), "-1");
}

TEST_F(ItemScriptTest, SlidersSaveSlotsAndPicturesJoinTheGlobalItems)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Run("r = CreateVerticalSliderItem('Volume', 'Spr\\\\Test_Slider.spr', 0.8, 0.2, 0.05, 0.5)"),
              "userdata");
    const CVerticalSliderItem* slider = Find<CVerticalSliderItem>("Volume");
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->GetValue(), 100.0f);
    EXPECT_EQ(Run("r = CreateVerticalSliderItem('Lost', 'Spr\\\\Missing.spr', 0.8, 0.2, 0.05, 0.5)"), "nil");
    EXPECT_EQ(m_core->FindItem("Lost"), nullptr);

    EXPECT_EQ(Run("r = CreateSaveItem('Slot', 0.25, 0.5)"), "userdata");
    const CSaveItem* slot = Find<CSaveItem>("Slot");
    ASSERT_NE(slot, nullptr);
    EXPECT_FLOAT_EQ(slot->GetX(), 0.25f);
    EXPECT_GT(slot->GetWidth(), 0.0f) << "the save manager's thumbnail size";

    // The file-name form keeps the name; the size form does not.
    EXPECT_EQ(Run("r = CreateJpegItem('Whole', 'Gfx\\\\Pic.jpg', 0.1, 0.1, 0, 0.5)"), "userdata");
    EXPECT_EQ(Find<CJpegItem>("Whole")->GetFile(), "Gfx\\Pic.jpg");
    // A width of 0 was enough to choose the file-name form above, even with a height of 0.5; here
    // both sizes are set. An item without its file name cannot be loaded again after a display
    // reset.
    EXPECT_EQ(Run("r = CreateJpegItem('Sized', 'Gfx\\\\Pic.jpg', 0.1, 0.1, 0.5, 0.5)"), "userdata");
    EXPECT_EQ(Find<CJpegItem>("Sized")->GetFile(), "");
    EXPECT_EQ(Run("r = CreateJpegItem('Broken', 'Gfx\\\\Missing.jpg', 0.1, 0.1, 0, 0)"), "nil");
    EXPECT_EQ(m_core->FindItem("Broken"), nullptr) << "a picture that cannot be made is not kept";

    // Text items: text id -1 shows a blank; a wrong alignment word makes none.
    EXPECT_EQ(Run("r = CreateTextItem('Blank', -1, 0, 0.1, 0.1, 0.2, 0.1, 0, 0, 0, 'HA_LEFT', 'VA_TOP')"), "userdata");
    EXPECT_EQ(Find<CTxtItem>("Blank")->GetText(), " ");
    // Text 40 exists, so the nil is due to the lower-case word alone: alignment words are matched
    // by case.
    EXPECT_EQ(Run("r = CreateTextItem('Lower', 40, 0, 0.1, 0.1, 0.2, 0.1, 0, 0, 0, 'ha_left', 'VA_TOP')"), "nil");
    EXPECT_EQ(m_core->FindItem("Lower"), nullptr);

    // The last three numbers are the key colour, masked like button colours: 300, 0, 255 becomes
    // 0x2C00FF. The fixture's constructor adds no such file, yet the item is made, unlike a JPEG
    // item with a missing file.
    EXPECT_EQ(Run("r = CreateTgaItem('Mask', 'Gfx\\\\Mask.tga', 0.1, 0.2, 300, 0, 255)"), "userdata");
    const CTgaItem* mask = Find<CTgaItem>("Mask");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetKeyColour(), 0xFF2C00FFu);
    EXPECT_FLOAT_EQ(mask->GetY(), 0.2f);
}

}  // namespace
