#include "platform/PrintTarget.h"

#include <algorithm>

namespace Platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

CLineWrapper::CLineWrapper(std::string_view text, int32_t width, std::function<int32_t(std::string_view)> measure)
    : m_text(text), m_width(width), m_measure(std::move(measure))
{
}

void CLineWrapper::ReadTo(size_t end)
{
    end = std::min(end, m_text.size());
    while (m_position < end) {
        const char c = m_text[m_position];
        if (c == '\n') {
            if (m_lineStart == std::string_view::npos)
                m_lines.emplace_back();
            else
                m_lines.push_back(m_text.substr(m_lineStart, m_lineEnd - m_lineStart));
            m_lineStart = std::string_view::npos;
            m_paragraphStart = ++m_position;
            continue;
        }
        if (IsBlank(c)) {
            ++m_position;
            continue;
        }
        const size_t wordStart = m_position;
        while (m_position < end && m_text[m_position] != '\n' && !IsBlank(m_text[m_position]))
            ++m_position;
        if (m_lineStart == std::string_view::npos) {
            m_lineStart = wordStart;
        } else if (m_measure(m_text.substr(m_lineStart, m_position - m_lineStart)) > m_width) {
            m_lines.push_back(m_text.substr(m_lineStart, m_lineEnd - m_lineStart));
            m_lineStart = wordStart;
        }
        m_lineEnd = m_position;
    }
}

size_t CLineWrapper::LineCount() const
{
    const bool open = m_lineStart != std::string_view::npos || m_position > m_paragraphStart;
    return m_lines.size() + (open ? 1 : 0);
}

std::vector<std::string_view> CLineWrapper::Lines() const
{
    std::vector<std::string_view> lines = m_lines;
    if (m_lineStart != std::string_view::npos)
        lines.push_back(m_text.substr(m_lineStart, m_lineEnd - m_lineStart));
    else if (m_position > m_paragraphStart)
        lines.emplace_back();
    return lines;
}

std::vector<std::string_view> WrapTextLines(std::string_view text, int32_t width,
                                            const std::function<int32_t(std::string_view)>& measure)
{
    CLineWrapper wrapper(text, width, measure);
    wrapper.ReadTo(text.size());
    return wrapper.Lines();
}

int32_t CPrintTarget::MeasureWrapped(std::string_view text, int32_t width, int32_t fontHeight)
{
    CLineWrapper wrapper(text, width, [this, fontHeight](std::string_view line) { return MeasureLine(line, fontHeight); });
    wrapper.ReadTo(text.size());
    return static_cast<int32_t>(wrapper.LineCount()) * fontHeight;
}

}  // namespace Platform
