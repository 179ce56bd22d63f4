#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// One event of a sequence. In a sequence file each is a 16-byte record:
// type (u8), code or buttons (u8), two bytes of padding, value or dx (i32),
// dy (i32), time in milliseconds since the start (u32), little-endian.
struct SequenceEvent {
    enum : uint8_t { kEnd = 0, kKey = 1, kMouse = 2 };
    static constexpr size_t kRecordSize = 16;

    uint8_t type = kEnd;
    // Key: the engine key code. Mouse: the button byte. The end event is all
    // zeros.
    uint8_t code = 0;
    // Key: 1 pressed, 0 released. Mouse: the horizontal movement.
    int32_t value = 0;
    // Mouse: the vertical movement.
    int32_t dy = 0;
    uint32_t time = 0;

    bool operator==(const SequenceEvent&) const = default;
};

// Records the player's keyboard and mouse input as time-stamped events and
// plays a recorded sequence back into the framework's keyboard and mouse
// state, so the engine sees it as live input. The delay mode records the live
// mouse and applies its movements again after a fixed delay.
class CInputRecorder {
public:
    // The whole content of a data file; false when it cannot be opened.
    using FileReader = std::function<bool(const std::string& name, std::string& bytes)>;

    // Replayed pointers stay inside an 800 x 600 screen, whatever the display.
    static constexpr int32_t kReplayWidth = 800;
    static constexpr int32_t kReplayHeight = 600;
    static constexpr int32_t kKeyCodes = 256;

    CInputRecorder() = default;
    ~CInputRecorder();
    CInputRecorder(const CInputRecorder&) = delete;
    CInputRecorder& operator=(const CInputRecorder&) = delete;

    // Sequences are read through it (the core gives its file manager's).
    void SetFileReader(FileReader reader) { m_reader = std::move(reader); }

    void Clear() { m_events.clear(); }
    void StartRecording(bool recordMouseMotion);
    // Ends a recording with an end event and writes it to file (a host path)
    // when one is given; when that file cannot be written, stays recording.
    void StopRecording(const char* file);
    // A missing file leaves the recorder idle.
    void PlaySequence(const char* file);
    void StartDelay(bool recordMouseMotion, uint32_t delay, bool keepLiveMouse);
    // Once per frame; the recorder reads the millisecond clock itself.
    void Update(uint32_t unused);

    bool IsRecording() const { return m_recording; }
    bool IsReplaying() const { return m_replaying; }
    const std::vector<SequenceEvent>& GetEvents() const { return m_events; }

    // The events of a sequence file up to its end event. A file that ends
    // without one (or in the middle of a record) gives the whole records read
    // and an end event after the last of them.
    static std::vector<SequenceEvent> ReadSequence(std::span<const uint8_t> bytes);
    // The records of events up to and including the first end event.
    static std::string WriteSequence(std::span<const SequenceEvent> events);

private:
    void PrepareRecording(bool recordMouseMotion);
    uint32_t Elapsed() const;
    void RecordChanges(uint32_t now);
    void ReplayDue(uint32_t now);
    void ReplayDelayed(uint32_t now);
    void HoldButtons(bool hold);
    void ApplyKey(const SequenceEvent& event);
    void ApplyMouse(const SequenceEvent& event);

    bool m_replaying = false;
    bool m_holdsButtons = false;
    bool m_recording = false;
    bool m_recordMouseMotion = false;
    bool m_keepLiveMouse = false;
    std::array<uint8_t, kKeyCodes> m_keySnapshot{};
    uint32_t m_startTime = 0;
    // The replayed pointer position; the recording never writes it, so the
    // delay mode replays from where its pointer really is.
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_savedX = 0;
    int32_t m_savedY = 0;
    uint32_t m_buttons = 0;
    uint32_t m_replayIndex = 0;
    uint32_t m_delay = 0;
    std::vector<SequenceEvent> m_events;
    FileReader m_reader;
};
