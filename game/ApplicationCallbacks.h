#pragma once
#include <cstdint>
#include <exception>
#include <string>

class CApplication;

namespace Ondrel {

// The game's three application callbacks.
// Initialise: the game's start-up; a failed start-up, or one an exception
// ends, is reported and ends the process with kStartupFailureExitCode.
void OnInitialize(CApplication& application);
constexpr int kStartupFailureExitCode = 1;
// Tells the player why start-up failed: one line on standard error and, when
// the game's window exists, the message box. The core's first cause wins over
// otherCause.
void ReportStartupFailure(const std::string& otherCause = {});
// Terminate: releases the engine core.
void OnTerminate(CApplication& application);
// Exception: writes the exception's text to the engine log.
void OnException(const std::exception& error);

// The wait before the start-up and after the shutdown (1000 ms); tests skip it.
void SetSettleMilliseconds(uint32_t milliseconds);

// Binds the three callbacks to the framework's slots, in that order. The
// process entry calls it first (a static initialiser in a static library
// would not be linked).
void BindApplicationCallbacks();

}  // namespace Ondrel
