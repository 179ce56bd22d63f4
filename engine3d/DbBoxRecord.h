#pragma once
#include <cstdint>
#include <string>

#include "engine3d/OrientedBox.h"

// A named box record: kept and written back, read by nothing.
struct DbBoxRecord {
    int32_t value = 0;
    std::string name0;
    std::string name1;
    std::string name2;
    std::string name3;
    COrientedBox box;

    bool operator==(const DbBoxRecord&) const = default;
};
