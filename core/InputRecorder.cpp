/*
 * Turns changes of the keyboard and mouse into timed events, saves and loads them as fixed-size
 * records, and plays them back into the same devices. Two flags choose what Update does:
 * m_recording alone records, m_replaying alone plays a sequence, and both together feed mouse
 * input back after a delay. PrepareRecording takes the starting state that RecordChanges compares
 * with, and event times count from m_startTime. Mouse events hold movements rather than positions,
 * so ApplyMouse adds them to m_x and m_y.
 */
#include "core/InputRecorder.h"

#include "framework/ByteReader.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "platform/Clock.h"
#include "platform/FileWrite.h"

#include <algorithm>
#include <bitset>
#include <optional>

namespace {

// Takes 64 bits so that the sum of a position and a movement cannot overflow before it is limited
// to 0 through size - 1.
int32_t ClampTo(int64_t value, int32_t size)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, size - 1));
}

void AppendU32(std::string& bytes, uint32_t value)
{
    // Lowest byte first: 0x01020304 becomes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>(value >> shift));
}

// The events a sequence gives: its records up to the first end record, or all
// of them and the end the reader adds. Whatever follows the end takes no room.
size_t CountEvents(std::span<const uint8_t> bytes)
{
    size_t count = 0;
    // The subtraction cannot wrap, since at advances by a record only after that many bytes were
    // found to remain. Two records without an end give 3.
    for (size_t at = 0; bytes.size() - at >= SequenceEvent::kRecordSize; at += SequenceEvent::kRecordSize) {
        ++count;
        if (bytes[at] == SequenceEvent::kEnd)
            return count;
    }
    return count + 1;
}

}  // namespace

std::vector<SequenceEvent> CInputRecorder::ReadSequence(std::span<const uint8_t> bytes)
{
    CByteReader in(bytes);
    std::vector<SequenceEvent> events;
    events.reserve(CountEvents(bytes));
    while (in.CanHold(1, SequenceEvent::kRecordSize)) {
        SequenceEvent event;
        event.type = in.ReadU8();
        event.code = in.ReadU8();
        in.Skip(2);
        event.value = in.ReadI32();
        event.dy = in.ReadI32();
        event.time = in.ReadU32();
        events.push_back(event);
        if (event.type == SequenceEvent::kEnd)
            return events;
    }
    // Input that stops without an end record still yields one, so ReplayDue finds an end to stop
    // at.
    events.push_back(SequenceEvent{});
    return events;
}

std::string CInputRecorder::WriteSequence(std::span<const SequenceEvent> events)
{
    std::string bytes;
    for (const SequenceEvent& event : events) {
        bytes.push_back(static_cast<char>(event.type));
        bytes.push_back(static_cast<char>(event.code));
        // Two filler bytes, which ReadSequence skips, put the three 32-bit values at offsets 4, 8
        // and 12.
        bytes.append(2, '\0');
        AppendU32(bytes, static_cast<uint32_t>(event.value));
        AppendU32(bytes, static_cast<uint32_t>(event.dy));
        AppendU32(bytes, event.time);
        if (event.type == SequenceEvent::kEnd)
            break;
    }
    return bytes;
}

// Unsigned subtraction stays right when the clock wraps: start 0xFFFFFFF0 and now 0x10 give 32.
uint32_t CInputRecorder::Elapsed() const { return Platform::TimeGetTime() - m_startTime; }

void CInputRecorder::PrepareRecording(bool recordMouseMotion)
{
    // A key already down here makes no event until it is released.
    const CKeyboard& keyboard = GetKeyboard();
    for (int32_t code = 0; code < kKeyCodes; ++code)
        m_keySnapshot[code] = keyboard.IsEngineKeyDown(code) ? 1 : 0;
    const CMouse& mouse = GetMouse();
    m_x = m_savedX = mouse.GetX();
    m_y = m_savedY = mouse.GetY();
    m_recordMouseMotion = recordMouseMotion;
    m_buttons = mouse.GetButtons();
    m_events.clear();
    m_startTime = Platform::TimeGetTime();
}

void CInputRecorder::StartRecording(bool recordMouseMotion)
{
    if (m_recording)
        return;
    PrepareRecording(recordMouseMotion);
    m_recording = true;
    m_replaying = false;
}

void CInputRecorder::StopRecording(const char* file)
{
    if (m_recording) {
        m_events.push_back(SequenceEvent{});
        if (file && !Platform::WriteFileReplacing(file, WriteSequence(m_events)))
            return;
        m_recording = false;
    }
    m_replaying = false;
}

