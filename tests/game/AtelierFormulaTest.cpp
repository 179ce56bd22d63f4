/*
 * Drives the workshop page through its fixture and checks how objects are combined and taken
 * apart. A test fills the shared inventory and the fixture's combination manager, opens the page,
 * then clicks widgets, sends command words or steps frames. It reads the result from widget names,
 * the two machines' state numbers, the flights and the recorded HUD log. Time moves only as far as
 * the test sets the clock, so waits are exact. Tests that loop over cases reset the inventory,
 * hand it the manager again and close the page at the end of each pass.
 */
#include "core/Interface.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/WorkshopInventory.h"
#include "script/ScriptFunction.h"
#include "tests/support/AtelierFixture.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives -1 for a null widget, a widget with no item and an item that is not a CSprItem, so a check
// for frame 0 or 1 also proves that a sprite is there.
int32_t FrameOf(const CWidget* widget)
{
    const auto* sprite = widget ? dynamic_cast<const CSprItem*>(widget->GetItem()) : nullptr;
    return sprite ? sprite->GetCurrentFrame() : -1;
}

class AtelierFormulaTest : public ::testing::Test {
protected:
    AtelierFormulaTest() : inventory(GetWorkshopInventory()) {}

    // Runs one frame so that the page shows the prepared inventory, then drops what opening
    // logged, so tests see only their own lines. A failed ASSERT leaves this helper but not the
    // calling test.
    void OpenWorkshop()
    {
        ASSERT_TRUE(f.Open());
        f.Frame();
        f.hud.log.clear();
    }
    CAtelierInterface& Page() { return f.Page(); }
    std::string Word(const char* command, const char* argument = "")
    {
        // A missing answer becomes "<null>", which keeps it distinct from an empty one.
        return Page().ExecuteCommand(command, argument).value_or("<null>");
    }
    std::vector<std::string> Pile() const
    {
        std::vector<std::string> names;
        for (const InventoryEntry& entry : inventory.GetHolding())
            names.push_back(entry.name);
        return names;
    }
    // Takes the named object from the top of the pile into the hand.
    void TakeFromPile(const std::string& name)
    {
        // The frame must come between adding and clicking: it lets slot 0 show the new object
        // before the click takes it.
        inventory.AddObjectToHolding(name, -1);
        f.Frame();
        Page().SetItemState(Page().GetHoldingSlot(0), CInterface::kClic, 1);
        ASSERT_EQ(inventory.GetHand().name, name);
    }
    // Frames until the flights have landed (at most n).
    void Land(int n = 200)
    {
        // The limit turns a flight that never lands into a failed assertion instead of an endless
        // loop. With no flight in the air the helper returns without running a frame.
        for (int i = 0; i < n && !Page().GetFlights().empty(); ++i) {
            f.Advance(16);
            f.Frame();
        }
        ASSERT_TRUE(Page().GetFlights().empty());
    }
    // The states, one a frame, until the combination machine is idle again.
    std::vector<int32_t> Trace(int frames)
    {
        // Exactly the given number of frames is run, even if the machine reaches idle sooner. A
        // state is recorded only when it differs from the last one recorded, so the list can be
        // shorter than the number of frames.
        std::vector<int32_t> states;
        for (int i = 0; i < frames; ++i) {
            f.Frame();
            if (states.empty() || states.back() != Page().GetCombinationState())
                states.push_back(Page().GetCombinationState());
        }
        return states;
    }

    CAtelierFixture f;
    CWorkshopInventory& inventory;
};

