// The test programs' entry point.
#include "platform/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The software rasteriser draws on the calling thread and keeps no shader
    // cache thread, and the window system ends before main returns: no driver
    // thread starts or ends while the process exits and its leak check runs.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    Platform::QuitWindowSystem();
    return result;
}
