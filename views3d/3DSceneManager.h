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
    // The display's gamma ramp: entry i = min(i * factor * 255, 65535).
    void SetGamma(float factor) { m_gamma = factor; }
    float GetGamma() const { return m_gamma; }
    // Around a display reset.
    void ReleaseTextures() {}
    void RestoreTextures() {}
    // Reads "db\" + name + ".db", else the bare name, through the core's
    // file manager into database (cleared first). False when neither opens,
    // and when the file is not a readable scene database (logged).
    bool LoadDatabase(const std::string& name, CSceneDatabase& database) const;

private:
    bool m_initialised = false;
    float m_gamma = 1.0f;
};
