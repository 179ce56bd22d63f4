#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// What the automatic capture asks of the capture tool.
class CAutoCaptureHost {
public:
    virtual ~CAutoCaptureHost() = default;
    virtual bool IsRecording() const = 0;
    // Game seconds since the recording started.
    virtual double RecordedTime() const = 0;
    // False without a current scene, or while its camera still moves.
    virtual bool HasScene() const = 0;
    virtual bool IsCameraSettled() const = 0;
    virtual void RecallPreset(int32_t n) = 0;
    virtual void TransitionToPreset(int32_t n) = 0;
    virtual void SetHistory(std::vector<int32_t> presets) = 0;
    virtual void SetTimed(bool timed) = 0;
    virtual void StartRecording() = 0;
    virtual void StopRecording() = 0;
};

// The capture tool's automatic capture of a list of presets: first one timed
// recording from each distinct preset, then for each neighbouring pair a, b
// one recording moving from a to b and one from b to a, each starting still
// and holding still at the end.
class CAutoCapture {
public:
    // Starts over the list (phase 1).
    void Start(std::vector<int32_t> presets);
    // One frame's step; delays in game seconds.
    void Step(CAutoCaptureHost& host, double startDelay, double endDelay);
    bool IsActive() const { return m_active; }

private:
    void SingleShot(CAutoCaptureHost& host);
    void StartPair(CAutoCaptureHost& host);
    void FollowTransition(CAutoCaptureHost& host, double startDelay, double endDelay);
    void End(CAutoCaptureHost& host);

    bool m_active = false;
    std::vector<int32_t> m_list;
    size_t m_cursor = 0;
    int32_t m_phase = 0;
    int32_t m_step = 0;
    bool m_transitionStarted = false;
    double m_transitionEnd = -1.0;
};
