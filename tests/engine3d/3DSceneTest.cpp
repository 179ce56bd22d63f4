/*
 * Checks how a scene is built from a database file and how rays are picked against it. The tests
 * fill a database in memory, write it to a temporary folder and load it back through the scene, so
 * reading the file is part of what they cover. The display, log and trace are global, and the
 * fixture sets them up before each test and puts them back after it. Picking needs one more step
 * after loading, the building of the collision meshes, which fills a group of its own.
 */
#include "engine3d/3DScene.h"
#include "framework/Display.h"
#include "framework/Exception.h"
#include "framework/Log.h"
#include "framework/RecordingDevice.h"
#include "tests/support/SyntheticScene.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TgaFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Kept outside the fixture because the trace function is a lambda without captures and can reach
// only a global. SetUp empties it, so each test sees its own lines.
std::string g_trace;

// Scenes load from files in a folder, on a recording device; the trace is
// kept.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&m_device, 640, 480);
        g_trace.clear();
        m_previousTrace = SetTraceFunction([](const char* text) { g_trace += text; });
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("engine.log").c_str(), true, false);
    }
    void TearDown() override
    {
        // The log lies in the temporary folder and the display holds a pointer to the recording
        // device. Both are let go here, before the fixture's members are destroyed.
        CreateLog("", false, false);
        SetLoggingEnabled(false);
        SetTraceFunction(m_previousTrace);
        CDisplay::AttachDevice(nullptr, 0, 0);
    }

    // Returns the path for the scene to load. The bytes pass through a string built from a range,
    // so zero bytes in them are kept.
    std::string Write(const CSceneDatabase& db, const std::string& name = "scene.db")
    {
        const std::vector<uint8_t> bytes = db.SaveToBytes();
        return m_folder.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // A picture of two by two pixels as file bytes. The colour-mapped form ignores depth: its
    // pixels are 8-bit indices into a palette of two 24-bit colours.
    static std::string Tga(uint8_t depth, bool colourMapped = false)
    {
        STgaFixture tga;
        tga.width = tga.height = 2;
        tga.pixelDepth = colourMapped ? 8 : depth;
        tga.pixels = {0, 1, 0xFF00FF00, 0x80FFFFFF};
        if (colourMapped) {
            tga.imageType = 1;
            tga.colorMapType = 1;
            tga.colorMapEntrySize = 24;
            tga.colorMap = {0xFF0000, 0x00FF00};
            tga.pixels = {0, 1, 1, 0};
        }
        return WriteTgaFixture(tga);
    }
    std::string Log() const { return m_folder.Read("engine.log"); }

    CTemporaryFolder m_folder;
    CRecordingDevice m_device{2};
    TraceFunction m_previousTrace = nullptr;
};

// The names come in the group's own order, so comparing them checks the order of the objects as
// well.
std::vector<std::string> Names(const C3DObjectGroup& group)
{
    std::vector<std::string> names;
    for (const C3DObject& object : group.objects)
        names.push_back(object.name);
    return names;
}

}  // namespace

