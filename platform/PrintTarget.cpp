#include "platform/PrintTarget.h"

namespace Platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

void WrapParagraph(std::string_view text, int32_t width, const std::function<int32_t(std::string_view)>& measure,
                   std::vector<std::string_view>& lines)
{
    size_t lineStart = std::string_view::npos;
    size_t lineEnd = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i == text.size())
            break;
        const size_t wordStart = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        if (lineStart == std::string_view::npos) {
            lineStart = wordStart;
        } else if (measure(text.substr(lineStart, i - lineStart)) > width) {
            lines.push_back(text.substr(lineStart, lineEnd - lineStart));
            lineStart = wordStart;
        }
        lineEnd = i;
    }
    if (lineStart == std::string_view::npos)
        lines.emplace_back();
    else
        lines.push_back(text.substr(lineStart, lineEnd - lineStart));
}

}  // namespace

std::vector<std::string_view> WrapTextLines(std::string_view text, int32_t width,
                                            const std::function<int32_t(std::string_view)>& measure)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        WrapParagraph(text.substr(start, end - start), width, measure, lines);
        start = end + 1;
    }
    return lines;
}

int32_t CPrintTarget::MeasureWrapped(std::string_view text, int32_t width, int32_t fontHeight)
{
    const auto lines =
        WrapTextLines(text, width, [this, fontHeight](std::string_view line) { return MeasureLine(line, fontHeight); });
    return static_cast<int32_t>(lines.size()) * fontHeight;
}

}  // namespace Platform
