#pragma once
#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/NavMesh.h"
#include "engine3d/NavPath.h"
#include "engine3d/RenderQueue.h"
#include "engine3d/SceneTexture.h"
#include "framework/2DTexture.h"
#include "framework/3DVector.h"
#include "framework/RefPtr.h"
#include "items/FixedViewItem.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CLoader;

// A fixed view with an invisible 3D model under its picture. The model's
// cameras match the picture; its "#" objects give depth for the characters,
// are picked by the mouse and hold the walkable grounds and the trigger
// volumes; named cameras, objects and lights give the projector, the mirror
// and the shadow-casting lights. Each view owns its model.
//
// Names in the model, P being the decor's short name and the scene's name:
// camera P (the view camera, whose second string may hold the fog),
// camera P + "_Projector" and the picture P + "_Projector.tga", the mask
// picture P + "_Shadow.tga", the object P + "_Mirror", lights containing
// "#Shadow#" + decor short name, objects beginning "#", "#Ground", "#Trigger".
class CFixedView3DItem : public CFixedViewItem {
public:
    // The result of a pick under the mouse.
    struct Pick {
        C3DVector point;
        bool hit = false;
    };

    static constexpr int32_t kRenderTextureSize = 256;

    // Makes the 256 x 256 render target the shadows are drawn into (none
    // without a display).
    CFixedView3DItem();
    ~CFixedView3DItem() override;
    CFixedView3DItem(const CFixedView3DItem&) = delete;
    CFixedView3DItem& operator=(const CFixedView3DItem&) = delete;

    // An empty model name loads the picture's path with ".db".
    bool Create(const std::string& name, const std::string& pictureFile, const std::string& modelFile, float x,
                float y, float width, float height);
    // Builds the model through the core's file manager; a file that cannot
    // be read, or that the reader refuses, counts as missing.
    void LoadScene(const std::string& modelFile);
    // The same through a given loader (files named relative to it).
    void LoadScene(const std::string& modelFile, CLoader* loader);

    void Release() override;
    void OnPaint() override;
    void OnPostPaint() override {}
    void Update(int32_t time) override;
    void Refresh() override;
    CCamera* FindSceneCamera(const std::string& name) override;

    Pick PickUnderMouse();
    // The model point seen at pixel (x, y) by camera.
    Pick PickAt(const CCamera& camera, float x, float y) const;
    void BuildGrounds();
    // The path on the named ground; empty without such a ground.
    CNavPath FindPath(const std::string& ground, const C3DVector& from, const C3DVector& to);
    // The kind text of the model's hierarchy node of that name; "" without one.
    std::string GetUserInfo(const std::string& node) const;
    void DrawDebug();
    void DrawMirror();
    void DrawShadows();

    // The model file the view was built from.
    const std::string& GetSceneName() const { return GetBackgroundPath(); }
    C3DScene& GetScene() { return *m_scene; }
    const C3DScene& GetScene() const { return *m_scene; }
    CRenderQueue& GetRenderQueue() { return m_renderQueue; }
    const C3DVector& GetHoverPoint() const { return m_hoverPoint; }
    const C3DVector& GetClickPoint() const { return m_clickPoint; }
    const std::map<std::string, CNavMesh>& GetGrounds() const { return m_grounds; }
    const std::deque<CLight>& GetViewLights() const { return m_viewLights; }
    const std::deque<CLight>& GetShadowLights() const { return m_shadowLights; }
    const std::map<std::string, CCamera>& GetViewCameras() const { return m_viewCameras; }
    const CCamera* GetProjectorCamera() const { return m_projectorCamera; }
    const Scene3D::C3DTexture& GetProjectorTexture() const { return m_projectorTexture; }
    const Scene3D::C3DTexture& GetShadowMask() const { return m_shadowMask; }
    bool HasShadowMask() const { return m_hasShadowMask; }
    const C3DObject* GetMirrorObject() const { return m_mirrorObject; }
    const std::vector<const C3DObject*>& GetTriggers() const { return m_triggers; }
    C2DTexture* GetRenderTexture() const { return m_renderTexture.Get(); }
    float GetFogStart() const { return m_fogStart; }
    float GetFogEnd() const { return m_fogEnd; }
    uint32_t GetFogColor() const { return m_fogColor; }

    // The free debug camera (only while the core's 3D debug switch is on).
    static void FreeCameraKeys(CFrame& node);
    static void FreeCameraMouse(CFrame& node);
    static float GetFreeCameraSpeed();
    static void SetFreeCameraSpeed(float speed);

private:
    // Reads one file into the model; false (logged) when the reader refuses it.
    bool ReadModel(const std::string& file, CLoader* loader);
    void SetUpLights(const std::string& decor);
    void SetUpCameras(const std::string& prefix);
    void ReadFog(const std::string& prefix);
    void DrawDepth(const CCamera& camera);
    static CCamera* CurrentCamera();

    CRenderQueue m_renderQueue;
    std::unique_ptr<C3DScene> m_scene;
    C3DVector m_hoverPoint;
    C3DVector m_clickPoint;
    std::map<std::string, CNavMesh> m_grounds;
    std::deque<CLight> m_viewLights;
    std::map<std::string, CCamera> m_viewCameras;
    CRefPtr<C2DTexture> m_renderTexture;
    Scene3D::C3DTexture m_projectorTexture;
    CCamera* m_projectorCamera = nullptr;
    Scene3D::C3DTexture m_shadowMask;
    bool m_hasShadowMask = false;
    C3DObject* m_mirrorObject = nullptr;
    float m_fogStart = 0.0f;
    float m_fogEnd = 0.0f;
    uint32_t m_fogColor = 0;
    std::deque<CLight> m_shadowLights;
    // The "#Trigger" objects with a mesh, in the model's order.
    std::vector<const C3DObject*> m_triggers;
};
