#include "sound/SoundManagerEx.h"

bool CSoundManagerEx::HasSound(const std::string&) const { return false; }
