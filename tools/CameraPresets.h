#pragma once
#include "framework/3DVector.h"
#include "framework/Quaternion.h"
#include "items/PanoramaLook.h"

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// One stored camera placement of the capture tool.
struct CCameraPreset {
    std::string name = "Undefined";
    // Where the panorama turns: the tool always sets mode word 1.
    ViewTarget target{CQuaternion{0.0f, 0.0f, 0.0f, 1.0f}, C3DVector{0.0f, 0.0f, 0.0f}, 1, kDefaultFieldOfView};
    bool used = false;

    // 76 degrees, as the panorama computes it.
    static constexpr float kDefaultFieldOfView = 3.14159265f * 76.0f * 0.0055555557f;
};

// The capture tool's ten presets (0 to 9; keys and files use 1 to 9), their
// file per decor and scene, and the history of the presets used.
class CCameraPresets {
public:
    static constexpr int32_t kCount = 10;
    static constexpr size_t kHistoryLimit = 10;
    // A file line longer than this is cut, the rest of it ignored.
    static constexpr size_t kLineLength = 1023;
    static constexpr size_t kHeaderLength = 255;

    // Presets 1 to 9 back to their reset state; the changed flag cleared.
    void Reset();
    // A copy of preset n; a fresh record (empty name) outside 0 to 9.
    CCameraPreset Get(int32_t n) const;
    bool IsUsed(int32_t n) const { return InRange(n) && m_presets[size_t(n)].used; }
    // Takes a camera placement as preset n, used; its name stays.
    void Memorize(int32_t n, const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
    void SetName(int32_t n, const std::string& name);

    // Reset, then the nine lines after the header line. False when the file
    // does not open (with the engine's log line).
    bool Load(const std::string& path);
    // The same from text already read (the reader of Load).
    void Read(std::istream& in);
    // The header with decor and scene, then presets 1 to 9. With the changed
    // flag set an existing file first moves to path + ".bak", unless that
    // backup is already there. False when the file cannot be written.
    bool Save(const std::string& path, const std::string& decor, const std::string& scene) const;
    std::string Write(const std::string& decor, const std::string& scene) const;
    bool IsChanged() const { return m_changed; }

    // The presets used, in order: n is noted only when used, never twice in a
    // row, and a full history is emptied first.
    void Note(int32_t n);
    void ClearHistory() { m_history.clear(); }
    void SetHistory(std::vector<int32_t> history) { m_history = std::move(history); }
    // Keeps only the last entry.
    void KeepLastInHistory();
    const std::vector<int32_t>& History() const { return m_history; }
    // "_3_5" for presets 3 then 5.
    std::string HistorySuffix() const;
    // "35" for presets 3 then 5.
    std::string HistoryDigits() const;

    static bool InRange(int32_t n) { return n >= 0 && n < kCount; }

private:
    struct Line {
        int32_t index = 0;
        int32_t used = 0;
        std::array<float, 8> numbers{0, 0, 0, 0, 0, 0, 1, 0};
        std::string name;
    };
    static Line ParseLine(std::string text);
    void Store(const Line& line, int32_t preset);

    std::array<CCameraPreset, kCount> m_presets;
    bool m_changed = false;
    std::vector<int32_t> m_history;
};
