#pragma once
#include "engine3d/DbAnimationRecord.h"
#include "engine3d/DbBoxRecord.h"
#include "engine3d/DbCameraRecord.h"
#include "engine3d/DbLightRecord.h"
#include "engine3d/DbMaterialRecord.h"
#include "engine3d/DbMeshRecord.h"
#include "engine3d/DbNodeRecord.h"
#include "engine3d/DbParamRecord.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <span>
#include <string>
#include <vector>

class CByteReader;
class CDbOutput;

// A .db scene database in memory: the file version and nine sections of
// records by name, each ordered by its key as unsigned bytes. Plain data:
// it owns its records and can be copied.
//
// Reading throws Ondrel::CException("Load, invalid .db file") for a version
// above 18 and for a file that is cut short or holds impossible counts; the
// database is then as it was before the call (empty after LoadFromStream),
// apart from version, which holds the number read.
class CSceneDatabase {
public:
    static constexpr uint32_t kNewestVersion = 18;

    // Reads a whole file, adding to what database holds: a key already there
    // is read over, its record keeping the fields the new record lacks.
    static void Load(std::istream& stream, CSceneDatabase& database);
    static void Load(std::span<const uint8_t> bytes, CSceneDatabase& database);
    // Clear, then Load.
    void LoadFromStream(std::istream& stream);
    void LoadFromBytes(std::span<const uint8_t> bytes);
    // Empties the nine sections; version stays.
    void Clear();

    // Writes a version-18 file. False when the stream fails.
    static bool Save(std::ostream& stream, const CSceneDatabase& database);
    bool SaveToStream(std::ostream& stream) const { return Save(stream, *this); }
    std::vector<uint8_t> SaveToBytes() const;

    // Brings every mesh and animation to the newest layout with its derived
    // data; bit 0 of flags also turns TCB keys into plain samples.
    void Upgrade(uint32_t flags);
    static void PrepareMesh(DbMeshRecord& mesh);
    static void DropMeshBuildData(DbMeshRecord& mesh);
    static void ComputeKeyTangents(DbAnimationRecord& animation);
    static void BakeKeysToSamples(DbAnimationRecord& animation);

    // A text summary of the database.
    static std::ostream& Dump(std::ostream& stream, const CSceneDatabase& database);
    static void DumpHierarchy(std::ostream& stream, const CSceneDatabase& database, const std::string& parent,
                              int depth);

    // One record each; a record keeps the fields its version does not carry.
    static void ReadMesh(CByteReader& in, DbMeshRecord& mesh);
    static void ReadNode(CByteReader& in, DbNodeRecord& node);
    static void ReadMaterial(CByteReader& in, DbMaterialRecord& material);
    // The record's own version says whether its keys carry their older field.
    static void ReadAnimation(CByteReader& in, DbAnimationRecord& animation);
    static void ReadCamera(CByteReader& in, DbCameraRecord& camera);
    static void ReadLight(CByteReader& in, DbLightRecord& light);
    static void ReadMap12Value(CByteReader& in, DbParamRecord& param);
    static void ReadMap14Value(CByteReader& in, DbBoxRecord& box);

    // One record each in the newest layout.
    static void WriteMesh(CDbOutput& out, const DbMeshRecord& mesh);
    static void WriteNode(CDbOutput& out, const DbNodeRecord& node);
    static void WriteMaterial(CDbOutput& out, const DbMaterialRecord& material);
    static void WriteAnimation(CDbOutput& out, const DbAnimationRecord& animation);
    static void WriteCamera(CDbOutput& out, const DbCameraRecord& camera);
    static void WriteLight(CDbOutput& out, const DbLightRecord& light);
    static void WriteMap12Value(CDbOutput& out, const DbParamRecord& param);
    static void WriteMap14Value(CDbOutput& out, const DbBoxRecord& box);

    bool operator==(const CSceneDatabase&) const = default;

    uint32_t version = 0;
    std::map<std::string, std::string> environment;
    std::map<std::string, DbMeshRecord> meshes;
    std::map<std::string, DbNodeRecord> hierarchy;
    std::map<std::string, DbMaterialRecord> materials;
    std::map<std::string, DbAnimationRecord> animations;
    std::map<std::string, DbCameraRecord> cameras;
    std::map<std::string, DbLightRecord> lights;
    std::map<std::string, DbParamRecord> params;
    std::map<std::string, DbBoxRecord> boxes;
};
