/*
 * Serialises a scene database field by field into a CDbOutput, in the layout that a file version
 * and a record version call for. Write puts out the marker and the file version, then the sections
 * that version has, and Section writes a counted map through a writer for its record type. The
 * mesh, node, material, animation and parameter writers begin with the record version and branch
 * on it. Old fields with no source in the records are filled with 7s. The order of the writes is
 * the format, so moving one shifts everything behind it.
 */
#include "tests/support/DbFileWriter.h"

#include "engine3d/DbCodec.h"

namespace {

// The rotation, scale, position and morph keys all end with these five floats, continuity before
// bias and tension.
void Tcb(CDbOutput& out, const DbTcbParams& tcb)
{
    for (float value : {tcb.continuity, tcb.bias, tcb.tension, tcb.easeIn, tcb.easeOut})
        out.WriteF32(value);
}

// A count, then the elements cut to 16 bits: 65537 would go out as 1.
template <class T>
void U16s(CDbOutput& out, const std::vector<T>& list)
{
    out.WriteCount(list.size());
    for (T value : list)
        out.WriteU16(uint16_t(value));
}

// As U16s, but cut to 8 bits: 256 would go out as 0.
template <class T>
void U8s(CDbOutput& out, const std::vector<T>& list)
{
    out.WriteCount(list.size());
    for (T value : list)
        out.WriteU8(uint8_t(value));
}

void I32s(CDbOutput& out, const std::vector<int32_t>& list)
{
    out.WriteCount(list.size());
    for (int32_t value : list)
        out.WriteI32(value);
}

void Vectors(CDbOutput& out, const std::vector<C3DVector>& list)
{
    out.WriteCount(list.size());
    for (const C3DVector& v : list)
        out.WriteVector(v);
}

void UVs(CDbOutput& out, const std::vector<DbUV>& list)
{
    out.WriteCount(list.size());
    for (const DbUV& uv : list)
        out.WriteUV(uv);
}

void Planes(CDbOutput& out, const std::vector<CPlane>& list)
{
    out.WriteCount(list.size());
    for (const CPlane& plane : list)
        out.WritePlane(plane);
}

// A version 0 record is the version number alone. From 1 on the common fields are written, and
// each version-dependent block sits at its own place between them, so the tests on rv cannot be
// gathered together.
void Mesh(CDbOutput& out, const DbMeshRecord& mesh, uint32_t rv)
{
    out.WriteU32(rv);
    if (rv < 1)
        return;
    out.WriteString(mesh.name);
    out.WriteString(mesh.extraName);
    out.WriteBox(mesh.box);
    // These three counts are copied from the record as they stand, while each list below is
    // preceded by a count taken from its real size.
    out.WriteI32(mesh.vertexCount);
    out.WriteI32(mesh.faceCount);
    out.WriteI32(mesh.indexCount);
    out.WriteStringList(mesh.materialNames);
    Vectors(out, mesh.positions);
    I32s(out, mesh.valuesA);
    // Up to version 7 a list of shorts stands here. One element, 7, lets a test notice a reader
    // that fails to skip it.
    if (rv <= 7)
        U16s(out, std::vector<uint16_t>{7});
    U8s(out, mesh.faceMaterials);
    // Up to version 5 only the normals of the faces are stored and the plane distances are lost.
    // From 6 on the whole planes are written further down instead.
    if (rv <= 5) {
        std::vector<C3DVector> normals;
        for (const CPlane& plane : mesh.facePlanes)
            normals.push_back(plane.normal);
        Vectors(out, normals);
    }
    I32s(out, mesh.valuesB);
    U16s(out, mesh.indices);
    out.WriteCount(mesh.cornerColours.size());
    for (uint32_t colour : mesh.cornerColours)
        out.WriteU32(colour);
    Vectors(out, mesh.cornerNormals);
    UVs(out, mesh.uvSet0);
    UVs(out, mesh.uvSet1);
    UVs(out, mesh.uvSet2);
    I32s(out, mesh.valuesC);
    if (rv <= 5)
        Vectors(out, {C3DVector(7, 7, 7)});
    if (rv >= 4) {
        U16s(out, mesh.valuesD);
        U16s(out, mesh.materialFaceCounts);
    }
    // Only versions 4 and 5 have this list of floats: a count of 1 and the value 7.
    if (rv == 4 || rv == 5) {
        out.WriteCount(1);
        out.WriteF32(7.0f);
    }
    // The bone, corner and normal lists begin with version 4. Versions 1 to 3 end before them.
    if (rv >= 4) {
        out.WriteStringList(mesh.boneNames);
        U8s(out, mesh.vertexBones);
        U16s(out, mesh.cornerVertices);
        U16s(out, mesh.materialVertexCounts);
        U16s(out, mesh.vertexPositions);
        U16s(out, mesh.vertexNormals);
        Vectors(out, mesh.normals);
    }
    // Present in version 5 alone, so neither 4 nor 6 may write it.
    if (rv == 5)
        U16s(out, std::vector<uint16_t>{7});
    if (rv >= 6) {
        Planes(out, mesh.facePlanes);
        Planes(out, mesh.edgePlanes);
    }
    if (rv >= 12) {
        out.WriteStringList(mesh.skinBoneNames);
        // One count covers all influences. Each is its bone numbers followed by its weights, with
        // no count of its own.
        out.WriteCount(mesh.skinInfluences.size());
        for (const DbSkinInfluence& influence : mesh.skinInfluences) {
            for (int32_t bone : influence.bones)
                out.WriteI32(bone);
            for (float weight : influence.weights)
                out.WriteF32(weight);
        }
    }
    if (rv >= 17)
        out.WriteMatrix(mesh.transform);
}

// Each block tests rv for itself, so the record grows by steps: 0 is the bare version number, 8
// has the names, transform and type, 9 adds valueList and 10 the last three lists.
void Node(CDbOutput& out, const DbNodeRecord& node, uint32_t rv)
{
    out.WriteU32(rv);
    if (rv >= 1) {
        out.WriteString(node.name);
        out.WriteString(node.kindName);
        out.WriteString(node.meshName);
        out.WriteString(node.parentName);
        out.WriteQuaternion(node.rotation);
        out.WriteVector(node.position);
        out.WriteF32(node.scale);
    }
    if (rv >= 7)
        out.WriteU32(node.type);
    if (rv >= 9) {
        out.WriteCount(node.valueList.size());
        for (uint32_t value : node.valueList)
            out.WriteU32(value);
    }
    if (rv >= 10) {
        UVs(out, node.pairList);
        out.WriteStringList(node.stringList);
        U16s(out, node.shortList);
    }
}

// Version 0 is the bare version number, 1 to 3 have everything but factor, and 4 and above have it
// too.
void Material(CDbOutput& out, const DbMaterialRecord& material, uint32_t rv)
{
    out.WriteU32(rv);
    if (rv >= 1) {
        // The order in the braces is the order in the stream, for the strings here and the colours
        // below.
        for (const std::string* text : {&material.name, &material.string1, &material.textureName,
                                        &material.string3, &material.string4, &material.string5, &material.string6})
            out.WriteString(*text);
        for (uint32_t colour : {material.colour0, material.colour1, material.colour2, material.colour3})
            out.WriteU32(colour);
        out.WriteF32(material.power);
        out.WriteF32(material.transparency);
        out.WriteU32(material.flags);
    }
    if (rv >= 4)
        out.WriteF32(material.factor);
}

// Version 0 is the bare version number. Later ones hold four counted key lists, then the events
// from version 4 and the sampled tracks from version 11.
void Animation(CDbOutput& out, const DbAnimationRecord& animation, uint32_t rv)
{
    out.WriteU32(rv);
    if (rv < 1)
        return;
    // Up to version 8 the rotation, scale and position keys carry one more value of the same type
    // right after their own. Morph keys have no such field.
    const bool oldKeys = rv < 9;
    out.WriteString(animation.name);
    out.WriteString(animation.extraName);
    out.WriteI32(animation.frameCount);
    out.WriteCount(animation.rotationKeys.size());
    for (const DbRotationKey& key : animation.rotationKeys) {
        out.WriteI32(key.frame);
        out.WriteQuaternion(key.value);
        if (oldKeys)
            out.WriteQuaternion(CQuaternion(7, 7, 7, 7));
        out.WriteQuaternion(key.controlIn);
        out.WriteQuaternion(key.controlOut);
        out.WriteU32(key.spare);
        Tcb(out, key.tcb);
    }
    out.WriteCount(animation.scaleKeys.size());
    for (const DbScaleKey& key : animation.scaleKeys) {
        out.WriteI32(key.frame);
        out.WriteVector(key.value);
        if (oldKeys)
            out.WriteVector(C3DVector(7, 7, 7));
        Tcb(out, key.tcb);
    }
    out.WriteCount(animation.positionKeys.size());
    for (const DbPositionKey& key : animation.positionKeys) {
        out.WriteI32(key.frame);
        out.WriteVector(key.value);
        if (oldKeys)
            out.WriteVector(C3DVector(7, 7, 7));
        out.WriteVector(key.tangentIn);
        out.WriteVector(key.tangentOut);
        Tcb(out, key.tcb);
    }
    out.WriteCount(animation.morphKeys.size());
    for (const DbMorphKey& key : animation.morphKeys) {
        // Morph keys put the name before the frame, while the event keys below put the frame
        // first.
        out.WriteString(key.name);
        out.WriteI32(key.frame);
        Vectors(out, key.positions);
        Tcb(out, key.tcb);
    }
    if (rv >= 4) {
        out.WriteCount(animation.events.size());
        for (const DbEventKey& key : animation.events) {
            out.WriteI32(key.frame);
            out.WriteString(key.name);
        }
    }
    // Three more counted lists, rotation, scale and position, in the same order as the keys above.
    // A sample is just a frame and a value, without TCB numbers.
    if (rv >= 11) {
        out.WriteCount(animation.rotationSamples.size());
        for (const DbRotationSample& sample : animation.rotationSamples) {
            out.WriteI32(sample.frame);
            out.WriteQuaternion(sample.value);
        }
        for (const auto* samples : {&animation.scaleSamples, &animation.positionSamples}) {
            out.WriteCount(samples->size());
            for (const DbVectorSample& sample : *samples) {
                out.WriteI32(sample.frame);
                out.WriteVector(sample.value);
            }
        }
    }
}

// Unlike the other versioned records, this one writes its fields even for version 0. Only number7
// depends on rv, and it appears from 15 on.
void Param(CDbOutput& out, const DbParamRecord& param, uint32_t rv)
{
    out.WriteU32(rv);
    out.WriteString(param.name0);
    out.WriteString(param.name1);
    out.WriteString(param.name2);
    out.WriteI32(param.value0);
    for (float number : param.numbers)
        out.WriteF32(number);
    out.WriteI32(param.value1);
    if (rv >= 15)
        out.WriteF32(param.number7);
}

// A count, then each key with its record. std::map iterates in key order, so entries go out sorted
// and the same database gives the same bytes each time. The key is written besides any name the
// record itself holds.
template <class Record, class WriteOne>
void Section(CDbOutput& out, const std::map<std::string, Record>& map, WriteOne writeOne)
{
    out.WriteCount(map.size());
    for (const auto& [key, record] : map) {
        out.WriteString(key);
        writeOne(out, record);
    }
}

}  // namespace

