/*
 * Checks the scene database by turning records built in memory into .db bytes, loading them back
 * and comparing the result with what the format can carry. Bytes of old versions come from
 * CDbFileWriter::Write, which takes a file version that decides the sections and a record version
 * that decides the fields inside each record; SaveToBytes writes the newest version, 18. The
 * helpers below supply a filled database, the changes a save and load makes to it, and the message
 * of a refused file. The later tests skip the bytes and run the mesh and key upgrades and the text
 * dump directly on records.
 */
#include "engine3d/DbCodec.h"
#include "engine3d/SceneDatabase.h"
#include "framework/Exception.h"
#include "tests/support/DbFileWriter.h"
#include "tests/support/SyntheticScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using Bytes = std::vector<uint8_t>;

// Gives the 8 bytes that open a file: the marker FF 00 00 00, then the version as a little-endian
// 32-bit number. Tests append section data to it by hand.
Bytes Header(uint32_t version)
{
    CDbOutput out;
    out.WriteMarker();
    out.WriteU32(version);
    return out.Bytes();
}

// Loads into a fresh database and lets an exception escape, so a file refused by mistake fails the
// calling test. Use ReadError where refusal is expected.
CSceneDatabase Read(const Bytes& bytes)
{
    CSceneDatabase db;
    db.LoadFromBytes(bytes);
    return db;
}

// The message of the exception that reading bytes into db throws, or "".
std::string ReadError(const Bytes& bytes, CSceneDatabase& db)
{
    // The database belongs to the caller, so its state after a failed load can still be examined.
    // Exceptions of another type are not caught here and fail the test.
    try {
        db.LoadFromBytes(bytes);
    } catch (const Ondrel::CException& error) {
        return error.what();
    }
    return "";
}

// Looks at the nine sections but not at version, because a refused file can leave its version
// number behind in an otherwise empty database. A new section has to be added here too, or the
// tests for emptiness will not notice it.
bool AllEmpty(const CSceneDatabase& db)
{
    return db.environment.empty() && db.meshes.empty() && db.hierarchy.empty() && db.materials.empty() &&
           db.animations.empty() && db.cameras.empty() && db.lights.empty() && db.params.empty() && db.boxes.empty();
}

// Every section filled: the synthetic scene with prebuilt partitions, node
// lists, parameter and box records.
CSceneDatabase RichDatabase()
{
    // Starts from three meshes, six nodes and two animations that other tests count on; the lines
    // below fill existing records or add one parameter, one box and one environment entry. Adding
    // more entries changes the sizes expected per file version.
    CSceneDatabase db = BuildSyntheticScene();
    DbMeshRecord& strip = db.meshes["Strip"];
    strip.transform.SetTranslation({1, 2, 3});
    strip.vertexFormat0 = 0x211;
    strip.vertexFormat1 = 2;
    DbMeshPartition partition;
    CVertex vertex;
    vertex.position[0] = 1.5f;
    vertex.position[3] = 1.0f;
    vertex.normal[1] = -1.0f;
    vertex.texCoords[0][0] = 0.25f;
    vertex.blendWeights[0] = 0.75f;
    vertex.paletteIndices[1] = 3;
    partition.vertices = {vertex, CVertex()};
    partition.indexGroups = {{4, {0, 1, 1}}};
    partition.boneNames = {"Bone1"};
    // A filled list stands beside an empty one, so both a nested count above zero and a count of
    // zero go through the codec.
    strip.partitions = {{partition}, {}};
    DbNodeRecord& bone = db.hierarchy["Bone1"];
    bone.valueList = {1, 2};
    bone.pairList = {{0.5f, 1.5f}};
    // The empty string still takes five bytes when written, a length of 1 and the terminator, so
    // it must not vanish from the list.
    bone.stringList = {"a", ""};
    bone.shortList = {9};
    DbParamRecord param;
    param.name0 = "p";
    param.numbers[6] = 6.5f;
    param.value1 = -3;
    param.number7 = 7.25f;
    db.params["Param"] = param;
    DbBoxRecord box;
    box.value = 5;
    box.name3 = "corner";
    // The axes are not in x, y, z order, so a reader that swaps or resets them gives a different
    // box. The half extents 3, 4, 12 give a whole radius: the root of 9 + 16 + 144 is 13.
    box.box.Set({1, 2, 3}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 3, 4, 12);
    db.boxes["Box"] = box;
    // Bytes above 0x7F test the key order: compared as unsigned values, E9 sorts after any ASCII
    // letter, while as signed values it would sort first.
    db.environment["\xE9t\xE9"] = "summer";
    return db;
}

