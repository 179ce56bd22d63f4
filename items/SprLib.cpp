#include "items/SprLib.h"

namespace {

bool g_started = false;

}  // namespace

void InitializeSprLib() { g_started = true; }

void ReleaseSprLib() { g_started = false; }

bool IsSprLibStarted() { return g_started; }
