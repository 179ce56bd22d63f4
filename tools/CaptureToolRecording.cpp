// The capture tool's recordings: names, start and stop, the frame cadence and
// the screenshots.
#include "tools/CaptureTool.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "framework/BufferSurface.h"
#include "framework/Clock.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "framework/Tga.h"
#include "platform/FileWrite.h"
#include "script/ScriptFunction.h"
#include "sound/SoundTrace.h"
#include "tools/AviWriter.h"

#include <cctype>
#include <ctime>
#include <fstream>

namespace {

// Runs a recording from its first file name to the last rename and decides which frames go into
// which AVI. StartRecording creates the capture surface, opens the writers on it and sets the time
// origin; Update then feeds them by frame counter and stops a timed recording at its limit.
// StopRecording closes the writers, frees the surface and renames the files to a stem that carries
// the preset history. Both writers share the one surface, so it must be created before them and
// released after them.
constexpr int32_t kKeyLeftShift = 42;
constexpr int32_t kKeyRightShift = 54;
constexpr int32_t kPalRate = 25;
// Two seconds' worth of frames at 25 a second; the NTSC value is likewise 60 = 2 * 30.
constexpr int32_t kPalKeyFrames = 50;
constexpr int32_t kNtscRate = 30;
constexpr int32_t kNtscKeyFrames = 60;

CCore* Core() { return CCore::FindInstance(); }

// Local time as ddmmyyyy_hhmmss. The resolution is one second, so two names made within the same
// second are equal.
std::string DateText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%d_%02d%02d%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Uses the screen's format, or 32-bit X8R8G8B8 while that is unknown, so a surface is never
// created with an unknown format.
CPixelFormat CaptureFormat(const CCore& core)
{
    const CPixelFormat screen = core.GetScreenFormat();
    return screen == CPixelFormat::kUnknown ? CPixelFormat(CPixelFormat::kX8R8G8B8) : screen;
}

}  // namespace

CCaptureTool::CCaptureTool(int32_t screenWidth, int32_t screenHeight, bool lockPanorama)
    : m_width(screenWidth), m_height(screenHeight), m_lockPanorama(lockPanorama)
{
}

// Recordings that were never stopped keep their files as they stand.
CCaptureTool::~CCaptureTool()
{
    // The writers were given a raw pointer to m_captureSurface. That member is declared before
    // them and is therefore destroyed after them.
    for (CAviWriter* writer : {m_palWriter.get(), m_ntscWriter.get()})
        if (writer)
            writer->Close();
}

// ---- Names ------------------------------------------------------------------------

std::string CCaptureTool::SafeName(const std::string& name)
{
    constexpr size_t kLongestName = 64;
    std::string safe;
    for (char c : name.substr(0, kLongestName)) {
        // The cast matters: isalnum is undefined for negative values, which accented characters
        // can give where char is signed. "Room 1/a" becomes "Room_1_a", so different names can end
        // up the same.
        const bool kept = std::isalnum(uint8_t(c)) || c == '-' || c == '_';
        safe += kept ? c : '_';
    }
    return safe.empty() ? "_" : safe;
}

std::string CCaptureTool::BaseName(const char* kind) const
{
    const CCore* core = Core();
    const CDecor* decor = core ? core->GetCurDecor() : nullptr;
    const CScene* scene = core ? core->GetCurScene() : nullptr;
    std::string name = m_outputPath + "/";
    // An empty kind gives "decor_scene_" or "interface_capture_" before the date. Any other kind
    // has to bring its own trailing underscore.
    if (decor && scene)
        name += SafeName(decor->GetName()) + "_" + SafeName(scene->GetName()) + "_" + kind;
    else
        name += std::string("interface_") + (*kind ? kind : "capture_");
    return name + DateText();
}

std::string CCaptureTool::PresetFile(const std::string& decor, const std::string& scene) const
{
    return m_presetsPath + "/" + SafeName(decor) + "_" + SafeName(scene) + ".cfg";
}

// ---- Cadence ------------------------------------------------------------------------

CCaptureTool::Grabs CCaptureTool::GrabsOf(int32_t mode, uint32_t counter)
{
    // At 150 steps a second, every fifth gives 30 frames and every sixth gives 25. Counter 10 is
    // NTSC only, 12 PAL only, 30 both and 7 neither. Any mode other than the two single ones is
    // treated as both.
    const bool ntsc = counter % 5 == 0;
    const bool pal = counter % 6 == 0;
    if (mode == kNtsc)
        return {ntsc, false};
    if (mode == kPal)
        return {false, pal};
    return {ntsc, pal};
}