// Compares each member exactly, without tolerance, since the zeros come from default values and
// not from arithmetic.
bool IsZero(const COrientedBox& box)
{
    const C3DVector zero;
    return box.centre == zero && box.radius == 0.0f && box.axis[0] == zero && box.axis[1] == zero &&
           box.axis[2] == zero && box.halfExtent[0] == 0.0f && box.halfExtent[1] == 0.0f && box.halfExtent[2] == 0.0f;
}

// What Save then Load gives back of db.
CSceneDatabase Expected(CSceneDatabase db)
{
    // The parameter is a copy, so the caller's database stays untouched. Saving writes the newest
    // version whatever version the records were loaded from.
    db.version = CSceneDatabase::kNewestVersion;
    // Loading a newest-version file marks each mesh transform as valid, even where the saved
    // record lacked the flag.
    for (auto& [key, mesh] : db.meshes)
        mesh.flags |= kDbMeshTransformValid;
    // These two node fields do not survive a save, so they come back at their defaults.
    for (auto& [key, node] : db.hierarchy) {
        node.extraNames.clear();
        node.extraVector = C3DVector();
    }
    return db;
}

}  // namespace

// Pins exact bytes rather than a round trip, because a writer and reader that changed in the same
// way would still agree with each other.
TEST(SceneDatabaseFileTest, GoldenFilesOfTheSmallestCases)
{
    EXPECT_EQ(Header(0).size(), 8u);
    const CSceneDatabase v0 = Read(Header(0));
    EXPECT_EQ(v0.version, 0u);
    EXPECT_TRUE(AllEmpty(v0));

    // After the 8-byte header come zero counts for the sections version 1 knows; the loader must
    // not ask for the sections added later.
    const Bytes v1 = {0xFF, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const CSceneDatabase empty1 = Read(v1);
    EXPECT_EQ(empty1.version, 1u);
    EXPECT_TRUE(AllEmpty(empty1));

    Bytes saved = CSceneDatabase().SaveToBytes();
    Bytes expected = {0xFF, 0, 0, 0, 18, 0, 0, 0};
    // The 8 header bytes are followed by nine section counts of 4 bytes, all zero: 8 + 9 * 4 = 44.
    expected.resize(44, 0);
    EXPECT_EQ(saved, expected);

    CSceneDatabase skin;
    skin.environment["skin"] = "1";
    saved = skin.SaveToBytes();
    // Each length counts the terminating NUL, so "skin" is stored with 5 and "1" with 2. The entry
    // takes 4 + 5 + 4 + 2 = 15 bytes.
    const Bytes entry = {5, 0, 0, 0, 's', 'k', 'i', 'n', 0, 2, 0, 0, 0, '1', 0};
    ASSERT_EQ(saved.size(), 44u + entry.size());
    // The environment is the first section, so its entries begin at offset 12, after the header
    // and the 4-byte count, and this one ends at 12 + 15 = 27.
    EXPECT_EQ(Bytes(saved.begin() + 12, saved.begin() + 27), entry);

    CDbOutput emptyString;
    emptyString.WriteString("");
    EXPECT_EQ(emptyString.Bytes(), (Bytes{1, 0, 0, 0, 0}));
    CByteReader in(emptyString.Bytes());
    // Starts non-empty so that the read has to replace the old text, not just leave it alone.
    std::string text = "x";
    DbReadString(in, text);
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(text, "");
}

// The stored length decides how many bytes are consumed, while the text ends at the first NUL
// among them, so "a\0b" reads as "a". A missing terminator and a length of 0 are accepted; a
// length of -1 or one beyond the remaining bytes makes the reader fail.
TEST(SceneDatabaseFileTest, StringsEndAtTheirFirstNulOrTheirLength)
{
    struct Case {
        Bytes bytes;
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {{3, 0, 0, 0, 'a', 0, 'b'}, "a", true},
        {{2, 0, 0, 0, 'a', 'b'}, "ab", true},
        {{0, 0, 0, 0}, "", true},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "", false},
        {{5, 0, 0, 0, 'a'}, "", false},
    };
    for (const Case& c : cases) {
        CByteReader in(c.bytes);
        std::string text;
        DbReadString(in, text);
        EXPECT_EQ(in.Ok(), c.ok) << c.text;
        // The text is compared after a successful read alone; what a failed read leaves in it is
        // not part of the contract tested here.
        if (c.ok)
            EXPECT_EQ(text, c.text);
    }
}

