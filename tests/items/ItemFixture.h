#pragma once
#include "core/Core.h"
#include "items/ItemScene.h"
#include "tests/support/MemoryScripts.h"
#include "tests/support/TemporaryFolder.h"
#include "ui/SprItem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// A core that records the places it is asked to go to.
class CRecordingCore : public CCore {
public:
    using CCore::CCore;
    void ChangeScene(const char* decor, const char* scene, const char* view) override;
    // "decor|scene|view|video|first view" of a pending zone transition; empty when none.
    std::string ZoneTransition() const;
    int32_t GetCurrentCursor() const { return m_currentCursor; }
    // Every cursor slot holds a sprite, so any cursor can be chosen.
    void FillCursorTable();

    std::vector<std::string> sceneChanges;

private:
    CSprItem m_cursorSprite;
};

// A scene as the items see it.
class CFakeScene : public CItemScene {
public:
    CFakeScene(int32_t type, int32_t scriptId) : m_type(type), m_scriptId(scriptId) {}
    int32_t GetScriptId() const override { return m_scriptId; }
    int32_t GetType() const override { return m_type; }
    CSceneItem* GetBackgroundItem() const override { return m_background; }
    void SetBackgroundItem(CSceneItem* item) override { m_background = item; }

private:
    int32_t m_type;
    int32_t m_scriptId;
    CSceneItem* m_background = nullptr;
};

// An installed recording core over a temporary folder, its log on, and its
// script manager started on scripts held in memory. The root script keeps
// every call of DefaultZoneClicNotify in the global "defaults".
class ItemTest : public ::testing::Test {
public:
    ItemTest();
    ~ItemTest() override;

    // name: a data name such as "Scp\\Room.scp".
    void AddScript(const std::string& name, const std::string& text);
    // Loads a script as a scene would; its id, -1 on failure.
    int32_t LoadScript(const std::string& name);
    std::string Global(const char* name);
    std::string Log() const;
    // The script actions queued so far, "scriptId|name|action|value|value2" each.
    std::vector<std::string> FlushActions();

    CTemporaryFolder m_folder;
    CRecordingCore* m_core = nullptr;

private:
    CMemoryScripts m_scripts;
};
