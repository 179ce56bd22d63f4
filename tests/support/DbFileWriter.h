#pragma once
#include <cstdint>
#include <vector>

#include "engine3d/SceneDatabase.h"

// Writes a scene database as a .db file of an older version (0 to 17), every
// mesh, node, material, animation and parameter record in one record
// version, with exactly the fields that version stores. The fields an older
// layout dropped are written too: face normals from the face planes, the
// old key fields and obsolete lists with one element each, and for file
// versions 3 to 8 an obsolete section with one entry. The newest layout is
// the engine's own writer (CSceneDatabase::Save).
class CDbFileWriter {
public:
    static std::vector<uint8_t> Write(const CSceneDatabase& database, uint32_t fileVersion, uint32_t recordVersion);
};
