#pragma once
// The list of sounds played while the capture tool records: when each started
// (seconds from the trace's start), its WAV file, its length and volume,
// written as one text line per sound when the recording stops.
#include <cstdint>
#include <string>

class CSound;

enum class SoundTraceType : int32_t { Standard = 0, Loop = 1, Dialog = 2 };

struct SoundTraceRecord {
    float start = 0.0f;
    float end = 0.0f;
    float volume = 0.0f;
    int32_t type = 0;
    float length = 0.0f;
    std::string traceName;
};

// Starts recording: the origin is the game clock now. A second start keeps
// the records made so far and moves the origin.
void StartSoundTrace();
// Writes the trace to path (end: seconds, 0 for none) and stops recording.
void StopSoundTrace(const char* path, double end);
// Writes and frees the records; an unwritable path drops them.
void WriteSoundTrace(const char* path, double end);
bool IsSoundTraceOn();

// Called by a sound when it has started and when it stops; they record only
// while the trace is on and the capture tool is active.
void TraceSoundPlay(CSound* sound, bool loopedByLibrary);
void TraceSoundStop(const CSound* sound);
// A sound going away: its records stay, the link to it does not.
void ForgetTracedSound(const CSound* sound);

// The records not yet written (tests).
size_t GetSoundTraceRecordCount();
// The game clock in seconds and the capture tool's state, from the core
// unless replaced (tests; null puts the core's back).
void SetSoundTraceSourceForTests(double (*clock)(), bool (*capturing)());
// The number as the trace prints it: integer part, ".", the fraction x 1000000, both truncated.
std::string FormatTraceNumber(float value);
