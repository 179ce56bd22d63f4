// Players' profiles: a folder under "Users" per player with its config.ini
// (section "OPTIONS"), and the settings a profile applies when it is chosen.
#include "core/Interface.h"
#include "core/SaveManager.h"
#include "framework/Log.h"
#include "game/AdventureCore.h"
#include "game/GalleryMedia.h"
#include "platform/PathResolver.h"
#include "platform/Profile.h"
#include "script/ScriptFunction.h"
#include "sound/MixerVolumes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr char kSection[] = "OPTIONS";
// Counted in bytes, as it is compared with std::string::size().
constexpr size_t kLongestName = 64;

// strtol stops at the first character that is not part of a number: "100%" gives 100, and an empty
// or wordy text gives 0.
int32_t ToNumber(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

// Decides which names may become a folder. Letters, digits, space, '_' and '-' pass, with no space
// at either end. Since '.', '/' and '\' are refused, a name cannot be ".." or span several
// folders.
bool CAdventureCore::IsProfileName(const std::string& name)
{
    if (name.empty() || name.size() > kLongestName || name.front() == ' ' || name.back() == ' ')
        return false;
    // The parameter is unsigned because std::isalnum is undefined for negative values, which a
    // plain char can hold for accented letters.
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == ' ' || c == '_' || c == '-';
    });
}

// Builds the path of a file in a player's folder, and gives nothing for a refused name, when no
// core exists or when the core has no file root. It does not check that the file exists;
// CreateProfile relies on that to get the path before making it.
std::optional<std::string> CAdventureCore::ProfileFile(const std::string& name, const char* file)
{
    const CCore* core = CCore::FindInstance();
    if (!IsProfileName(name) || !core || core->GetFileRoot().empty())
        return std::nullopt;
    const std::optional<std::string> folder = Platform::ResolvePath(CSaveManager::UsersFolder(), name);
    if (!folder)
        return std::nullopt;
    return *folder + "/" + file;
}

std::optional<std::string> CAdventureCore::ProfileSettingsFile(const std::string& name)
{
    return ProfileFile(name, "config.ini");
}

bool CAdventureCore::AddGalleryMedia(const std::string& line)
{
    // Until a profile is chosen an empty m_profile fails the name test, so no list path comes back
    // and the medium is refused.
    const std::optional<std::string> list = ProfileFile(m_profile, kMediaList);
    if (!list) {
        LogMessage("Erreur( CAdventureCore \\ AddGalleryMedia ) : pas de profil courant !\n");
        return false;
    }
    return GalleryMedia::AddToList(*list, line);
}

int32_t CAdventureCore::GetProfileCount() const
{
    std::string count;
    GetMemoVar("nProfiles", count);
    // A count that is empty or not a number reads as 0.
    return ToNumber(count);
}

// Makes the folder, fills config.ini with starting values and raises the count of profiles. It
// returns false both for a refused name and for a folder that is already there, so false does not
// always mean trouble; SetProfile calls it for existing players too.
bool CAdventureCore::CreateProfile(const std::string& name)
{
    const std::optional<std::string> settings = ProfileSettingsFile(name);
    if (!settings) {
        LogMessage("Erreur( CAdventureCore \\ CreateProfile ) : nom de profil refusé : %s\n", name.c_str());
        return false;
    }
    std::error_code error;
    // The "Users" folder has to come first, because create_directory below makes just the last
    // level of a path.
    std::filesystem::create_directories(CSaveManager::UsersFolder(), error);
    const int32_t count = GetProfileCount();
    // create_directory also gives false when the folder exists. Leaving here keeps an existing
    // player's settings and the profile count untouched.
    if (!std::filesystem::create_directory(std::filesystem::path(*settings).parent_path(), error))
        return false;
    // Opening the stream for writing creates the empty file that the keys are then written to.
    std::ofstream(*settings).close();
    std::string use32, hardware, resolution;
    GetMemoVar("bUse32BitsScreen", use32);
    GetMemoVar("bUseHardware", hardware);
    GetMemoVar("bScreenResolution", resolution);
    // The display keys copy the engine's present values, so a new profile starts with the screen
    // as it is. The others are fixed starting values.
    const std::pair<const char*, std::string> kKeys[] = {
        {"bSubtitle", "1"},    {"bContextualHelp", "1"}, {"bUseHardware", hardware}, {"bUse32", use32},
        {"nWarpSpeed", "2"},   {"nResolution", resolution}, {"nVolume", "100"},       {"nVolume1", "100"},
        {"nVolume2", "100"},   {"nVolume3", "100"},       {"nBright", "45"},
    };
    for (const auto& [key, value] : kKeys)
        Platform::WriteProfileString(kSection, key, value, *settings);
    // Raised after the folder was really made, so a count of 2 becomes "3" once per new profile.
    SetMemoVar("nProfiles", std::to_string(count + 1).c_str());
    return true;
}

