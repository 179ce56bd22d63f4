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
#include "views3d/ViewShadows.h"

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

class CLoader;

// What the mirror and the shadows of a fixed view need of a character.
class CViewCharacter {
public:
    virtual ~CViewCharacter() = default;
    virtual bool IsShownInView() const = 0;
    virtual bool CastsShadow() const = 0;
    // The world bounding sphere.
    virtual void GetWorldSphere(C3DVector& centre, float& radius) const = 0;
    virtual C3DVector GetWorldPosition() const = 0;
    // Drawn through the queue with the camera (the reflection).
    virtual void DrawThrough(CRenderQueue& queue, const CCamera& camera) = 0;
    // Drawn into the queue as it is set up (the silhouette).
    virtual void DrawInto(CRenderQueue& queue) = 0;
};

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
    // characters <- the current scene's 3D items, in its order.
    void GatherCharacters();
    // The characters reflected in the mirror (only they are).
    void DrawMirror(std::span<CViewCharacter* const> shown);
    // The shadows the characters cast from every shadow light onto the
    // collision objects.
    void DrawShadows(std::span<CViewCharacter* const> shown);
    void DrawLightShadows(const CLight& light, std::span<CViewCharacter* const> shown);
    void RenderShadowTexture(const CCamera& shadowCamera, CViewCharacter& character);
    // The triangles the silhouette was laid onto.
    size_t ProjectShadow(const CCamera& shadowCamera, int32_t intensity);
    // The mirror's plane (n, -n . p) in the world; false without a mirror.
    bool GetMirrorPlane(CVector4& plane) const;

    // The model file the view was built from.
    const std::string& GetSceneName() const { return GetBackgroundPath(); }
    // The "#Trigger" objects with a mesh, in the model's order.
    const std::vector<const C3DObject*>& GetTriggers() const { return m_triggers; }

    // Every 3D pass of the view draws through this queue.
    CRenderQueue renderQueue;
    // The view's model.
    C3DScene scene;
    // The model's point under the mouse, and that of the last click on it.
    C3DVector hoverPoint;
    C3DVector clickPoint;
    // The walkable grounds, by object name, fixed in world space at load.
    std::map<std::string, CNavMesh> grounds;
    // The ordinary lights of the model.
    std::deque<CLight> viewLights;
    // Every camera of the model set up for the screen, by name.
    std::map<std::string, CCamera> viewCameras;
    // The shadow silhouettes are drawn into it (none without a display).
    CRefPtr<C2DTexture> renderTexture;
    // The picture the projector throws onto the characters.
    Scene3D::C3DTexture projectorTexture;
    // The entry of viewCameras that is the projector; none without one.
    CCamera* projectorCamera = nullptr;
    // The screen-space mask under which no shadow falls.
    Scene3D::C3DTexture shadowMask;
    bool hasShadowMask = false;
    // The object of the model's main group that is the mirror; none without one.
    C3DObject* mirrorObject = nullptr;
    // The fog the characters are drawn with: none while fogEnd is 0;
    // fogColor packed 0xAARRGGBB.
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    uint32_t fogColor = 0;
    // The shadow-casting lights of the model.
    std::deque<CLight> shadowLights;
    // The characters the mirror and the shadows show, in the scene's order.
    std::vector<CViewCharacter*> characters;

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
    // An empty model in place of the one read so far.
    void ResetScene();

    // The "#Trigger" objects with a mesh, in the model's order.
    std::vector<const C3DObject*> m_triggers;
    CShadowReceivers m_receivers;
};
