/*
 * Reads a binary .db file into the database's maps of named records. Load checks the version and
 * lets ReadFile go through the sections in file order; ReadSection then reads each key and passes
 * its record to the matching reader. Everything shares one CByteReader whose position is the only
 * guide to the layout, so each field must be read or skipped in exact order, even if it is not
 * kept. Record readers mostly do not test for errors themselves: ReadSection checks the reader
 * after each record and throws through Malformed.
 */
#include "engine3d/SceneDatabase.h"

#include "engine3d/DbCodec.h"
#include "framework/Exception.h"
#include "framework/Log.h"

#include <istream>

namespace {

constexpr char kInvalidFile[] = "Load, invalid .db file";
// Record versions at which fields appear or go.
constexpr uint32_t kKeysWithoutOldField = 9;
// Amount taken from a stream per read; it does not limit the file size.
constexpr size_t kChunkSize = 64 * 1024;

// Bytes of the fixed-size keys in the file, with and without the old field.
size_t RotationKeySize(uint32_t rv) { return rv < kKeysWithoutOldField ? 92 : 76; }
// Frame 4, value 12, old field 12 and tcb 20 make 48 bytes, or 36 without the old field. This must
// agree with what ReadScaleKey consumes.
size_t ScaleKeySize(uint32_t rv) { return rv < kKeysWithoutOldField ? 48 : 36; }
// Two tangents of 12 bytes each come on top of the scale key's layout: 48 + 24 = 72, or 60 without
// the old field.
size_t PositionKeySize(uint32_t rv) { return rv < kKeysWithoutOldField ? 72 : 60; }

// Five floats, 20 bytes, in file order. The order of these statements is the format, so swapping
// two would exchange their values without any error.
DbTcbParams ReadTcb(CByteReader& in)
{
    DbTcbParams tcb;
    tcb.continuity = in.ReadF32();
    tcb.bias = in.ReadF32();
    tcb.tension = in.ReadF32();
    tcb.easeIn = in.ReadF32();
    tcb.easeOut = in.ReadF32();
    return tcb;
}

void ReadRotationKey(CByteReader& in, DbRotationKey& key, uint32_t rv)
{
    key.frame = in.ReadI32();
    key.value = DbReadQuaternion(in);
    // Older records hold 16 more bytes here. They are stepped over, or the control values would be
    // read from the wrong place.
    if (rv < kKeysWithoutOldField)
        in.Skip(16);
    key.controlIn = DbReadQuaternion(in);
    key.controlOut = DbReadQuaternion(in);
    key.spare = in.ReadU32();
    key.tcb = ReadTcb(in);
}

void ReadScaleKey(CByteReader& in, DbScaleKey& key, uint32_t rv)
{
    key.frame = in.ReadI32();
    key.value = DbReadVector(in);
    if (rv < kKeysWithoutOldField)
        in.Skip(12);
    key.tcb = ReadTcb(in);
}

void ReadPositionKey(CByteReader& in, DbPositionKey& key, uint32_t rv)
{
    key.frame = in.ReadI32();
    key.value = DbReadVector(in);
    if (rv < kKeysWithoutOldField)
        in.Skip(12);
    key.tangentIn = DbReadVector(in);
    key.tangentOut = DbReadVector(in);
    key.tcb = ReadTcb(in);
}

// Here the name comes before the frame, the reverse of ReadEventKey.
void ReadMorphKey(CByteReader& in, DbMorphKey& key)
{
    DbReadString(in, key.name);
    key.frame = in.ReadI32();
    DbReadBlockList(in, key.positions);
    key.tcb = ReadTcb(in);
}

void ReadEventKey(CByteReader& in, DbEventKey& key)
{
    key.frame = in.ReadI32();
    DbReadString(in, key.name);
}

void ReadRotationSample(CByteReader& in, DbRotationSample& sample)
{
    sample.frame = in.ReadI32();
    sample.value = DbReadQuaternion(in);
}

void ReadVectorSample(CByteReader& in, DbVectorSample& sample)
{
    sample.frame = in.ReadI32();
    sample.value = DbReadVector(in);
}

// All the bones come first and then all the weights, not bone and weight in pairs.
void ReadSkinInfluence(CByteReader& in, DbSkinInfluence& influence)
{
    for (int32_t& bone : influence.bones)
        bone = in.ReadI32();
    for (float& weight : influence.weights)
        weight = in.ReadF32();
}

void ReadIndexGroup(CByteReader& in, DbIndexGroup& group)
{
    group.identifier = in.ReadU32();
    DbReadBlockList(in, group.indices);
}

void ReadPartition(CByteReader& in, DbMeshPartition& partition)
{
    DbReadEachList(in, partition.vertices, kDbVertexSize,
                   [](CByteReader& reader, CVertex& vertex) { vertex = DbReadVertex(reader); });
    DbReadEachList(in, partition.indexGroups, 8, ReadIndexGroup);
    DbReadStringList(in, partition.boneNames);
}

// A list of lists: the outer order is kept, and an inner list may be empty.
void ReadPartitionLists(CByteReader& in, std::vector<std::vector<DbMeshPartition>>& lists)
{
    DbReadEachList(in, lists, 4, [](CByteReader& reader, std::vector<DbMeshPartition>& list) {
        DbReadEachList(reader, list, 12, ReadPartition);
    });
}

// Steps over a list that is no longer kept. T matters only for its size: a count of 5 with
// uint16_t skips 10 bytes.
template <class T>
void SkipBlockList(CByteReader& in)
{
    const int32_t count = DbReadCount(in, sizeof(T));
    // A negative count must not reach the cast, which would turn it into a huge size.
    if (count >= 0)
        in.Skip(size_t(count) * sizeof(T));
}

// Face planes of an old mesh from its stored face normals: each through the
// face's first corner. Only faces whose normal and first corner exist get one.
void PlanesFromFaceNormals(DbMeshRecord& mesh, const std::vector<C3DVector>& faceNormals)
{
    const size_t faces = std::min(size_t(std::max(mesh.faceCount, 0)), faceNormals.size());
    mesh.facePlanes.clear();
    mesh.facePlanes.reserve(faces);
    for (size_t i = 0; i < faces; ++i) {
        // Stops at the first bad face rather than passing over it, so that plane i still belongs
        // to face i.
        if (3 * i >= mesh.indices.size() || mesh.indices[3 * i] >= mesh.positions.size())
            break;
        const C3DVector& n = faceNormals[i];
        // The distance follows from the corner: normal (0, 1, 0) through (3, 2, 5) gives 2.
        mesh.facePlanes.push_back({n, C3DVector::Dot(n, mesh.positions[mesh.indices[3 * i]])});
    }
}

// Does not return: it logs how far the reader got and throws, and callers count on that.
void Malformed(const CByteReader& in)
{
    LogMessage("Erreur( CSceneDatabase \\ Load ) : fichier .db invalide ou tronque (octet %zu) !\n", in.Position());
    throw Ondrel::CException(kInvalidFile);
}

void CheckRecord(const CByteReader& in)
{
    if (!in.Ok())
        Malformed(in);
}

// A section of records by key: an existing entry is read over.
template <class Record, class ReadOne>
void ReadSection(CByteReader& in, std::map<std::string, Record>& map, ReadOne readOne)
{
    // If the count itself cannot be read, the loop is skipped and the last check throws.
    const int32_t count = DbReadCount(in, 4);
    std::string key;
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        DbReadString(in, key);
        // Checked before map[key], so that a broken key does not create an entry.
        CheckRecord(in);
        // With a repeated key the later record is read into the earlier one, and fields it does
        // not carry keep their values.
        readOne(in, map[key]);
        CheckRecord(in);
    }
    CheckRecord(in);
}

