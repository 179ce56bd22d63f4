/*
 * Checks the reader that takes KEY=value arguments off a command's text in a fixed order. A chain
 * of Word, Number and Unsigned calls stores into the caller's variables, and a table compares the
 * joined results. The first key that does not match ends the reading, so the variables behind it
 * keep their defaults. Free text and colours are read by calls of their own, with their own
 * tables.
 */
#include "ui/MediaViewer2Arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The keys of a text element, read as AddText reads them, with its defaults.
std::string ReadText(const char* text)
{
    std::string name, align;
    // These defaults show through in the expected strings wherever the reading stopped before the
    // key.
    int32_t x = 0, y = 0, tip = -1, id = -1, width = -1, height = -1;
    uint32_t font = 0;
    CMediaViewer2Arguments(text)
        .Word("NAME=", name)
        .Number("X=", x)
        .Number("Y=", y)
        .Number("T=", tip)
        .Number("ID=", id)
        .Number("W=", width)
        .Number("H=", height)
        .Unsigned("F=", font)
        .Word("A=", align);
    return name + "|" + std::to_string(x) + "|" + std::to_string(y) + "|" + std::to_string(tip) + "|" +
           std::to_string(id) + "|" + std::to_string(width) + "|" + std::to_string(height) + "|" +
           std::to_string(font) + "|" + align;
}

struct Case {
    const char* text;
    const char* read;
};

// In the first row H= is due where A=RIGHT stands, so the height stays -1 and the alignment empty.
// X=12abc stores 12, then stops because "abc" stands where Y= is due. F=-1 wraps to 4294967295.
const Case kCases[] = {
    {"NAME=t X=5 Y=5 T=-1 ID=12 W=200 A=RIGHT", "t|5|5|-1|12|200|-1|0|"},
    {"X=10 NAME=a", "|0|0|-1|-1|-1|-1|0|"},
    {"NAME=a X=10", "a|10|0|-1|-1|-1|-1|0|"},
    {"NAME=a  X=\t7   Y=+3", "a|7|3|-1|-1|-1|-1|0|"},
    {"NAME=a x=7 Y=3", "a|0|0|-1|-1|-1|-1|0|"},
    {"NAME=a X=abc Y=3", "a|0|0|-1|-1|-1|-1|0|"},
    {"NAME=a X=12abc Y=3", "a|12|0|-1|-1|-1|-1|0|"},
    {"NAME=a X=99999999999", "a|2147483647|0|-1|-1|-1|-1|0|"},
    {"NAME= X=1", "X=1|0|0|-1|-1|-1|-1|0|"},
    {"NAME=", "|0|0|-1|-1|-1|-1|0|"},
    {"", "|0|0|-1|-1|-1|-1|0|"},
    {"NAME=a X=1 Y=2 T=3 ID=4 W=5 H=6 F=-1 A=left", "a|1|2|3|4|5|6|4294967295|left"},
    {"NAME=a X=1 Y=2 T=3 ID=4 W=5 H=6 F=7 A=two words", "a|1|2|3|4|5|6|7|two"},
};

TEST(MediaViewer2ArgumentsTest, KeysAreReadInOrderUntilTheFirstThatDoesNotMatch)
{
    for (const Case& c : kCases)
        EXPECT_EQ(ReadText(c.text), c.read) << c.text;
}

TEST(MediaViewer2ArgumentsTest, NullReadsAsAnEmptyText)
{
    EXPECT_EQ(ReadText(nullptr), "|0|0|-1|-1|-1|-1|0|");
}

TEST(MediaViewer2ArgumentsTest, AWordLongerThan255CharactersIsCutAndTheReadingGoesOn)
{
    const std::string name(300, 'n');
    // X=4 is still found, so the whole word of 300 is passed over although 255 characters are
    // kept.
    EXPECT_EQ(ReadText(("NAME=" + name + " X=4").c_str()), std::string(255, 'n') + "|4|0|-1|-1|-1|-1|0|");
}

TEST(MediaViewer2ArgumentsTest, TheFreeTextIsEverythingAfterTheFirstTextKey)
{
    const Case cases[] = {
        {"NAME=t TEXT=two words", "two words"},
        {"NAME=t", ""},
        {"TEXT=", ""},
        {"NAME=t TEXT=a TEXT=b ", "a TEXT=b "},
        {"NAME=t text=a", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMediaViewer2Arguments::FreeText(c.text), c.read) << c.text;
    EXPECT_EQ(CMediaViewer2Arguments::FreeText(nullptr), "");
    EXPECT_EQ(CMediaViewer2Arguments::FreeText(("TEXT=" + std::string(300, 'x')).c_str()), std::string(255, 'x'));
}

TEST(MediaViewer2ArgumentsTest, ColourComponentsOutside0To255CountAs255)
{
    struct ColourCase {
        const char* text;
        uint32_t colour;
    };
    // In the third row G= is missing, so B=2 is not reached: red is 1, blue stays 0 and alpha
    // stays 255.
    const ColourCase cases[] = {
        {"R=300 G=-1 B=0 A=128", 0x80ffff00u},
        {"", 0xff000000u},
        {"R=1 B=2", 0xff010000u},
        {"R=16 G=32 B=48 A=0", 0x00102030u},
        {"G=5", 0xff000000u},
    };
    for (const ColourCase& c : cases) {
        uint32_t colour = 0;
        CMediaViewer2Arguments(c.text).Colour(colour);
        EXPECT_EQ(colour, c.colour) << c.text;
    }
}

}  // namespace
