#pragma once
#include <string>

#include "framework/MipSurface.h"

class CSceneDatabase;

// The engine's one 3D scene manager: decor databases, textures, materials,
// mesh batching. Made by the core at start-up, deleted at shutdown.
class C3DSceneManager {
public:
    C3DSceneManager() = default;
    C3DSceneManager(const C3DSceneManager&) = delete;
    C3DSceneManager& operator=(const C3DSceneManager&) = delete;

    // Makes the work surface and the frame copy at the size of the core's
    // frame surface.
    void Init();
    bool IsInitialised() const { return m_initialised; }
    // The display's gamma ramp, the same for red, green and blue: entry i is
    // i * factor * 255 limited to 0..65535 (NaN gives 0).
    void SetGamma(float factor);
    float GetGamma() const { return m_gamma; }
    // Around a display reset: the frame copy's pixels go, and come back at the
    // frame surface's size of the time.
    void ReleaseTextures();
    void RestoreTextures();
    // Reads "db\" + name + ".db", else the bare name, through the core's
    // file manager into database (cleared first). False when neither opens,
    // and when the file is not a readable scene database (logged).
    bool LoadDatabase(const std::string& name, CSceneDatabase& database) const;

    // The software frame's surfaces: the work surface keeps the size Init
    // gave it; the frame copy follows the frame surface across resets.
    const CMipSurface& GetWorkSurface() const { return m_workSurface; }
    const CMipSurface& GetFrameCopySurface() const { return m_frameCopySurface; }

    // The ramp entry for index i at a gamma factor.
    static uint16_t GammaEntry(int32_t index, float factor);

private:
    void CreateFrameCopySurface();

    bool m_initialised = false;
    float m_gamma = 1.0f;
    CMipSurface m_workSurface;
    CMipSurface m_frameCopySurface;
};
