#include "platform/InputDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// A device owned by a static object that was made before the first device
// is destroyed after the device list would be: the exit path without the
// game's shutdown (an escaping exception) goes that way.
[[noreturn]] void ExitWithADeviceHeldByAnEarlierStatic()
{
    static std::unique_ptr<Platform::InputDevice> held;
    held = std::make_unique<Platform::InputDevice>(Platform::EnumerateInputDevices().front());
    std::exit(0);
}

TEST(InputDevicesExit, DevicesHeldByStaticsAreReleasedAtExit)
{
    EXPECT_EXIT(ExitWithADeviceHeldByAnEarlierStatic(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
