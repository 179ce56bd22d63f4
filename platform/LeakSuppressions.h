#pragma once
// Objects that start SDL subsystems refer to this, so the program's leak
// suppressions are linked into every program that uses them.
namespace Platform {

extern int g_leakSuppressions;

}  // namespace Platform