TEST_F(AtelierFormulaTest, ATwoIngredientFormulaShowsItsSlotsAndSigns)
{
    int32_t a = -1;
    int32_t b = -1;
    const auto [found, id] = f.combi.StartCombination({"Banane", -1, 1}, {"Couteau", -1, 1}, a, b);
    ASSERT_TRUE(found);
    // The formula is made current before the page opens, so the opening frame already draws it.
    inventory.SetCurrentCombination(id);
    OpenWorkshop();
    // The name's prefix tells what a slot holds: objcmb for an ingredient already supplied,
    // unknowncmb for an element still to be found, voidcmb for an empty slot. The number at the
    // end is the slot index.
    EXPECT_EQ(Page().GetFormulaSlot(0)->GetName(), "objcmb(Banane 0)");
    EXPECT_EQ(Page().GetFormulaSlot(0)->GetTextId(), CAtelierFixture::DescriptionId("Banane"));
    EXPECT_EQ(Page().GetFormulaSlot(1)->GetName(), "objcmb(Couteau 1)");
    EXPECT_EQ(Page().GetFormulaSlot(2)->GetName(), "unknowncmb(BananeEnMorceaux 2)");
    EXPECT_EQ(Page().GetFormulaSlot(2)->GetTextId(), 82);
    // Sign n stands between slots n and n+1. Two ingredients and one result fill three slots, so
    // only signs 0 and 1 exist; frame 0 joins ingredients and frame 1 leads to the result.
    EXPECT_EQ(FrameOf(Page().GetOperator(0)), 0);
    EXPECT_EQ(FrameOf(Page().GetOperator(1)), 1) << "before the first result";
    for (int32_t op : {2, 3})
        EXPECT_EQ(Page().GetOperator(op)->GetItem(), nullptr) << op;
    for (int32_t slot : {3, 4}) {
        EXPECT_EQ(Page().GetFormulaSlot(slot)->GetName(), "voidcmb(" + std::to_string(slot) + ")");
        EXPECT_EQ(Page().GetFormulaSlot(slot)->GetTextId(), 79);
        EXPECT_EQ(Page().GetFormulaSlot(slot)->GetItem(), nullptr);
    }
    // An unchanged formula keeps its pictures.
    const CItem* picture = Page().GetFormulaSlot(0)->GetItem();
    const CItem* sign = Page().GetOperator(1)->GetItem();
    f.Frame();
    EXPECT_EQ(Page().GetFormulaSlot(0)->GetItem(), picture);
    EXPECT_EQ(Page().GetOperator(1)->GetItem(), sign);
}

// A saved game can bring recipes of any length: a formula of seven elements
// shows its first five, with the signs between them, and nothing past them.
TEST_F(AtelierFormulaTest, ALoadedFormulaOfSevenElementsShowsItsFirstFive)
{
    // The recipe is built in a separate manager and reaches the fixture's one only through Save
    // and Load.
    CCombiManager saved;
    ASSERT_TRUE(saved.NewRecipe("Combi000", false));
    for (const char* ingredient : {"Corde", "Cordelette", "Sextant", "Engrenages"})
        ASSERT_TRUE(saved.AddIngredient("Combi000", ingredient));
    for (const char* result : {"CordesNouees", "MontreMarine", "BoitierDeMontre"})
        ASSERT_TRUE(saved.AddResult("Combi000", result));
    int32_t a = -1;
    int32_t b = -1;
    const auto [found, id] = saved.StartCombination({"Corde", -1, 1}, {"Cordelette", -1, 1}, a, b);
    ASSERT_TRUE(found);
    // Guards the set-up: the pair must have opened the new recipe and not another one that accepts
    // the same two objects.
    ASSERT_EQ(saved.GetRecipeId(id), "Combi000");
    CByteWriter record;
    ASSERT_TRUE(saved.Save(record, f.Now()));
    CByteReader in(record.Bytes());
    ASSERT_TRUE(f.combi.Load(in, f.Now()));
    // The id came from the other manager, so this works only if loading keeps combination ids.
    inventory.SetCurrentCombination(id);

    OpenWorkshop();
    // Four ingredients and three results make seven elements. Slots 0 to 3 take the ingredients,
    // of which two are supplied, and slot 4 takes the first result, so the last two results have
    // no slot.
    const char* kShown[] = {"objcmb(Corde 0)", "objcmb(Cordelette 1)", "unknowncmb(Sextant 2)",
                            "unknowncmb(Engrenages 3)", "unknowncmb(CordesNouees 4)"};
    for (int32_t slot = 0; slot < CAtelierInterface::kFormulaSlots; ++slot)
        EXPECT_EQ(Page().GetFormulaSlot(slot)->GetName(), kShown[slot]) << slot;
    EXPECT_EQ(Page().GetFormulaSlot(4)->GetTextId(), 82) << "a result";
    for (int32_t op : {0, 1, 2})
        EXPECT_EQ(FrameOf(Page().GetOperator(op)), 0) << op;
    EXPECT_EQ(FrameOf(Page().GetOperator(3)), 1) << "before the first result";
    for (const char* hidden : {"MontreMarine", "BoitierDeMontre"})
        for (int32_t slot = 0; slot < CAtelierInterface::kFormulaSlots; ++slot)
            EXPECT_EQ(Page().GetFormulaSlot(slot)->GetName().find(hidden), std::string::npos) << hidden;
    f.Frame();
    EXPECT_EQ(Page().GetFormulaSlot(4)->GetName(), kShown[4]) << "the next frame shows the same";
}