TEST(SceneDatabaseFileTest, ABoxGetsTheRadiusOfItsHalfExtents)
{
    CDbOutput out;
    COrientedBox box;
    box.Set({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 3, 4, 12);
    out.WriteBox(box);
    // Fifteen floats of 4 bytes: centre, three axes and half extents. The radius is not among
    // them, so the reader has to derive it from the half extents.
    EXPECT_EQ(out.Bytes().size(), 60u);
    CByteReader in(out.Bytes());
    COrientedBox read;
    DbReadBox(in, read);
    EXPECT_EQ(read.radius, 13.0f);
    EXPECT_EQ(read, box);
}

TEST(SceneDatabaseFileTest, KeysOfOldAnimationsCarryAFieldThatIsDropped)
{
    // The database holds one animation with one key and nothing else, so the two files can differ
    // in size by that key alone. Nodes, for example, also gain fields at record version 9 and
    // would spoil the subtraction.
    CSceneDatabase db;
    DbAnimationRecord animation;
    animation.name = "Turn";
    DbRotationKey key;
    key.frame = 3;
    key.value = CQuaternion(0, 0, 1, 0);
    key.controlIn = CQuaternion(0.5f, 0, 0, 0.5f);
    key.spare = 9;
    key.tcb.tension = 0.5f;
    animation.rotationKeys = {key};
    db.animations["Turn"] = animation;
    const Bytes old = CDbFileWriter::Write(db, 2, 8);
    const Bytes newer = CDbFileWriter::Write(db, 2, 9);
    // A key takes 92 bytes up to record version 8 and 76 from version 9, so the reader must skip
    // 16 bytes per old key or everything after it is misplaced.
    EXPECT_EQ(old.size() - newer.size(), 92u - 76u);
    EXPECT_EQ(Read(old).animations.at("Turn").rotationKeys, std::vector<DbRotationKey>{key});
    EXPECT_EQ(Read(newer).animations, Read(old).animations);
}

TEST(SceneDatabaseFileTest, EachFileVersionHoldsItsSections)
{
    const CSceneDatabase rich = RichDatabase();
    struct Case {
        uint32_t version;
        bool main, cameras, params, boxes;
    };
    // The rows sit on both sides of the steps: cameras and lights start at version 2, parameters
    // at 12 and boxes at 14. Version 0 has no sections at all.
    const Case cases[] = {
        {0, false, false, false, false}, {1, true, false, false, false},  {2, true, true, false, false},
        {5, true, true, false, false},   {8, true, true, false, false},   {11, true, true, false, false},
        {12, true, true, true, false},   {13, true, true, true, false},   {14, true, true, true, true},
        {17, true, true, true, true},
    };
    for (const Case& c : cases) {
        // The record version stays at 17, so a section can be absent only because of the file
        // version.
        const CSceneDatabase db = Read(CDbFileWriter::Write(rich, c.version, 17));
        EXPECT_EQ(db.version, c.version);
        EXPECT_EQ(db.meshes.size(), c.main ? 3u : 0u) << c.version;
        EXPECT_EQ(db.hierarchy.size(), c.main ? 6u : 0u) << c.version;
        EXPECT_EQ(db.animations.size(), c.main ? 2u : 0u) << c.version;
        EXPECT_EQ(db.environment.size(), c.main ? 2u : 0u) << c.version;
        EXPECT_EQ(db.cameras.size(), c.cameras ? 1u : 0u) << c.version;
        EXPECT_EQ(db.lights.size(), c.cameras ? 2u : 0u) << c.version;
        EXPECT_EQ(db.params.size(), c.params ? 1u : 0u) << c.version;
        EXPECT_EQ(db.boxes.size(), c.boxes ? 1u : 0u) << c.version;
        if (c.boxes)
            EXPECT_EQ(db.boxes.at("Box"), rich.boxes.at("Box"));
    }
}

TEST(SceneDatabaseFileTest, EachRecordVersionReadsWhatItStoresAndDefaultsTheRest)
{
    CSceneDatabase rich = RichDatabase();
    // These values differ from the defaults of 1.0 and 0, otherwise a field that was never read
    // would look the same as one that was.
    rich.materials["Crate"].factor = 0.5f;
    rich.hierarchy["Bone1"].type = 1;
    for (uint32_t rv = 0; rv <= 17; ++rv) {
        // Here the file version stays at 14, which has all sections, and the record version moves.
        // Each threshold below is the first record version that stores the field; below it the
        // field keeps its default.
        const CSceneDatabase db = Read(CDbFileWriter::Write(rich, 14, rv));
        const DbMaterialRecord& crate = db.materials.at("Crate");
        const DbNodeRecord& bone = db.hierarchy.at("Bone1");
        const DbMeshRecord& strip = db.meshes.at("Strip");
        const DbAnimationRecord& wave = db.animations.at("Wave");
        SCOPED_TRACE(rv);
        EXPECT_EQ(crate.textureName, rv >= 1 ? "crate.tga" : "");
        EXPECT_EQ(crate.factor, rv >= 4 ? 0.5f : 1.0f);
        EXPECT_EQ(bone.name, rv >= 1 ? "Bone1" : "");
        EXPECT_EQ(bone.type, rv >= 7 ? 1u : 0u);
        EXPECT_EQ(bone.valueList.size(), rv >= 9 ? 2u : 0u);
        EXPECT_EQ(bone.stringList.size(), rv >= 10 ? 2u : 0u);
        EXPECT_EQ(strip.positions.size(), rv >= 1 ? 6u : 0u);
        EXPECT_EQ(strip.materialFaceCounts.size(), rv >= 4 ? 1u : 0u);
        EXPECT_EQ(strip.cornerVertices.size(), rv >= 4 ? 12u : 0u);
        EXPECT_EQ(strip.edgePlanes.size(), rv >= 6 ? 12u : 0u);
        // Planes are expected from version 1 although old records do not supply them: the loader
        // rebuilds them from the triangles, and the result must equal the stored ones exactly.
        EXPECT_EQ(strip.facePlanes, rv >= 1 ? rich.meshes.at("Strip").facePlanes : std::vector<CPlane>{});
        EXPECT_EQ(strip.skinInfluences.size(), rv >= 12 ? 6u : 0u);
        EXPECT_EQ(strip.boneNames.size(), rv >= 4 ? 2u : 0u);
        // Older records come back without the flag, so code using the transform can tell that none
        // was stored.
        EXPECT_EQ(strip.flags, rv >= 17 ? kDbMeshTransformValid : 0u);
        EXPECT_EQ(IsZero(strip.box), rv == 0);
        EXPECT_EQ(wave.rotationKeys, rv >= 1 ? rich.animations.at("Wave").rotationKeys : std::vector<DbRotationKey>{});
        EXPECT_EQ(wave.events.size(), rv >= 4 ? 1u : 0u);
        EXPECT_EQ(db.animations.at("Walk").positionSamples.size(), rv >= 11 ? 4u : 0u);
        EXPECT_EQ(db.params.at("Param").number7, rv >= 15 ? 7.25f : 0.0f);
    }
}

TEST(SceneDatabaseFileTest, AMeshRecordThatStoresNoBoxWritesBackZeros)
{
    CSceneDatabase db;
    db.meshes["Empty"] = DbMeshRecord();
    // Saving after the load exposes any box member left unset: its bytes would differ from those
    // of a default record.
    const Bytes saved = Read(CDbFileWriter::Write(db, 14, 0)).SaveToBytes();
    CSceneDatabase fresh;
    fresh.meshes["Empty"] = DbMeshRecord();
    EXPECT_EQ(saved, fresh.SaveToBytes());
    EXPECT_TRUE(IsZero(Read(saved).meshes.at("Empty").box));
}

TEST(SceneDatabaseFileTest, OldMeshesGetFacePlanesThroughTheirFirstCorner)
{
    CSceneDatabase db;
    DbMeshRecord mesh = BuildMeshRecord("Tri", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {0, 1, 2}, {0}, {"m"});
    // A deliberately wrong distance: were it read, the result would be 99 and not 5.
    mesh.facePlanes[0].distance = 99.0f;  // stored planes are not read by old records
    db.meshes["Tri"] = mesh;
    const DbMeshRecord read = Read(CDbFileWriter::Write(db, 2, 5)).meshes.at("Tri");
    ASSERT_EQ(read.facePlanes.size(), 1u);
    // The edges (1,0,0) and (0,1,0) from the first corner have the cross product (0,0,1), and its
    // dot product with that corner (0,0,5) gives the distance 5.
    EXPECT_EQ(read.facePlanes[0].normal, C3DVector(0, 0, 1));
    EXPECT_EQ(read.facePlanes[0].distance, 5.0f);
    EXPECT_TRUE(read.edgePlanes.empty());
}

TEST(SceneDatabaseFileTest, SavedDatabasesReadBackEqual)
{
    const CSceneDatabase rich = RichDatabase();
    std::stringstream stream;
    ASSERT_TRUE(rich.SaveToStream(stream));
    CSceneDatabase read;
    read.LoadFromStream(stream);
    EXPECT_EQ(read, Expected(rich));
    // The bytes agree although the loaded records differ from the originals in the fields Expected
    // adjusts, so a second save loses nothing more.
    EXPECT_EQ(read.SaveToBytes(), rich.SaveToBytes());
    // Keys in unsigned byte order: the accented key comes last.
    EXPECT_EQ(read.environment.rbegin()->first, "\xE9t\xE9");

    // An old file saved reads back as the same records, without its obsolete section.
    const CSceneDatabase old = Read(CDbFileWriter::Write(rich, 3, 17));
    EXPECT_EQ(Read(old.SaveToBytes()), Expected(old));
}

TEST(SceneDatabaseFileTest, LoadWithoutClearMergesAndLoadFromStreamReplaces)
{
    CSceneDatabase first;
    first.meshes["Shared"] = BuildMeshRecord("First", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0}, {"m"});
    // A copy under another key, absent from the second file, which shows whether loading keeps
    // entries the file does not mention.
    first.meshes["OnlyFirst"] = first.meshes["Shared"];
    first.boxes["Box"] = DbBoxRecord();
    CSceneDatabase second;
    second.meshes["Shared"] = BuildMeshRecord("Second", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 1, 2}, {0}, {"m"});
    const Bytes secondFile = CDbFileWriter::Write(second, 2, 17);

    CSceneDatabase merged = Read(first.SaveToBytes());
    // The static Load merges: an equal key takes the file's record, other keys stay, and the
    // version becomes the file's. The box survives since a version 2 file has no box section.
    CSceneDatabase::Load(std::span<const uint8_t>(secondFile), merged);
    EXPECT_EQ(merged.version, 2u);
    EXPECT_EQ(merged.meshes.at("Shared").name, "Second");
    EXPECT_EQ(merged.meshes.count("OnlyFirst"), 1u);
    EXPECT_EQ(merged.boxes.size(), 1u);

    // The member function clears first, so entries known only to the old contents disappear.
    merged.LoadFromBytes(secondFile);
    EXPECT_EQ(merged.meshes.size(), 1u);
    EXPECT_TRUE(merged.boxes.empty());
}

