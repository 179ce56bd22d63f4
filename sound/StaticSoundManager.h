#pragma once
#include <string>

// The engine-wide sound library that every sound manager and the movie player
// play through. Started once by the core on its window; the option "Mixing"
// ("s": software mixing) is read through the core's settings.
bool InitializeStaticSoundManager(void* window);
void ReleaseStaticSoundManager();
bool IsStaticSoundManagerStarted();
// The "Mixing" value read at start-up.
const std::string& GetStaticSoundMixing();
