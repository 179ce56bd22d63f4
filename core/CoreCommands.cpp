// Engine text commands. Until they are built no command is known.
#include "core/Core.h"

std::optional<std::string> CCore::ExecuteCommand(const char*, const char*) { return std::nullopt; }
