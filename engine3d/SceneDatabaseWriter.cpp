/*
 * Encodes a database as the bytes of a version-18 file. SaveToBytes writes a marker and the
 * version, then the nine sections through WriteSection, which puts each map key in front of its
 * record. Each record kind has its own Write function, built from small list helpers over
 * CDbOutput. The calls pass no field names, so the order of the statements is the file layout, and
 * moving one changes the format. Nothing is checked or recomputed on the way: counts and lists go
 * out as the records hold them.
 */
#include "engine3d/DbCodec.h"
#include "engine3d/SceneDatabase.h"

#include <ostream>

// The writer mirrors the reader: every record in the newest layout, so that
// what it writes reads back into the same records.

namespace {

// Follows the file version, so raising kNewestVersion also changes the number stamped on records.
// Cameras, lights, boxes and environment values carry no number of their own.
constexpr uint32_t kRecordVersion = CSceneDatabase::kNewestVersion;

// The same five floats close every rotation, scale, position and morph key, so a change here
// alters all four key layouts at once.
void WriteTcb(CDbOutput& out, const DbTcbParams& tcb)
{
    out.WriteF32(tcb.continuity);
    out.WriteF32(tcb.bias);
    out.WriteF32(tcb.tension);
    out.WriteF32(tcb.easeIn);
    out.WriteF32(tcb.easeOut);
}

// T is the element type of the record's list. Passing it to WriteU16 converts the value, so an
// element type wider than 16 bits would lose its high bits.
template <class T>
void WriteU16List(CDbOutput& out, const std::vector<T>& list)
{
    out.WriteList(list, [](CDbOutput& o, T value) { o.WriteU16(value); });
}

template <class T>
void WriteU8List(CDbOutput& out, const std::vector<T>& list)
{
    out.WriteList(list, [](CDbOutput& o, T value) { o.WriteU8(value); });
}

void WriteI32List(CDbOutput& out, const std::vector<int32_t>& list)
{
    out.WriteList(list, [](CDbOutput& o, int32_t value) { o.WriteI32(value); });
}

void WriteVectorList(CDbOutput& out, const std::vector<C3DVector>& list)
{
    out.WriteList(list, [](CDbOutput& o, const C3DVector& v) { o.WriteVector(v); });
}

void WriteUVList(CDbOutput& out, const std::vector<DbUV>& list)
{
    out.WriteList(list, [](CDbOutput& o, const DbUV& uv) { o.WriteUV(uv); });
}

void WritePlaneList(CDbOutput& out, const std::vector<CPlane>& list)
{
    out.WriteList(list, [](CDbOutput& o, const CPlane& plane) { o.WritePlane(plane); });
}

// Each index group is an identifier followed by its own list. The signature matches what WriteList
// expects of a writer, which lets WriteMesh pass this function by name.
void WritePartition(CDbOutput& out, const DbMeshPartition& partition)
{
    out.WriteList(partition.vertices, [](CDbOutput& o, const CVertex& vertex) { o.WriteVertex(vertex); });
    out.WriteList(partition.indexGroups, [](CDbOutput& o, const DbIndexGroup& group) {
        o.WriteU32(group.identifier);
        WriteU16List(o, group.indices);
    });
    out.WriteStringList(partition.boneNames);
}

// The key is written besides any name inside the record, and the two are not compared. Records
// follow in map order, so equal databases give their sections in the same order.
template <class Record, class WriteOne>
void WriteSection(CDbOutput& out, const std::map<std::string, Record>& map, WriteOne writeOne)
{
    out.WriteCount(map.size());
    for (const auto& [key, record] : map) {
        out.WriteString(key);
        writeOne(out, record);
    }
}

}  // namespace

bool CSceneDatabase::Save(std::ostream& stream, const CSceneDatabase& database)
{
    // The whole file is built in memory before the stream is touched, so an exception while
    // encoding leaves the stream without a partial file.
    const std::vector<uint8_t> bytes = database.SaveToBytes();
    // The bytes are binary: a file stream should be opened in binary mode, or some platforms
    // translate line ends and damage the data.
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Also false when the stream had already failed before the call. There is no flush here, so
    // true means that the stream accepted the bytes, not that they have reached the disk.
    return bool(stream);
}

std::vector<uint8_t> CSceneDatabase::SaveToBytes() const
{
    CDbOutput out;
    out.WriteMarker();
    // The constant is written, not the version member. A database read from a version 12 file is
    // saved as version 18, while its own member still says 12.
    out.WriteU32(kNewestVersion);
    // The sections have no tags between them here, so their order alone tells them apart.
    // Environment values are bare strings and need only this lambda in place of a record function.
    WriteSection(out, environment, [](CDbOutput& o, const std::string& value) { o.WriteString(value); });
    WriteSection(out, meshes, WriteMesh);
    WriteSection(out, hierarchy, WriteNode);
    WriteSection(out, materials, WriteMaterial);
    WriteSection(out, animations, WriteAnimation);
    WriteSection(out, cameras, WriteCamera);
    WriteSection(out, lights, WriteLight);
    WriteSection(out, params, WriteMap12Value);
    WriteSection(out, boxes, WriteMap14Value);
    // The output object ends with this function, so its buffer can be given up instead of copied.
    return std::move(out.Bytes());
}

