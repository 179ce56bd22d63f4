/*
 * Follows items, sounds and animation states while the level moves between decors and scenes. The
 * tests select a decor first and a scene after it, because the decor brings the sound manager that
 * a scene needs to become active. Leaving a scene hands its 3D items to the decor, where the next
 * scene may claim them, while its other items are destroyed. LiveTestItems counts the items still
 * in existence, so both leaks and early deletions show up as a wrong number.
 */
#include "core/Interface.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "items/SpwItem.h"
#include "sound/SoundManagerEx.h"
#include "tests/core/LevelFixture.h"

#include <algorithm>
#include <set>


TEST_F(ActiveLevelTest, SelectingTheCurrentDecorAgainChangesNothing)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    CSoundManagerEx* sounds = m_hall->GetSoundManager();
    ASSERT_TRUE(sounds);
    EXPECT_TRUE(m_core->IsSoundManagerRegistered(sounds));
    ASSERT_TRUE(m_core->GetInterface()->GetDecorSoundManager());
    EXPECT_EQ(*m_core->GetInterface()->GetDecorSoundManager(), sounds);
    // With a scene active, the next selection of Hall can be seen to leave it running; a real
    // decor change would deactivate it.
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    EXPECT_TRUE(m_core->SetCurDecor("Hall"));
    EXPECT_EQ(m_hall->GetSoundManager(), sounds);
    EXPECT_TRUE(Scene("Warp_1")->IsActive());
    EXPECT_FALSE(m_core->SetCurDecor("Cellar"));
    std::set<CSoundManagerEx*> expected = m_core->GetSoundManagers();
    ASSERT_TRUE(m_core->SetCurDecor("Garden"));
    EXPECT_EQ(m_hall->GetSoundManager(), nullptr);
    // The hall's manager went out with it and the garden's came in (the
    // garden's may well be given the freed one's address).
    CSoundManagerEx* garden = m_core->GetCurLevel()->FindDecor("Garden")->GetSoundManager();
    ASSERT_TRUE(garden);
    // The order matters when the garden's manager has the old address: inserting first and erasing
    // afterwards would take the new entry out again.
    expected.erase(sounds);
    expected.insert(garden);
    EXPECT_EQ(m_core->GetSoundManagers(), expected);
    EXPECT_FALSE(Scene("Warp_1")->IsActive());
    // The 3D items wait in the decor for its next scene.
    EXPECT_EQ(m_hall->GetCarriedItems().size(), 2u);
    EXPECT_EQ(LiveTestItems(), 2);
    // The two carried items belong to no scene by now, so destroying the levels has to delete them
    // through their decor.
    m_core->RunDestroyAllLevels();
    EXPECT_EQ(LiveTestItems(), 0);
    EXPECT_EQ(m_core->GetCurScene(), nullptr);
}

// The six live items are spread over one background, one sprite, two 3D items, one view and one
// other item. Searches by name distinguish case, so "door" finds nothing.
TEST_F(ActiveLevelTest, ActivationFilesItemsByKind)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    const CScene* scene = m_core->GetCurScene();
    ASSERT_EQ(scene, Scene("Warp_1"));
    ASSERT_TRUE(scene->GetBackground());
    EXPECT_EQ(scene->GetBackground()->GetName(), "Pano");
    ASSERT_EQ(scene->GetSpwItems().size(), 1u);
    EXPECT_EQ(scene->Get3DItems().size(), 2u);
    EXPECT_EQ(scene->GetViews().count("North"), 1u);
    ASSERT_EQ(scene->GetOtherItems().size(), 1u);
    EXPECT_EQ(scene->GetOtherItems()[0]->GetName(), "Door");
    EXPECT_EQ(m_core->FindItem("Door"), scene->GetOtherItems()[0]);
    EXPECT_EQ(m_core->FindItem("door"), nullptr);
    EXPECT_EQ(scene->FindItem("Pano"), scene->GetBackground());
    EXPECT_EQ(std::string(m_core->GetCurSceneName()), "Warp_1");
    EXPECT_EQ(std::string(m_core->GetCurDecorShortCut()), "hall");
    EXPECT_EQ(LiveTestItems(), 6);
}

TEST_F(ActiveLevelTest, SelectingTheCurrentSceneAgainRecreatesItsItems)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    const CItem* door = m_core->FindItem("Door");
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    EXPECT_TRUE(Scene("Warp_1")->IsActive());
    EXPECT_EQ(LiveTestItems(), 6);
    // The 3D items went to the decor and were taken back; the rest is new.
    EXPECT_TRUE(m_core->FindItem("Door"));
    // Taking an item back empties its slot but leaves the slot in the list, so the carried items
    // are counted as null entries and not by the size of the list.
    EXPECT_EQ(std::count(m_hall->GetCarriedItems().begin(), m_hall->GetCarriedItems().end(), nullptr),
              std::ptrdiff_t(m_hall->GetCarriedItems().size()));
    (void)door;
    // The name differs only in case, yet it is refused. The check comes before anything is
    // deactivated, so the current scene stays active.
    EXPECT_FALSE(m_core->SetCurScene("warp_1"));
    EXPECT_NE(Log().find("Erreur( CDecor \\ SetCurScene ) : Erreur scene warp_1 inexistant !"), std::string::npos);
    EXPECT_TRUE(Scene("Warp_1")->IsActive());
}

