#pragma once
#include "tools/AutoCapture.h"
#include "tools/CameraPresets.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ondrel {
class CSurface;
}
class CAviWriter;
class CBufferSurface;
class CCamera;
class CCore;
class CScene;
class CSoundManagerEx;

// Told false when a recording starts or a screenshot is being prepared, true
// when the recording stops or the screenshot is written.
class CCaptureObserver {
public:
    virtual ~CCaptureObserver() = default;
    virtual void Show(bool shown) = 0;
};

// The developers' capture tool, "Qovi Capture Tool": records the running game
// into AVI files at exact television rates (PAL 25, NTSC 30 frames a second,
// or both), takes TGA screenshots, records the sound trace, keeps camera
// presets per decor and scene and shows a help overlay. While it exists it
// owns the play clock: every frame advances play time by exactly 1/150 s, so
// recordings do not depend on the machine's speed.
class CCaptureTool : private CAutoCaptureHost {
public:
    enum FpsMode : int32_t { kNtsc = 0, kPal = 1, kPalAndNtsc = 2 };
    static constexpr double kFrameRate = 150.0;
    static constexpr int32_t kLocalisationCount = 5;

    // A text line of the overlays: shadow at (x, y) in black, text at
    // (x - 2, y - 2) in colour.
    struct OverlayLine {
        int32_t x = 0;
        int32_t y = 0;
        std::string text;
        uint32_t colour = 0xFFFFFFFF;
        bool operator==(const OverlayLine&) const = default;
    };
    // Which writers take frame counter c in a mode.
    struct Grabs {
        bool ntsc = false;
        bool pal = false;
        bool operator==(const Grabs&) const = default;
    };

    CCaptureTool(int32_t screenWidth, int32_t screenHeight, bool lockPanorama);
    ~CCaptureTool() override;
    CCaptureTool(const CCaptureTool&) = delete;
    CCaptureTool& operator=(const CCaptureTool&) = delete;

    // Reads "qovi.ini" beside the executable (section "QOVICONFIG"), makes
    // the output and presets folders, and takes the localisation from "LOC".
    void ReadConfig();

    // ---- Called by the core every frame ----------------------------------
    void AdvanceClock();
    void ProcessRequests();
    void Update(bool grab);
    void DrawOverlay();
    void SyncDialogSound(bool dialogPlaying);
    void HandlePresetKeys();
    void OnSceneChange(const char* decor, const char* scene, const char* view);
    void LoadCameraPresets(const char* level, const char* decor, const char* scene, const char* view);
    // "StartCapture", "StopCapture", "CallCameraPreset" n,
    // "CallCameraPresetSmooth" n, "SaveCameraPreset" n, "ClockMS"; none for
    // any other word.
    std::optional<std::string> SendCommand(const char* command, const char* argument);
    // The core leaves the cursor out of the frame while a screenshot waits.
    bool HidesCursor() const { return m_screenshotPending; }

    // ---- Recording --------------------------------------------------------
    void StartRecording() override;
    void StopRecording() override;
    void StartAutoCapture();
    bool IsRecording() const override { return m_recording; }
    bool IsAutoCapturing() const { return m_auto.IsActive(); }
    // Width and height 0 mean the screen's.
    bool WriteScreenshot(const std::string& file, int32_t width, int32_t height);
    static Grabs GrabsOf(int32_t mode, uint32_t counter);
    bool IsCaptureFrame() const;
    // Copies the frame into the capture surface, whatever their formats.
    static void GrabFrame(Ondrel::CSurface& frame, Ondrel::CSurface& capture);
    // The recording's names: base name while it runs, final stem after.
    const std::string& GetBaseName() const { return m_baseName; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }

    // ---- Settings ---------------------------------------------------------
    const std::string& GetOutputPath() const { return m_outputPath; }
    const std::string& GetPresetsPath() const { return m_presetsPath; }
    int32_t GetFpsMode() const { return m_fpsMode; }
    bool IsFpsFromFile() const { return m_fpsFromFile; }
    int32_t GetMaxRecordTime() const { return m_maxRecordTime; }
    // The smooth time divided by the divisor, in milliseconds.
    int32_t GetSmoothTime() const { return m_smoothTime / m_smoothDivisor; }
    int32_t GetLocalisation() const { return m_localisation; }
    const char* GetLocalisationCode() const;
    // Loads the string table of language index (0 to 4) from the file set by
    // SetStringTableFile; the current table and language stay when it fails.
    bool SwitchLocalisation(int32_t index);
    void SetStringTableFile(const std::string& name) { m_stringTableFile = name; }
    void SetSoundManager(CSoundManagerEx* manager) { m_soundManager = manager; }
    void SetLockPanorama(bool lock) { m_lockPanorama = lock; }
    void SetObserver(CCaptureObserver* observer) { m_observer = observer; }
    void SetDialogTexts(const std::string& first, const std::string& second);
    void NotifyDialogSound(int32_t number, CSoundManagerEx* manager, const char* soundName);
    // Saves the game into slot 1 as "save qovi".
    bool QuickSave();
    int32_t DrawCursor();
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

