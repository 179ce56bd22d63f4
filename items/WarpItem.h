#pragma once
#include "items/CubeCameras.h"
#include "items/CubeTiles.h"
#include "items/PanoramaFaces.h"
#include "items/PanoramaLook.h"
#include "items/SceneItem.h"
#include "items/SpwPanorama.h"
#include "items/TileMask.h"

#include "engine3d/Camera.h"
#include "framework/Viewport.h"

#include <array>
#include <memory>
#include <string>

// The background of a panorama scene: a cube of six face pictures around the
// viewer, turned by the mouse. The camera, the face pictures, the face cameras
// and every camera setting and effect are shared by all panoramas; each
// panorama scene owns one item.
class CWarpItem : public CSceneItem {
public:
    static constexpr int kFaces = 6;
    static constexpr int kFrameCounters = 10;
    static constexpr int32_t kCursorCount = 9;

    explicit CWarpItem(std::string name);

    static bool RegisterLoader();

    // Sets up the camera for a viewport of width x height and loads the
    // panorama file (JP6, or six TGA faces).
    bool Create(const std::string& name, const std::string& file, float x, float y, float width, float height);
    // Cursor numbers of the mouse regions.
    void SetCursors(int32_t neutral, int32_t up, int32_t down, int32_t left, int32_t right, int32_t upLeft,
                    int32_t upRight, int32_t downLeft, int32_t downRight);
    int32_t GetCursor(int32_t region) const { return m_cursors[size_t(region)]; }

    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;
    bool IsInside(float, float) const override { return false; }
    void Refresh() override;

    // Rectangles in fractions of the screen: left, right, top, bottom.
    static void SetCameraScreen(float left, float right, float top, float bottom);
    static void SetDeadScreen(float left, float right, float top, float bottom);
    static std::array<float, 4> GetCameraScreen();
    static std::array<float, 4> GetDeadScreen();
    // The panorama camera, its settings and effects, shared by every panorama.
    static CPanoramaLook& Look();
    // The face pictures shared by every panorama.
    static CPanoramaFaces& Faces();
    // The face cameras; null before the first panorama item and after Release.
    static CCubeCameras* GetCubeCameras();
    // The saved tiles of the six faces (software sprite drawing).
    static CCubeTiles& Tiles();
    // Frees the six face pictures (display resources released).
    static void ReleaseFaces();

    static CCamera& GetPanoramaCamera();
    // The node camera moves head for.
    static CFrame& GetTargetNode();
    // Turns the panorama camera towards target, at once or smoothly.
    static bool CenterCameraOn(const ViewTarget& target, bool smooth);

    bool IsSmoothMoveRunning() const { return Look().IsSmoothMoveRunning(); }
    std::array<CTileMask, kFaces>& TileMasks() { return m_tileMasks; }
    // The part of each face the panorama camera shows, in face pixels; set
    // by UpdateFaceRects.
    const CSpwPanorama::FaceRect& GetFaceScreenRect(int32_t face) const { return m_faceRects[size_t(face)]; }
    // What sprite-world files draw into.
    CSpwPanorama* GetSpwPanorama() { return m_spwPanorama.get(); }
    // Per-frame counters of the hardware drawing.
    std::array<uint32_t, kFrameCounters>& FrameCounters() { return m_frameCounters; }
    // Stores the part of each face the panorama camera shows.
    void UpdateFaceRects();
    // The software drawing: the tiles the sprites will cover are saved before
    // the sprites are painted into the faces, and put back after the frame.
    void CollectVisibleTiles();
    void CopyVisibleTiles();

private:
    void ChooseCursor(int32_t region);
    // The software face pictures, locked for the duration of a call.
    template <typename Work>
    static void WithFacesLocked(Work work);
    void UploadDirtyRows() const;

    std::array<CSpwPanorama::FaceRect, kFaces> m_faceRects{};
    std::unique_ptr<CSpwPanorama> m_spwPanorama;
    std::array<uint32_t, kFrameCounters> m_frameCounters{};
    std::array<CTileMask, kFaces> m_tileMasks;
    std::array<int32_t, kCursorCount> m_cursors;
};
