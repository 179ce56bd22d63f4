// The game's dialogue manager on the running sample game: the gate's scene
// script talks with the keeper, and what the player heard is remembered and
// carried through the save record.
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/AdventureDialogManager.h"
#include "tests/e2e/SampleGameChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

TEST(SampleDialogueTest, TheKeepersConversationIsRemembered)
{
    CIntactSampleGame game;
    ASSERT_TRUE(game.HasData()) << "the build's sample data is missing";
    ASSERT_TRUE(game.Start()) << game.Log();
    CAdventureCore* core = game.Core();
    ASSERT_TRUE(game.RunUntil([&] { return IsCurrent(*core, 0) && !core->IsTransitionRunning(); }));

    CAdventureDialogManager dialog;
    core->SetDialogManager(&dialog);
    ASSERT_EQ(core->GetScriptManager().ExecuteString("WARP_1.TalkToKeeper()"), 0) << game.Log();
    game.RunPasses(2);

    EXPECT_EQ(Global(*core, "KEEPER_HEARD"),
              "StartSubject:Q_1:0;StartRetort:Q_1:501;EndRetort:Q_1:501;");
    EXPECT_TRUE(dialog.HasRetortBeenTold("Q_1"));
    EXPECT_TRUE(dialog.HasRetortBeenTold("501"));
    std::vector<std::string> keys;
    for (const auto& [key, flag] : dialog.GetToldRetorts())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"501", "Keeper_Q_1"}));

    CByteWriter saved;
    ASSERT_TRUE(dialog.SaveToldRetorts(saved));
    CAdventureDialogManager loaded;
    CByteReader in(saved.Bytes());
    ASSERT_TRUE(loaded.LoadToldRetorts(in));
    EXPECT_EQ(loaded.GetToldRetorts(), dialog.GetToldRetorts());

    core->SetDialogManager(nullptr);
    EXPECT_TRUE(game.ErrorLines().empty()) << Joined(game.ErrorLines());
}

}  // namespace
