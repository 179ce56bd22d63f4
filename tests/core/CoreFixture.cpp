/*
 * Gives each test one core at most and takes it down again, so that nothing carries over to the
 * next test.
 */
#include "tests/core/CoreFixture.h"

#include "framework/Log.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SoundSamples.h"
#include "tests/support/WindowFixture.h"

#include <cstdlib>

// The final 0 keeps a driver already set in the environment.
CoreTest::CoreTest() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

CoreTest::~CoreTest()
{
    // This body runs before m_install is destroyed, so the core goes first.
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

void CoreTest::WriteSquareWav(const std::string& name) const
{
    const std::vector<uint8_t> wav = MakeWav(1, 22050, 16, PcmBytes(MakeSquare(22050, 1, 22050, 220, 5000)));
    WriteData(name, std::string(wav.begin(), wav.end()));
}
