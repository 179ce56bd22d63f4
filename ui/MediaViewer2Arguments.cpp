/*
 * Reads the keys of a command one after another, writing each value to the caller's variable only
 * once it has been read whole. Colour is built on Number, and FreeText searches the raw text by
 * itself.
 */
#include "ui/MediaViewer2Arguments.h"

#include "framework/PackColor.h"

#include <string_view>

CMediaViewer2Arguments& CMediaViewer2Arguments::Word(const char* key, std::string& value)
{
    if (!m_in.Key(key))
        return *this;
    std::string word = m_in.Word();
    if (m_in.Ok())
        value = word.substr(0, kWordLimit);
    return *this;
}

CMediaViewer2Arguments& CMediaViewer2Arguments::Number(const char* key, int32_t& value)
{
    if (!m_in.Key(key))
        return *this;
    const int32_t number = m_in.Number();
    if (m_in.Ok())
        value = number;
    return *this;
}

CMediaViewer2Arguments& CMediaViewer2Arguments::Unsigned(const char* key, uint32_t& value)
{
    // The default makes the trip through int32_t and back with its bits unchanged.
    int32_t number = int32_t(value);
    Number(key, number);
    value = uint32_t(number);
    return *this;
}

CMediaViewer2Arguments& CMediaViewer2Arguments::Colour(uint32_t& colour)
{
    int32_t r = 0, g = 0, b = 0, a = 255;
    Number("R=", r).Number("G=", g).Number("B=", b).Number("A=", a);
    // Written even when no component was read: an empty text gives opaque black, not the caller's
    // old colour.
    colour = PackColor(r, g, b, a);
    return *this;
}

std::string CMediaViewer2Arguments::FreeText(const char* text)
{
    const std::string_view all = text ? text : "";
    // "NAME=a TEXT=Hello world" gives "Hello world"; the 5 skips the key itself.
    const size_t at = all.find("TEXT=");
    if (at == std::string_view::npos)
        return {};
    return std::string(all.substr(at + 5, kWordLimit));
}