TEST_F(AtelierFormulaTest, ADropThatMissesTheOpenFormulaOpensAnother)
{
    int32_t a = -1;
    int32_t b = -1;
    const auto [found, first] =
        f.combi.StartCombination({"MancheDeCouteau", -1, 1}, {"LameDeCouteau", -1, 1}, a, b);
    ASSERT_TRUE(found);
    inventory.SetCurrentCombination(first);
    // The inventory cell is addressed by three indexes, while its widget takes only the last two:
    // cell (0, 3, 1) is widget (3, 1).
    inventory.SetCell(0, 3, 1, {"Couteau", -1, 1});
    OpenWorkshop();
    // With one open formula there is nothing to move up to.
    EXPECT_FALSE(f.Named("Up")->IsEnabled());
    TakeFromPile("Banane");
    // The current formula uses neither the banana nor the knife, but the two fit a recipe
    // together, so the click opens a second formula and makes it current.
    Page().SetItemState(Page().GetCellWidget(3, 1), CInterface::kClic, 1);
    EXPECT_TRUE(inventory.GetHand().name.empty());
    EXPECT_EQ(inventory.GetCell(0, 3, 1), InventoryEntry{});
    EXPECT_EQ(Page().GetCellWidget(3, 1)->GetName(), "voidinv(3 1)");
    EXPECT_EQ(f.combi.GetOpenCombinations().size(), 2u);
    EXPECT_NE(inventory.GetCurrentCombination(), first);
    EXPECT_EQ(Page().GetFlights().size(), 2u) << "the hand and the knife fly to the formula";
    EXPECT_EQ(f.hud.Lines("timed:s92").size(), 1u);
    EXPECT_FALSE(Page().IsInputEnabled());
    f.Frame();
    EXPECT_TRUE(f.Named("Up")->IsEnabled());
    EXPECT_FALSE(f.Named("Down")->IsEnabled());
    // Input is closed while the objects fly. The test opens it by hand instead of waiting for the
    // landing, so that the button accepts the release.
    Page().SetInputEnabled(true);
    Page().SetItemState(f.Named("Up"), CInterface::kRelease, 1);
    EXPECT_EQ(inventory.GetCurrentCombination(), first);
}

TEST_F(AtelierFormulaTest, ADropThatFitsNoRecipeIsRefused)
{
    inventory.SetCell(0, 0, 0, {"Sextant", -1, 1});
    OpenWorkshop();
    TakeFromPile("Casque");
    // The whole log is compared below, so a line left by the pick-up would break the match.
    f.hud.log.clear();
    Page().SetItemState(Page().GetCellWidget(0, 0), CInterface::kClic, 1);
    EXPECT_EQ(f.hud.log, (std::vector<std::string>{"timed:s91@2000", "sound:N_Erreur"}));
    // A refusal leaves everything in place: the hand and the cell keep their objects and nothing
    // flies.
    EXPECT_EQ(inventory.GetHand().name, "Casque");
    EXPECT_EQ(inventory.GetCell(0, 0, 0).name, "Sextant");
    EXPECT_TRUE(Page().GetFlights().empty());
}

