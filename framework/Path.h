#pragma once
#include <string>

// Paths taken apart with both "/" and "\" as separators, in any mix.
class CPath {
public:
    // After the last separator; "" when the path ends with one.
    static std::string FileName(const std::string& path);
    // Up to and including the last separator; "" without one.
    static std::string Directory(const std::string& path);
    // After the last "." of the file name; "" when there is none or it ends the name.
    static std::string Extension(const std::string& path);
    // Without the last "." of the file name and what follows it.
    static std::string RemoveExtension(const std::string& path);
    // folder + name, with "/" between unless folder is empty or ends with a separator.
    static std::string Join(const std::string& folder, const std::string& name);
};
