// The engine frame and its steps. Until the frame is built each step lets the
// frame go on and the frame itself does nothing.
#include "core/Core.h"

void CCore::Frame() {}

int32_t CCore::UpdateVideo() { return 0; }

int32_t CCore::MainLoop() { return 0; }

int32_t CCore::ScreenModeFrame() { return 0; }

int32_t CCore::MenuModeFrame() { return 0; }

int32_t CCore::SceneModeFrame() { return 0; }

int32_t CCore::DrawOverlay(CTimer&) { return 0; }

int32_t CCore::UpdateTransition() { return 0; }

int32_t CCore::Present() { return 0; }

int32_t CCore::PostFrame() { return 0; }

int32_t CCore::UpdateZoneTransition() { return 0; }

int32_t CCore::ModeFrame() { return 0; }

void CCore::ActionNotify(int32_t, const char*, const char*, int32_t, int32_t) {}

void CCore::StartTransition(int32_t) {}