// A finished formula on the injectable clock: the flights land, the formula
// stays 3 s, its result and its tool fly to the pile, the machine is idle
// again; wherever the clock stands, and when it steps back.
TEST_F(AtelierFormulaTest, AFinishedFormulaRunsItsCourseAtAnyClock)
{
    // The last two starts lie 1500 ms before a clock value outgrows 31 and 32 bits. The run needs
    // at least 3100 ms to reach state 2, so the limit is passed on the way there.
    const uint64_t kStarts[] = {1000000, (1ull << 31) - 1500, (1ull << 32) - 1500};
    for (const uint64_t start : kStarts) {
        inventory.ResetWorkshopState();
        inventory.SetCombiManager(&f.combi);
        f.hud.history.clear();
        f.SetClock(start);
        // The time is cut to its low 32 bits and stored as signed: the start of 2^32 - 1500
        // becomes -1500, so the page also has to cope with a negative value.
        inventory.SetCell(0, 2, 0, {"Couteau", -1, int32_t(uint32_t(start))});
        OpenWorkshop();
        TakeFromPile("Banane");
        Page().SetItemState(Page().GetCellWidget(2, 0), CInterface::kClic, 1);
        // State 7 lasts while the two objects fly to the formula; the landing moves the machine on
        // to 4.
        ASSERT_EQ(Page().GetCombinationState(), 7) << start;
        Land();
        EXPECT_EQ(Page().GetCombinationState(), 4) << "complete, no remark: the comics come next " << start;
        // Each of the four frames makes one step. State 0 is passed through for a single frame
        // before the wait in state 1, so a 0 here does not mean that the formula is gone.
        EXPECT_EQ(Trace(4), (std::vector<int32_t>{5, 6, 0, 1})) << "comics, knots, back to idle, waiting";
        EXPECT_EQ(inventory.GetHistorySet(), std::set<std::string>{"Combi015a"});
        EXPECT_EQ(f.hud.history.size(), 1u);
        EXPECT_TRUE(f.Named("Bricolage")->IsEnabled());
        EXPECT_EQ(Word("IsAtelierBusy"), "1");
        // The two advances bracket the 3 s wait: after 2000 ms the machine is still in state 1,
        // after 3100 ms it has moved on.
        f.Advance(2000);
        f.Frame();
        EXPECT_EQ(Page().GetCombinationState(), 1) << start;
        f.Advance(1100);
        f.Frame();
        EXPECT_EQ(Page().GetCombinationState(), 2) << start;
        f.Frame();
        EXPECT_EQ(Page().GetCombinationState(), 3) << start;
        EXPECT_EQ(Page().GetFlights().size(), 2u) << "the result and the tool";
        EXPECT_EQ(f.hud.Lines("timed:s94\r\ns95the BananeEnMorceaux@5000").size(), 1u);
        Land();
        EXPECT_EQ(Page().GetCombinationState(), 0);
        EXPECT_TRUE(Page().IsInputEnabled());
        // The banana is used up, while the knife comes back as a tool beside the result.
        EXPECT_EQ(Pile(), (std::vector<std::string>{"Couteau", "BananeEnMorceaux"})) << start;
        EXPECT_TRUE(f.combi.GetOpenCombinations().empty());
        EXPECT_EQ(inventory.GetCurrentCombination(), -1);
        EXPECT_EQ(Word("IsAtelierBusy"), "0");
        f.Close();
    }
}

TEST_F(AtelierFormulaTest, AClockSteppingBackHoldsTheFormulaUntilAClick)
{
    inventory.SetCell(0, 2, 0, {"Couteau", -1, 1});
    OpenWorkshop();
    TakeFromPile("Banane");
    Page().SetItemState(Page().GetCellWidget(2, 0), CInterface::kClic, 1);
    Land();
    // Four frames bring the machine from state 4 to the timed wait in state 1.
    Trace(4);
    ASSERT_EQ(Page().GetCombinationState(), 1);
    // The clock now stands before the moment the wait began. The difference must count as no time
    // passed, not as a huge unsigned span that would end the wait at once.
    f.SetClock(f.Now() - 5000);
    f.Frame();
    EXPECT_EQ(Page().GetCombinationState(), 1) << "no time has passed";
    // The button is down for one frame only, and no time is added, so the click alone must cause
    // the step to state 2.
    f.core->GetMouseButtons()[0] = 1;
    f.Frame();
    f.core->GetMouseButtons()[0] = 0;
    EXPECT_EQ(Page().GetCombinationState(), 2) << "a click ends the wait";
}

