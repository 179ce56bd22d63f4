// A menu sound of the loose data whose RIFF and "data" chunk claim close to
// 2 GB while the file holds a tenth of a second: the game's question loads it
// with the box, and a click on a button plays what the file holds.
#include "game/MsgBoxInterface.h"
#include "game/MsgBoxScreen.h"
#include "sound/SoundManagerEx.h"
#include "tests/e2e/SampleGameChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using namespace e2e;

void PutU32(std::vector<char>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// The file's RIFF size becomes 0x7FFFFFF0 and its "data" size 0x7FFFFF00.
bool ClaimTooMuch(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string tag = "data";
    const auto data = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    if (bytes.size() < 12 || data == bytes.end())
        return false;
    PutU32(bytes, 4, 0x7FFFFFF0);
    PutU32(bytes, size_t(data - bytes.begin()) + 4, 0x7FFFFF00);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

TEST(SampleLongSoundTest, AClickPlaysWhatAMenuSoundThatClaimsTooMuchHolds)
{
    CSampleGame game(CSampleGame::Mode::kDeveloper);
    ASSERT_TRUE(game.HasData()) << "the build's sample data is missing";
    ASSERT_TRUE(ClaimTooMuch(game.LooseFile("WAV/choixmenu.wav")));
    ASSERT_TRUE(game.Start()) << game.Log();
    CAdventureCore* core = game.Core();
    ASSERT_TRUE(game.RunUntil([&] { return IsCurrent(*core, 0) && !core->IsTransitionRunning(); })) << game.Log();

    auto* screen = dynamic_cast<CMsgBoxScreen*>(core->CreateInterface("MsgBox"));
    ASSERT_NE(screen, nullptr);
    screen->SetParameters(kSampleQuestion, 186, -1, 185);
    const auto question = [core] { return dynamic_cast<CMsgBoxInterface*>(core->GetInterface()); };
    ASSERT_TRUE(game.RunUntil([&] { return question() != nullptr; })) << game.Log();
    game.RunPasses(3);
    CSoundManagerEx& sounds = *question()->GetSoundManager();
    ASSERT_TRUE(sounds.HasSound("Choix")) << "loaded with the box";
    EXPECT_FALSE(sounds.IsSndPlaying("Choix"));

    const SampleScreenRect& yes = kSampleQuestionButtons[2];
    GetMouse().SetPosition(yes.x + yes.width / 2, yes.y + yes.height / 2);
    ReplayLeftClick(*core);
    ASSERT_TRUE(game.RunUntil([&] { return sounds.IsSndPlaying("Choix"); }, 60)) << game.Log();
    // The tenth of a second the file holds, not the 2 GB it claims.
    EXPECT_NEAR(sounds.GetNameSnd("Choix")->GetLength(), 0.1, 0.001);
    EXPECT_TRUE(game.ErrorLines().empty()) << Joined(game.ErrorLines());
}

}  // namespace
