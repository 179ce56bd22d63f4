#include "tests/core/CoreFixture.h"

#include "framework/Log.h"

CoreTest::~CoreTest()
{
    CCore::SetInstance(nullptr);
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