TEST_F(AtelierFormulaTest, FlightsMoveOneFrameRateStepAFrame)
{
    // A positive rate gives a step of 1/rate, here 1/30. Zero and negative rates fall back to
    // 1/60, which avoids a division by zero and a flight that moves backwards.
    const float kRates[] = {30.0f, 0.0f, -5.0f};
    const float kSteps[] = {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 60.0f};
    for (size_t i = 0; i < 3; ++i) {
        OpenWorkshop();
        f.core->SetFramesPerSecond(kRates[i]);
        Page().StartFlight({"Casque", -1, 1}, nullptr, 0.1f, 0.9f, Page().GetHoldingSlot(0), true);
        // Called directly instead of through a frame, so that exactly one step is made.
        Page().UpdateFlights();
        // A flight aims at the slot's position plus this offset on both axes.
        const float tx = Page().GetHoldingSlot(0)->GetX() + 0.05126953125f;
        const float ty = Page().GetHoldingSlot(0)->GetY() + 0.05126953125f;
        const auto& flight = Page().GetFlights().front();
        const float moved = std::hypot(flight.x - 0.1f, flight.y - 0.9f);
        EXPECT_NEAR(moved, kSteps[i], 1e-5f) << kRates[i];
        // The distance left must shrink by exactly the length moved. Together with the check
        // above, that is possible only on a straight line to the target; a step at an angle would
        // leave a longer way to go.
        const float before = std::hypot(tx - 0.1f, ty - 0.9f);
        EXPECT_NEAR(std::hypot(tx - flight.x, ty - flight.y), before - kSteps[i], 1e-5f) << "straight at the target";
        for (int n = 0; n < 200 && !Page().GetFlights().empty(); ++n)
            Page().UpdateFlights();
        EXPECT_EQ(inventory.GetHolding().front().name, "Casque") << "landed on the pile";
        inventory.ResetWorkshopState();
        inventory.SetCombiManager(&f.combi);
        f.Close();
    }
}

TEST_F(AtelierFormulaTest, TheKeyEmptiesUntiesOrTakesApart)
{
    // An empty string means no sound or an empty pile, and a voiceOver of -1 means that no remark
    // is spoken.
    struct Case {
        const char* hand;
        const char* sounds;  // every sound, in order
        const char* pile;    // the pile once all has landed
        int32_t voiceOver;
    };
    const Case kCases[] = {
        {"CasquePleinDeSel", "N_ViderSel", "Casque", -1},
        {"Casque", "", "", -1},
        {"CordeDePendu", "", "CordeLongue", -1},
        {"ResineFroide", "", "", 4408},
        {"Banane", "N_Erreur", "", -1},
        {"MontreMarine", "N_DemontageObjet", "", 2972},
    };
    for (const Case& c : kCases) {
        inventory.ResetWorkshopState();
        inventory.SetCombiManager(&f.combi);
        OpenWorkshop();
        TakeFromPile(c.hand);
        f.hud.log.clear();
        Page().SetItemState(f.Named("Unmount"), CInterface::kClic, 1);
        const bool flies = !Page().GetFlights().empty();
        // If the key set something flying, input must already be closed at this point.
        EXPECT_TRUE(!flies || !Page().IsInputEnabled()) << "input waits for the landing: " << c.hand;
        Land();
        // Input is required to be open again only where an object landed. The watch puts nothing
        // on the pile yet, because its remark has to be spoken before its parts are handed out.
        EXPECT_TRUE(std::string(c.pile).empty() || Page().IsInputEnabled()) << c.hand;
        std::string sounds;
        for (const std::string& line : f.hud.Lines("sound:"))
            sounds += (sounds.empty() ? "" : " ") + line.substr(6);
        // substr(6) above drops the "sound:" prefix; the names are joined with spaces, so both the
        // order and the number of sounds count.
        EXPECT_EQ(sounds, c.sounds) << c.hand;
        EXPECT_EQ(Pile(), c.pile[0] ? std::vector<std::string>{c.pile} : std::vector<std::string>{}) << c.hand;
        // The remark is spoken in a frame, not by the click itself, so one more frame is needed
        // before the voice lines are counted.
        f.Frame();
        EXPECT_EQ(f.hud.Lines("voice:").size(), c.voiceOver < 0 ? 0u : 1u) << c.hand;
        if (c.voiceOver >= 0) {
            EXPECT_EQ(f.hud.Lines("voice:").front(), "voice:Tobin:" + std::to_string(c.voiceOver)) << c.hand;
        }
        f.Close();
    }
}