TEST_F(SceneTest, ObjectsAndTracksFollowTheHierarchyAndTheSkinSetting)
{
    for (const bool skin : {true, false}) {
        // Built anew in each round, because the changes below would otherwise carry over from one
        // skin setting to the next.
        CSceneDatabase db = BuildSyntheticScene();
        if (!skin)
            db.environment.erase("skin");
        // A track is found by the name of the object. The copy gives the object "Strip" a track,
        // and its 99 frames show which animation sets the scene's length.
        db.animations["Strip"] = db.animations["Walk"];
        db.animations["Strip"].frameCount = 99;
        m_folder.Write("crate.tga", Tga(24));
        C3DScene scene;
        scene.Load(Write(db), nullptr);
        SCOPED_TRACE(skin);
        EXPECT_EQ(Names(scene.mainGroup), (std::vector<std::string>{"Cube", "Ground", "Strip"}));
        // A child of a rejected node hangs from the group's root.
        EXPECT_EQ(scene.mainGroup.objects[2].frame.Parent(), &scene.mainGroup.root);
        // The tracks run parallel to the objects: one entry for each, null where no animation
        // bears the object's name.
        EXPECT_EQ(scene.mainTracks, (std::vector<const CAnimationTrack*>{nullptr, nullptr, &scene.tracks.at("Strip")}));
        // With the setting the skin group holds the mesh objects and the skeleton; without it just
        // the skeleton's nodes.
        const std::vector<std::string> skinNames =
            skin ? std::vector<std::string>{"Cube", "Ground", "Skeleton", "Bone1", "Bone2", "Strip"}
                 : std::vector<std::string>{"Skeleton", "Bone1", "Bone2"};
        EXPECT_EQ(Names(scene.skinGroup), skinNames);
        EXPECT_EQ(scene.skinTracks.size(), skinNames.size());
        // The object list is the skin group in both rounds, even when it holds no mesh objects.
        EXPECT_EQ(&scene.GetObjectList(), &scene.skinGroup);
        ASSERT_NE(scene.FindObject("Bone2"), nullptr);
        EXPECT_EQ(scene.FindObject("Bone2")->frame.WorldPosition(), C3DVector(10, 0, 0));
        EXPECT_EQ(scene.FindObject("Nothing"), nullptr);
        EXPECT_EQ(scene.animationLength, 99.0f);  // "Strip" comes first
        // The key is there in the second round too, although it was erased before saving, so
        // loading leaves an entry for it.
        EXPECT_EQ(scene.database.environment.count("skin"), 1u);
        ASSERT_EQ(scene.cameras.size(), 1u);
        EXPECT_EQ(scene.currentCamera, &scene.cameras[0]);
        EXPECT_EQ(scene.lastLight, &scene.lights.back());
        EXPECT_EQ(scene.lights.size(), 2u);
        // The skinned strip is bound to the skin group and has its buffers.
        EXPECT_TRUE(scene.meshes.at("Strip").mesh.flags & CMesh::kSkinned);
        EXPECT_TRUE(scene.meshes.at("Strip").mesh.vertexBuffer);
        EXPECT_EQ(scene.meshes.at("Cube").groupMaterials,
                  (std::vector<const CMaterial*>{&scene.materials.at("Crate").material}));
        // Around the meshes of the object list: none in the skeleton alone.
        EXPECT_EQ(scene.bounds.radius > 0.0f, skin);
    }
}

TEST_F(SceneTest, AFileWithoutHierarchyGivesAnObjectPerMeshUnderTheWorld)
{
    CSceneDatabase db = BuildSyntheticScene();
    db.hierarchy.clear();
    C3DScene scene;
    // The synthetic scene has a single camera, so index 3 is past the end and has to give no
    // current camera.
    scene.currentCameraIndex = 3;
    scene.Load(Write(db), nullptr);
    EXPECT_EQ(Names(scene.mainGroup), (std::vector<std::string>{"Cube", "Ground", "Strip"}));
    // Without nodes the objects hang directly from the world's root, not from the group's root as
    // in the test above.
    EXPECT_EQ(scene.mainGroup.objects[0].frame.Parent(), &CFrame::Root());
    EXPECT_EQ(scene.currentCamera, nullptr);
    EXPECT_EQ(scene.animationLength, 0.0f);
}