bool CCaptureTool::IsCaptureFrame() const
{
    const Grabs grabs = GrabsOf(m_fpsMode, m_frameCounter);
    return grabs.ntsc || grabs.pal;
}

void CCaptureTool::GrabFrame(Ondrel::CSurface& frame, Ondrel::CSurface& capture)
{
    // Convert takes the destination first, the reverse of this method's parameters.
    Ondrel::CSurface::Convert(capture, frame);
}

void CCaptureTool::Grab(CAviWriter& writer)
{
    CCore* core = Core();
    if (!core || !m_captureSurface)
        return;
    // Both writers were built on this shared surface, so it has to be refilled before WriteFrame
    // is called.
    GrabFrame(*core->GetFrameSurface(), *m_captureSurface);
    writer.WriteFrame(nullptr);
}

void CCaptureTool::Update(bool grab)
{
    // Stepped first, because automatic capture can start or stop a recording through this object
    // and the code below must see the result. The delays are kept in milliseconds and passed in
    // seconds.
    if (m_auto.IsActive())
        m_auto.Step(*this, m_autoStartDelay / 1000.0, m_autoEndDelay / 1000.0);
    if (m_recording && grab) {
        const Grabs grabs = GrabsOf(m_fpsMode, m_frameCounter);
        if (m_soundOnly) {
            if (m_fpsMode == kPalAndNtsc && m_showStatistics)
                DrawRecordingPanel();
        } else {
            if (grabs.ntsc && m_ntscWriter)
                Grab(*m_ntscWriter);
            if (grabs.pal && m_palWriter)
                Grab(*m_palWriter);
            // The panel is drawn only on steps that no writer takes, so it does not overwrite a
            // frame about to be grabbed.
            if (!grabs.ntsc && !grabs.pal && m_showStatistics)
                DrawRecordingPanel();
        }
    }
    // Checked even when grab is false, so a timed recording still ends on updates that take no
    // frame.
    if (m_recording && m_timed && RecordedTime() >= m_maxRecordTime)
        StopRecording();
}

// ---- Start and stop ----------------------------------------------------------------------

void CCaptureTool::StartRecording()
{
    CCore* core = Core();
    if (m_recording || !core)
        return;
    m_recording = true;
    // Automatic capture sets the timed flag and the history through its host interface, so both
    // are left alone here unless the recording was started by hand.
    const bool manual = !m_auto.IsActive();
    if (manual)
        m_presets.KeepLastInHistory();
    // m_startName records the name the files have on disk; StopRecording needs it to rename them.
    m_baseName = m_startName = BaseName("");
    Tell(false);
    m_localised = false;
    m_soundOnly = false;
    if (manual) {
        m_timed = KeyDown(kKeyLeftShift);
        LogMessage(m_timed ? "->Démarrage de l'enregistrement (Timed)\n" : "->Démarrage de l'enregistrement (Manual)\n");
        if (KeyDown(kKeyRightShift)) {
            LogMessage("->Enregistrement du son seul\n");
            m_soundOnly = true;
        }
    }
    // Cleared before the scene frame and the screenshot, so the help overlay is no longer
    // requested by this flag when they are made.
    m_overlayVisible = false;
    core->SceneModeFrame();
    // Must exist before OpenWriters, which passes its pointer to the writers.
    m_captureSurface = std::make_unique<CBufferSurface>(m_width, m_height, CaptureFormat(*core));
    OpenWriters();
    WriteScreenshot(m_baseName + ".tga", m_width, m_height);
    CTimer clock = core->GetPlayClock();
    const double now = CClock::GetTime();
    // Folds the time run so far into elapsed, and start moves to the same instant below. With
    // elapsed 3, start 10 and now 12 this gives elapsed 5 and start 12. The clock is a local copy,
    // so the core sees the change only at SetPlayClock.
    clock.elapsed += now - clock.start;
    if (core->GetCurDecor() && core->GetCurScene())
        SaveCurrentPresets();
    // Read before the save and load notices run, since the object is put back from this name
    // afterwards.
    m_heldAtStart = HeldItemName();
    LockForRecording(true);
    RestoreObjectInHand();
    clock.start = now;
    core->SetPlayClock(clock);
    // Taken after the new play clock is in place, so that recorded time is measured on that clock.
    m_recordStart = GameTime();
    if (core->GetSoundManager())
        StartSoundTrace();
}

