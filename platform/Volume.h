#pragma once
#include <string>

namespace Platform {

// A drive of the engine is a folder (a mount point, say); the disc in it is
// known by its volume label: the name of that folder, as removable media are
// mounted under their labels. False, and no label, when nothing is there
// (the folder does not exist or is not a folder).
bool GetVolumeLabel(const std::string& folder, std::string& label);

}  // namespace Platform