TEST_F(SceneTest, LoadingTwiceKeepsEveryFrameAndAnUnreadableFileBuildsNothing)
{
    m_folder.Write("crate.tga", Tga(24));
    C3DScene scene;
    const std::string file = Write(BuildSyntheticScene());
    scene.Load(file, nullptr);
    // Kept across the second load to check that adding objects does not move those already there;
    // frames refer to their parents by address, so a move would break the hierarchy.
    C3DObject* first = &scene.mainGroup.objects.front();
    scene.Load(file, nullptr);
    EXPECT_EQ(&scene.mainGroup.objects.front(), first);
    EXPECT_EQ(first->frame.WorldPosition(), C3DVector(0, -1, 0));
    // The second load adds to the group and does not replace it: three objects become six.
    EXPECT_EQ(scene.mainGroup.objects.size(), 6u);

    std::vector<uint8_t> bytes = BuildSyntheticScene().SaveToBytes();
    // Changes the version stored in the file to 19, as the check on the refused database below
    // shows. The other tests here save with version 18.
    bytes[4] = 19;
    C3DScene refused;
    const std::string bad = m_folder.Write("bad.db", std::string(bytes.begin(), bytes.end()));
    EXPECT_THROW(refused.Load(bad, nullptr), Ondrel::CException);
    // The version is read before the refusal and stays in the database, but no mesh, object or
    // camera has been built from the file.
    EXPECT_TRUE(refused.meshes.empty() && refused.mainGroup.objects.empty() && refused.cameras.empty());
    EXPECT_EQ(refused.database.version, 19u);

    C3DScene unnamed;
    // Nothing was written under this name. The load returns without an exception and leaves the
    // database empty.
    unnamed.Load(m_folder.File("scene.txt"), nullptr);
    EXPECT_TRUE(unnamed.database.meshes.empty());
}

TEST_F(SceneTest, TexturesAreReadOnceAndMissingOnesAreCheckerboards)
{
    // An empty file string means that no file is written. Where read is false, a checkerboard of
    // 32 by 32 is expected in place of the 2 by 2 picture.
    struct Case {
        const char* name;
        std::string file;
        bool read;
        CPixelFormat format;
    };
    // The extension decides, in either case of letters: "picture.bmp" holds good TGA bytes and is
    // still not read. A leading "&" gives a 24-bit picture an alpha format. "short.tga" is cut to
    // 24 bytes, fewer than the 18 of the header and the 12 of its four pixels.
    const Case cases[] = {
        {"rgb.tga", Tga(24), true, CPixelFormat::kX8R8G8B8},
        {"argb.TGA", Tga(32), true, CPixelFormat::kA8R8G8B8},
        {"mapped.tga", Tga(8, true), true, CPixelFormat::kX8R8G8B8},
        {"&keyed.tga", Tga(24), true, CPixelFormat::kA8R8G8B8},
        {"picture.bmp", Tga(24), false, CPixelFormat::kX8R8G8B8},
        {"absent.tga", "", false, CPixelFormat::kX8R8G8B8},
        {"short.tga", Tga(24).substr(0, 24), false, CPixelFormat::kX8R8G8B8},
        {"../outside.tga", Tga(24), false, CPixelFormat::kX8R8G8B8},
    };
    CSceneDatabase db;
    for (const Case& c : cases) {
        if (!c.file.empty())
            m_folder.Write(std::string("scenes/") + c.name, c.file);
        DbMaterialRecord material;
        material.textureName = c.name;
        // Two materials name each texture, so the sixteen materials have to end up sharing eight
        // textures.
        db.materials[std::string("A") + c.name] = material;
        db.materials[std::string("B") + c.name] = material;
    }
    // The picture does exist one folder above the scene, so the checkerboard expected for it comes
    // from the path leading out of the scene's folder, not from an absent file.
    m_folder.Write("outside.tga", Tga(24));
    db.version = 18;
    C3DScene scene;
    scene.Load(Write(db, "scenes/scene.db"), nullptr);
    ASSERT_EQ(scene.textures.size(), std::size(cases));
    for (const Case& c : cases) {
        const Scene3D::C3DTexture& texture = scene.textures.at(c.name);
        EXPECT_EQ(texture.surface.format, c.format) << c.name;
        EXPECT_EQ(texture.surface.width, c.read ? 2 : 32) << c.name;
        // The trace reports a texture exactly when it was not read.
        EXPECT_EQ(g_trace.find(std::string("Missing : ") + c.name + "\n") != std::string::npos, !c.read) << c.name;
        EXPECT_EQ(scene.materials.at(std::string("A") + c.name).texture, &texture) << c.name;
        EXPECT_EQ(scene.materials.at(std::string("B") + c.name).texture, &texture) << c.name;
    }
}