void CInputRecorder::PlaySequence(const char* file)
{
    if (m_replaying)
        return;
    m_recording = false;
    m_replayIndex = 0;
    // Recorded movements are relative, so the replay starts from where the pointer is now.
    m_x = GetMouse().GetX();
    m_y = GetMouse().GetY();
    std::string bytes;
    if (!file || !m_reader || !m_reader(file, bytes))
        return;
    m_events = ReadSequence({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    m_startTime = Platform::TimeGetTime();
    m_replaying = true;
    HoldButtons(true);
}

void CInputRecorder::StartDelay(bool recordMouseMotion, uint32_t delay, bool keepLiveMouse)
{
    if (m_recording && m_replaying)
        return;
    PrepareRecording(recordMouseMotion);
    m_recording = m_replaying = true;
    m_keepLiveMouse = keepLiveMouse;
    m_delay = delay;
    m_replayIndex = 0;
}

void CInputRecorder::Update(uint32_t)
{
    const uint32_t now = Elapsed();
    // Recording comes first because ReplayDelayed can overwrite the mouse position and movement,
    // and RecordChanges must read the movement live.
    if (m_recording)
        RecordChanges(now);
    if (m_replaying && !m_recording)
        ReplayDue(now);
    else if (m_replaying)
        ReplayDelayed(now);
    HoldButtons(m_replaying && !m_recording);
}

CInputRecorder::~CInputRecorder() { HoldButtons(false); }

// A sequence replay owns the mouse buttons: the device's readings would undo
// each replayed press before the frame samples it.
void CInputRecorder::HoldButtons(bool hold)
{
    if (hold == m_holdsButtons)
        return;
    GetMouse().SetDeviceButtonsIgnored(hold);
    m_holdsButtons = hold;
}

void CInputRecorder::RecordChanges(uint32_t now)
{
    const CKeyboard& keyboard = GetKeyboard();
    for (int32_t code = 0; code < kKeyCodes; ++code) {
        const uint8_t down = keyboard.IsEngineKeyDown(code) ? 1 : 0;
        if (down == m_keySnapshot[code])
            continue;
        m_keySnapshot[code] = down;
        m_events.push_back({SequenceEvent::kKey, static_cast<uint8_t>(code), down, 0, now});
    }
    const CMouse& mouse = GetMouse();
    const uint32_t buttons = mouse.GetButtons();
    // With motion recording off, movement is stored only along with a button change.
    const bool due = buttons != m_buttons || (m_recordMouseMotion && (mouse.GetDX() != 0 || mouse.GetDY() != 0));
    m_buttons = buttons;
    if (due)
        m_events.push_back({SequenceEvent::kMouse, static_cast<uint8_t>(buttons), mouse.GetDX(), mouse.GetDY(), now});
}

// Applies the events of one recorded frame once its time has come. Events
// of later frames wait for the next update even when they are due too, so a
// replay slower than the recording still shows each recorded frame's input
// to a frame of its own: no click, key stroke or movement is merged away.
// Frames recorded less than a millisecond apart are told apart by the rule
// that one update applies one mouse event and one change per key.
void CInputRecorder::ReplayDue(uint32_t now)
{
    std::bitset<kKeyCodes> keysChanged;
    bool mouseApplied = false;
    std::optional<uint32_t> frameTime;
    while (m_replaying && m_replayIndex < m_events.size()) {
        const SequenceEvent& event = m_events[m_replayIndex];
        // The end is taken as soon as it is reached, without waiting for its time.
        if (event.type == SequenceEvent::kEnd) {
            m_replaying = false;
        } else {
            // With events at 10, 10 and 25 and now at 30, this update applies both at 10 and the
            // next one applies 25.
            if (now < event.time || (frameTime && event.time != *frameTime))
                return;
            if (event.type == SequenceEvent::kKey) {
                // Returning before m_replayIndex moves leaves this change first in line for the
                // next update.
                if (keysChanged[event.code])
                    return;
                keysChanged[event.code] = true;
                ApplyKey(event);
            } else if (event.type == SequenceEvent::kMouse) {
                if (mouseApplied)
                    return;
                mouseApplied = true;
                ApplyMouse(event);
            }
            frameTime = event.time;
        }
        ++m_replayIndex;
    }
}

void CInputRecorder::ReplayDelayed(uint32_t now)
{
    CMouse& mouse = GetMouse();
    // Unless the live mouse is kept, the pointer rests at the last delayed position, hiding
    // movement that is not due yet.
    if (!m_keepLiveMouse) {
        mouse.SetPosition(m_savedX, m_savedY);
        mouse.SetMovement(0, 0);
    }
    // The 64-bit sum cannot wrap. With time 100 and delay 250 the event is due at 350.
    while (!m_events.empty() && uint64_t{m_events.front().time} + m_delay <= now) {
        if (m_events.front().type == SequenceEvent::kMouse) {
            ApplyMouse(m_events.front());
            m_savedX = m_x;
            m_savedY = m_y;
        }
        // Due key events are removed without being applied; this mode delays the mouse alone.
        m_events.erase(m_events.begin());
    }
}

void CInputRecorder::ApplyKey(const SequenceEvent& event)
{
    CKeyboard& keyboard = GetKeyboard();
    const int32_t platformCode = keyboard.ToPlatformCode(event.code);
    const bool down = event.value != 0;
    // The toggle state flips on release, so a full stroke flips it once.
    if (!down)
        keyboard.FlipToggle(platformCode);
    keyboard.SetKeyDown(platformCode, down);
}

void CInputRecorder::ApplyMouse(const SequenceEvent& event)
{
    CMouse& mouse = GetMouse();
    mouse.SetButtons(event.code);
    m_x = ClampTo(int64_t{m_x} + event.value, kReplayWidth);
    m_y = ClampTo(int64_t{m_y} + event.dy, kReplayHeight);
    mouse.SetPosition(m_x, m_y);
    // The movement is passed on unclamped: from m_x 5, a value of -20 gives position 0 but
    // movement -20.
    mouse.SetMovement(event.value, event.dy);
}
