#pragma once
#include "core/Core.h"
#include "core/Interface.h"

// An engine core whose main interface, the one that holds the inventory, the
// test supplies (the core owns it from then on).
class CInventoryCore : public CCore {
public:
    using CCore::CCore;
    void SetMainInterface(CInterface* page) { m_interface = m_mainInterface = page; }
};
