// The display's brightness on the running sample game follows the scripts'
// "SetGamma" command: the ramp is applied when the picture is presented.
#include "game/AdventureDialogManager.h"
#include "tests/e2e/SampleGameChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// A few points of the picture away from the pointer, as 0xRRGGBB.
std::vector<uint32_t> Samples(const CSampleGame& game)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    std::vector<uint32_t> samples;
    if (picture.empty())
        return samples;
    for (const auto& [x, y] : {std::pair{width / 4, height / 4}, std::pair{width / 2 - 16, height / 2 - 16},
                               std::pair{3 * width / 4, height / 3}, std::pair{width / 3, 3 * height / 4}})
        samples.push_back(picture[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF);
    return samples;
}

uint32_t Scaled(uint32_t colour, int factor)
{
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |= std::min<uint32_t>(255, ((colour >> shift) & 0xFF) * uint32_t(factor)) << shift;
    return out;
}

class SampleGammaTest : public SampleGameAtTheGate {
protected:
    // Sends the command as a script does and lets a few frames be presented.
    void SendGamma(const char* percent)
    {
        const std::string line = std::string("SendCommand(\"SetGamma\", \"") + percent + "\")";
        ASSERT_EQ(m_core->GetScriptManager().ExecuteString(line.c_str()), 0) << m_game.Log();
        m_game.RunPasses(3);
    }
};

TEST_F(SampleGammaTest, TheGatesPictureFollowsTheGamma)
{
    // The engine's commands go through the game's dialogue manager.
    CAdventureDialogManager dialog;
    m_core->SetDialogManager(&dialog);
    m_game.RunPasses(3);
    const std::vector<uint32_t> normal = Samples(m_game);
    ASSERT_EQ(normal.size(), 4u);

    SendGamma("200");
    const std::vector<uint32_t> bright = Samples(m_game);
    ASSERT_EQ(bright.size(), normal.size());
    for (size_t i = 0; i < normal.size(); ++i)
        EXPECT_TRUE(NearColour(bright[i], Scaled(normal[i], 2), 6))
            << std::hex << "point " << i << ": " << normal[i] << " became " << bright[i];

    SendGamma("-50");
    for (const uint32_t colour : Samples(m_game))
        EXPECT_EQ(colour, 0u) << std::hex << colour;

    SendGamma("100");
    const std::vector<uint32_t> again = Samples(m_game);
    ASSERT_EQ(again.size(), normal.size());
    for (size_t i = 0; i < normal.size(); ++i)
        EXPECT_TRUE(NearColour(again[i], normal[i], 2)) << std::hex << normal[i] << " came back as " << again[i];

    m_core->SetDialogManager(nullptr);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