std::optional<std::string> CAdventureCore::GetProfileOption(const std::string& profile, const std::string& key) const
{
    const std::optional<std::string> settings = ProfileSettingsFile(profile);
    if (!settings)
        return std::nullopt;
    std::string value = Platform::GetProfileString(kSection, key, "", *settings);
    // A missing key and a key with an empty value look the same to callers. A value that does come
    // back therefore has at least one character, which SetProfile relies on when it reads [0].
    if (value.empty())
        return std::nullopt;
    return value;
}

bool CAdventureCore::SetProfileOption(const std::string& profile, const std::string& key, const std::string& value)
{
    const std::optional<std::string> settings = ProfileSettingsFile(profile);
    return settings && Platform::WriteProfileString(kSection, key, value, *settings);
}

// A name that would leave the players' folder is refused: the current
// profile stays. A profile that does not exist yet is made first.
bool CAdventureCore::SetProfile(const std::string& name)
{
    if (!IsProfileName(name)) {
        LogMessage("Erreur( CAdventureCore \\ SetProfile ) : nom de profil refusé : %s\n", name.c_str());
        return false;
    }
    // The result is not looked at, since false is the normal outcome for a returning player.
    CreateProfile(name);
    // Must be set before the lookups below, which read the options of m_profile.
    m_profile = name;
    // A missing display setting keeps the engine's.
    const auto setting = [this](const char* key, const char* option) {
        // The order of choice is the profile's value, then the engine's present one, then "0".
        std::string value;
        GetMemoVar(option, value);
        return GetProfileOption(m_profile, key).value_or(value.empty() ? "0" : value);
    };
    const std::string use32 = setting("bUse32", "bUse32BitsScreen");
    const std::string hardware = setting("bUseHardware", "bUseHardware");
    const std::string resolution = setting("nResolution", "bScreenResolution");
    SetMemoVar("bUse32BitsScreen", use32.c_str());
    SetMemoVar("bScreenResolution", resolution.c_str());
    SetMemoVar("bUseHardware", hardware.c_str());
    CScriptFunction::GfxEngineUpdate(ToNumber(hardware), ToNumber(use32), ToNumber(use32), ToNumber(resolution), 0.0);
    // Just the first character counts. The default "2" selects speed 1.0 and mouse velocity 2.0.
    SetPanoramaSpeed(GetProfileOption(m_profile, "nWarpSpeed").value_or("2")[0]);
    // The file holds a percentage and the mixer gets a fraction: "50" becomes 0.5.
    CMixerVolumes::SetWaveVolume(ToNumber(GetProfileOption(m_profile, "nVolume").value_or("100")) * 0.01f);
    const std::string subtitles = GetProfileOption(m_profile, "bSubtitle").value_or("1");
    // A value starting with anything but '0' or '1' leaves the subtitles as they are.
    if (CInterface* hud = GetMainInterface(); hud && (subtitles[0] == '0' || subtitles[0] == '1'))
        hud->SetSubtitles(subtitles[0] == '1');
    return true;
}