TEST_F(AtelierFormulaTest, ATakenApartWatchGivesItsPartsAfterTheRemark)
{
    OpenWorkshop();
    TakeFromPile("MontreMarine");
    Page().SetItemState(f.Named("Unmount"), CInterface::kClic, 1);
    ASSERT_NE(inventory.GetCurrentDecombination(), -1);
    EXPECT_EQ(Page().GetDecombinationState(), 7) << "the remark is spoken first";
    f.Frame();
    EXPECT_EQ(Page().GetFormulaSlot(0)->GetName(), "objdecmb(Engrenages 0)");
    // The two words stand in for the dialogue. The end of it takes the machine from 7 to 4;
    // without it the parts would not be released.
    EXPECT_EQ(Word("StartOfDial"), "hud");
    EXPECT_EQ(Word("EndOfDial"), "hud");
    EXPECT_EQ(Page().GetDecombinationState(), 4);
    f.Frame();  // comics: none
    f.Frame();  // back to idle with the timer
    f.Frame();
    EXPECT_EQ(Page().GetDecombinationState(), 1);
    f.Advance(3000);
    // The first frame ends the wait, the second starts the flights of the parts.
    f.Frame();
    f.Frame();
    EXPECT_EQ(Page().GetDecombinationState(), 3);
    EXPECT_EQ(f.hud.Lines("timed:s4002the MontreMarine\r\ns2963the Engrenages ; the BoitierDeMontre\r\n@4000").size(),
              1u);
    Land();
    EXPECT_EQ(inventory.GetCurrentDecombination(), -1);
    EXPECT_EQ(Pile(), (std::vector<std::string>{"Engrenages", "BoitierDeMontre"})) << "the nearer part lands first";
    EXPECT_TRUE(Page().IsInputEnabled());
}

// ---- Consequences ------------------------------------------------------------------------------

TEST_F(AtelierFormulaTest, RemarksArePlayedOnceWhereTheTableSaysSo)
{
    OpenWorkshop();
    // The returned number is the state to enter next: 4 goes straight on to the comics, 9 waits
    // for the remark held in GetPendingVoiceOver.
    EXPECT_EQ(Page().ApplyRecipeEffects("Combi001"), 4) << "not in the captain's cabin";
    EXPECT_EQ(inventory.GetWorkshopFlag("Combi001"), 1);
    EXPECT_EQ(Page().ApplyRecipeEffects("Combi001"), 4);
    EXPECT_EQ(Page().ApplyRecipeEffects("Combi004"), 9);
    EXPECT_EQ(Page().GetPendingVoiceOver(), 4396);
    // The frame lets the pending remark be played. Combi005 shares remark 4396 with Combi004, so
    // it then has nothing left to say and returns 4.
    f.Frame();
    EXPECT_EQ(Page().ApplyRecipeEffects("Combi005"), 4) << "4396 only once";
    // The global picks the remark: 1.5 gives 4768 and 2.0 gives 4441.
    CScriptFunction::SetGlobalNumber("nPepitaPuits", 1.5f);
    EXPECT_EQ(Page().ApplyRecipeEffects("Combi063"), 9);
    EXPECT_EQ(Page().GetPendingVoiceOver(), 4768);
    CScriptFunction::SetGlobalNumber("nPepitaPuits", 2.0f);
    Page().ApplyRecipeEffects("Combi063");
    EXPECT_EQ(Page().GetPendingVoiceOver(), 4441);
    EXPECT_EQ(Page().ApplyRecipeEffects("Combi066"), 4);
    EXPECT_EQ(Page().GetComicsScript(), "SCP\\BDs\\BD_30.scp");
    EXPECT_EQ(Page().ApplyRecipeEffects("Combi015a"), 4);
    EXPECT_EQ(Page().ApplyDecombinationEffects("Combi051"), 0);
    EXPECT_EQ(f.hud.Lines("sound:N_AppPlongeDegonfle").size(), 1u);
    // Taking apart uses its own numbers: 7 waits for a remark and 0 has none. The second call
    // gives 0 because the remark has been used.
    EXPECT_EQ(Page().ApplyDecombinationEffects("Combi068"), 7);
    EXPECT_EQ(Page().ApplyDecombinationEffects("Combi068"), 0);
    EXPECT_EQ(Page().StartKnotDiscovery("Combi066"), 10);
    // Starting from 0 makes the check fail if the global cannot be read.
    float fever = 0.0f;
    CScriptFunction::GetGlobalNumber("nTobinFievre", fever);
    EXPECT_EQ(fever, 2.0f);
}

