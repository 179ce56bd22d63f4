/*
 * Picks a Windows language id by matching the start of a locale name from the environment against
 * a fixed prefix table.
 */
#include "platform/KeyboardLanguage.h"

#include <array>
#include <cstdlib>

namespace Platform {

namespace {

struct LocaleLanguage {
    const char* prefix;
    uint16_t id;
};

// Territory-qualified names first: the first prefix that matches wins.
constexpr std::array<LocaleLanguage, 16> kLanguages{{
    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108}, {"fr_LU", 5132}, {"fr_MC", 6156}, {"fr", 1036},
    {"en_GB", 2057}, {"en", 1033},    {"de", 1031},    {"es", 3082},    {"it", 1040},    {"nl", 1043},
    {"ru", 1049},    {"ja", 1041},    {"ko", 1042},    {"zh", 2052},
}};

}  // namespace

uint16_t LanguageIdFromLocale(const std::string& locale)
{
    // rfind from position 0 tests the start only. "fr_FR.UTF-8" fails the five territory rows and
    // matches "fr": 1036.
    for (const LocaleLanguage& language : kLanguages)
        if (locale.rfind(language.prefix, 0) == 0)
            return language.id;
    return 1033;
}

uint16_t GetKeyboardLanguage()
{
    // The first variable that is set and not empty decides alone: LC_ALL=C gives 1033 even if LANG
    // is fr_FR.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return LanguageIdFromLocale(value);
    return 1033;
}

}  // namespace Platform
