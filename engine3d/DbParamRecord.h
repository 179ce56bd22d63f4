#pragma once
#include <cstdint>
#include <string>

// A parameter record: kept and written back, read by nothing.
struct DbParamRecord {
    std::string name0;
    std::string name1;
    std::string name2;
    int32_t value0 = 0;
    float numbers[7] = {};
    int32_t value1 = 0;
    float number7 = 0.0f;

    bool operator==(const DbParamRecord&) const = default;
};
