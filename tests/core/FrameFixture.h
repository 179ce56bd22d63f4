#pragma once
#include "core/Core.h"
#include "tests/core/CoreFixture.h"
#include "ui/Transition.h"

#include <functional>
#include <string>
#include <vector>

// A transition that finishes after a number of updates and tells what
// happened to it.
class CTestTransition : public CTransition {
public:
    CTestTransition(int32_t id, std::vector<std::string>& events, int32_t updates)
        : m_id(id), m_events(events), m_updatesLeft(updates)
    {
    }
    void Start() override { Record("Start"); }
    bool Finish() override
    {
        Record("End");
        return true;
    }
    bool Update(int32_t) override { return --m_updatesLeft >= 0; }
    bool Draw() override { return m_updatesLeft <= 0; }
    void SetDrawEnabled(bool enabled) override { Record(std::string("State") + (enabled ? "1" : "0")); }
    void SetParameters(const TransitionParameters&) override {}

private:
    void Record(const std::string& what) { m_events.push_back(what + " " + std::to_string(m_id)); }

    int32_t m_id;
    std::vector<std::string>& m_events;
    int32_t m_updatesLeft;
};

// A core that records its frame hooks and makes test transitions.
class CFrameCore : public CCore {
public:
    using CCore::CCore;

    void EndFrame(bool completed) override
    {
        events.push_back(completed ? "EndFrame 1" : "EndFrame 0");
        CCore::EndFrame(completed);
    }
    // With recordSteps on, every step of the frame is noted as it starts.
    void BeginFrame() override
    {
        Step("BeginFrame", [] { return 0; });
        CCore::BeginFrame();
    }
    int32_t UpdateVideo() override { return Step("UpdateVideo", [this] { return CCore::UpdateVideo(); }); }
    int32_t MainLoop() override { return Step("MainLoop", [this] { return CCore::MainLoop(); }); }
    int32_t UpdateZoneTransition() override
    {
        return Step("UpdateZoneTransition", [this] { return CCore::UpdateZoneTransition(); });
    }
    int32_t ModeFrame() override { return Step("ModeFrame", [this] { return CCore::ModeFrame(); }); }
    int32_t ScreenModeFrame() override { return Step("ScreenModeFrame", [this] { return CCore::ScreenModeFrame(); }); }
    int32_t MenuModeFrame() override { return Step("MenuModeFrame", [this] { return CCore::MenuModeFrame(); }); }
    int32_t SceneModeFrame() override { return Step("SceneModeFrame", [this] { return CCore::SceneModeFrame(); }); }
    int32_t DrawCursor() override { return Step("DrawCursor", [this] { return CCore::DrawCursor(); }); }
    int32_t DrawOverlay(CTimer& timer) override
    {
        return Step("DrawOverlay", [this, &timer] { return CCore::DrawOverlay(timer); });
    }
    int32_t UpdateTransition() override { return Step("UpdateTransition", [this] { return CCore::UpdateTransition(); }); }
    int32_t Present() override { return Step("Present", [this] { return CCore::Present(); }); }
    int32_t PostFrame() override { return Step("PostFrame", [this] { return CCore::PostFrame(); }); }
    void OnSceneDrawing() override { events.push_back("SceneDrawing"); }
    void OnInterfaceDrawing() override { events.push_back("InterfaceDrawing"); }
    CTransition* CreateTransition(int32_t id) override
    {
        events.push_back("Create " + std::to_string(id));
        return makeTransitions ? new CTestTransition(id, events, transitionUpdates) : nullptr;
    }
    void ReleaseTransition(CTransition* transition) override
    {
        events.push_back("Release");
        delete transition;
    }
    int32_t FindDiscDrive(int32_t disc) override { return findDisc ? findDisc(disc) : 0; }
    void SetFullScreen(bool on) { m_fullScreen = on; }

    template <typename Run>
    int32_t Step(const char* name, Run run)
    {
        if (recordSteps)
            events.push_back(name);
        return run();
    }

    std::vector<std::string> events;
    bool recordSteps = false;
    bool makeTransitions = false;
    int32_t transitionUpdates = 2;
    std::function<int32_t(int32_t)> findDisc;
};

// A started core of that class, its window active; developer mode by default,
// data files loose under the data root (an empty config keeps the install's).
class FrameTest : public CoreTest {
protected:
    static constexpr const char* kDeveloperConfig = "[OPTION]\nLOG=1\nDEVMODE=1\n";
    explicit FrameTest(const std::string& config = kDeveloperConfig);
    ~FrameTest() override;
    // A new core over the install as it stands now.
    void Restart();
    // Sends the core's window procedure an activation change.
    void Activate(bool active) const;
    // The events recorded since the last call.
    std::vector<std::string> TakeEvents();
    // Runs one frame and tells whether it was presented.
    bool RunFrame();
    // A data file under the data root ("spr/C_Arrow.SPR").
    void WriteRootFile(const std::string& name, const std::string& bytes) const;

    CFrameCore* m_core = nullptr;

private:
    void Start();
};
