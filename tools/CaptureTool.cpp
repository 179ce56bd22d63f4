/*
 * Runs the capture tool from key presses and from text commands. ReadConfig loads folders, times
 * and the frame mode; ProcessRequests turns keys into screenshots, recordings and setting changes,
 * and SendCommand offers recording and presets by name. Time is read from the core's play clock,
 * which AdvanceClock ties to a frame counter. m_recording is shared by these paths: it decides
 * whether the record key starts or stops, which time ClockMS reports, and whether dialogue sounds
 * are tracked.
 */
#include "tools/CaptureTool.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "core/SaveManager.h"
#include "framework/Clock.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "platform/Profile.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <strings.h>

namespace {

// Engine key codes of the tool's keys.
constexpr int32_t kKeyA = 30;
constexpr int32_t kKeyB = 48;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeyL = 38;
constexpr int32_t kKeyO = 24;
constexpr int32_t kKeyP = 25;
constexpr int32_t kKeyR = 19;
constexpr int32_t kKeyV = 47;
constexpr int32_t kKeyX = 45;

constexpr int32_t kMaxDivisor = 5;
constexpr int32_t kPresentsSkipped = 3;
constexpr const char* kSection = "QOVICONFIG";

struct Localisation {
    const char* code;
    const char* locale;
    int32_t language;
};
// The row number is the localisation index. ReadConfig and FpsModeFromLocalisation name row 1
// directly, so reordering the rows means changing them too.
constexpr std::array<Localisation, CCaptureTool::kLocalisationCount> kLocalisations{{
    {"FR", "French", 0},
    {"UK", "english-uk", 1},
    {"GE", "german", 5},
    {"IT", "italian", 6},
    {"SP", "spanish", 7},
}};

CCore* Core() { return CCore::FindInstance(); }

// A setting's number; 0 when missing or not a number.
int32_t SettingNumber(const std::string& file, const char* key)
{
    const std::string text = Platform::GetProfileString(kSection, key, "", file);
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

int32_t SettingOr(const std::string& file, const char* key, int32_t fallback)
{
    // A 0 in the file counts as missing: MAX_RECORD_TIME set to 0 gives 20.
    const int32_t value = SettingNumber(file, key);
    return value != 0 ? value : fallback;
}

std::string FolderSetting(const std::string& file, const char* key, const std::string& fallback)
{
    std::string folder = Platform::GetProfileString(kSection, key, "", file);
    if (folder.empty())
        folder = fallback;
    std::error_code error;
    // The error code form does not throw when the folder cannot be created; the path is returned
    // either way.
    std::filesystem::create_directories(folder, error);
    return folder;
}

// The decimal number at the start of an argument; none when there is none.
std::optional<int32_t> ArgumentNumber(const char* argument)
{
    if (!argument)
        return std::nullopt;
    std::string_view text(argument);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // from_chars takes no plus sign itself. Text after the digits is ignored, so +7abc gives 7,
    // while a number beyond int32_t gives none.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

}  // namespace

// ---- Settings -----------------------------------------------------------------

void CCaptureTool::ReadConfig()
{
    const CCore* core = Core();
    const std::filesystem::path folder = core ? core->GetExecutableFolder() : std::string();
    // Set first, because the settings below are read from this path. Without a core the folder is
    // empty and the paths are relative to the working directory.
    m_settingsFile = (folder / "qovi.ini").string();
    m_outputPath = FolderSetting(m_settingsFile, "OUTPUT_PATH", (folder / "capture").string());
    m_presetsPath = FolderSetting(m_settingsFile, "CAM_PRESETS_PATH", (folder / "cam_presets").string());
    m_maxRecordTime = SettingOr(m_settingsFile, "MAX_RECORD_TIME", 20);
    m_smoothTime = SettingOr(m_settingsFile, "CAMERA_SMOOTH_TIME", 1000);
    m_autoStartDelay = SettingOr(m_settingsFile, "AUTOCAPTURE_DELAY_START", 1000);
    m_autoEndDelay = SettingOr(m_settingsFile, "AUTOCAPTURE_DELAY_END", 1000);
    ReadFpsMode();
    m_overlayVisible = true;
    std::string code;
    if (core)
        core->GetMemoVar("LOC", code);
    for (int32_t i = 0; i < kLocalisationCount; ++i)
        if (strcasecmp(code.c_str(), kLocalisations[size_t(i)].code) == 0)
            m_localisation = i;
    // US has no row of its own and shares the UK one.
    if (strcasecmp(code.c_str(), "US") == 0)
        m_localisation = 1;
}

void CCaptureTool::ReadFpsMode()
{
    const std::string mode = Platform::GetProfileString(kSection, "FPS_RECORD", "", m_settingsFile);
    // The comparison is exact: PAL in lower case, or no setting at all, gives kPalAndNtsc.
    m_fpsMode = mode == "PAL" ? kPal : mode == "NTSC" ? kNtsc : kPalAndNtsc;
}

void CCaptureTool::FpsModeFromLocalisation() { m_fpsMode = m_localisation == 1 ? kPalAndNtsc : kPal; }

const char* CCaptureTool::GetLocalisationCode() const
{
    if (m_localisation < 0 || m_localisation >= kLocalisationCount)
        return "UNKNOWNLOC";
    return kLocalisations[size_t(m_localisation)].code;
}

// The new table is read aside: a language whose table does not load leaves
// the strings and the language as they were.
bool CCaptureTool::SwitchLocalisation(int32_t index)
{
    CCore* core = Core();
    if (!core || index < 0 || index >= kLocalisationCount)
        return false;
    // Kept so that a failed load can put both back. m_localisation is not changed here;
    // NextLocalisation sets it after a success.
    const int32_t previousLanguage = core->GetLanguageIndex();
    const std::string previousLocale = core->GetLocaleName();
    const Localisation& wanted = kLocalisations[size_t(index)];
    core->SetLanguage(wanted.language, wanted.locale);
    CStringManager table;
    if (m_stringTableFile.empty() || !table.Load(core->GetFileManager(), m_stringTableFile.c_str())) {
        core->SetLanguage(previousLanguage, previousLocale);
        return false;
    }
    core->GetStringManager() = table;
    return true;
}

void CCaptureTool::SetDialogTexts(const std::string& first, const std::string& second)
{
    constexpr size_t kDialogTextLength = 63;
    m_dialogTexts = {first.substr(0, kDialogTextLength), second.substr(0, kDialogTextLength)};
}

// ---- Clock ----------------------------------------------------------------------

double CCaptureTool::GameTime() const
{
    const CCore* core = Core();
    if (!core)
        return 0.0;
    const CTimer& clock = core->GetPlayClock();
    return CClock::GetTime() - clock.start + clock.offset;
}

double CCaptureTool::RecordedTime() const { return GameTime() - m_recordStart; }

void CCaptureTool::AdvanceClock()
{
    CCore* core = Core();
    if (core) {
        CTimer clock = core->GetPlayClock();
        const double now = CClock::GetTime();
        clock.elapsed += now - clock.start;
        // With start set to now, game time restarts from the counter over the frame rate, and the
        // real time that passed since the last call drops out. At a rate of 25, a counter of 50
        // puts the clock at 2 seconds however long the frames took; only elapsed still gathers
        // real time.
        clock.offset = m_frameCounter / kFrameRate;
        clock.start = now;
        core->SetPlayClock(clock);
    }
    ++m_frameCounter;
}

// ---- Keys and requests ------------------------------------------------------------

bool CCaptureTool::KeyDown(int32_t key) { return GetKeyboard().IsEngineKeyDown(key); }

// True on the change from up to down since the last call for this key. The call stores the new
// state, so asking twice in one frame gives false the second time.
bool CCaptureTool::KeyPressed(int32_t key)
{
    const bool down = KeyDown(key);
    bool& previous = m_keyStates[key];
    const bool pressed = down && !previous;
    previous = down;
    return pressed;
}

void CCaptureTool::Tell(bool shown) const
{
    if (m_observer)
        m_observer->Show(shown);
}

void CCaptureTool::ProcessRequests()
{
    CCore* core = Core();
    // Asked before the pending test, so the key's state stays current even in the call that takes
    // the picture.
    const bool screenshotKey = KeyPressed(kKeyC);
    // A screenshot takes two calls: the first hides cursor and overlay, the next takes the
    // picture, which leaves room for a frame drawn without them.
    if (m_screenshotPending) {
        TakeScreenshot();
    } else if (screenshotKey && core) {
        core->ShowCursor(false);
        Tell(false);
        m_overlayVisible = false;
        m_screenshotPending = true;
    }
    if (KeyPressed(kKeyL))
        NextLocalisation();
    if (KeyPressed(kKeyX)) {
        m_fpsFromFile = !m_fpsFromFile;
        m_fpsFromFile ? ReadFpsMode() : FpsModeFromLocalisation();
    }
    // KeyPressed stands first so that it also runs during a recording. The other way round, a key
    // held down as the recording ends would count as a new press.
    if (KeyPressed(kKeyA) && !m_recording)
        StartAutoCapture();
    if (KeyPressed(kKeyB))
        m_presets.ClearHistory();
    if (KeyPressed(kKeyV))
        m_showStatistics = !m_showStatistics;
    // The two keys hold the divisor between 1 and kMaxDivisor, so they never bring it to 0.
    if (KeyPressed(kKeyO))
        m_smoothDivisor = std::max(1, m_smoothDivisor - 1);
    if (KeyPressed(kKeyP))
        m_smoothDivisor = std::min(kMaxDivisor, m_smoothDivisor + 1);
    if (KeyPressed(kKeyR))
        RecordKey();
}

void CCaptureTool::TakeScreenshot()
{
    std::string name = BaseName("screenshot_");
    // The last preset used goes into the name: a history of 3, 5 adds _5.
    if (!m_presets.History().empty())
        name += "_" + std::to_string(m_presets.History().back());
    WriteScreenshot(name + ".tga", m_width, m_height);
    if (CCore* core = Core())
        core->ShowCursor(true);
    Tell(true);
    m_overlayVisible = true;
    m_screenshotPending = false;
}

void CCaptureTool::NextLocalisation()
{
    // Tries the other rows in a circle and takes the first whose table loads: from row 3 the order
    // is 4, 0, 1, 2. If none loads, the localisation stays.
    for (int32_t step = 1; step < kLocalisationCount; ++step) {
        const int32_t index = (m_localisation + step) % kLocalisationCount;
        if (!SwitchLocalisation(index))
            continue;
        m_localisation = index;
        LogMessage("Changement Localisation: OK.\n");
        if (!m_fpsFromFile)
            FpsModeFromLocalisation();
        return;
    }
}

void CCaptureTool::RecordKey()
{
    if (m_recording) {
        StopRecording();
        return;
    }
    StartRecording();
    if (CCore* core = Core())
        core->SkipFlips(kPresentsSkipped);
}

// ---- Commands -----------------------------------------------------------------------

std::optional<std::string> CCaptureTool::SendCommand(const char* command, const char* argument)
{
    // No value means a null or unknown command. An empty string means a known one without an
    // answer, even when its preset number was missing.
    if (!command)
        return std::nullopt;
    const auto is = [command](const char* word) { return strcasecmp(command, word) == 0; };
    if (is("ClockMS")) {
        const double seconds = m_recording ? RecordedTime() : GameTime();
        // Milliseconds are cut, not rounded: 1.2345 seconds gives 1234.
        m_clockAnswer = std::to_string(int64_t(std::trunc(seconds * 1000.0)));
        return m_clockAnswer;
    }
    // A preset command without a number does nothing.
    const int32_t n = ArgumentNumber(argument).value_or(-1);
    if (is("StartCapture"))
        StartRecording();
    else if (is("StopCapture"))
        StopRecording();
    else if (is("CallCameraPreset"))
        RecallPreset(n);
    else if (is("CallCameraPresetSmooth"))
        TransitionToPreset(n);
    else if (is("SaveCameraPreset"))
        MemorizePreset(n);
    else
        return std::nullopt;
    return std::string();
}

// ---- Dialogue sound ---------------------------------------------------------------------

void CCaptureTool::NotifyDialogSound(int32_t number, CSoundManagerEx* manager, const char* soundName)
{
    if (!m_recording)
        return;
    m_localised = true;
    m_trackedSound = number;
    CSound* sound = manager && soundName ? manager->GetNameSnd(soundName) : nullptr;
    // Without a sound to measure, only the flag and the number have changed.
    if (!sound)
        return;
    m_trackedSoundTime = sound->GetLength();
    m_trackedCaptureTime = RecordedTime();
}

void CCaptureTool::SyncDialogSound(bool dialogPlaying)
{
    CCore* core = Core();
    if (!m_recording || !dialogPlaying || !core)
        return;
    CSoundManagerEx* manager = m_soundManager ? m_soundManager : core->GetSoundManager();
    CSound* sound = manager ? manager->GetNameSnd(std::to_string(m_trackedSound)) : nullptr;
    const double t = RecordedTime();
    // Until its length has run out, the sound is moved to where the recording's clock puts it. One
    // of 4 seconds noted at 2.5 is set to 500 ms at 3.0 and followed until 6.5.
    if (t < m_trackedSoundTime + m_trackedCaptureTime) {
        if (sound && t - m_trackedCaptureTime > 0.0)
            sound->SetPlayPosition(int32_t((t - m_trackedCaptureTime) * 1000.0));
        return;
    }
    // 0 stands for no tracked sound, so the end position below is set once and later calls leave
    // here.
    if (m_trackedSound == 0)
        return;
    if (sound)
        sound->SetPlayPosition(int32_t(m_trackedSoundTime * 1000.0));
    m_trackedSound = 0;
    m_trackedSoundTime = 0.0;
    m_trackedCaptureTime = 0.0;
}

// ---- Saving and cursor ---------------------------------------------------------------------

bool CCaptureTool::QuickSave()
{
    CCore* core = Core();
    return core && core->GetSaveManager() && core->GetSaveManager()->Save(1, "save qovi", 0);
}

int32_t CCaptureTool::DrawCursor()
{
    CCore* core = Core();
    if (!core)
        return 0;
    if (!m_recording)
        return core->DrawCursor();
    core->GetInputSwitch().Set(false);
    const int32_t result = core->DrawCursor();
    // The result is held in a variable so that the switch is on again before the method returns.
    core->GetInputSwitch().Set(true);
    return result;
}
