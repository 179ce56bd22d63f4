/*
 * Starts, restarts and drives the recording core used by frame tests. The constructor and Restart
 * share Start, which registers a new core, creates it and activates its window; Restart releases
 * the old core first.
 */
#include "tests/core/FrameFixture.h"

#include "framework/Display.h"
#include "framework/Log.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"

FrameTest::FrameTest(const std::string& config)
{
    if (!config.empty())
        WriteConfig(config);
    Start();
}

void FrameTest::Restart()
{
    m_core->Release();
    Start();
}

void FrameTest::Start()
{
    CCore::SetInstance(nullptr);
    m_core = new CFrameCore(ExecutablePath());
    CCore::SetInstance(m_core);
    CoreStartup parameters = Parameters();
    parameters.developerDataRoot = DataRoot();
    // ADD_FAILURE doesn't stop the function, so the steps below run even after a failed creation.
    if (!m_core->Create(std::move(parameters)))
        ADD_FAILURE() << Log();
    Activate(true);
    // Events recorded during creation and activation are thrown away, so a test's first TakeEvents
    // holds its own events.
    TakeEvents();
}

// Released while it is still a test core, so its transitions go back to it.
FrameTest::~FrameTest()
{
    m_core->Release();
    Platform::SetTimeSource(nullptr);
}

void FrameTest::Activate(bool active) const
{
    CCore::WindowProc(CDisplay::GetWindowHandle(), Platform::WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

std::vector<std::string> FrameTest::TakeEvents()
{
    std::vector<std::string> events;
    events.swap(m_core->events);
    return events;
}

bool FrameTest::RunFrame()
{
    const uint32_t before = m_core->GetPresentedFrames();
    m_core->Frame();
    return m_core->GetPresentedFrames() != before;
}

void FrameTest::WriteRootFile(const std::string& name, const std::string& bytes) const
{
    m_folder.Write("data/" + name, bytes);
}