TEST_F(AtelierFormulaTest, ALearnedKnotSwitchesTheFormulaToItsSecondVariant)
{
    const float kOutcomes[] = {2.0f, 3.0f};
    for (const float outcome : kOutcomes) {
        inventory.ResetWorkshopState();
        inventory.SetCombiManager(&f.combi);
        // The pass with outcome 2 disables this recipe, and the manager is kept between passes, so
        // it has to be enabled again.
        f.combi.EnableRecipe("Combi021", true);
        f.hud.history.clear();
        int32_t a = -1;
        int32_t b = -1;
        const auto [found, id] =
            f.combi.StartCombination({"MancheDeCouteau", -1, 1}, {"LameDeCouteau", -1, 1}, a, b);
        ASSERT_TRUE(found);
        // Each pass starts on the variant it must not end on: outcome 2 goes from Combi021 to
        // Combi022, outcome 3 from Combi022 back to Combi021. A recipe left unchanged would
        // therefore fail.
        f.combi.SetCombinationRecipe(id, outcome == 2.0f ? "Combi021" : "Combi022");
        inventory.SetCurrentCombination(id);
        OpenWorkshop();
        f.core->screens.clear();
        EXPECT_EQ(Page().StartKnotDiscovery(f.combi.GetRecipeId(id)), 6);
        EXPECT_EQ(f.core->screens, std::vector<std::string>{"NewKnot"});
        std::string knot;
        EXPECT_TRUE(CScriptFunction::GetGlobalString("sKnotNew", knot));
        EXPECT_EQ(knot, "Noeud_Etrangleur");
        // The NewKnot screen reports its outcome through this global, which the page picks up in
        // the following frames: 2 means learned, 3 not learned.
        CScriptFunction::SetGlobalNumber("nKnotNewState", outcome);
        f.Frame();
        f.Frame();
        EXPECT_EQ(Page().GetOpenedScreen(), "");
        if (outcome == 2.0f) {
            EXPECT_EQ(f.combi.GetRecipeId(id), "Combi022");
            EXPECT_FALSE(f.combi.GetRecipe("Combi021")->enabled);
            EXPECT_EQ(inventory.GetHistorySet(), std::set<std::string>{"Combi022"});
            EXPECT_EQ(f.hud.history.size(), 1u);
            EXPECT_TRUE(f.Named("Noeuds")->IsEnabled());
            EXPECT_EQ(inventory.GetWorkshopFlag("Combi022"), 1);
            // The return value is the same as for the first discovery, so only the unchanged
            // number of screens shows that the knot is not offered again.
            EXPECT_EQ(Page().StartKnotDiscovery("Combi021"), 6);
            EXPECT_EQ(f.core->screens.size(), 1u) << "learned once";
        } else {
            EXPECT_EQ(f.combi.GetRecipeId(id), "Combi021");
            EXPECT_FALSE(f.Named("Noeuds")->IsEnabled());
            EXPECT_TRUE(f.hud.history.empty());
        }
        f.Close();
        // The manager outlives the pass, so the open combination is removed before the next one
        // starts the same pair.
        f.combi.DeleteCombination(id);
    }
}

// ---- Command words --------------------------------------------------------------------------

