/*
 * Checks how keyboard and mouse input is recorded, replayed and delayed, against a clock that the
 * tests set by hand. The devices are shared by the whole program, so the fixture brings them to a
 * known state before each test. A test changes the devices and then calls At, which sets the time
 * and runs one recorder update; input is noticed and replayed there. Sequences are read from a
 * temporary folder, either as recorded by the test or as built by the sequence writer.
 */
#include "core/InputRecorder.h"

#include "framework/KeyNames.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "platform/Clock.h"
#include "tests/support/SequenceWriter.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class InputRecorderTest : public ::testing::Test {
protected:
    InputRecorderTest()
    {
        // The clock counts in nanoseconds, hence the factor of one million. The function holds
        // this fixture's address, so the destructor has to remove it.
        Platform::SetTimeSource([this] { return m_milliseconds * 1000000; });
        GetKeyboard().InstallKeyTable(DirectInputKeyTable(), nullptr);
        for (int32_t code = 0; code < kEngineKeyCount; ++code)
            GetKeyboard().SetKeyDown(GetKeyboard().ToPlatformCode(code), false);
        CMouse& mouse = GetMouse();
        // The range is wider than 800 by 600, so a pointer held inside that smaller area is held
        // there by the replay and not by the mouse.
        mouse.SetRange(CViewport(0, 0, 1599, 1199));
        mouse.SetPosition(100, 100);
        mouse.SetMovement(0, 0);
        mouse.SetButtons(0);
        m_recorder.SetFileReader([this](const std::string& name, std::string& bytes) {
            std::ifstream file(m_folder.File(name), std::ios::binary);
            std::ostringstream content;
            content << file.rdbuf();
            bytes = content.str();
            // A file that can't be opened gives false. An empty file still counts as read, because
            // copying nothing marks the target stream as failed, not the file.
            return static_cast<bool>(file);
        });
    }
    ~InputRecorderTest() override { Platform::SetTimeSource({}); }

    // Calling this again with the same time runs one more update without letting time pass.
    void At(uint64_t milliseconds)
    {
        m_milliseconds = milliseconds;
        m_recorder.Update(0);
    }
    static void SetKey(const char* name, bool down)
    {
        GetKeyboard().SetKeyDown(GetKeyboard().ToPlatformCode(KeyCodeFromName(name)), down);
    }
    static bool IsKeyDown(const char* name) { return GetKeyboard().IsEngineKeyDown(KeyCodeFromName(name)); }
    void Play(const std::string& bytes)
    {
        m_folder.Write("seq.rec", bytes);
        m_recorder.PlaySequence("seq.rec");
    }

    // Starting above zero keeps clock values apart from recorded times, which count from the start
    // of the recording: 5010 is stored as 10.
    uint64_t m_milliseconds = 5000;
    CTemporaryFolder m_folder;
    CInputRecorder m_recorder;
};

TEST_F(InputRecorderTest, AnEmptyRecordingHoldsOnlyTheEndRecordAndItsReplayEndsAtOnce)
{
    m_recorder.StartRecording(true);
    At(5100);
    m_recorder.StopRecording(m_folder.File("seq.rec").c_str());
    EXPECT_FALSE(m_recorder.IsRecording());
    // An end record is sixteen zero bytes. PlaySequence accepts such a file as a replay, and the
    // next update ends it.
    EXPECT_EQ(m_folder.Read("seq.rec"), std::string(16, '\0'));

    m_recorder.PlaySequence("seq.rec");
    EXPECT_TRUE(m_recorder.IsReplaying());
    At(5200);
    EXPECT_FALSE(m_recorder.IsReplaying());
}