    // ---- Camera presets ---------------------------------------------------
    void RecallPreset(int32_t n) override;
    void TransitionToPreset(int32_t n) override;
    void MemorizePreset(int32_t n);
    bool LoadPresets(const std::string& file) { return m_presets.Load(file); }
    bool SavePresets(const std::string& file);
    void ResetPresets() { m_presets.Reset(); }
    void SaveCurrentPresets();
    // "<presets folder>/<decor>_<scene>.cfg", the names kept to safe
    // characters.
    std::string PresetFile(const std::string& decor, const std::string& scene) const;
    CCameraPresets& Presets() { return m_presets; }
    int32_t GetPresetCount() const { return CCameraPresets::kCount; }
    CCameraPreset GetPreset(int32_t n) const { return m_presets.Get(n); }
    bool IsPresetUsed(int32_t n) const { return m_presets.IsUsed(n); }

    // ---- Overlays ---------------------------------------------------------
    std::vector<OverlayLine> HelpOverlayLines() const;
    std::vector<OverlayLine> RecordingPanelLines() const;
    void DrawRecordingPanel();
    // Draws lines with their shadows; the surface must be locked.
    static void DrawLines(Ondrel::CSurface& surface, const std::vector<OverlayLine>& lines);
    bool IsOverlayVisible() const { return m_overlayVisible; }
    bool AreStatisticsShown() const { return m_showStatistics; }

    // A decor or scene name kept to characters safe in a file name.
    static std::string SafeName(const std::string& name);

private:
    // Automatic capture's view of the tool.
    double RecordedTime() const override;
    bool HasScene() const override;
    bool IsCameraSettled() const override;
    void SetHistory(std::vector<int32_t> presets) override { m_presets.SetHistory(std::move(presets)); }
    void SetTimed(bool timed) override { m_timed = timed; }

    void ReadFpsMode();
    void FpsModeFromLocalisation();
    bool KeyPressed(int32_t key);
    static bool KeyDown(int32_t key);
    void TakeScreenshot();
    void NextLocalisation();
    void RecordKey();
    void ApplyFieldOfViewKeys();
    void Tell(bool shown) const;
    std::string BaseName(const char* kind) const;
    void OpenWriters();
    void CloseWriter(std::unique_ptr<CAviWriter>& writer, const char* extension, const std::string& base,
                     const std::string& stem);
    void Grab(CAviWriter& writer);
    void LockForRecording(bool lock);
    void RestoreObjectInHand();
    double GameTime() const;
    std::string HeldItemName() const;
    std::string DialogLine() const;
    std::string HeldLine() const;
    bool IsDialogPlaying() const;
    std::string FpsLine() const;
    std::string LastPresetLine() const;
    CCamera* CurrentCamera() const;

    int32_t m_width;
    int32_t m_height;
    bool m_lockPanorama;

    // Recording state.
    bool m_recording = false;
    bool m_screenshotPending = false;
    bool m_overlayVisible = false;
    bool m_showStatistics = true;
    bool m_timed = false;
    bool m_soundOnly = false;
    bool m_localised = false;

    // Settings.
    std::string m_outputPath;
    std::string m_presetsPath;
    std::string m_settingsFile;
    int32_t m_maxRecordTime = 20;
    int32_t m_smoothTime = 1000;
    int32_t m_smoothDivisor = 1;
    int32_t m_fpsMode = kPalAndNtsc;
    bool m_fpsFromFile = true;
    int32_t m_autoStartDelay = 1000;
    int32_t m_autoEndDelay = 1000;

    // Capture.
    uint32_t m_frameCounter = 0;
    double m_recordStart = 0.0;
    std::unique_ptr<CBufferSurface> m_captureSurface;
    std::unique_ptr<CAviWriter> m_palWriter;
    std::unique_ptr<CAviWriter> m_ntscWriter;
    std::string m_baseName;
    std::string m_startName;

    // Localisation.
    int32_t m_localisation = 0;
    std::string m_stringTableFile;

    CCameraPresets m_presets;
    CAutoCapture m_auto;

    // Dialogue sound tracking.
    int32_t m_trackedSound = 0;
    double m_trackedSoundTime = 0.0;
    double m_trackedCaptureTime = 0.0;
    CSoundManagerEx* m_soundManager = nullptr;

    CCaptureObserver* m_observer = nullptr;
    std::string m_clockAnswer;
    std::array<std::string, 2> m_dialogTexts;
    std::string m_heldAtStart;
    // The previous state of each watched key, by engine key code.
    std::map<int32_t, bool> m_keyStates;
};