// Writes every list, also those that DropMeshBuildData empties; after Upgrade the face materials,
// corner normals and both plane lists go out empty but keep their place in the layout.
void CSceneDatabase::WriteMesh(CDbOutput& out, const DbMeshRecord& mesh)
{
    out.WriteU32(kRecordVersion);
    out.WriteString(mesh.name);
    out.WriteString(mesh.extraName);
    out.WriteBox(mesh.box);
    // The three counts are stored apart from the lists below and are not derived from them. Code
    // that changes positions must update vertexCount itself, as DropUnreferencedPositions does.
    out.WriteI32(mesh.vertexCount);
    out.WriteI32(mesh.faceCount);
    out.WriteI32(mesh.indexCount);
    out.WriteStringList(mesh.materialNames);
    WriteVectorList(out, mesh.positions);
    WriteI32List(out, mesh.valuesA);
    WriteU8List(out, mesh.faceMaterials);
    WriteI32List(out, mesh.valuesB);
    WriteU16List(out, mesh.indices);
    out.WriteList(mesh.cornerColours, [](CDbOutput& o, uint32_t colour) { o.WriteU32(colour); });
    WriteVectorList(out, mesh.cornerNormals);
    WriteUVList(out, mesh.uvSet0);
    WriteUVList(out, mesh.uvSet1);
    WriteUVList(out, mesh.uvSet2);
    WriteI32List(out, mesh.valuesC);
    WriteU16List(out, mesh.valuesD);
    WriteU16List(out, mesh.materialFaceCounts);
    out.WriteStringList(mesh.boneNames);
    WriteU8List(out, mesh.vertexBones);
    WriteU16List(out, mesh.cornerVertices);
    WriteU16List(out, mesh.materialVertexCounts);
    WriteU16List(out, mesh.vertexPositions);
    WriteU16List(out, mesh.vertexNormals);
    WriteVectorList(out, mesh.normals);
    WritePlaneList(out, mesh.facePlanes);
    WritePlaneList(out, mesh.edgePlanes);
    out.WriteStringList(mesh.skinBoneNames);
    // All bones of an influence come before all of its weights, not in pairs, and no count is
    // written for either here.
    out.WriteList(mesh.skinInfluences, [](CDbOutput& o, const DbSkinInfluence& influence) {
        for (int32_t bone : influence.bones)
            o.WriteI32(bone);
        for (float weight : influence.weights)
            o.WriteF32(weight);
    });
    out.WriteMatrix(mesh.transform);
    out.WriteU32(mesh.vertexFormat0);
    out.WriteU32(mesh.vertexFormat1);
    // Partitions are a list of lists, so the outer writer calls WriteList again for each inner
    // one.
    out.WriteList(mesh.partitions, [](CDbOutput& o, const std::vector<DbMeshPartition>& list) {
        o.WriteList(list, WritePartition);
    });
}

void CSceneDatabase::WriteNode(CDbOutput& out, const DbNodeRecord& node)
{
    out.WriteU32(kRecordVersion);
    out.WriteString(node.name);
    out.WriteString(node.kindName);
    out.WriteString(node.meshName);
    out.WriteString(node.parentName);
    out.WriteQuaternion(node.rotation);
    out.WriteVector(node.position);
    // Scale is a single float for the whole node, unlike the scale keys of an animation, which
    // hold a vector.
    out.WriteF32(node.scale);
    out.WriteU32(node.type);
    out.WriteList(node.valueList, [](CDbOutput& o, uint32_t value) { o.WriteU32(value); });
    WriteUVList(out, node.pairList);
    out.WriteStringList(node.stringList);
    WriteU16List(out, node.shortList);
}

void CSceneDatabase::WriteMaterial(CDbOutput& out, const DbMaterialRecord& material)
{
    out.WriteU32(kRecordVersion);
    // The loop goes over pointers because an initializer list of strings would copy all seven.
    // textureName is third, between string1 and string3.
    for (const std::string* text : {&material.name, &material.string1, &material.textureName, &material.string3,
                                    &material.string4, &material.string5, &material.string6})
        out.WriteString(*text);
    out.WriteU32(material.colour0);
    out.WriteU32(material.colour1);
    out.WriteU32(material.colour2);
    out.WriteU32(material.colour3);
    out.WriteF32(material.power);
    out.WriteF32(material.transparency);
    out.WriteU32(material.flags);
    out.WriteF32(material.factor);
}

