#pragma once
// The sample game started and standing at the garden gate, for end-to-end
// tests of what the interface puts over it.
#include "core/InputRecorder.h"
#include "framework/Mouse.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/SequenceWriter.h"

#include <gtest/gtest.h>

namespace e2e {

// Replays a left click where the pointer stands, through the input recorder.
inline void ReplayLeftClick(CAdventureCore& core)
{
    const std::string sequence =
        CSequenceWriter().Mouse(0, 0, 0, 20).Mouse(CMouse::kLeft, 0, 0, 60).Mouse(0, 0, 0, 140).Build();
    CInputRecorder* recorder = core.GetInputRecorder();
    recorder->SetFileReader([sequence](const std::string&, std::string& bytes) {
        bytes = sequence;
        return true;
    });
    recorder->PlaySequence("Scp\\Click.rec");
}

// The game started, at the garden gate, no transition running.
class SampleGardenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
        m_core = m_game.Core();
        ASSERT_TRUE(m_game.RunUntil([this] { return IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning(); }))
            << m_game.Log();
    }

    CSampleGame m_game;
    CAdventureCore* m_core = nullptr;
};

}  // namespace e2e