TEST_F(SceneTest, PickingFindsTheNearestFrontFacingTriangle)
{
    CSceneDatabase db;
    db.version = 18;
    // Two floors facing up (-y), at y = 0 and y = -10, the upper one scaled.
    db.meshes["Floor"] = BuildGridMesh("Floor", 2, 2);
    db.hierarchy["Low"] = BuildNode("Low", "", {0, 0, 0}, "Floor");
    DbNodeRecord high = BuildNode("High", "", {0, -10, 0}, "Floor");
    high.scale = 2.0f;
    db.hierarchy["High"] = high;
    db.hierarchy["Twin"] = BuildNode("Twin", "", {0, 0, 0}, "Floor");
    C3DScene scene;
    scene.Load(Write(db), nullptr);
    // With an empty set of names no mesh is left out; the next test passes a name to limit it.
    scene.BuildCollisionMeshes({});
    ASSERT_EQ(scene.collisionGroup.objects.size(), 3u);

    // This segment passes well beside the floors. A miss gives null pointers and a zero point, so
    // callers have to test the object before they use its name.
    const C3DPick miss = scene.Pick({-50, -50, -50}, {-40, -50, -50}, 0.1f);
    EXPECT_EQ(miss.object, nullptr);
    EXPECT_EQ(miss.mesh, nullptr);
    EXPECT_EQ(miss.point, C3DVector());

    // Straight down from above: "High" is nearer in the world and in its own units.
    const C3DPick top = scene.Pick({5, -100, 5}, {5, 100, 5}, 0.1f);
    ASSERT_NE(top.object, nullptr);
    // "High" is 90 units below the start, or 45 in its own scaled units, against 100 for the two
    // floors at y = 0.
    EXPECT_EQ(top.object->name, "High");
    // The point is in world space: the floor's own height is moved by the node's -10.
    EXPECT_NEAR(top.point.y, -10.0f, 1e-4f);
    // From between the floors: "Low" and "Twin" are hit at one distance, the first found stays.
    const C3DPick between = scene.Pick({5, -5, 5}, {5, 100, 5}, 0.1f);
    ASSERT_NE(between.object, nullptr);
    EXPECT_EQ(between.object->name, "Low");
    // From below nothing faces the segment.
    EXPECT_EQ(scene.Pick({5, 100, 5}, {5, -100, 5}, 0.1f).object, nullptr);
    // The scaled object compares its distance in its own, halved, units: from
    // y = -30 "High" (20 away, 10 in its units) beats "Low" (30 away) ...
    // and from y = -25 it is 15 away (7.5 in its units) either way.
    EXPECT_EQ(scene.Pick({5, -30, 5}, {5, 100, 5}, 0.1f).object->name, "High");
}

// Picks see the collision group as it is at the time, also after its objects
// were changed by hand since the collision meshes were built.
TEST_F(SceneTest, PicksFollowTheCollisionGroupAsItIsNow)
{
    CSceneDatabase db;
    db.version = 18;
    db.meshes["Floor"] = BuildGridMesh("Floor", 2, 2);
    db.meshes["Cover"] = BuildGridMesh("Cover", 2, 2);
    db.hierarchy["A"] = BuildNode("A", "", {0, -10, 0}, "Cover");  // above the floor, no collision mesh
    db.hierarchy["B"] = BuildNode("B", "", {0, 0, 0}, "Floor");
    C3DScene scene;
    scene.Load(Write(db), nullptr);
    // Just "Floor" gets a collision mesh. "A" keeps its object in the group but has nothing to
    // hit.
    scene.BuildCollisionMeshes({"Floor"});
    ASSERT_EQ(scene.collisionGroup.objects.size(), 2u);
    // The removal below takes the last object, so "B" has to be there for it to take the floor.
    ASSERT_EQ(scene.collisionGroup.objects.back().name, "B");
    // The ray crosses the cover after 90 units and the floor after 100. Hitting "B" shows that the
    // cover was passed through.
    const C3DPick down = scene.Pick({5, -100, 5}, {5, 100, 5}, 0.1f);
    ASSERT_NE(down.object, nullptr);
    EXPECT_EQ(down.object->name, "B");
    // The floor taken out of the group: nothing is hit any more.
    scene.collisionGroup.objects.pop_back();
    EXPECT_EQ(scene.Pick({5, -100, 5}, {5, 100, 5}, 0.1f).object, nullptr);
    // Built again: the floor is back.
    scene.BuildCollisionMeshes({"Floor"});
    ASSERT_NE(scene.Pick({5, -100, 5}, {5, 100, 5}, 0.1f).object, nullptr);
    // An empty group is a plain miss for a pick, even though the collision meshes themselves have
    // been built.
    scene.collisionGroup.objects.clear();
    EXPECT_EQ(scene.Pick({5, -100, 5}, {5, 100, 5}, 0.1f).object, nullptr);
}