TEST_F(ActiveLevelTest, ThreeDItemsCarryToTheNextSceneAndLeftoversAreDeleted)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    CItem* hero = m_core->FindItem("Hero");
    ASSERT_TRUE(hero);
    ASSERT_TRUE(m_core->SetCurScene("Warp_2"));
    // The same pointer shows that Hero was handed over and not created anew. Guard has no place in
    // Warp_2, so it is deleted once the new scene has taken what it needs.
    EXPECT_EQ(m_core->FindItem("Hero"), hero);
    EXPECT_EQ(m_core->FindItem("Guard"), nullptr);
    // Hero, Exit and Torch live; Guard was deleted with the leftovers.
    EXPECT_EQ(LiveTestItems(), 3);
    for (const CItem* slot : m_hall->GetCarriedItems())
        EXPECT_EQ(slot, nullptr);
}

// On a scene change, a sound that both scenes use stays loaded, one that only the old scene used
// is dropped, and the decor's own wind.wav is left alone. The last is not among the scene sound
// names, which is why the first count is 2 and not 3.
TEST_F(ActiveLevelTest, SoundsOfTheItemsAreReconciledAcrossScenes)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    CSoundManagerEx* sounds = m_hall->GetSoundManager();
    EXPECT_TRUE(sounds->HasSound("step.wav"));
    EXPECT_TRUE(sounds->HasSound("creak.wav"));
    EXPECT_TRUE(sounds->HasSound("wind.wav"));
    EXPECT_EQ(m_hall->GetSceneSoundNames().size(), 2u);
    ASSERT_TRUE(m_core->SetCurScene("Warp_2"));
    EXPECT_TRUE(sounds->HasSound("step.wav"));
    EXPECT_FALSE(sounds->HasSound("creak.wav"));
    EXPECT_TRUE(sounds->HasSound("wind.wav"));
    EXPECT_EQ(m_hall->GetSceneSoundNames(), (std::map<std::string, std::string>{{"step.wav", "step.wav"}}));
    ASSERT_TRUE(m_core->SetCurDecor("Garden"));
    EXPECT_EQ(m_hall->GetSoundManager(), nullptr);
}

TEST_F(ActiveLevelTest, AnimationStatesOfRecurringKeysAreRestored)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    ASSERT_TRUE(Scene("Warp_1")->PlayAnimSprite("Fire", "Burn", 3));
    EXPECT_FALSE(Scene("Warp_1")->PlayAnimSprite("fire", "Burn", 3));
    EXPECT_EQ(Scene("Warp_1")->StopAnimSprite("Smoke"), -1);
    EXPECT_FALSE(Scene("Warp_1")->PauseAnimSprite("Smoke", true));
    // No item of the next scene has the key "zz", so this saved state must be discarded by the
    // change.
    m_hall->GetSavedAnimStates()["zz"] = SavedSpwState{"Old", 0, 0};
    ASSERT_TRUE(m_core->SetCurScene("Warp_2"));
    // Torch was never told to play. It takes over "Burn" from Fire of the previous scene because a
    // saved state is found by its key, not by the item's name.
    const auto* torch = dynamic_cast<const CSpwItem*>(m_core->FindItem("Torch"));
    ASSERT_TRUE(torch);
    EXPECT_EQ(torch->GetStateKey(), "abc");
    EXPECT_EQ(torch->GetCurrentAnim(), "Burn");
    EXPECT_EQ(m_hall->GetSavedAnimStates().count("zz"), 0u);
    EXPECT_NE(Log().find("Erreur( CScene \\ PlayAnimSprite ):Erreur Animation introuvable (fire Burn) !"),
              std::string::npos);
}

TEST_F(ActiveLevelTest, IgnoredItemsLeaveAtTheNextDrawAndComeBackAtTheEnd)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    CScene* scene = m_core->GetCurScene();
    // Ignoring an item only asks for a refresh. The item can still be found until Draw carries the
    // request out.
    m_core->AddIgnoredItem("Door");
    EXPECT_TRUE(m_core->IsSceneRefreshRequested());
    EXPECT_TRUE(m_core->FindItem("Door"));
    scene->Draw();
    EXPECT_FALSE(m_core->FindItem("Door"));
    EXPECT_FALSE(m_core->IsSceneRefreshRequested());
    // Both changes are made before a single Draw, which has to bring Door back and remove Fire in
    // the same refresh.
    m_core->AddIgnoredItem("Fire");
    m_core->RemoveIgnoredItem("Door");
    scene->Draw();
    EXPECT_TRUE(m_core->FindItem("Door"));
    EXPECT_FALSE(m_core->FindItem("Fire"));
    EXPECT_EQ(scene->GetSpwItems().size(), 0u);
}

// No decor was selected, so there is no sound manager. Activation has to stop before it creates
// any item, or the count would not be 0.
TEST_F(ActiveLevelTest, ASceneWithoutSoundManagerStaysInactive)
{
    CScene* scene = Scene("Warp_1");
    scene->Activate();
    EXPECT_FALSE(scene->IsActive());
    EXPECT_EQ(LiveTestItems(), 0);
    EXPECT_NE(Log().find("Erreur( CScene \\ Activate ):Erreur pointeur de sound-manager invalide !"), std::string::npos);
}

TEST_F(ActiveLevelTest, DecorAmbianceStartsOnceAndStopsWithTheDecor)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    EXPECT_FALSE(m_hall->IsAmbianceStarted());
    // The ambiance waits for the first scene and does not start with the decor. The change to
    // Warp_2 keeps the same owner, and only leaving the decor gives the sound up.
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    EXPECT_TRUE(m_hall->IsAmbianceStarted());
    EXPECT_EQ(CAmbiance::GetOwner("wind.wav"), &m_hall->GetAmbiance());
    ASSERT_TRUE(m_core->SetCurScene("Warp_2"));
    EXPECT_EQ(CAmbiance::GetOwner("wind.wav"), &m_hall->GetAmbiance());
    m_core->GetCurLevel()->DeactivateCurDecor();
    EXPECT_FALSE(m_hall->IsAmbianceStarted());
    EXPECT_EQ(CAmbiance::GetOwner("wind.wav"), nullptr);
}