void ReadEnvironment(CByteReader& in, std::map<std::string, std::string>& environment)
{
    ReadSection(in, environment, [](CByteReader& reader, std::string& value) { DbReadString(reader, value); });
}

// The entries are read in full just to move the reader past them, and are then dropped.
void SkipObsoleteMap(CByteReader& in)
{
    std::map<std::string, std::vector<uint32_t>> obsolete;
    ReadSection(in, obsolete, [](CByteReader& reader, std::vector<uint32_t>& list) { DbReadBlockList(reader, list); });
}

// The sections follow each other without any tag, so the file version alone decides which are
// present. Version 8 has the obsolete map and version 9 does not; version 14 has everything else.
// Version 0 holds no sections at all.
void ReadFile(CByteReader& in, CSceneDatabase& database)
{
    if (database.version >= 1) {
        ReadEnvironment(in, database.environment);
        ReadSection(in, database.meshes, CSceneDatabase::ReadMesh);
        ReadSection(in, database.hierarchy, CSceneDatabase::ReadNode);
        ReadSection(in, database.materials, CSceneDatabase::ReadMaterial);
        ReadSection(in, database.animations, CSceneDatabase::ReadAnimation);
    }
    if (database.version >= 2) {
        ReadSection(in, database.cameras, CSceneDatabase::ReadCamera);
        ReadSection(in, database.lights, CSceneDatabase::ReadLight);
    }
    if (database.version >= 3 && database.version <= 8)
        SkipObsoleteMap(in);
    if (database.version >= 12)
        ReadSection(in, database.params, CSceneDatabase::ReadMap12Value);
    if (database.version >= 14)
        ReadSection(in, database.boxes, CSceneDatabase::ReadMap14Value);
}

}  // namespace

