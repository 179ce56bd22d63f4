#pragma once
#include <string>

// A data file's name without its folder (after the last '\' or '/') and
// without its extension (from the last '.').
inline std::string DataFileBaseName(const std::string& file)
{
    const size_t slash = file.find_last_of("\\/");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}
