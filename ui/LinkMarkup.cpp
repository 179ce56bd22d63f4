/*
 * Turns running text with embedded card links into plain text plus a list of label positions.
 * Parse walks the bytes once, tracking marker, card number and bracket depth in a ParseState, and
 * appends what should be shown to out.text as it goes. A link is recorded when its closing bracket
 * is met, so its offsets refer to the stripped text. The first bad link ends the walk with an
 * error code, which ErrorText turns into a log line.
 */
#include "ui/LinkMarkup.h"

#include "platform/CodePage.h"

#include <limits>

namespace {

struct ParseState {
    bool inLink = false;
    bool inLabel = false;
    bool secondKind = false;
    int depth = 0;
    int labelDepth = 0;
    int digits = 0;
    int64_t card = 0;
    size_t labelStart = 0;
};

}  // namespace

// "See @12[Card [a]]!" gives "See Card [a]!" and one link with card 12, start 4, length 8. The
// inner brackets take depth to 2 and back to 1; the last one brings it to labelDepth 0 and closes
// the link.
LinkMarkupError CLinkMarkupParser::Parse(std::string_view text, int codePage, LinkMarkup& out)
{
    out.text.clear();
    out.links.clear();
    out.text.reserve(text.size());
    ParseState s;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A lead byte that ends the text has no partner, so it falls through and is handled as a
        // single byte.
        if (Platform::IsLeadByteIn(codePage, static_cast<unsigned char>(c)) && i + 1 < text.size()) {
            out.text += c;
            out.text += text[++i];
            continue;
        }
        if (c >= '0' && c <= '9' && s.inLink && !s.inLabel) {
            // Leading zeros count as digits too. The limit keeps card below 10^15, so the int64
            // sum cannot overflow before the range check at the bracket.
            if (++s.digits > kMaxDigits)
                return LinkMarkupError::kTooManyDigits;
            s.card = s.card * 10 + (c - '0');
            continue;
        }
        if (c == '@' || c == '_') {
            if (!s.inLink && !s.inLabel) {
                s.inLink = true;
                s.secondKind = c == '_';
                s.labelStart = out.text.size();
                s.digits = 0;
                s.card = 0;
            }
            continue;
        }
        if (c == '[' && s.inLink && !s.inLabel && s.depth == 0) {
            if (s.card > std::numeric_limits<int32_t>::max())
                return LinkMarkupError::kCardOutOfRange;
            s.inLabel = true;
            s.labelDepth = s.depth++;
            continue;
        }
        if (c == '[') {
            out.text += c;
            ++s.depth;
            continue;
        }
        if (c == ']') {
            --s.depth;
            if (s.inLink && s.inLabel && s.depth == s.labelDepth) {
                const size_t length = out.text.size() - s.labelStart;
                if (length > kMaxLabel)
                    return LinkMarkupError::kLabelTooLong;
                out.links.push_back({int32_t(s.card), s.labelStart, length, s.secondKind});
                s.inLink = s.inLabel = false;
                continue;
            }
            out.text += c;
            continue;
        }
        out.text += c;
    }
    return LinkMarkupError::kNone;
}

const char* CLinkMarkupParser::ErrorText(LinkMarkupError error)
{
    switch (error) {
    case LinkMarkupError::kTooManyDigits:
        return "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur parsing card index de fiche > 16 chiffres !";
    case LinkMarkupError::kCardOutOfRange:
        return "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur parsing card index de fiche hors limites !";
    case LinkMarkupError::kLabelTooLong:
        return "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur parsing label de lien > 255 octets !";
    case LinkMarkupError::kNone:
        break;
    }
    return "";
}