// Adds to what the database already holds: records with new keys join the old ones. For a fresh
// start use LoadFromStream or LoadFromBytes, which clear first.
void CSceneDatabase::Load(std::span<const uint8_t> bytes, CSceneDatabase& database)
{
    CByteReader in(bytes);
    DbSkipMarker(in);
    const uint32_t version = in.ReadU32();
    if (!in.Ok())
        Malformed(in);
    database.version = version;
    // The layout of a newer file is unknown, so it is refused before any section is read.
    if (version > kNewestVersion)
        throw Ondrel::CException(kInvalidFile);
    // Read into a copy, so that a file found bad half-way changes nothing.
    CSceneDatabase result = database;
    // Throws on bad data, in which case the copy is dropped and the move below is not reached.
    ReadFile(in, result);
    database = std::move(result);
}

// Reads the stream to its end before parsing, so nothing is left in it for the caller.
void CSceneDatabase::Load(std::istream& stream, CSceneDatabase& database)
{
    std::vector<uint8_t> bytes;
    char chunk[kChunkSize];
    // The last, short read fails but still delivers bytes, hence the gcount test. 150,000 bytes
    // come as two chunks of 65,536 and one of 18,928; the next read gives 0 and ends the loop.
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0)
        bytes.insert(bytes.end(), chunk, chunk + stream.gcount());
    Load(std::span<const uint8_t>(bytes), database);
}

// Clears before loading, so after a failure the maps are empty rather than holding the previous
// scene.
void CSceneDatabase::LoadFromStream(std::istream& stream)
{
    Clear();
    Load(stream, *this);
}

void CSceneDatabase::LoadFromBytes(std::span<const uint8_t> bytes)
{
    Clear();
    Load(bytes, *this);
}

// Empties the maps but leaves version, which the next Load sets from the file.
void CSceneDatabase::Clear()
{
    environment.clear();
    meshes.clear();
    hierarchy.clear();
    materials.clear();
    animations.clear();
    cameras.clear();
    lights.clear();
    params.clear();
    boxes.clear();
}

