// The markup of links in running text, parsed alone: what stays in the text,
// which links it holds, and which texts are refused.
#include "ui/LinkMarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWestern = 1252;
constexpr int kJapanese = 932;

// "card:label" per link, "*" before the card for the second kind.
std::string Links(const LinkMarkup& markup)
{
    std::string out;
    for (const LinkMarkupLink& link : markup.links)
        out += (link.secondKind ? "*" : "") + std::to_string(link.card) + ":" +
               markup.text.substr(link.start, link.length) + ";";
    return out;
}

}  // namespace

TEST(LinkMarkupTest, WhatStaysAndWhichLinks)
{
    struct Case {
        const char* markup;
        const char* text;
        const char* links;
    };
    const Case kCases[] = {
        {"@12[Label]", "Label", "12:Label;"},
        {"See @12[the gate] now", "See the gate now", "12:the gate;"},
        {"_7[Told]", "Told", "*7:Told;"},
        {"a [b] c", "a [b] c", ""},
        {"@3[x [y] z]", "x [y] z", "3:x [y] z;"},
        {"@000000000000042[Zeros]", "Zeros", "42:Zeros;"},
        {"@2147483647[Max]", "Max", "2147483647:Max;"},
        {"@[None]", "None", "0:None;"},
        // A stray underscore starts a link: the digits after it are its card
        // index, the words before the bracket go in front of its label.
        {"file_25 name [x]", "file name x", "*25: name x;"},
        {"file_25 [x] end", "file x end", "*25: x;"},
        {"a_b", "ab", ""},
        // Links never closed make no link.
        {"@5[open", "open", ""},
        {"@5 no bracket", " no bracket", ""},
        {"@1[a] and @1[b]", "a and b", "1:a;1:b;"},
        // Markup characters inside a label are dropped.
        {"@4[a@b_c]", "abc", "4:abc;"},
        // A stray closing bracket leaves the depth below the level a label
        // opens at: the link after it never gets its label.
        {"x ] @9[y]", "x ] [y]", ""},
        {"", "", ""},
    };
    for (const Case& c : kCases) {
        LinkMarkup markup;
        ASSERT_EQ(CLinkMarkupParser::Parse(c.markup, kWestern, markup), LinkMarkupError::kNone) << c.markup;
        EXPECT_EQ(markup.text, c.text) << c.markup;
        EXPECT_EQ(Links(markup), c.links) << c.markup;
    }
}

TEST(LinkMarkupTest, RefusedLinks)
{
    struct Case {
        std::string markup;
        LinkMarkupError error;
    };
    const Case kCases[] = {
        {"@1234567890123456[x]", LinkMarkupError::kTooManyDigits},
        {"_1234567890123456", LinkMarkupError::kTooManyDigits},
        {"@2147483648[x]", LinkMarkupError::kCardOutOfRange},
        {"@999999999999999[x]", LinkMarkupError::kCardOutOfRange},
        {"@1[" + std::string(256, 'a') + "]", LinkMarkupError::kLabelTooLong},
        {"@1[" + std::string(255, 'a') + "]", LinkMarkupError::kNone},
    };
    for (const Case& c : kCases) {
        LinkMarkup markup;
        EXPECT_EQ(CLinkMarkupParser::Parse(c.markup, kWestern, markup), c.error) << c.markup;
    }
    EXPECT_STREQ(CLinkMarkupParser::ErrorText(LinkMarkupError::kTooManyDigits),
                 "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur parsing card index de fiche > 16 chiffres !");
    EXPECT_NE(std::string(CLinkMarkupParser::ErrorText(LinkMarkupError::kCardOutOfRange)), "");
    EXPECT_NE(std::string(CLinkMarkupParser::ErrorText(LinkMarkupError::kLabelTooLong)), "");
}

// A double-byte character whose second byte is "@" or "[" is a character,
// not markup.
TEST(LinkMarkupTest, TrailBytesAreNotMarkup)
{
    const std::string at = "\x81\x40";        // the ideographic space
    const std::string bracket = "\x83\x5B";   // a katakana letter
    struct Case {
        std::string markup;
        std::string text;
        const char* links;
    };
    const Case kCases[] = {
        {at + "x", at + "x", ""},
        {"@5[" + bracket + "]", bracket, "5:"},
        {"@6[a" + at + "]", "a" + at, "6:"},
        {"\x81", "\x81", ""},  // a lead byte at the end stays a byte
    };
    for (const Case& c : kCases) {
        LinkMarkup markup;
        ASSERT_EQ(CLinkMarkupParser::Parse(c.markup, kJapanese, markup), LinkMarkupError::kNone);
        EXPECT_EQ(markup.text, c.text);
        EXPECT_EQ(markup.links.size(), std::string(c.links).empty() ? 0u : 1u);
        if (!markup.links.empty()) {
            EXPECT_EQ(markup.text.substr(markup.links[0].start, markup.links[0].length), c.text);
        }
    }
    LinkMarkup western;
    ASSERT_EQ(CLinkMarkupParser::Parse("@5[" + bracket + "]", kWestern, western), LinkMarkupError::kNone);
    EXPECT_EQ(western.text, "\x83[]") << "in a single-byte page the byte is a bracket that opens and closes in the label";
}
