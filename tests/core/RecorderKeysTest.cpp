/*
 * Presses recorder shortcuts on the shared keyboard state and calls the core's key handler
 * directly, without a main loop. A test starts a core from a config text, holds or releases keys
 * by name, calls HandleRecorderKeys and looks at the recorder's state or the file it wrote. Key
 * changes reach a recording only through the recorder's own Update.
 */
#include "core/InputRecorder.h"
#include "framework/KeyNames.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "platform/Clock.h"
#include "tests/core/CoreFixture.h"

namespace {

class RecorderKeysTest : public CoreTest {
protected:
    void SetUp() override
    {
        // The constant time source keeps the clock still, so no result depends on how fast the
        // test runs.
        Platform::SetTimeSource([] { return uint64_t{1000} * 1000000; });
        GetKeyboard().InstallKeyTable(DirectInputKeyTable(), nullptr);
        // Key states outlive a test because the keyboard is global, so they are cleared here and
        // again in TearDown.
        for (int32_t code = 0; code < kEngineKeyCount; ++code)
            GetKeyboard().SetKeyDown(GetKeyboard().ToPlatformCode(code), false);
        GetMouse().SetMovement(0, 0);
        GetMouse().SetButtons(0);
    }
    void TearDown() override
    {
        for (int32_t code = 0; code < kEngineKeyCount; ++code)
            GetKeyboard().SetKeyDown(GetKeyboard().ToPlatformCode(code), false);
        Platform::SetTimeSource({});
    }

    CCore& Start(const std::string& config)
    {
        WriteConfig(config);
        CCore& core = MakeCore();
        CoreStartup parameters = Parameters();
        parameters.developerDataRoot = DataRoot();
        EXPECT_TRUE(core.Create(std::move(parameters))) << Log();
        return core;
    }
    static void Hold(std::initializer_list<const char*> keys, bool down)
    {
        for (const char* key : keys)
            GetKeyboard().SetKeyDown(GetKeyboard().ToPlatformCode(KeyCodeFromName(key)), down);
    }
};

TEST_F(RecorderKeysTest, AltF10RecordsAltF11WritesAndAltF12Replays)
{
    CCore& core = Start("[OPTION]\nDEVMODE=1\n");
    CInputRecorder& recorder = *core.GetInputRecorder();
    Hold({"alt", "f10"}, true);
    core.HandleRecorderKeys();
    EXPECT_TRUE(recorder.IsRecording());
    // F10 is released after recording began, so Update has one change to record. Alt stays down
    // and adds nothing.
    Hold({"f10"}, false);
    recorder.Update(0);

    Hold({"f11"}, true);
    core.HandleRecorderKeys();
    EXPECT_FALSE(recorder.IsRecording());
    Hold({"alt", "f11"}, false);
    const std::string written = m_folder.Read("data/CMN/CMN/Scp/sequence.rec");
    ASSERT_EQ(written.size(), 32u) << "the release of F10 and the end record";
    EXPECT_EQ(written[0], 1);
    EXPECT_EQ(written[1], char(KeyCodeFromName("f10")));

    Hold({"alt", "f12"}, true);
    core.HandleRecorderKeys();
    EXPECT_TRUE(recorder.IsReplaying());
}

TEST_F(RecorderKeysTest, TheKeysDoNothingOutsideDeveloperModeOrWithoutAlt)
{
    CCore& core = Start("[OPTION]\nDEVMODE=1\n");
    Hold({"f10"}, true);
    core.HandleRecorderKeys();
    EXPECT_FALSE(core.GetInputRecorder()->IsRecording());

    CCore& normal = Start("[OPTION]\nLOG=1\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    // F10 is still held from the first half, so Alt completes the shortcut and only the missing
    // DEVMODE can keep the recorder off.
    Hold({"alt"}, true);
    normal.HandleRecorderKeys();
    EXPECT_FALSE(normal.GetInputRecorder()->IsRecording());
}

}  // namespace