// fileVersion picks the sections and recordVersion the layout inside them. The two are not checked
// against each other, so the caller must pass a pair that belongs together. File version 0 gives
// only the marker and the number, while 9 gives the first five sections, cameras and lights.
std::vector<uint8_t> CDbFileWriter::Write(const CSceneDatabase& database, uint32_t fileVersion,
                                          uint32_t recordVersion)
{
    const uint32_t rv = recordVersion;
    CDbOutput out;
    out.WriteMarker();
    out.WriteU32(fileVersion);
    if (fileVersion >= 1) {
        Section(out, database.environment, [](CDbOutput& o, const std::string& value) { o.WriteString(value); });
        Section(out, database.meshes, [rv](CDbOutput& o, const DbMeshRecord& r) { Mesh(o, r, rv); });
        Section(out, database.hierarchy, [rv](CDbOutput& o, const DbNodeRecord& r) { Node(o, r, rv); });
        Section(out, database.materials, [rv](CDbOutput& o, const DbMaterialRecord& r) { Material(o, r, rv); });
        Section(out, database.animations, [rv](CDbOutput& o, const DbAnimationRecord& r) { Animation(o, r, rv); });
    }
    if (fileVersion >= 2) {
        // Cameras, lights and the boxes further down use the database's own writers, so
        // recordVersion does not reach them.
        Section(out, database.cameras, CSceneDatabase::WriteCamera);
        Section(out, database.lights, CSceneDatabase::WriteLight);
    }
    // Shaped like a section with one entry: a count, a key, then a list of two numbers.
    if (fileVersion >= 3 && fileVersion <= 8) {
        out.WriteCount(1);
        out.WriteString("obsolete");
        out.WriteCount(2);
        out.WriteU32(1);
        out.WriteU32(2);
    }
    if (fileVersion >= 12)
        Section(out, database.params, [rv](CDbOutput& o, const DbParamRecord& r) { Param(o, r, rv); });
    if (fileVersion >= 14)
        Section(out, database.boxes, CSceneDatabase::WriteMap14Value);
    return std::move(out.Bytes());
}