TEST_F(AtelierFormulaTest, TheDialogueWordsMoveTheMachines)
{
    struct Case {
        int32_t combination;
        int32_t decombination;
        const char* word;
        int32_t combinationAfter;
        int32_t decombinationAfter;
        bool inputAfter;
    };
    // StartOfDial moves an idle machine to 8 but leaves 9 and 10 alone, because they decide where
    // EndOfDial resumes: 9 goes to 4, 10 to 6, and 8 back to 0. Input ends up open only in the
    // rows where both machines finish at 0.
    const Case kCases[] = {
        {0, 0, "StartOfDial", 8, 0, false},  {9, 0, "StartOfDial", 9, 0, false},
        {10, 0, "StartOfDial", 10, 0, false}, {8, 0, "EndOfDial", 0, 0, true},
        {9, 0, "EndOfDial", 4, 0, false},    {10, 0, "EndOfDial", 6, 0, false},
        {0, 6, "EndOfDial", 0, 0, true},     {0, 7, "EndOfDial", 0, 4, false},
        {0, 0, "endofdial", 0, 0, true},
    };
    OpenWorkshop();
    for (const Case& c : kCases) {
        Page().SetCombinationState(c.combination);
        Page().SetDecombinationState(c.decombination);
        // Input is opened before each word, so a closed input afterwards comes from the word
        // itself.
        Page().SetInputEnabled(true);
        f.hud.log.clear();
        EXPECT_EQ(Word(c.word), "hud") << c.word << " " << c.combination;
        EXPECT_EQ(f.hud.log, std::vector<std::string>{std::string("hud:") + c.word + "()"}) << "always passed on";
        EXPECT_EQ(Page().GetCombinationState(), c.combinationAfter) << c.word << " " << c.combination;
        EXPECT_EQ(Page().GetDecombinationState(), c.decombinationAfter) << c.word << " " << c.decombination;
        EXPECT_EQ(Page().IsInputEnabled(), c.inputAfter) << c.word << " " << c.combination;
    }
}

TEST_F(AtelierFormulaTest, TheWorkshopAnswersItsOwnWords)
{
    OpenWorkshop();
    TakeFromPile("Casque");
    struct Case {
        const char* word;
        const char* argument;
        const char* answer;
    };
    // Command words match in any case, as isinatelier shows, but object names do not: casque is
    // not Casque. Removing an object that is not there still answers 1, and an unknown word gets
    // the HUD's answer.
    const Case kCases[] = {
        {"isinatelier", "", "1"},
        {"HasDraggedItem", "", "1"},
        {"IsDraggedItem", "Casque", "1"},
        {"IsDraggedItem", "casque", "0"},
        {"IsDraggedItemAObjectOfClass", "@Casques", "1"},
        {"IsDraggedItemAObjectOfClass", "@Cordes", "0"},
        {"IsCursorVisible", "", "1"},
        {"IsAtelierBusy", "", "0"},
        {"RemoveItemFromInventory", "Nulle part", "1"},
        {"SomethingElse", "x", "hud"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Word(c.word, c.argument), c.answer) << c.word << " " << c.argument;
    EXPECT_EQ(inventory.GetHand().name, "Casque");

    struct Button {
        const char* word;
        const char* argument;
        const char* widget;
        bool enabled;
    };
    // These words switch the button and are still passed on, so the answer is the HUD's. A
    // non-zero number enables; "0" and an empty argument disable.
    const Button kButtons[] = {
        {"EnableKnotButton", "10", "Noeuds", true}, {"EnableKnotButton", "0", "Noeuds", false},
        {"EnableKnotButton", "", "Noeuds", false},  {"EnableMapButton", "1", "Carte", true},
    };
    for (const Button& b : kButtons) {
        f.hud.log.clear();
        EXPECT_EQ(Word(b.word, b.argument), "hud");
        EXPECT_EQ(f.Named(b.widget)->IsEnabled(), b.enabled) << b.word << " " << b.argument;
    }
    Word("DisableMenuButtons");
    for (const char* name : {"Menu", "Bricolage", "Noeuds", "Carte", "Enigme"})
        EXPECT_FALSE(f.Named(name)->IsEnabled()) << name;
    EXPECT_TRUE(f.Named("Objectifs")->IsEnabled());

    // The object is in the hand, not in a cell or on the pile. Removing it must also give the
    // cursor its normal shape back.
    EXPECT_EQ(Word("RemoveItemFromInventory", "Casque"), "1");
    EXPECT_TRUE(inventory.GetHand().name.empty());
    EXPECT_EQ(Page().GetCursorKind(), CAtelierInterface::kCursorNormal);
    inventory.AddObjectToHolding("Corde", -1);
    inventory.AddObjectToHolding("Corde", -1);
    // One call removes both ropes. No frame is run before the checks, so the word itself has to
    // refresh the slot.
    EXPECT_EQ(Word("RemoveItemsFromInventory", "Corde"), "1");
    EXPECT_TRUE(inventory.GetHolding().empty());
    EXPECT_EQ(Page().GetHoldingSlot(0)->GetName(), "voidcaph(0)");
}

}  // namespace
