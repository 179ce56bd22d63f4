#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The workshop's widgets carry their state in their names: "objinv(Corde 2 1)"
// is a cell holding "Corde" at column 2, row 1, "voidcaph(0)" the empty top of
// the pile. Names are read back with the numbers taken from the right, so an
// object name holding a blank or a parenthesis reads back whole.
namespace WorkshopWidgetName {

struct Parsed {
    std::string object;
    std::vector<int32_t> numbers;
};

// "prefix(n)".
std::string Slot(const char* prefix, int32_t n);
// "prefix(c r)".
std::string Cell(const char* prefix, int32_t column, int32_t row);
// "prefix(object n...)".
std::string Object(const char* prefix, const std::string& object, std::initializer_list<int32_t> numbers);

// The object (when withObject) and the numbers of a name "<prefix>(...)";
// nothing when the name does not have that shape.
std::optional<Parsed> Parse(const std::string& name, size_t numbers, bool withObject);

}  // namespace WorkshopWidgetName