TEST_F(InputRecorderTest, ARecordingReplaysTheSameStatesAtTheSameTimes)
{
    m_recorder.StartRecording(true);
    SetKey("a", true);
    At(5010);
    GetMouse().SetMovement(30, -20);
    GetMouse().SetButtons(CMouse::kLeft);
    At(5020);
    SetKey("a", false);
    GetMouse().SetMovement(0, 0);
    GetMouse().SetButtons(0);
    At(5030);
    m_recorder.StopRecording(m_folder.File("seq.rec").c_str());

    const std::string bytes = m_folder.Read("seq.rec");
    const auto events = CInputRecorder::ReadSequence({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    const uint8_t a = static_cast<uint8_t>(KeyCodeFromName("a"));
    // The numbers are the key or the buttons, then the key's state or the horizontal movement, the
    // vertical movement and the time. Changes seen in one update share a time, with the key before
    // the mouse.
    const std::vector<SequenceEvent> expected = {
        {SequenceEvent::kKey, a, 1, 0, 10},   {SequenceEvent::kMouse, 1, 30, -20, 20},
        {SequenceEvent::kKey, a, 0, 0, 30},   {SequenceEvent::kMouse, 0, 0, 0, 30},
        {SequenceEvent::kEnd, 0, 0, 0, 0},
    };
    EXPECT_EQ(events, expected);

    const bool toggled = GetKeyboard().IsToggled(GetKeyboard().ToPlatformCode(a));
    // Replay adds movements to wherever the pointer is: 200 + 30 gives 230 and 300 - 20 gives 280.
    // Times count from PlaySequence, so the event at 10 is due at 9010 and not at 9009.
    GetMouse().SetPosition(200, 300);
    m_milliseconds = 9000;
    m_recorder.PlaySequence("seq.rec");
    At(9009);
    EXPECT_FALSE(IsKeyDown("a"));
    At(9010);
    EXPECT_TRUE(IsKeyDown("a"));
    EXPECT_EQ(GetMouse().GetButtons(), 0);
    At(9020);
    EXPECT_EQ(GetMouse().GetButtons(), CMouse::kLeft);
    EXPECT_EQ(GetMouse().GetX(), 230);
    EXPECT_EQ(GetMouse().GetY(), 280);
    EXPECT_EQ(GetMouse().GetDX(), 30);
    At(9030);
    EXPECT_FALSE(IsKeyDown("a"));
    EXPECT_NE(GetKeyboard().IsToggled(GetKeyboard().ToPlatformCode(a)), toggled) << "a release flips the toggle";
    EXPECT_EQ(GetMouse().GetButtons(), 0);
    EXPECT_FALSE(m_recorder.IsReplaying());
}

TEST_F(InputRecorderTest, OnlyChangesSeenAtUpdatesAreRecorded)
{
    m_recorder.StartRecording(false);
    // The key is up again by the next update, so nothing is recorded. The movement alone leaves no
    // event either; it is stored with the button change at 20.
    SetKey("b", true);
    SetKey("b", false);
    GetMouse().SetMovement(15, 15);
    At(5010);
    EXPECT_TRUE(m_recorder.GetEvents().empty());

    GetMouse().SetButtons(CMouse::kRight);
    At(5020);
    ASSERT_EQ(m_recorder.GetEvents().size(), 1u);
    EXPECT_EQ(m_recorder.GetEvents()[0], (SequenceEvent{SequenceEvent::kMouse, 2, 15, 15, 20}));
}

TEST_F(InputRecorderTest, TheReplayedPointerStaysInsideEightHundredBySixHundred)
{
    struct Case {
        int32_t startX, startY, dx, dy, x, y;
    };
    // The third case has no movement at all and is still pulled inside. The last one adds the
    // largest integers, so the sum has to be limited without overflowing: x ends at 799 and y at
    // 0.
    const Case kCases[] = {
        {100, 100, -500, -500, 0, 0},   {100, 100, 2000, 2000, 799, 599}, {1200, 900, 0, 0, 799, 599},
        {400, 300, 10, -10, 410, 290},  {0, 0, INT32_MAX, INT32_MIN, 799, 0},
    };
    for (const Case& c : kCases) {
        GetMouse().SetPosition(c.startX, c.startY);
        Play(CSequenceWriter().Mouse(0, c.dx, c.dy, 0).Build());
        At(m_milliseconds);
        EXPECT_EQ(GetMouse().GetX(), c.x) << c.startX << "," << c.dx;
        EXPECT_EQ(GetMouse().GetY(), c.y) << c.startY << "," << c.dy;
    }
}

TEST_F(InputRecorderTest, ASlowReplayShowsEveryRecordedFrameInAnUpdateOfItsOwn)
{
    struct State {
        uint8_t buttons;
        int32_t x, y;
        bool keyDown;
        bool operator==(const State&) const = default;
    };
    // The press and the key share a recorded frame: they come in one update.
    Play(CSequenceWriter()
             .Home(0)
             .MoveTo(50, 60, 10)
             .Mouse(1, 0, 0, 20)
             .Key(KeyCodeFromName("f"), true, 20)
             .Mouse(0, 0, 0, 25)
             .Build());
    std::vector<State> seen;
    // Each update is 1000 ms apart, so all events are overdue, yet one recorded time is shown per
    // update: 0, 10, 20 and 25 make four. The limit of ten ends the loop if the replay never does.
    while (m_recorder.IsReplaying() && seen.size() < 10) {
        At(m_milliseconds + 1000);
        seen.push_back({GetMouse().GetButtons(), GetMouse().GetX(), GetMouse().GetY(), IsKeyDown("f")});
    }
    const std::vector<State> expected = {
        {0, 0, 0, false}, {0, 50, 60, false}, {1, 50, 60, true}, {0, 50, 60, true},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(InputRecorderTest, AKeyPressAndReleaseDueTogetherAreSeenInTwoUpdates)
{
    Play(CSequenceWriter().Press(KeyCodeFromName("c"), 0, 1).Build());
    At(m_milliseconds + 100);
    EXPECT_TRUE(IsKeyDown("c"));
    // No time passes here; the release was held back to the second update so that the press could
    // be seen.
    At(m_milliseconds);
    EXPECT_FALSE(IsKeyDown("c"));
}

TEST_F(InputRecorderTest, AFileWithoutEndRecordReplaysItsWholeRecordsAndEnds)
{
    // The two extra bytes are too short for a record and are dropped. The reader adds the missing
    // end record, which makes two events.
    const std::string bytes = CSequenceWriter().Key(KeyCodeFromName("d"), true, 0).WithoutEnd().Build() + "\x02\x01";
    const auto events = CInputRecorder::ReadSequence({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back().type, SequenceEvent::kEnd);

    Play(bytes);
    At(m_milliseconds);
    EXPECT_TRUE(IsKeyDown("d"));
    EXPECT_FALSE(m_recorder.IsReplaying());
}

TEST_F(InputRecorderTest, RecordsAfterTheEndRecordAreNotRead)
{
    const std::string bytes = CSequenceWriter().Build() + CSequenceWriter().Key(1, true, 0).Build();
    EXPECT_EQ(CInputRecorder::ReadSequence({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}).size(), 1u);
}

TEST_F(InputRecorderTest, AMissingSequenceLeavesTheRecorderIdle)
{
    m_recorder.StartRecording(true);
    // The running recording is ended even though the sequence can't be read.
    m_recorder.PlaySequence("none.rec");
    EXPECT_FALSE(m_recorder.IsRecording());
    EXPECT_FALSE(m_recorder.IsReplaying());
}

TEST_F(InputRecorderTest, AnUnwritableFileKeepsTheRecordingGoing)
{
    m_recorder.StartRecording(true);
    // A failed write keeps the events, so the caller can try another path. A null path ends the
    // recording without a file.
    m_recorder.StopRecording(m_folder.File("no/such/folder/seq.rec").c_str());
    EXPECT_TRUE(m_recorder.IsRecording());
    m_recorder.StopRecording(nullptr);
    EXPECT_FALSE(m_recorder.IsRecording());
}

TEST_F(InputRecorderTest, TheDelayModeAppliesTheMouseOnlyAfterTheDelay)
{
    m_recorder.StartDelay(true, 100, false);
    GetMouse().SetPosition(140, 100);
    GetMouse().SetMovement(40, 0);
    SetKey("e", true);
    At(5010);
    // The pointer is put back to where it stood at StartDelay, and the movement is cleared. What
    // was read at 5010 is due at 5110.
    EXPECT_EQ(GetMouse().GetX(), 100);
    EXPECT_EQ(GetMouse().GetDX(), 0);
    SetKey("e", false);
    GetMouse().SetMovement(0, 0);
    At(5050);
    EXPECT_EQ(GetMouse().GetX(), 100);
    At(5110);
    EXPECT_EQ(GetMouse().GetX(), 140);
    EXPECT_EQ(GetMouse().GetDX(), 40);
    GetMouse().SetPosition(500, 500);
    GetMouse().SetMovement(0, 0);  // the next pump's reading
    At(5120);
    // The live position is overridden again: the pointer stays where the delayed movement left it.
    EXPECT_EQ(GetMouse().GetX(), 140);
    EXPECT_EQ(GetMouse().GetY(), 100);
    At(5160);
    // The release seen at 5050 is past its delay by now, but the toggle is still off; in the
    // recording test a replayed release flips it.
    EXPECT_FALSE(GetKeyboard().IsToggled(GetKeyboard().ToPlatformCode(KeyCodeFromName("e"))));
    EXPECT_TRUE(m_recorder.GetEvents().empty());
}

TEST_F(InputRecorderTest, TheEchoModeLeavesTheLiveMouseFree)
{
    m_recorder.StartDelay(true, 100, true);
    GetMouse().SetPosition(300, 100);
    GetMouse().SetMovement(20, 0);
    At(5010);
    EXPECT_EQ(GetMouse().GetX(), 300);
    GetMouse().SetMovement(0, 0);
    At(5110);
    // The delayed pointer moves on from the position at StartDelay, 100 + 20, and not from the
    // live 300.
    EXPECT_EQ(GetMouse().GetX(), 120);
}

}  // namespace
