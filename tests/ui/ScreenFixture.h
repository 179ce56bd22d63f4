#pragma once
#include "core/Core.h"
#include "items/Item.h"
#include "ui/Menu.h"
#include "tests/support/CoreInstall.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A core that notes the transitions and screens it is asked for and makes
// none.
class CScreenTestCore : public CCore {
public:
    using CCore::CCore;
    CTransition* CreateTransition(int32_t id) override
    {
        transitions.push_back(id);
        return nullptr;
    }
    // With openScreens, a screen of that name (a menu without pages) opens.
    CScriptOwner* CreateInterface(const char* name) override
    {
        screens.push_back(name);
        if (!openScreens)
            return nullptr;
        auto* screen = new CMenu;
        if (!screen->Create(name, "", "", 100.0f)) {
            delete screen;
            return nullptr;
        }
        OpenScreen(screen);
        return screen;
    }
    std::vector<int32_t> transitions;
    std::vector<std::string> screens;
    bool openScreens = false;
};

// An item that counts its updates, paints and deletion, and runs a test's
// work inside its update (the stand-in for a script an item calls).
class CProbeItem : public CItem {
public:
    CProbeItem(const std::string& name, std::vector<std::string>& log) : CItem(name), m_log(log) {}
    ~CProbeItem() override { m_log.push_back("delete " + GetName()); }
    void Update(int32_t time) override
    {
        CItem::Update(time);
        m_log.push_back("update " + GetName());
        if (onUpdate)
            onUpdate();
    }
    void OnPaint() override { m_log.push_back("paint " + GetName()); }

    std::function<void()> onUpdate;

private:
    std::vector<std::string>& m_log;
};

// A started core over a small install whose data files the test adds first
// (each listed in the install list), its log on, the window offscreen.
class ScreenTest : public ::testing::Test {
public:
    // A probe made a global item of the core.
    CProbeItem* MakeItem(const std::string& name);

protected:
    ScreenTest();
    ~ScreenTest() override;

    // A loose data file entered in the install list; before Start.
    void AddData(const std::string& name, const std::string& text);
    void AddData(const std::string& name, const std::vector<uint8_t>& bytes);
    // Creates the core, with the game's fonts when asked (for laying text
    // out); false when its start-up fails.
    bool Start(bool gameFonts = false);
    std::string Log() const;
    // The value of a number global of the scripts (-1 when absent).
    double LuaNumber(const char* name) const;
    // Runs a chunk in the scripts' state and answers its global r as text:
    // "nil", "userdata", the number or string, or "error: " and the error.
    std::string Run(const std::string& code) const;

    CCoreInstall m_install;
    CScreenTestCore* m_core = nullptr;
    std::vector<std::string> m_log;
    std::string m_installList;
};