// The record has its own version, rv, apart from the file's. Lists that were dropped over time are
// skipped where they stood, and values that old records lack are derived at the end, once
// everything has been read.
void CSceneDatabase::ReadMesh(CByteReader& in, DbMeshRecord& mesh)
{
    const uint32_t rv = in.ReadU32();
    // Version 0 has nothing after its number, so the mesh stays as it was.
    if (rv < 1)
        return;
    DbReadString(in, mesh.name);
    DbReadString(in, mesh.extraName);
    DbReadBox(in, mesh.box);
    mesh.vertexCount = in.ReadI32();
    mesh.faceCount = in.ReadI32();
    mesh.indexCount = in.ReadI32();
    DbReadStringList(in, mesh.materialNames);
    DbReadBlockList(in, mesh.positions);
    DbReadBlockList(in, mesh.valuesA);
    if (rv <= 7)
        SkipBlockList<uint16_t>(in);
    DbReadBlockList(in, mesh.faceMaterials);
    // Declared outside the condition because the planes are built from it only after positions and
    // indices are in.
    std::vector<C3DVector> faceNormals;
    if (rv <= 5)
        DbReadBlockList(in, faceNormals);
    DbReadBlockList(in, mesh.valuesB);
    DbReadBlockList(in, mesh.indices);
    DbReadBlockList(in, mesh.cornerColours);
    DbReadBlockList(in, mesh.cornerNormals);
    DbReadBlockList(in, mesh.uvSet0);
    DbReadBlockList(in, mesh.uvSet1);
    DbReadBlockList(in, mesh.uvSet2);
    DbReadBlockList(in, mesh.valuesC);
    if (rv <= 5)
        SkipBlockList<C3DVector>(in);
    if (rv >= 4) {
        DbReadBlockList(in, mesh.valuesD);
        DbReadBlockList(in, mesh.materialFaceCounts);
    }
    // This list lies between two parts that both need version 4, so their conditions cannot be
    // merged into one.
    if (rv == 4 || rv == 5)
        SkipBlockList<float>(in);
    if (rv >= 4) {
        DbReadStringList(in, mesh.boneNames);
        DbReadBlockList(in, mesh.vertexBones);
        DbReadBlockList(in, mesh.cornerVertices);
        DbReadBlockList(in, mesh.materialVertexCounts);
        DbReadBlockList(in, mesh.vertexPositions);
        DbReadBlockList(in, mesh.vertexNormals);
        DbReadBlockList(in, mesh.normals);
    }
    if (rv == 5)
        SkipBlockList<uint16_t>(in);
    // Planes are stored from version 6 on; up to version 5 the face planes are worked out below
    // from the normals.
    if (rv >= 6) {
        DbReadBlockList(in, mesh.facePlanes);
        DbReadBlockList(in, mesh.edgePlanes);
    }
    if (rv >= 12) {
        DbReadStringList(in, mesh.skinBoneNames);
        DbReadEachList(in, mesh.skinInfluences, sizeof(DbSkinInfluence), ReadSkinInfluence);
    }
    if (rv >= 17)
        mesh.transform = DbReadMatrix(in);
    if (rv >= 18) {
        mesh.vertexFormat0 = in.ReadU32();
        mesh.vertexFormat1 = in.ReadU32();
        ReadPartitionLists(in, mesh.partitions);
    }
    // Nothing is derived from half-read lists. ReadSection sees the same failed reader and throws.
    if (!in.Ok())
        return;
    if (rv <= 5)
        PlanesFromFaceNormals(mesh, faceNormals);
    // The skin's own bone names replace the general list, but only if there are some.
    if (rv >= 12 && !mesh.skinBoneNames.empty())
        mesh.boneNames = mesh.skinBoneNames;
    // Tells users of the record that transform came from the file.
    if (rv >= 17)
        mesh.flags |= kDbMeshTransformValid;
}

void CSceneDatabase::ReadNode(CByteReader& in, DbNodeRecord& node)
{
    const uint32_t rv = in.ReadU32();
    if (rv >= 1) {
        DbReadString(in, node.name);
        DbReadString(in, node.kindName);
        DbReadString(in, node.meshName);
        DbReadString(in, node.parentName);
        node.rotation = DbReadQuaternion(in);
        node.position = DbReadVector(in);
        node.scale = in.ReadF32();
    }
    // Set in both cases, so a node older than version 7 has type 0 and not a leftover value.
    node.type = rv >= 7 ? in.ReadU32() : 0;
    if (rv >= 9)
        DbReadBlockList(in, node.valueList);
    if (rv >= 10) {
        DbReadBlockList(in, node.pairList);
        DbReadStringList(in, node.stringList);
        DbReadBlockList(in, node.shortList);
    }
}

void CSceneDatabase::ReadMaterial(CByteReader& in, DbMaterialRecord& material)
{
    const uint32_t rv = in.ReadU32();
    if (rv >= 1) {
        // Seven strings in file order; the order in this list is the format.
        for (std::string* text : {&material.name, &material.string1, &material.textureName, &material.string3,
                                  &material.string4, &material.string5, &material.string6})
            DbReadString(in, *text);
        material.colour0 = in.ReadU32();
        material.colour1 = in.ReadU32();
        material.colour2 = in.ReadU32();
        material.colour3 = in.ReadU32();
        material.power = in.ReadF32();
        material.transparency = in.ReadF32();
        material.flags = in.ReadU32();
    }
    // Records before version 4 have no factor and take 1.
    material.factor = rv >= 4 ? in.ReadF32() : 1.0f;
}

