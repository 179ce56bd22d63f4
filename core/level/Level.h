#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "framework/3DVector.h"
#include "framework/Quaternion.h"

class CDecor;
class CLevelReader;

// A loaded level: its decors by name, read from one level file, and the one
// decor that is current. The core owns its levels; a level owns its decors
// and forwards the core's requests to its current decor.
class CLevel {
public:
    CLevel() = default;
    virtual ~CLevel();
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    // Reads the level file through the core's file manager. level receives a
    // new level before anything is read and belongs to the caller whether
    // the load succeeds or not; levelName receives the name the file stores.
    static bool Load(const char* file, std::string& levelName, CLevel*& level);
    // The same over the bytes of a level file.
    static bool Load(std::span<const uint8_t> bytes, const char* file, std::string& levelName, CLevel*& level);

    bool SetNames(const std::string& levelName, const std::string& fileName);
    // False, leaving the level as it is, when a decor of that name is filed.
    bool AddDecor(const std::string& name, CDecor* decor);
    // Deactivates the current decor and activates the named one; the
    // current decor again changes nothing.
    bool SetCurDecor(const std::string& name);
    bool DeactivateCurDecor();
    // Deletes every decor.
    void Release();

    // Forwarded to the current decor; false without one.
    bool SetCurScene(const std::string& name);
    bool SetView(const std::string& view, bool smooth);
    bool SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
    bool ActiveCurScene();
    bool UnActiveCurScene();
    // Writes the current level, decor, scene and view into the scripts' globals.
    void SaveWarpState();

    // None while no decor is current.
    CDecor* GetCurDecor() const { return m_curDecorValid ? m_curDecor->second.get() : nullptr; }
    CDecor* FindDecor(const std::string& name) const;
    const std::map<std::string, std::unique_ptr<CDecor>>& GetDecors() const { return m_decors; }
    const std::string& GetName() const { return m_levelName; }
    const std::string& GetFileName() const { return m_fileName; }

private:
    bool Read(CLevelReader& in, const char* file, std::string& levelName);

    std::map<std::string, std::unique_ptr<CDecor>> m_decors;
    std::map<std::string, std::unique_ptr<CDecor>>::iterator m_curDecor;
    bool m_curDecorValid = false;
    std::string m_fileName;
    std::string m_levelName;
};
