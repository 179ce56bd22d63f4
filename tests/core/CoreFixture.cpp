#include "tests/core/CoreFixture.h"

#include "framework/Log.h"
#include "tests/support/WindowFixture.h"

#include <cstdlib>

CoreTest::CoreTest() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

CoreTest::~CoreTest()
{
    CCore::SetInstance(nullptr);
    ForgetWindowLeftovers();
    SetLoggingEnabled(false);
}

CCore& CoreTest::MakeCore()
{
    // Constructing a core forgets the installed one: delete it first.
    CCore::SetInstance(nullptr);
    CCore* core = new CCore(ExecutablePath());
    CCore::SetInstance(core);
    return *core;
}
