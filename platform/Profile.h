#pragma once
#include <string>

namespace Platform {

// Windows INI files ("profiles"): "[section]" headers and "key=value" lines;
// sections and keys are matched without regard to ASCII case, blanks around
// names and values are ignored, and a value wrapped in a pair of matching
// quotes loses them. Lines starting with ';' are comments.

// The value of key in section, or defaultValue (trailing blanks removed) when
// the file, the section or the key is missing. Only the first section of a
// name is searched. Cut to 259 characters, like the original 260-byte buffer.
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, const std::string& path);

// Sets key in section: an existing key keeps its line and spelling, a new key
// is appended at the end of its section, a new section at the end of the file.
// The file is written to a temporary file renamed over the old one, so a
// failed write leaves the old file whole. False when it cannot be written.
bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& path);

}  // namespace Platform
