#pragma once
#include <cstdint>
#include <string>

namespace Platform {

// The Windows language id of the user's keyboard layout, taken from the
// locale ("fr_BE.UTF-8" gives 2060): LC_ALL, then LC_CTYPE, then LANG.
// 1033 (English, United States) when none names a known language.
uint16_t GetKeyboardLanguage();

// The language id of one locale name; 1033 for an unknown one.
uint16_t LanguageIdFromLocale(const std::string& locale);

}  // namespace Platform
