/*
 * Builds widget names from a prefix, an optional object name and integers, and takes them apart
 * again. Parse must be told how many numbers to expect and whether an object leads them, because
 * the text alone does not say. It neither checks nor returns the prefix.
 */
#include "game/WorkshopWidgetName.h"

#include <charconv>

namespace WorkshopWidgetName {

std::string Slot(const char* prefix, int32_t n) { return std::string(prefix) + "(" + std::to_string(n) + ")"; }

std::string Cell(const char* prefix, int32_t column, int32_t row)
{
    return std::string(prefix) + "(" + std::to_string(column) + " " + std::to_string(row) + ")";
}

std::string Object(const char* prefix, const std::string& object, std::initializer_list<int32_t> numbers)
{
    std::string name = std::string(prefix) + "(" + object;
    for (int32_t n : numbers)
        name += " " + std::to_string(n);
    return name + ")";
}

namespace {

std::optional<int32_t> Number(const std::string& text)
{
    int32_t value = 0;
    const char* end = text.data() + text.size();
    if (text.empty())
        return std::nullopt;
    // The number must fill the whole text: "12a", "+3" and a value beyond 32 bits are refused,
    // while "-1" is accepted.
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<Parsed> Parse(const std::string& name, size_t numbers, bool withObject)
{
    const size_t open = name.find('(');
    if (open == std::string::npos || name.size() < open + 2 || name.back() != ')')
        return std::nullopt;
    std::string inside = name.substr(open + 1, name.size() - open - 2);
    Parsed parsed;
    parsed.numbers.resize(numbers);
    // With two numbers and an object, "Corde 2 1" gives 1 and leaves "Corde 2", then gives 2 and
    // leaves "Corde".
    for (size_t i = numbers; i-- > 0;) {
        const size_t blank = inside.rfind(' ');
        // Without an object, the leftmost number has no blank before it and takes all that
        // remains, so a surplus number makes the parse fail.
        const bool first = i == 0 && !withObject;
        if (!first && blank == std::string::npos)
            return std::nullopt;
        const std::optional<int32_t> value = Number(first ? inside : inside.substr(blank + 1));
        if (!value)
            return std::nullopt;
        parsed.numbers[i] = *value;
        inside = first ? std::string() : inside.substr(0, blank);
    }
    if (withObject && inside.empty())
        return std::nullopt;
    if (!withObject && !inside.empty())
        return std::nullopt;
    parsed.object = inside;
    return parsed;
}

}  // namespace WorkshopWidgetName