// Key lists come first, then events from version 4 and samples from version 11. The sizes given to
// DbReadEachList depend on rv, as do the key readers.
void CSceneDatabase::ReadAnimation(CByteReader& in, DbAnimationRecord& animation)
{
    const uint32_t rv = in.ReadU32();
    if (rv < 1)
        return;
    DbReadString(in, animation.name);
    DbReadString(in, animation.extraName);
    animation.frameCount = in.ReadI32();
    // The lambda carries rv along, since the list reader passes on only the byte reader and the
    // key.
    DbReadEachList(in, animation.rotationKeys, RotationKeySize(rv),
                   [rv](CByteReader& reader, DbRotationKey& key) { ReadRotationKey(reader, key, rv); });
    DbReadEachList(in, animation.scaleKeys, ScaleKeySize(rv),
                   [rv](CByteReader& reader, DbScaleKey& key) { ReadScaleKey(reader, key, rv); });
    DbReadEachList(in, animation.positionKeys, PositionKeySize(rv),
                   [rv](CByteReader& reader, DbPositionKey& key) { ReadPositionKey(reader, key, rv); });
    DbReadEachList(in, animation.morphKeys, 32, ReadMorphKey);
    if (rv >= 4)
        DbReadEachList(in, animation.events, 8, ReadEventKey);
    if (rv >= 11) {
        // A rotation sample is 4 + 16 = 20 bytes, a vector sample 4 + 12 = 16.
        DbReadEachList(in, animation.rotationSamples, 20, ReadRotationSample);
        DbReadEachList(in, animation.scaleSamples, 16, ReadVectorSample);
        DbReadEachList(in, animation.positionSamples, 16, ReadVectorSample);
    }
}

// Cameras carry no record version, so this layout is the same in every file that has them.
void CSceneDatabase::ReadCamera(CByteReader& in, DbCameraRecord& camera)
{
    DbReadString(in, camera.name);
    DbReadString(in, camera.extraName);
    camera.rotation = DbReadQuaternion(in);
    camera.position = DbReadVector(in);
    camera.fieldOfView = in.ReadF32();
    camera.nearPlane = in.ReadF32();
    camera.farPlane = in.ReadF32();
    camera.extraValue = in.ReadI32();
}

// Also without a record version. The three colours are kept packed, as 32-bit values.
void CSceneDatabase::ReadLight(CByteReader& in, DbLightRecord& light)
{
    DbReadString(in, light.name);
    DbReadString(in, light.extraName);
    light.rotation = DbReadQuaternion(in);
    light.position = DbReadVector(in);
    light.ambient = in.ReadU32();
    light.diffuse = in.ReadU32();
    light.specular = in.ReadU32();
    light.attenuation0 = in.ReadF32();
    light.attenuation1 = in.ReadF32();
    light.attenuation2 = in.ReadF32();
    light.coneAngle = in.ReadF32();
    light.intensity = in.ReadF32();
    light.flags = in.ReadU32();
}

void CSceneDatabase::ReadMap12Value(CByteReader& in, DbParamRecord& param)
{
    const uint32_t rv = in.ReadU32();
    DbReadString(in, param.name0);
    DbReadString(in, param.name1);
    DbReadString(in, param.name2);
    param.value0 = in.ReadI32();
    for (float& number : param.numbers)
        number = in.ReadF32();
    param.value1 = in.ReadI32();
    // The record's version decides here, not the file's; before 15 the value is 0.
    param.number7 = rv >= 15 ? in.ReadF32() : 0.0f;
}

// Starts directly with its value: reading a version here, as ReadMap12Value does, would shift
// every field by 4 bytes.
void CSceneDatabase::ReadMap14Value(CByteReader& in, DbBoxRecord& box)
{
    box.value = in.ReadI32();
    DbReadString(in, box.name0);
    DbReadString(in, box.name1);
    DbReadString(in, box.name2);
    DbReadString(in, box.name3);
    DbReadBox(in, box.box);
}
