/*
 * Writes scene database files into the test folder and checks how a decor and its items use them:
 * named frames for the decor, an animation track for a sprite item. Both helpers serialise a
 * CSceneDatabase and then patch its version byte, so one builder yields accepted files (18) and
 * refused ones (19). The table-driven tests reuse one decor or item for every row, so each row
 * must set up its own file and look only at the log text it added.
 */
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "engine3d/SceneDatabase.h"
#include "items/SpwItem.h"
#include "tests/core/LevelFixture.h"
#include "views3d/3DSceneManager.h"

namespace {

std::string DecorFile(uint32_t version, const C3DVector& warp)
{
    CSceneDatabase db;
    DbNodeRecord node;
    node.name = "warp001";
    node.position = warp;
    db.hierarchy["warp001"] = node;
    std::vector<uint8_t> bytes = db.SaveToBytes();
    // The version is patched after serialising, so a refused file differs from a good one in this
    // byte alone.
    bytes[4] = uint8_t(version);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The decor's frames come from "db\" + short name + ".db", else the bare
// short name; a missing or unreadable database leaves the decor without
// frames, with a log line.
TEST_F(ActiveLevelTest, DecorFramesComeFromTheDecorDatabase)
{
    // A null logged means the load must add nothing to the log.
    struct Case {
        const char* file;
        uint32_t version;
        bool found;
        const char* logged;
    };
    // The third row's file is valid but has a name that neither lookup tries. It also shows that
    // frames loaded by the rows before it are dropped when a load fails.
    const Case cases[] = {
        {"data/db/hall.db", 18, true, nullptr},
        {"data/hall", 18, true, nullptr},
        {"data/db/other.db", 18, false, "Erreur( CDecor \\ LoadFrames ) : probleme de chargement de db !"},
        {"data/db/hall.db", 19, false, "Erreur( C3DSceneManager \\ LoadDatabase ) : hall : Load, invalid .db file"},
    };
    for (const Case& c : cases) {
        m_folder.Write(c.file, DecorFile(c.version, {1, 2, 3}));
        // The log grows across rows, so only the text after this length belongs to the current
        // one.
        const size_t logBefore = Log().size();
        m_hall->LoadFrames();
        CFrame frame;
        EXPECT_EQ(m_hall->FindFrame("warp001", frame), c.found) << c.file;
        if (c.found)
            EXPECT_EQ(frame.WorldPosition(), C3DVector(1, 2, 3)) << c.file;
        const std::string log = Log().substr(logBefore);
        if (c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.file << log;
        else
            EXPECT_EQ(log, "") << c.file;
        // Without this, the hall.db of the first row would still be found in the second and third
        // and hide what they test.
        std::remove(m_folder.File(c.file).c_str());
    }
}

TEST_F(ActiveLevelTest, AnUnreadableDatabaseLeavesTheCallersDatabaseEmpty)
{
    m_folder.Write("data/db/broken.db", DecorFile(18, {}).substr(0, 20));
    CSceneDatabase database;
    // An entry put in beforehand shows that a failed load clears the caller's database and does
    // not merely leave it untouched.
    database.cameras["Old"] = DbCameraRecord();
    EXPECT_FALSE(m_core->Get3DSceneManager()->LoadDatabase("broken", database));
    EXPECT_TRUE(database.cameras.empty());
    EXPECT_TRUE(database.hierarchy.empty());
}

namespace {

// A database whose first animation moves along x by one unit a frame.
std::string TrackFile(uint32_t version, bool withAnimation)
{
    CSceneDatabase db;
    DbAnimationRecord walk;
    walk.name = "A";
    // Ten samples for frames 0 to 9, with x equal to the frame number: frame 3 lies at (3, 1, 2).
    for (int32_t frame = 0; frame < 10; ++frame)
        walk.positionSamples.push_back({frame, C3DVector(float(frame), 1, 2)});
    // Left out, the file is still a readable version 18 database, which separates a missing track
    // from a failed load.
    if (withAnimation)
        db.animations["A"] = walk;
    std::vector<uint8_t> bytes = db.SaveToBytes();
    bytes[4] = uint8_t(version);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// A sprite-world item without a decor frame takes the first animation of the
// database named after itself and the decor as its placement track.
TEST_F(ActiveLevelTest, SpriteWorldItemsFollowTheirDatabaseTrack)
{
    struct Case {
        const char* what;
        std::string file;
        bool decorFrame;
        bool follows;
        const char* logged;
    };
    const Case cases[] = {
        {"track", TrackFile(18, true), false, true, nullptr},
        {"decor frame wins", TrackFile(18, true), true, false, nullptr},
        {"no animation", TrackFile(18, false), false, false, nullptr},
        {"version 19", TrackFile(19, true), false, false, "Firehall : Load, invalid .db file"},
    };
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    auto* fire = dynamic_cast<CSpwItem*>(Scene("Warp_1")->FindItem("Fire"));
    ASSERT_NE(fire, nullptr);
    for (const Case& c : cases) {
        m_folder.Write("data/db/Firehall.db", c.file);
        CSceneDatabase frames;
        // The frame bears the item's name and keeps its default position, so an item placed by it
        // stays at the origin even though a track file exists.
        if (c.decorFrame)
            frames.hierarchy["Fire"].name = "Fire";
        m_hall->BuildFrames(frames);
        const size_t logBefore = Log().size();
        // Must follow both the file write and BuildFrames(), because the choice between decor
        // frame and track depends on them.
        fire->SetupPlacement();
        ASSERT_TRUE(fire->PlayAnim("Burn", -1, true));
        for (int32_t time = 0; time < 400; time += 50) {
            fire->Update(time);
            const int32_t frame = fire->GetCurrentAnimation()->currentFrame;
            // The expected place is worked out from the frame the animation actually shows, so the
            // test does not depend on its playing speed.
            const C3DVector expected = c.follows ? C3DVector(float(frame), 1, 2) : C3DVector();
            EXPECT_EQ(fire->GetWorldPosition(), expected) << c.what << " at " << time;
        }
        // Guards against an animation that never advances, which would let the position checks
        // pass without any movement along the track.
        EXPECT_GT(fire->GetCurrentAnimation()->currentFrame, 1) << c.what;
        const std::string log = Log().substr(logBefore);
        if (c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << log;
        else
            EXPECT_EQ(log, "") << c.what;
    }
}
