#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The developer capture tool: screenshots, camera presets, AVI capture.
class CCaptureTool {
public:
    CCaptureTool(int32_t screenWidth, int32_t screenHeight, bool enabled)
        : m_width(screenWidth), m_height(screenHeight), m_enabled(enabled)
    {
    }
    CCaptureTool(const CCaptureTool&) = delete;
    CCaptureTool& operator=(const CCaptureTool&) = delete;

    // Reads its settings (section "QOVICONFIG").
    void ReadConfig() {}
    // The frame's clock and the requests taken from keys and commands.
    void AdvanceClock() {}
    void ProcessRequests() {}
    // The tool's own text commands; none for a command it does not know.
    std::optional<std::string> SendCommand(const char*, const char*) { return std::nullopt; }
    // Keeps the dialogue sound in step with the capture clock.
    void SyncDialogSound(bool) {}
    void HandlePresetKeys() {}
    bool IsRecording() const { return false; }
    // The frame's overlay and capture, and the scene changes it follows.
    void DrawOverlay() {}
    void Update(bool) {}
    void LoadCameraPresets(const char*, const char*, const char*, const char*) {}
    void OnSceneChange(const char*, const char*, const char*) {}
    bool HidesCursor() const { return false; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool IsEnabled() const { return m_enabled; }

private:
    int32_t m_width;
    int32_t m_height;
    bool m_enabled;
};
