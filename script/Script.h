#pragma once
#include "script/LuaFunctionCall.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CScriptManager;
class CScriptOwner;

// One script file loaded into the game's Lua state. The file defines a global
// table named after it ("Scp\Interface.scp" -> INTERFACE) whose functions are
// the entry points the engine calls.
class CScript {
public:
    explicit CScript(CScriptManager& manager);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    bool Create(CScriptOwner* owner, const char* path);
    void Destroy();

    bool Initialize();
    bool UnInitialize();
    bool Update(uint32_t milliseconds);
    bool ZoneClicNotify(const char* zone, bool over, bool clicked);
    void SoundNotify(const char* sound, bool looped, bool ended, uint8_t category);
    void SpriteAnimNotify(const char* item, const char* anim, bool startEnded, bool loopEnded, bool endEnded);
    void SpriteNotify(const char* item, bool over, bool clicked);
    bool ActionNotify(const char* name, const char* action, int32_t value, int32_t value2);
    void WidgetNotify(const char* widget, const char* event, const char* itemName, const char* value);

    CScriptOwner* GetOwner() const { return m_owner; }
    const std::string& GetTableName() const { return m_tableName; }
    const std::string& GetSourcePath() const { return m_sourcePath; }

    // The table name of a script path: the upper-cased file name without its
    // folders and its last four characters.
    static std::string TableNameOf(const std::string& upperPath);

private:
    enum EntryPoint { kZoneClic, kSound, kSpriteAnim, kSprite, kAction, kWidget, kEntryPoints };

    bool RunText(const char* function);
    std::optional<LuaAnswer> CallEntryPoint(const char* function, const std::vector<LuaArgument>& arguments,
                                            int results);
    bool ReadEntryPoints();

    CScriptManager& m_manager;
    std::string m_tableName;
    std::string m_sourcePath;
    bool m_has[kEntryPoints] = {};
    CScriptOwner* m_owner = nullptr;
};