TEST(SceneDatabaseFileTest, VersionsAboveTheNewestAreRefusedBeforeAnyChange)
{
    // 19 is the first version past the newest, and 0xFFFFFFFF would pass a signed comparison as
    // -1.
    for (const uint32_t version : {19u, 0xFFFFFFFFu}) {
        CSceneDatabase db = RichDatabase();
        const CSceneDatabase before = db;
        Bytes file = Header(version);
        // The zeros give the file room for empty sections, so it is the version and not a lack of
        // data that causes the refusal.
        file.resize(200, 0);
        try {
            CSceneDatabase::Load(std::span<const uint8_t>(file), db);
            ADD_FAILURE() << version;
        } catch (const Ondrel::CException& error) {
            EXPECT_STREQ(error.what(), "Load, invalid .db file");
        }
        // The version is stored before it is judged, so the caller can see which one was refused.
        // It is restored next so that the comparison covers everything else.
        EXPECT_EQ(db.version, version);
        db.version = before.version;
        EXPECT_EQ(db, before);
        // Through LoadFromBytes the same refusal leaves no sections, because clearing happens
        // before the file is examined.
        EXPECT_EQ(ReadError(file, db), "Load, invalid .db file");
        EXPECT_TRUE(AllEmpty(db));
    }
}

// Every cut of a rich file fails cleanly and leaves the database as it was.
TEST(SceneDatabaseFileTest, AFileCutAnywhereIsRefused)
{
    // SaveToBytes supplies version 18; the file writer supplies the older two, with equal file and
    // record versions.
    for (const uint32_t fileVersion : {5u, 17u, 18u}) {
        const Bytes whole = fileVersion == 18 ? RichDatabase().SaveToBytes()
                                              : CDbFileWriter::Write(RichDatabase(), fileVersion, fileVersion);
        // Covers each proper prefix, from no bytes at all up to one byte short. The whole file is
        // left out since it loads.
        for (size_t size = 0; size < whole.size(); ++size) {
            CSceneDatabase db;
            // This entry reveals both kinds of damage: clearing would leave no cameras, and
            // merging the sections read before the cut would add the file's own. Load must
            // therefore finish parsing before it touches the target.
            db.cameras["Kept"] = DbCameraRecord();
            const Bytes cut(whole.begin(), whole.begin() + size);
            try {
                CSceneDatabase::Load(std::span<const uint8_t>(cut), db);
                ADD_FAILURE() << "version " << fileVersion << " cut at " << size;
            } catch (const Ondrel::CException& error) {
                EXPECT_STREQ(error.what(), "Load, invalid .db file");
            }
            // ASSERT stops at the first bad cut; otherwise one mistake could be reported for
            // thousands of sizes.
            ASSERT_EQ(db.cameras.size(), 1u) << size;
            ASSERT_TRUE(db.meshes.empty()) << size;
        }
    }
}