TEST_F(SceneTest, CollisionMeshesOfASetStillGiveAnObjectForEveryNode)
{
    CSceneDatabase db = BuildSyntheticScene();
    m_folder.Write("crate.tga", Tga(24));
    C3DScene scene;
    scene.Load(Write(db), nullptr);
    // The set limits the meshes, not the objects: nodes outside it, bones included, still get an
    // object, with a null mesh.
    scene.BuildCollisionMeshes({"Ground"});
    EXPECT_EQ(scene.collisionMeshes.size(), 1u);
    EXPECT_EQ(scene.collisionGroup.objects.size(), db.hierarchy.size());
    size_t withMesh = 0;
    for (const C3DObject& object : scene.collisionGroup.objects)
        withMesh += object.mesh ? 1 : 0;
    // Of all the objects only the one for "Ground" carries a mesh, which the size of the group
    // alone would not show.
    EXPECT_EQ(withMesh, 1u);
}

TEST_F(SceneTest, HostileHierarchiesAndCountsLoadInBoundedTime)
{
    CSceneDatabase db = BuildSyntheticScene();
    // "A" and "B" are each other's parent and "Self" is its own, so following parents upwards
    // without a check would never end. "Empty" has an empty name that equals its empty parent
    // name, which could be taken for a loop or for a root.
    db.hierarchy["A"] = BuildNode("A", "B", {});
    db.hierarchy["B"] = BuildNode("B", "A", {});
    db.hierarchy["Empty"] = DbNodeRecord();  // name and parent ""
    db.hierarchy["Self"] = BuildNode("Self", "Self", {});
    // Two nodes share the skinned strip: it is bound once and stays skinned.
    db.hierarchy["Strip2"] = BuildNode("Strip2", "", {}, "Strip");
    db.animations["Walk"].frameCount = -5;
    m_folder.Write("crate.tga", Tga(24));
    C3DScene scene;
    scene.Load(Write(db), nullptr);
    // The -5 frames are not taken over: the length falls back to 0 and the log says that it was
    // negative.
    EXPECT_EQ(scene.animationLength, 0.0f);
    const std::string log = Log();
    EXPECT_NE(log.find("longueur d'animation negative"), std::string::npos) << log;
    // The loops are broken and logged as nodes in their own ancestry, and the load still finishes.
    EXPECT_NE(log.find("dans sa propre ascendance"), std::string::npos) << log;
    const CMesh& strip = scene.meshes.at("Strip").mesh;
    EXPECT_TRUE(strip.flags & CMesh::kSkinned);
    ASSERT_TRUE(strip.vertexBuffer);
    // The vertex format still has its blend weights after the second node was bound to the same
    // mesh.
    EXPECT_EQ(strip.vertexBuffer->Format().BlendCount(), 2);
    // Collision building goes over the same nodes, so it has to come to an end on them too.
    scene.BuildCollisionMeshes({});
}
