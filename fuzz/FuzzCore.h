#pragma once
#include "core/Core.h"

// The engine core the game's screens need, at the game's screen size; it is
// never started. Installed as the core singleton on first use.
class CFuzzCore : public CCore {
public:
    CFuzzCore() : CCore("/nonexistent/bin/game")
    {
        m_screenWidth = 1024;
        m_screenHeight = 768;
    }
};

inline CFuzzCore& InstallFuzzCore()
{
    static CFuzzCore* core = [] {
        auto* made = new CFuzzCore();
        CCore::SetInstance(made);
        return made;
    }();
    return *core;
}