TEST(SceneDatabaseFileTest, NegativeAndHugeCountsAreRefused)
{
    // The negative and the huge count must not be turned into an allocation or a loop, and 1000 is
    // a sensible number that the few bytes left cannot hold.
    const int32_t counts[] = {-1, INT32_MIN, 0x7FFFFFFF, 1000};
    for (const int32_t count : counts) {
        // A section count, a list count inside a record and a string length.
        Bytes section = Header(1);
        CDbOutput out;
        out.WriteI32(count);
        section.insert(section.end(), out.Bytes().begin(), out.Bytes().end());
        section.resize(section.size() + 16, 0);
        CSceneDatabase db;
        EXPECT_EQ(ReadError(section, db), "Load, invalid .db file") << count;

        // Written field by field up to the position count. The fields before it must match the
        // version 1 layout exactly, or the refusal would come from an earlier field and the count
        // would go untested.
        CDbOutput mesh;
        mesh.WriteMarker();
        mesh.WriteU32(1);
        mesh.WriteI32(0);  // environment
        mesh.WriteI32(1);
        mesh.WriteString("m");
        mesh.WriteU32(1);
        mesh.WriteString("m");
        mesh.WriteString("");
        mesh.WriteBox(COrientedBox());
        for (int i = 0; i < 3; ++i)
            mesh.WriteI32(0);
        mesh.WriteI32(0);  // material names
        mesh.WriteI32(count);  // positions
        // Leaves 64 bytes, while 1000 positions of three floats need 12000, so even the modest
        // count must be refused.
        mesh.Bytes().resize(mesh.Bytes().size() + 64, 0);
        EXPECT_EQ(ReadError(mesh.Bytes(), db), "Load, invalid .db file") << count;
        EXPECT_TRUE(AllEmpty(db));
    }
}

