#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Links to encyclopedia cards written in running text: "@12[Label]" for a
// link, "_7[Told]" for a link of the second kind. Only the label stays in
// the text shown; outside links "@" and "_" never reach it. Brackets nested
// in a label stay in it, balanced. Characters are whole multibyte characters
// of the given code page, so a trail byte is never taken for markup.
struct LinkMarkupLink {
    int32_t card = 0;
    size_t start = 0;   // byte offset of the label in the stripped text
    size_t length = 0;  // bytes of the label
    bool secondKind = false;
};

struct LinkMarkup {
    std::string text;  // the text without its markup
    std::vector<LinkMarkupLink> links;
};

enum class LinkMarkupError {
    kNone,
    kTooManyDigits,  // a card index of 16 digits or more
    kCardOutOfRange, // a card index above the int32 range
    kLabelTooLong,   // a label of more than 255 bytes
};

class CLinkMarkupParser {
public:
    static constexpr int kMaxDigits = 15;
    static constexpr size_t kMaxLabel = 255;

    // Strips the markup. A link never closed makes no link; its characters
    // stay or go by the rules above. Fails on the first bad link.
    static LinkMarkupError Parse(std::string_view text, int codePage, LinkMarkup& out);
    // The engine's log line for an error.
    static const char* ErrorText(LinkMarkupError error);
};
