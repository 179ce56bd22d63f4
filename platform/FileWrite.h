#pragma once
#include <string>
#include <string_view>

namespace Platform {

// Writes content to a temporary file beside path and renames it over path,
// so a failed write keeps the old file and leaves no partial one. False on
// any failure.
bool WriteFileReplacing(const std::string& path, std::string_view content);

// Renames from to to, refusing (false) when to exists, whatever its kind: a
// name is never replaced by accident.
bool RenameFileNoReplace(const std::string& from, const std::string& to);

// True when path names an existing regular file.
bool FileExists(const std::string& path);

}  // namespace Platform