TEST(SceneDatabaseUpgradeTest, OnePositionSharedByTwoMaterialsGivesTwoRenderVertices)
{
    struct Case {
        float normalOffset;
        size_t normals;
        uint16_t secondNormalOfPosition0;
    };
    // Squared normal differences of 0 and of 0.002.
    const Case cases[] = {{0.0f, 5, 0}, {std::sqrt(0.002f), 6, 3}};
    for (const Case& c : cases) {
        DbMeshRecord mesh;
        mesh.materialNames = {"a", "b"};
        mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
        mesh.indices = {0, 1, 2, 0, 3, 4};
        mesh.faceMaterials = {0, 1};
        mesh.faceCount = 2;
        mesh.indexCount = 6;
        mesh.vertexCount = 5;
        mesh.cornerNormals.assign(6, C3DVector(0, 0, 1));
        // Tilts the three corners of the second triangle alone, so position 0 is met with two
        // different normals.
        for (int k = 3; k < 6; ++k)
            mesh.cornerNormals[k].x = c.normalOffset;
        CSceneDatabase::PrepareMesh(mesh);
        EXPECT_EQ(mesh.materialFaceCounts, (std::vector<uint16_t>{1, 1}));
        EXPECT_EQ(mesh.materialVertexCounts, (std::vector<uint16_t>{3, 3}));
        // A render vertex belongs to one material, so position 0 appears twice, as vertices 0 and
        // 3. The corner list below then names render vertices instead of positions.
        EXPECT_EQ(mesh.vertexPositions, (std::vector<uint16_t>{0, 1, 2, 0, 3, 4}));
        EXPECT_EQ(mesh.cornerVertices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(mesh.normals.size(), c.normals) << c.normalOffset;
        EXPECT_EQ(mesh.vertexNormals[0], 0);
        EXPECT_EQ(mesh.vertexNormals[3], c.secondNormalOfPosition0) << c.normalOffset;
        // The corner normals are input to the preparation and are emptied once the indexed normals
        // exist.
        EXPECT_TRUE(mesh.cornerNormals.empty());
    }
}

TEST(SceneDatabaseUpgradeTest, UnreferencedPositionsAreDroppedAndPlanesRebuilt)
{
    DbMeshRecord mesh;
    // The first and last positions are used by no triangle. Dropping the first moves the others
    // down by one, so the indices 1, 2, 3 must become 0, 1, 2 and the bone numbers must move with
    // their positions.
    mesh.positions = {{9, 9, 9}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {7, 7, 7}};
    mesh.vertexBones = {0, 1, 2, 3, 4};
    mesh.indices = {1, 2, 3};
    mesh.vertexCount = 5;
    mesh.faceCount = 1;
    // The triangle lies at z = 2, so the distance 0 given here has to be replaced by 2.
    mesh.facePlanes = {{{0, 0, 1}, 0.0f}};
    CSceneDatabase::PrepareMesh(mesh);
    EXPECT_EQ(mesh.vertexCount, 3);
    EXPECT_EQ(mesh.positions, (std::vector<C3DVector>{{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}));
    EXPECT_EQ(mesh.vertexBones, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(mesh.indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(mesh.facePlanes[0].distance, 2.0f);
    ASSERT_EQ(mesh.edgePlanes.size(), 3u);
    // The triangle's inside is on the non-negative side of its edge planes.
    const C3DVector inside(0.25f, 0.25f, 2);
    for (const CPlane& plane : mesh.edgePlanes)
        EXPECT_GT(plane.SignedDistance(inside), 0.0f);
    // Runs last because it discards the planes checked above.
    CSceneDatabase::DropMeshBuildData(mesh);
    EXPECT_TRUE(mesh.facePlanes.empty() && mesh.edgePlanes.empty() && mesh.faceMaterials.empty());
}

TEST(SceneDatabaseUpgradeTest, KeyTangentsOfEvenKeysWithoutShapeAreHalfTheNeighbourDifference)
{
    DbAnimationRecord animation;
    for (int32_t i = 0; i < 3; ++i) {
        DbPositionKey key;
        key.frame = i * 10;
        // The values are 0, 1 and 4 at even frames, so the middle tangent is (4 - 0) / 2 = 2. The
        // ends have one neighbour each and give 2 and 6, twice the differences 1 and 3.
        key.value = C3DVector(float(i * i), 0, 0);
        animation.positionKeys.push_back(key);
    }
    CSceneDatabase::ComputeKeyTangents(animation);
    const DbPositionKey& inner = animation.positionKeys[1];
    EXPECT_EQ(inner.tangentIn, C3DVector(2, 0, 0));
    EXPECT_EQ(inner.tangentOut, C3DVector(2, 0, 0));
    EXPECT_EQ(animation.positionKeys[0].tangentOut, C3DVector(2, 0, 0));
    EXPECT_EQ(animation.positionKeys[2].tangentIn, C3DVector(6, 0, 0));

    // A single key of each kind is left alone.
    DbAnimationRecord single;
    single.rotationKeys.resize(1);
    single.positionKeys.resize(1);
    // A recognisable value, because without a neighbour there is nothing to compute from and an
    // overwrite would otherwise go unseen.
    single.positionKeys[0].tangentIn = C3DVector(5, 5, 5);
    const DbAnimationRecord before = single;
    CSceneDatabase::ComputeKeyTangents(single);
    EXPECT_EQ(single, before);

    // Rotation controls stay on the key's rotation for keys along one arc.
    DbAnimationRecord turn;
    for (int32_t i = 0; i < 3; ++i) {
        DbRotationKey key;
        key.frame = i * 10;
        // Turns of 0, 0.2 and 0.4 radians about z. The controls between them must also turn about
        // z, so x stays 0, and they must keep unit length.
        key.value = CQuaternion::FromAxisAngle({0, 0, 1}, 0.2f * float(i));
        turn.rotationKeys.push_back(key);
    }
    CSceneDatabase::ComputeKeyTangents(turn);
    for (const DbRotationKey& key : turn.rotationKeys) {
        EXPECT_NEAR(key.controlIn.x, 0.0f, 1e-6f);
        EXPECT_NEAR(CQuaternion::Dot(key.controlIn, key.controlIn), 1.0f, 1e-5f);
    }
}

TEST(SceneDatabaseUpgradeTest, BakedKeysDumpWithTheSameCounts)
{
    CSceneDatabase db = BuildSyntheticScene();
    std::ostringstream before;
    CSceneDatabase::Dump(before, db);
    db.Upgrade(1);
    std::ostringstream after;
    CSceneDatabase::Dump(after, db);
    // Before the upgrade the counts describe keys, afterwards baked samples; the dump line has to
    // read the same either way.
    EXPECT_NE(before.str().find("Wave : 40 frames, 3 r, 3 p, 3 s, 1 m\n"), std::string::npos) << before.str();
    EXPECT_NE(after.str().find("Wave : 40 frames, 3 r, 3 p, 3 s, 1 m\n"), std::string::npos) << after.str();
    const DbAnimationRecord& wave = db.animations.at("Wave");
    EXPECT_FALSE(wave.HasTcbKeys());
    EXPECT_EQ(wave.positionSamples[2].value, C3DVector(0, -20, 0));
    // Morph keys are not baked into samples and stay as they were.
    EXPECT_EQ(wave.morphKeys.size(), 1u);
    EXPECT_EQ(db.version, 18u);
    // The upgrade also drops the mesh build data, so planes must be used before it runs.
    EXPECT_TRUE(db.meshes.at("Cube").facePlanes.empty());
}

TEST(SceneDatabaseDumpTest, TextOfAnEnvironmentAndOfASkeletonRoot)
{
    const std::string rule = "\n" + std::string(80, '-') + "\n";
    CSceneDatabase db;
    db.version = 14;
    db.environment["skin"] = "1";
    std::ostringstream text;
    CSceneDatabase::Dump(text, db);
    // Comparing the whole text also proves that empty sections print nothing, not even a heading.
    EXPECT_EQ(text.str(), rule + "Environnement :\n\n.db version : 14\n\nskin : 1\n");

    DbNodeRecord root;
    root.name = "Root";
    root.type = 1;
    root.kindName = "skeleton";
    db.hierarchy["Root"] = root;
    std::ostringstream tree;
    // An empty parent name selects the roots, and 0 is the starting depth.
    CSceneDatabase::DumpHierarchy(tree, db, "", 0);
    EXPECT_EQ(tree.str(), "Root :  (s)  : skeleton \n");
}

TEST(SceneDatabaseDumpTest, SectionsOfTheSyntheticScene)
{
    CSceneDatabase db = BuildSyntheticScene();
    std::ostringstream text;
    CSceneDatabase::Dump(text, db);
    const std::string dump = text.str();
    // The hierarchy lines carry their indentation, two spaces per level, so they also check that
    // Bone2 hangs below Bone1 and Bone1 below Skeleton.
    for (const char* line : {"Crate : crate.tga tile 0.25\n", "Grass :  opacity 0\n", "Cube : 8 vertices, 12 faces\n",
                             "\n\n18 vertices, 18 faces\n", "Skeleton :  (s)  : skeleton \n",
                             "  Bone1 :  (s)  :  \n", "    Bone2 :  (s)  :  \n", "  Strip : Strip :  \n",
                             "Walk : 30 frames, 4 r, 4 p, 4 s, 0 m\n", "Cameras :\n\nCamera01\n",
                             "Omni01 - a : 16 16 16 255 - d : 255 255 255 255 - s : 128 128 128 255\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
}

TEST(SceneDatabaseDumpTest, ACycleOfParentNamesEnds)
{
    CSceneDatabase db;
    db.hierarchy["A"] = BuildNode("A", "B", {});
    db.hierarchy["B"] = BuildNode("B", "A", {});
    db.hierarchy["Self"] = BuildNode("Self", "Self", {});
    db.hierarchy["Empty"] = DbNodeRecord();  // name and parent ""
    std::ostringstream tree;
    CSceneDatabase::DumpHierarchy(tree, db, "A", 0);
    // Children of A are B, and children of B are A; there the walk must stop instead of descending
    // into A again.
    EXPECT_EQ(tree.str(), "B :  :  \n  A :  :  \n");
    std::ostringstream roots;
    CSceneDatabase::DumpHierarchy(roots, db, "", 0);
    // The empty node is its own parent, so it must print once and end. The others name a parent
    // that leads to no root, so they do not appear.
    EXPECT_EQ(roots.str(), "Empty :  :  \n");
}
