#pragma once

// The sprite library, started once for the whole engine.
void InitializeSprLib();
void ReleaseSprLib();
bool IsSprLibStarted();