// Keys and samples are both written, whichever form the animation uses, and the unused form is an
// empty list. The track order is rotation, scale, position for both forms.
void CSceneDatabase::WriteAnimation(CDbOutput& out, const DbAnimationRecord& animation)
{
    out.WriteU32(kRecordVersion);
    out.WriteString(animation.name);
    out.WriteString(animation.extraName);
    out.WriteI32(animation.frameCount);
    out.WriteList(animation.rotationKeys, [](CDbOutput& o, const DbRotationKey& key) {
        o.WriteI32(key.frame);
        o.WriteQuaternion(key.value);
        // The controls from RotationControls are stored with the key, as the tangents of position
        // keys are below.
        o.WriteQuaternion(key.controlIn);
        o.WriteQuaternion(key.controlOut);
        o.WriteU32(key.spare);
        WriteTcb(o, key.tcb);
    });
    out.WriteList(animation.scaleKeys, [](CDbOutput& o, const DbScaleKey& key) {
        o.WriteI32(key.frame);
        o.WriteVector(key.value);
        WriteTcb(o, key.tcb);
    });
    out.WriteList(animation.positionKeys, [](CDbOutput& o, const DbPositionKey& key) {
        o.WriteI32(key.frame);
        o.WriteVector(key.value);
        o.WriteVector(key.tangentIn);
        o.WriteVector(key.tangentOut);
        WriteTcb(o, key.tcb);
    });
    out.WriteList(animation.morphKeys, [](CDbOutput& o, const DbMorphKey& key) {
        o.WriteString(key.name);
        o.WriteI32(key.frame);
        WriteVectorList(o, key.positions);
        WriteTcb(o, key.tcb);
    });
    out.WriteList(animation.events, [](CDbOutput& o, const DbEventKey& key) {
        o.WriteI32(key.frame);
        o.WriteString(key.name);
    });
    out.WriteList(animation.rotationSamples, [](CDbOutput& o, const DbRotationSample& sample) {
        o.WriteI32(sample.frame);
        o.WriteQuaternion(sample.value);
    });
    // Scale comes before position, as with the keys above. Both lists have the same element
    // layout, so swapping them would give a file that looks just as valid but has the two tracks
    // exchanged.
    for (const auto* samples : {&animation.scaleSamples, &animation.positionSamples})
        out.WriteList(*samples, [](CDbOutput& o, const DbVectorSample& sample) {
            o.WriteI32(sample.frame);
            o.WriteVector(sample.value);
        });
}

// There is no record version here, so a camera itself cannot tell a reader about a changed layout.
void CSceneDatabase::WriteCamera(CDbOutput& out, const DbCameraRecord& camera)
{
    out.WriteString(camera.name);
    out.WriteString(camera.extraName);
    out.WriteQuaternion(camera.rotation);
    out.WriteVector(camera.position);
    out.WriteF32(camera.fieldOfView);
    out.WriteF32(camera.nearPlane);
    out.WriteF32(camera.farPlane);
    out.WriteI32(camera.extraValue);
}

void CSceneDatabase::WriteLight(CDbOutput& out, const DbLightRecord& light)
{
    out.WriteString(light.name);
    out.WriteString(light.extraName);
    out.WriteQuaternion(light.rotation);
    out.WriteVector(light.position);
    // Colours are written as the packed 32-bit values that the text summary splits into bytes.
    out.WriteU32(light.ambient);
    out.WriteU32(light.diffuse);
    out.WriteU32(light.specular);
    out.WriteF32(light.attenuation0);
    out.WriteF32(light.attenuation1);
    out.WriteF32(light.attenuation2);
    out.WriteF32(light.coneAngle);
    out.WriteF32(light.intensity);
    out.WriteU32(light.flags);
}

void CSceneDatabase::WriteMap12Value(CDbOutput& out, const DbParamRecord& param)
{
    out.WriteU32(kRecordVersion);
    out.WriteString(param.name0);
    out.WriteString(param.name1);
    out.WriteString(param.name2);
    out.WriteI32(param.value0);
    // The numbers go out without a count in front, so their quantity is part of the layout.
    // number7 is not among them and follows after value1.
    for (float number : param.numbers)
        out.WriteF32(number);
    out.WriteI32(param.value1);
    out.WriteF32(param.number7);
}

// Unlike the params above, this record has no version and starts with its integer, ahead of the
// names.
void CSceneDatabase::WriteMap14Value(CDbOutput& out, const DbBoxRecord& box)
{
    out.WriteI32(box.value);
    out.WriteString(box.name0);
    out.WriteString(box.name1);
    out.WriteString(box.name2);
    out.WriteString(box.name3);
    out.WriteBox(box.box);
}
