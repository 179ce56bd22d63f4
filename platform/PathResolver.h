#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Names reach the engine Windows-style ("Scp\Global.scp"): either separator,
// any letter case. ResolvePath maps such a name to a host path under root,
// finding each component that exists on disk without regard to ASCII case
// (so "scp\GLOBAL.SCP" finds "Scp/Global.scp"). Components that do not exist
// are kept as given, so the result also names files about to be created.
//
// The name must stay inside root: a name that climbs above it with "..", a
// drive letter ("C:\...") or an absolute name outside root gives nullopt.
// An absolute name that lies under root is taken relative to it.
//
// Directory listings are cached; a folder whose contents change is read again.
// Safe to call from any thread.
std::optional<std::string> ResolvePath(const std::string& root, std::string_view name);

}  // namespace Platform
