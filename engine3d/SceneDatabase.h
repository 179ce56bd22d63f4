#pragma once
#include "engine3d/DbCameraRecord.h"
#include "engine3d/DbNodeRecord.h"

#include <cstdint>
#include <map>
#include <string>

// A .db scene database in memory: its sections of records by name. Only the
// sections read so far are here; the others come with the database reader.
class CSceneDatabase {
public:
    void Clear()
    {
        hierarchy.clear();
        cameras.clear();
    }

    uint32_t version = 0;
    std::map<std::string, DbNodeRecord> hierarchy;
    std::map<std::string, DbCameraRecord> cameras;
};
