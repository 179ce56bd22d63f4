#pragma once
#include <string>

class CSceneDatabase;

// The engine's one 3D scene manager: decor databases, textures, materials,
// mesh batching. Made by the core at start-up, deleted at shutdown.
class C3DSceneManager {
public:
    C3DSceneManager() = default;
    C3DSceneManager(const C3DSceneManager&) = delete;
    C3DSceneManager& operator=(const C3DSceneManager&) = delete;

    // Creates its processors and surfaces.
    void Init() { m_initialised = true; }
    bool IsInitialised() const { return m_initialised; }
    // Around a display reset.
    void ReleaseTextures() {}
    void RestoreTextures() {}
    // Reads "db\" + name + ".db", else the bare name, into database; false
    // when neither opens. No database can be read before the reader lands.
    bool LoadDatabase(const std::string& name, CSceneDatabase& database) const
    {
        (void)name;
        (void)database;
        return false;
    }

private:
    bool m_initialised = false;
};
