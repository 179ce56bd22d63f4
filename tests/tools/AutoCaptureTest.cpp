/*
 * Drives CAutoCapture against a fake host in simulated time, with no camera, scene or files. Each
 * host frame calls Step, which calls back into the host to set the history, move the camera and
 * start or stop recordings. The host keeps the names and times of those calls, and the tests
 * compare them with the expected order and delays.
 */
#include "tools/AutoCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A capture tool reduced to what the automatic capture sees: a timed
// recording ends after its time, a camera move takes a few frames, and each
// recording is named by the presets in the history when it starts.
class FakeHost : public CAutoCaptureHost {
public:
    bool IsRecording() const override { return recording; }
    double RecordedTime() const override { return time - start; }
    bool HasScene() const override { return true; }
    bool IsCameraSettled() const override { return moveLeft == 0; }
    void RecallPreset(int32_t) override {}
    void TransitionToPreset(int32_t) override
    {
        // Frame counts this down in the same frame that started the move, so the camera is settled
        // again after three frames, or 0.02 s.
        moveLeft = 3;
        movedAt.push_back(RecordedTime());
    }
    void SetHistory(std::vector<int32_t> presets) override { history = std::move(presets); }
    void SetTimed(bool on) override { timed = on; }
    void StartRecording() override
    {
        recording = true;
        start = time;
        // at() throws on an empty history, so a recording started without a preset cannot pass
        // unnoticed. Presets 2 and 4 give the name "2->4".
        std::string name = std::to_string(history.at(0));
        for (size_t i = 1; i < history.size(); ++i)
            name += "->" + std::to_string(history[i]);
        recordings.push_back(name);
    }
    void StopRecording() override
    {
        recording = false;
        stoppedAt.push_back(RecordedTime());
    }

    // One frame of 1/150 s: the tool's own timed stop, then the camera.
    void Frame(CAutoCapture& capture)
    {
        capture.Step(*this, 0.1, 0.1);
        time += 1.0 / 150.0;
        // The timed stop clears the flag directly instead of calling StopRecording, so stoppedAt
        // holds only the recordings that the capture ended itself.
        if (recording && timed && RecordedTime() >= 0.5)
            recording = false;
        if (moveLeft > 0)
            --moveLeft;
    }

    bool recording = false;
    bool timed = false;
    double time = 0.0;
    double start = 0.0;
    int moveLeft = 0;
    std::vector<int32_t> history;
    std::vector<std::string> recordings;
    std::vector<double> movedAt;
    std::vector<double> stoppedAt;
};

TEST(AutoCaptureTest, SingleShotsOfEachPresetThenBothWaysBetweenNeighbours)
{
    FakeHost host;
    CAutoCapture capture;
    capture.Start({2, 4, 2, 7});
    for (int frame = 0; frame < 5000 && capture.IsActive(); ++frame)
        host.Frame(capture);
    EXPECT_FALSE(capture.IsActive());
    EXPECT_FALSE(host.recording);
    EXPECT_FALSE(host.timed);
    // The repeated 2 gets one single shot only. The neighbours 2-4, 4-2 and 2-7 are each recorded
    // both ways, so the moves between 2 and 4 appear twice: three single shots and six moves.
    const std::vector<std::string> expected = {"2", "4", "7", "2->4", "4->2", "4->2", "2->4", "2->7", "7->2"};
    EXPECT_EQ(host.recordings, expected);
}

TEST(AutoCaptureTest, AnEmptyListEndsWithoutRecording)
{
    FakeHost host;
    CAutoCapture capture;
    capture.Start({});
    host.Frame(capture);
    host.Frame(capture);
    EXPECT_FALSE(capture.IsActive());
    EXPECT_TRUE(host.recordings.empty());
}

TEST(AutoCaptureTest, AMovingRecordingHoldsStillBeforeAndAfterTheMove)
{
    FakeHost host;
    CAutoCapture capture;
    capture.Start({3, 5});
    for (int frame = 0; frame < 5000 && capture.IsActive(); ++frame)
        host.Frame(capture);
    const std::vector<std::string> expected = {"3", "5", "3->5", "5->3"};
    ASSERT_EQ(host.recordings, expected);
    ASSERT_EQ(host.movedAt.size(), 2u);
    ASSERT_EQ(host.stoppedAt.size(), 2u);
    const double move = 3.0 / 150.0;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GT(host.movedAt[i], 0.1) << "still for the start delay";
        EXPECT_GT(host.stoppedAt[i], host.movedAt[i] + move + 0.1) << "still for the end delay";
        // The upper bound allows three frames of slack: the stop must come between 0.12 and 0.14 s
        // after the move began.
        EXPECT_LT(host.stoppedAt[i], host.movedAt[i] + move + 0.1 + 3.0 / 150.0);
    }
}

}  // namespace
