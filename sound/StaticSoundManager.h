#pragma once
#include <cstdint>
#include <string>

class CSoundManager;

// The one sound library manager that every engine sound and the movie player
// play through: made at the program's start, its device opened by the core's
// start-up on the game window and closed when the program ends.
CSoundManager* GetStaticSoundManager();
// Opens the device (the first one found) with the 3D, timer-polled mode, plus
// software mixing when the option "Mixing" is "s" or "S"; the wave-out line is
// silent meanwhile. Failures are logged; the mixer volumes are put back either way.
bool InitializeStaticSoundManager(void* window);
// Closes the device; a failure is logged.
bool CloseStaticSoundManager();
// Closes the device when it is open (the core's release, tests).
void ReleaseStaticSoundManager();
bool IsStaticSoundManagerStarted();
// The "Mixing" value read at start-up.
const std::string& GetStaticSoundMixing();
// The mode flags the device is opened with for a "Mixing" value.
uint32_t StaticSoundModeFlags(const std::string& mixing);
