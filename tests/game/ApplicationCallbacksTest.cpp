#include "framework/Application.h"
#include "framework/Log.h"
#include "game/ApplicationCallbacks.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ApplicationCallbacks, BindFillsTheThreeSlots)
{
    SetInitializeCallback({});
    SetTerminateCallback({});
    SetExceptionCallback({});
    Ondrel::BindApplicationCallbacks();
    EXPECT_TRUE(GetInitializeCallback());
    EXPECT_TRUE(GetTerminateCallback());
    EXPECT_TRUE(GetExceptionCallback());
}

TEST(ApplicationCallbacksDeathTest, ExceptionTextReachesTheLog)
{
    EXPECT_EXIT(
        {
            setenv("ONDREL_DEBUG_OUTPUT", "1", 1);
            SetLoggingEnabled(true);
            CreateLog(nullptr, false, true);
            Ondrel::OnException(std::runtime_error("Direct X (x) : y, Clear\n"));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Direct X \\(x\\) : y, Clear\n$");
}