void CCaptureTool::OpenWriters()
{
    // Both writers stay null for sound only; Update and CloseWriter cope with that.
    if (m_soundOnly)
        return;
    if (m_fpsMode == kPal || m_fpsMode == kPalAndNtsc) {
        m_palWriter = std::make_unique<CAviWriter>(m_captureSurface.get());
        m_palWriter->Open((m_baseName + ".pal.avi").c_str(), kPalRate, kPalKeyFrames);
    }
    if (m_fpsMode == kNtsc || m_fpsMode == kPalAndNtsc) {
        m_ntscWriter = std::make_unique<CAviWriter>(m_captureSurface.get());
        m_ntscWriter->Open((m_baseName + ".ntsc.avi").c_str(), kNtscRate, kNtscKeyFrames);
    }
}

void CCaptureTool::LockForRecording(bool lock)
{
    if (!m_lockPanorama)
        return;
    if (lock)
        CScriptFunction::LockWarp();
    else
        CScriptFunction::UnlockWarp();
    CScriptFunction::CenterView(lock ? 0 : 1);
}

// The main interface's save and load notices run, then the object that was
// in hand is given back.
void CCaptureTool::RestoreObjectInHand()
{
    CCore* core = Core();
    CInterface* main = core ? core->GetMainInterface() : nullptr;
    if (!main)
        return;
    main->PrepareSave();
    main->PrepareLoad();
    // An empty name means nothing was in hand, and then no command is sent.
    if (!m_heldAtStart.empty())
        main->ExecuteCommand("SetObjInvInHand", m_heldAtStart.c_str());
}

std::string CCaptureTool::HeldItemName() const
{
    const CCore* core = Core();
    CInterface* main = core ? core->GetMainInterface() : nullptr;
    const CItem* held = main ? main->GetDraggedItem() : nullptr;
    return held ? held->GetName() : std::string();
}

void CCaptureTool::StopRecording()
{
    CCore* core = Core();
    // Does nothing unless a recording is running, so a repeated stop has no effect.
    if (!m_recording || !core)
        return;
    m_recording = false;
    LockForRecording(false);
    Tell(true);
    LogMessage("Arret de l'enregistrement\n");
    m_overlayVisible = true;
    m_timed = false;
    // The suffix is taken before the history is cleared. During automatic capture the history is
    // kept.
    const std::string suffix = m_presets.HistorySuffix();
    if (!m_auto.IsActive())
        m_presets.ClearHistory();
    // The files still carry the starting name. The final stem adds the history suffix and, for a
    // localised recording, a dot and the language code.
    const std::string base = m_startName;
    std::string stem = base + suffix;
    if (m_localised)
        stem += std::string(".") + GetLocalisationCode();
    m_baseName = m_startName = stem;
    Platform::RenameFileNoReplace(base + ".tga", stem + ".tga");
    SavePresets(stem + ".cfg");
    if (core->GetSoundManager())
        StopSoundTrace((stem + ".QelSound").c_str(), RecordedTime());
    // The writers go before the capture surface is reset, because they hold a raw pointer to it.
    CloseWriter(m_ntscWriter, ".ntsc.avi", base, stem);
    CloseWriter(m_palWriter, ".pal.avi", base, stem);
    m_captureSurface.reset();
    m_timed = false;
    m_localised = false;
}

void CCaptureTool::CloseWriter(std::unique_ptr<CAviWriter>& writer, const char* extension, const std::string& base,
                               const std::string& stem)
{
    if (!writer)
        return;
    // The file is closed and the writer destroyed before the rename, so nothing is still being
    // written under the old name.
    writer->Close();
    writer.reset();
    Platform::RenameFileNoReplace(base + extension, stem + extension);
}

void CCaptureTool::StartAutoCapture()
{
    // The history is passed on before it is cleared; the other order would start automatic capture
    // with an empty list.
    m_auto.Start(m_presets.History());
    m_presets.ClearHistory();
}

// ---- Screenshots ------------------------------------------------------------------------

bool CCaptureTool::WriteScreenshot(const std::string& file, int32_t width, int32_t height)
{
    CCore* core = Core();
    if (!core)
        return false;
    // One zero is enough to replace both sizes: 0 by 300 on an 800 by 600 screen gives 800 by 600.
    if (width == 0 || height == 0) {
        width = core->GetScreenWidth();
        height = core->GetScreenHeight();
    }
    CBufferSurface shot(width, height, CaptureFormat(*core));
    GrabFrame(*core->GetFrameSurface(), shot);
    std::ofstream out(file, std::ios::binary);
    // False if the file cannot be opened, the image cannot be written or the final flush fails;
    // the flush brings out errors that buffering would otherwise hide until the stream closes.
    return out && TgaWrite(out, shot) && out.flush();
}
