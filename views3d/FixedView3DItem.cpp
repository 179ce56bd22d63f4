/*
 * Shows a fixed picture backed by an undrawn 3D model, from which it takes the mirror, the
 * shadows, the mouse picks and the walkable grounds. LoadScene rebuilds the model and then derives
 * lights, cameras, fog, grounds and triggers from the names in it; mirrorObject, m_triggers and
 * projectorCamera point into that data, so a new load ends them. OnPaint runs the mirror, depth
 * and shadow passes in that order through renderQueue, seen by the current scene's camera. Update
 * moves the debug camera, picks the model point under the mouse and tells the scripts of a click.
 */
#include "views3d/FixedView3DItem.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "engine3d/DebugDraw.h"
#include "engine3d/NodeMatrix.h"
#include "files/BFLoader.h"
#include "framework/Color.h"
#include "framework/DebugDrawing.h"
#include "framework/Display.h"
#include "framework/Exception.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "framework/Path.h"
#include "script/ScriptManager.h"
#include "views3d/3DItem.h"
#include "views3d/FogText.h"
#include "views3d/ProjectorTexture.h"
#include "framework/Direct3DDevice.h"
#include "framework/Direct3D2DTexture.h"

#include <memory>
#include <numbers>
#include <set>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// 76 degrees in radians, about 1.326.
constexpr float kViewFieldOfView = kPi * 76.0f / 180.0f;
constexpr float kPickTolerance = 1e-4f;
constexpr uint32_t kHiddenColour = 0xFF808080;
constexpr uint32_t kNoColour = 0;
constexpr uint32_t kClearColour = 1;
// Depth and stencil are cleared together, since the mirror pass counts on a stencil of 0 as much
// as on a fresh depth.
constexpr uint32_t kClearDepthStencil = 2 | 4;
constexpr int32_t kFillWireframe = 1;
constexpr int32_t kFillSolid = 2;
constexpr int32_t kCullNone = 0;
constexpr int32_t kCullClockwise = 2;
constexpr int32_t kBlendOne = 1;
// An operation, the middle argument of SetBlendFunc. kBlendZero is also 0 but is a factor, for the
// outer arguments, so the two are not interchangeable in meaning.
constexpr int32_t kBlendAdd = 0;
constexpr int32_t kWorldSlot = 0;
constexpr int32_t kProjectionSlot = 1;
constexpr int32_t kViewSlot = 2;
constexpr int32_t kCircleSegments = 24;
constexpr int32_t kLeftButton = 0;
// The transform slot of texture stage 0; stage n uses kTextureSlot0 + n, so the shadow mask on
// stage 1 goes to slot 4.
constexpr int32_t kTextureSlot0 = 3;
constexpr int32_t kCullCounterClockwise = 1;
constexpr int32_t kStencilOneSided = 1;
constexpr int32_t kStencilKeep = 0;
constexpr int32_t kStencilReplace = 2;
constexpr int32_t kCompareEqual = 5;
constexpr int32_t kCompareAlways = 7;
constexpr int32_t kCombineModulate = 2;        // texture x incoming, colour and alpha
constexpr int32_t kCombineSecondArgument = 9;  // colour and alpha from the second argument
constexpr int32_t kArgCurrent = 0;
constexpr int32_t kArgTextureComplement = 6;
constexpr int32_t kOpSelectArg1 = 1;
constexpr int32_t kOpModulate = 3;
constexpr int32_t kArgTexture = 3;
constexpr int32_t kTexGenCameraPosition = 5;
constexpr int32_t kProjectiveCoordinates = 0x18;
constexpr int32_t kAddressClamp = 2;
constexpr int32_t kBlendZero = 0;
constexpr int32_t kBlendInverseSourceAlpha = 9;
constexpr uint32_t kRenderTargetUsage = kTextureRenderTarget;

// Keys by their buffered-keyboard codes.
enum : int32_t {
    kKeyT = 0x14,
    kKeyLeftControl = 0x1D,
    kKeyD = 0x20,
    kKeyF = 0x21,
    kKeyLeftShift = 0x2A,
    kKeyZ = 0x2C,
    kKeyC = 0x2E,
    kKeyPadMinus = 0x4A,
    kKeyPadPlus = 0x4E,
    kKeyUp = 0xC8,
    kKeyPageUp = 0xC9,
    kKeyLeft = 0xCB,
    kKeyRight = 0xCD,
    kKeyDown = 0xD0,
    kKeyPageDown = 0xD1,
};

// Distance moved per update while a key is held, and the factor for mouse drags and wheel steps.
// It is shared by every view and outlives them.
float s_freeCameraSpeed = 10.0f;

// rfind with a start of 0 can match only at the first character, so the rest of the text is not
// searched. The test is case-sensitive, and "#" also accepts "#Ground" and "#Trigger" names.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Turns 0..255 components into 0..1 floats: 128 becomes about 0.502. Nothing is clamped.
CColor ColourOf(int r, int g, int b, int a)
{
    const float k = 1.0f / 255.0f;
    return CColor(float(r) * k, float(g) * k, float(b) * k, float(a) * k);
}

// world = rotate(worldRotation, p x worldScale) + worldPosition.
C3DVector ToWorld(const CFrame& node, const C3DVector& p)
{
    // Scale comes first, then rotation, then position. With scale 2, no rotation and position (5,
    // 0, 0), the point (1, 0, 0) lands on (7, 0, 0).
    return node.WorldRotation().Rotate(p * node.WorldScale()) + node.WorldPosition();
}

bool DeveloperKeyToggled(int32_t key) { return GetCore()->IsDevMode() && GetKeyboard().IsToggled(key); }

// Turns a node by an angle in radians about its own axis or about a root axis. The order of the
// product decides which: rotation * turn applies the turn in the node's axes, turn * rotation
// applies it in the root's.
void Turn(CFrame& node, const C3DVector& axis, bool ownAxis, float angle)
{
    const CQuaternion turn = CQuaternion::FromAxisAngle(axis, angle);
    const CQuaternion rotation = node.GetRotation(CFrame::Root());
    node.SetRotation(CFrame::Root(), ownAxis ? rotation * turn : turn * rotation);
}

// The delta is read in the node's own axes, so a positive z moves a camera the way it looks.
void Move(CFrame& node, const C3DVector& delta) { node.Translate(node, delta); }

// Repeated quaternion products drift away from unit length through rounding, so the free camera
// calls this after its turns.
void Normalise(CFrame& node)
{
    node.SetRotation(CFrame::Root(), node.GetRotation(CFrame::Root()).Normalized());
    node.Invalidate();
}

}  // namespace

CFixedView3DItem::CFixedView3DItem()
    : renderTexture(CDisplay::Create2DTexture(kRenderTextureSize, kRenderTextureSize, CPixelFormat::kA8R8G8B8, 0,
                                                kRenderTargetUsage, nullptr))
{
}

// A virtual call in a destructor does not reach a derived class, so this runs the Release of this
// class.
CFixedView3DItem::~CFixedView3DItem() { Release(); }

bool CFixedView3DItem::Create(const std::string& name, const std::string& pictureFile, const std::string& modelFile,
                              float x, float y, float width, float height)
{
    // The base sets up the picture first, because the default model name below is made from its
    // path. When it fails, neither the vertex buffer nor the model is made.
    if (!CFixedViewItem::Create(name, pictureFile, x, y, width, height)) {
        LogMessage("Erreur( CFixedView3DItem \\ Create ) : Erreur creation class de base !\n");
        return false;
    }
    renderQueue.CreateVertexBuffer();
    // The default name is built before LoadScene replaces the background path with the model's
    // file name.
    LoadScene(modelFile.empty() ? GetBackgroundPath() + ".db" : modelFile);
    if (CDecor* decor = GetCore()->GetCurDecor())
        decor->UpdateSound();
    return true;
}

void CFixedView3DItem::LoadScene(const std::string& modelFile)
{
    // The loader is rooted in the model's directory, and the call below hands on only the file
    // name from the same path. It is a local, so the scene must not keep it after the load.
    CBFLoader loader(GetCore()->GetFileManager(), CPath::Directory(modelFile));
    LoadScene(modelFile, &loader);
}

void CFixedView3DItem::LoadScene(const std::string& modelFile, CLoader* loader)
{
    // The core, its scene and its decor may each be absent; the names taken from them are then
    // empty and the load still runs.
    CCore* core = GetCore();
    // FindSceneCamera hands out pointers into viewCameras, which SetUpCameras empties further
    // down, so the scene drops its cached cameras before that happens.
    if (CScene* current = core ? core->GetCurScene() : nullptr)
        current->ClearCameraCache();
    SetBackgroundPath(modelFile);
    const CDecor* decor = core ? core->GetCurDecor() : nullptr;
    const CScene* current = core ? core->GetCurScene() : nullptr;
    const std::string decorName = decor ? decor->GetShortName() : std::string();
    // For a decor "Hall" and a scene "2" the prefix is "Hall2", so the mirror is "Hall2_Mirror"
    // and the projector camera "Hall2_Projector". The decor name alone serves for the fallback
    // model and the shadow lights.
    const std::string prefix = decorName + (current ? current->GetName() : std::string());

    // This destroys the objects that mirrorObject and m_triggers point to, so those are emptied
    // along with it.
    ResetScene();
    mirrorObject = nullptr;
    projectorCamera = nullptr;
    m_triggers.clear();
    // The decor's own model stands in when the named one is refused or holds no object. If that
    // fails too, the scene is empty and the steps below simply find nothing.
    if (!ReadModel(CPath::FileName(modelFile), loader) || scene.mainGroup.objects.empty())
        ReadModel(decorName + ".db", loader);

    std::set<std::string> collisionNames;
    for (C3DObject& object : scene.mainGroup.objects) {
        if (StartsWith(object.name, "#") && object.mesh)
            collisionNames.insert(object.name);
        // The loop goes on after a match, so with two objects of this name the last one is the
        // mirror.
        if (object.name == prefix + "_Mirror")
            mirrorObject = &object;
    }
    // The named objects become the collision group, which ProjectShadow later lays the shadows
    // onto.
    scene.BuildCollisionMeshes(collisionNames);
    SetUpLights(decorName);
    // Must come before the projector's picture is read, because it decides whether there is a
    // projector camera at all.
    SetUpCameras(prefix);
    ReadFog(prefix);
    if (projectorCamera)
        scene.LoadTexture(prefix + "_Projector.tga", projectorTexture);
    // The result is kept because ProjectShadow sets up its second texture stage only when there is
    // a mask.
    hasShadowMask = scene.LoadTexture(prefix + "_Shadow.tga", shadowMask);
    BuildGrounds();
    for (const C3DObject& object : scene.mainGroup.objects)
        if (StartsWith(object.name, "#Trigger") && object.mesh)
            m_triggers.push_back(&object);
    // The loader lives only as long as the load.
    scene.loader = nullptr;
}

// Reads a file into the scene and turns the reader's exception into a logged false, so that
// LoadScene can try another file. Exceptions of other types pass through.
bool CFixedView3DItem::ReadModel(const std::string& file, CLoader* loader)
{
    try {
        // Load can throw after part of the model is in place, which is why the failing path below
        // resets the scene.
        scene.Load(file, loader);
        return true;
    } catch (const Ondrel::CException& error) {
        LogMessage("Erreur( CFixedView3DItem \\ LoadScene ) : %s : %s !\n", file.c_str(), error.what());
    }
    // Nothing of a refused file stays.
    ResetScene();
    return false;
}

void CFixedView3DItem::ResetScene()
{
    // A scene is neither copied nor moved: the empty one is built in place.
    std::destroy_at(&scene);
    std::construct_at(&scene);
}

// Sorts the model's lights into shadow casters and ordinary ones; a light goes into one list, not
// both.
void CFixedView3DItem::SetUpLights(const std::string& decor)
{
    viewLights.clear();
    shadowLights.clear();
    const std::string shadowMark = "#Shadow#" + decor;
    for (const auto& [key, record] : scene.database.lights) {
        CLight light;
        CLight::FromDbLight(record, light);
        // The mark may stand anywhere in the name. For the decor "Hall" both "Lamp#Shadow#Hall"
        // and "#Shadow#Hall2" match, since the text after the mark is not checked.
        if (record.name.find(shadowMark) != std::string::npos)
            shadowLights.push_back(light);
        else
            viewLights.push_back(light);
    }
}

// Rebuilds viewCameras for the current screen size. Pointers to the earlier cameras,
// projectorCamera among them, end at the clear, and projectorCamera is looked up again at the end.
void CFixedView3DItem::SetUpCameras(const std::string& prefix)
{
    viewCameras.clear();
    const CCore* core = GetCore();
    const int32_t width = core ? core->GetScreenWidth() : 0;
    const int32_t height = core ? core->GetScreenHeight() : 0;
    for (const auto& [key, record] : scene.database.cameras) {
        // Erasing first means that a second record of the same name starts from a new camera
        // rather than from the first one's settings; the last record wins.
        viewCameras.erase(record.name);
        CCamera& camera = viewCameras[record.name];
        camera.SetViewportOrigin(float(width) * 0.5f, float(height) * 0.5f);
        // The rectangle names its last pixel: a width of 1024 gives 0 to 1023, with the origin
        // above at 512.
        camera.SetViewportRect(CViewport(0, 0, width - 1, height - 1));
        camera.SetProjection(kViewFieldOfView, width, height, width, height);
        // Applied after the defaults, so whatever the record sets replaces them.
        CCamera::FromDbCamera(record, camera);
    }
    const auto projector = viewCameras.find(prefix + "_Projector");
    // Entries of a std::map do not move when others are added, so the address holds until this
    // entry is erased or the map is cleared.
    projectorCamera = projector == viewCameras.end() ? nullptr : &projector->second;
}

// Takes the fog from the first camera named exactly like the prefix that has a second string, and
// looks no further even if that text cannot be read.
void CFixedView3DItem::ReadFog(const std::string& prefix)
{
    for (const auto& [key, record] : scene.database.cameras) {
        if (record.name != prefix || record.extraName.empty())
            continue;
        // The text is read into a copy, so the members change together and only after a successful
        // read.
        CFogText fog{fogStart, fogEnd, fogColor};
        if (ReadFogText(record.extraName, fog)) {
            fogStart = fog.start;
            fogEnd = fog.end;
            fogColor = fog.color;
        }
        return;
    }
}

// Builds a navigation mesh for each "#Ground" object that has a mesh, from the vertices of the
// mesh record of the same name.
void CFixedView3DItem::BuildGrounds()
{
    grounds.clear();
    for (const C3DObject& object : scene.mainGroup.objects) {
        if (!StartsWith(object.name, "#Ground") || !object.mesh)
            continue;
        // Indexing adds an empty record when the database has none of this name, so the ground is
        // then set from no vertices.
        const DbMeshRecord& record = scene.database.meshes[object.name];
        std::vector<C3DVector> positions;
        positions.reserve(record.positions.size());
        // The vertices are moved into world space here, so FindPath works on world points. A
        // ground object moved later does not take its navigation mesh along.
        for (const C3DVector& p : record.positions)
            positions.push_back(ToWorld(object.frame, p));
        grounds[object.name].SetGround(positions, record.indices);
    }
}

CNavPath CFixedView3DItem::FindPath(const std::string& ground, const C3DVector& from, const C3DVector& to)
{
    const auto found = grounds.find(ground);
    return found == grounds.end() ? CNavPath() : found->second.FindPath(from, to);
}

// The map key is tried first, which is quick; only then are the records searched for that name,
// and the first match in map order is returned.
std::string CFixedView3DItem::GetUserInfo(const std::string& node) const
{
    const auto& hierarchy = scene.database.hierarchy;
    const auto found = hierarchy.find(node);
    if (found != hierarchy.end())
        return found->second.kindName;
    for (const auto& [key, record] : hierarchy)
        if (record.name == node)
            return record.kindName;
    return "";
}

CCamera* CFixedView3DItem::FindSceneCamera(const std::string& name)
{
    const auto found = viewCameras.find(name);
    return found == viewCameras.end() ? nullptr : &found->second;
}

// The camera belongs to the current scene, not to this view. Callers must expect null, which comes
// without a core, a scene or a scene camera.
CCamera* CFixedView3DItem::CurrentCamera()
{
    CCore* core = GetCore();
    CScene* scene = core ? core->GetCurScene() : nullptr;
    return scene ? scene->GetFrame() : nullptr;
}

// ---- Drawing ------------------------------------------------------------------

void CFixedView3DItem::Release()
{
    // Only the drawing buffers go; the model, lights and cameras stay, so Refresh can make the
    // queue's buffer again without a new load.
    renderQueue.ReleaseVertexBuffer();
    m_receivers.ReleaseBuffer();
}

void CFixedView3DItem::Refresh()
{
    CFixedViewItem::Refresh();
    // After a display reset the queue needs its buffer again.
    if (!renderQueue.vertexBuffer)
        renderQueue.CreateVertexBuffer();
}

// Paints the picture, then lays the reflections and shadows over it. A hidden view fills the
// target with grey instead and runs none of the 3D passes.
void CFixedView3DItem::OnPaint()
{
    if (!IsVisible()) {
        CDisplay::Clear(kClearColour, &kHiddenColour, 1.0f, 0);
        return;
    }
    CFixedViewItem::OnPaint();
    // The picture is flat and must not hide anything. The passes below start from a far depth of 1
    // and a stencil of 0, which DrawMirror needs to tell the mirror's pixels from the rest.
    CDisplay::Clear(kClearDepthStencil, &kNoColour, 1.0f, 0);
    if (const CCamera* camera = CurrentCamera()) {
        GatherCharacters();
        // The passes change the write masks and the fill mode without setting them back; the
        // matching PopStates does it.
        CDisplay::PushStates(false);
        // The mirror goes before the model's depth, so its mesh marks the stencil without being
        // hidden by the model.
        DrawMirror(characters);
        DrawDepth(*camera);
        renderQueue.ClearLights();
        // DrawDepth leaves colour writes off, and without this line the shadows would not show.
        // Depth writes stay off so that the shadows leave the model's depth as it is.
        CDisplay::SetColorWriteMask(true, true, true, true);
        CDisplay::SetDepthWrite(false);
        DrawShadows(characters);
        CDisplay::PopStates();
        // The characters drew their own models through the queue.
        renderQueue.SetScene(&scene);
    }
    const bool developer = GetCore()->IsDevMode();
    if (developer && GetKeyboard().IsToggled(kKeyD))
        DrawDebug();
    // Outside developer mode the model's depth is wiped here and serves only the passes above. In
    // developer mode it stays until "z" is toggled on.
    if (!developer || GetKeyboard().IsToggled(kKeyZ))
        CDisplay::Clear(kClearDepthStencil, &kNoColour, 1.0f, 0);
}

// The list is rebuilt at every paint, so it does not keep items that have since left the scene.
// Null entries are skipped, which lets the passes use the pointers unchecked.
void CFixedView3DItem::GatherCharacters()
{
    characters.clear();
    const CCore* core = GetCore();
    const CScene* current = core ? core->GetCurScene() : nullptr;
    if (!current)
        return;
    for (C3DItem* item : current->Get3DItems())
        if (item)
            characters.push_back(item);
}

// The decor's depth under the picture: the model drawn with colour writes
// off (as wireframe with the developer's "c").
void CFixedView3DItem::DrawDepth(const CCamera& camera)
{
    renderQueue.SetScene(&scene);
    renderQueue.SetCamera(camera);
    if (DeveloperKeyToggled(kKeyC))
        CDisplay::SetFillMode(kFillWireframe);
    else
        CDisplay::SetColorWriteMask(false, false, false, false);
    renderQueue.Clear();
    // Objects left from an earlier pass are cleared first, so this pass draws just the main group.
    renderQueue.QueueVisibleObjects(scene.mainGroup, true);
    renderQueue.Flush();

    const CCore* core = GetCore();
    const bool axes = (core->IsDevMode() || core->Is3DDebug()) && GetKeyboard().IsKeyDown(kKeyF);
    Ondrel::CSurface* surface = GetTarget();
    if (axes && surface && !scene.mainGroup.objects.empty()) {
        // The surface stays locked for the scope of this block, while the axes are drawn into it.
        Ondrel::CSurface::CScopedLock lock(*surface, Ondrel::kSurfaceLockTarget);
        DrawDebugAxes(SDebugView(*surface, camera), scene.mainGroup.root,
                      scene.mainGroup.objects.front().name.c_str());
    }
}

// The normal is the mirror's own z axis turned into the world, and the plane holds the points x
// with n . x - n . p = 0. An unrotated mirror at (0, 0, 5) gives (0, 0, 1, -5): the point (0, 0,
// 8) scores 3 and is in front, (0, 0, 1) scores -4 and is behind.
bool CFixedView3DItem::GetMirrorPlane(CVector4& plane) const
{
    if (!mirrorObject)
        return false;
    const C3DVector p = mirrorObject->frame.WorldPosition();
    const C3DVector n = mirrorObject->frame.WorldRotation().Rotate({0, 0, 1});
    plane = CVector4(n.x, n.y, n.z, -C3DVector::Dot(n, p));
    return true;
}

// Works in two passes: the mirror's mesh marks its pixels in the stencil, then the characters are
// drawn from a reflected camera on those pixels only. Does nothing without a mirror mesh or a
// camera.
void CFixedView3DItem::DrawMirror(std::span<CViewCharacter* const> shown)
{
    const CCamera* camera = CurrentCamera();
    CVector4 plane;
    if (!mirrorObject || !mirrorObject->mesh || !camera || !GetMirrorPlane(plane))
        return;
    CDisplay::PushStates(false);
    // Where the mirror is seen the stencil holds 1.
    CDisplay::SetStencilMode(kStencilOneSided);
    CDisplay::SetStencilRef(1, ~0u, ~0u);
    CDisplay::SetStencilFunc(kCompareAlways);
    CDisplay::SetStencilOps(kStencilKeep, kStencilKeep, kStencilReplace);
    CDisplay::SetDepthWrite(false);
    // This pass leaves its mark in the stencil alone; the picture already shows the mirror itself.
    CDisplay::SetColorWriteMask(false, false, false, false);
    renderQueue.SetCamera(*camera);
    renderQueue.materialsEnabled = 0;
    renderQueue.Clear();
    renderQueue.QueueMesh(*mirrorObject, *mirrorObject->mesh, {}, nullptr);
    renderQueue.Flush();

    CCamera reflected(*camera);
    // From here on only pixels holding the reference value 1 are drawn, so a reflection cannot
    // spill past the mirror's edge.
    CDisplay::SetStencilFunc(kCompareEqual);
    // The reflected characters need depth writes to hide one another correctly.
    CDisplay::SetDepthWrite(true);
    CDisplay::SetColorWriteMask(true, true, true, true);
    // The reflection is done on a copy, so the scene's own camera is left as it was.
    ReflectFrame(plane, reflected.Node());
    reflected.SetMirrored(true);
    renderQueue.SetCamera(reflected);
    renderQueue.materialsEnabled = 1;
    CDisplay::PushStates(false);
    // A reflection reverses the winding of triangles, so the opposite faces must be culled;
    // otherwise the characters would be seen inside out.
    CDisplay::SetCullMode(kCullCounterClockwise);
    for (CViewCharacter* character : shown) {
        if (!character->IsShownInView())
            continue;
        C3DVector centre;
        float radius = 0.0f;
        character->GetWorldSphere(centre, radius);
        // The sphere settles the cheap cases. A character wholly behind the mirror has no
        // reflection, and one that straddles the plane is clipped by it so that its rear part does
        // not appear.
        const EMirrorSide side = MirrorSideOf(plane, centre, radius);
        if (side == EMirrorSide::kBehind)
            continue;
        CDisplay::SetClipPlane(side == EMirrorSide::kAcross, plane);
        character->DrawThrough(renderQueue, reflected);
    }
    CDisplay::PopStates();
    CDisplay::PopStates();
}

void CFixedView3DItem::DrawShadows(std::span<CViewCharacter* const> shown)
{
    for (const CLight& light : shadowLights)
        DrawLightShadows(light, shown);
}

// Each character is handled from start to end before the next, because they share one render
// texture: the silhouette must be projected before the next one overwrites it.
void CFixedView3DItem::DrawLightShadows(const CLight& light, std::span<CViewCharacter* const> shown)
{
    CCamera shadowCamera;
    SetUpShadowCamera(shadowCamera);
    const C3DVector lightPosition = light.node.WorldPosition();
    shadowCamera.Node().SetPosition(CFrame::Root(), lightPosition);
    for (CViewCharacter* character : shown) {
        if (!character->IsShownInView() || !character->CastsShadow())
            continue;
        C3DVector centre;
        float radius = 0.0f;
        character->GetWorldSphere(centre, radius);
        // The camera sits at the light and is aimed at the centre of the character's sphere, so
        // the silhouette falls in the middle of the texture.
        shadowCamera.Node().SetRotation(CFrame::Root(),
                                        CQuaternion::LookAt(centre - lightPosition, {0, -1, 0}).Normalized());
        // The field of view is fitted to a sphere ten percent larger than the character's, which
        // leaves a margin round the silhouette. A radius of 50 is treated as 55.
        shadowCamera.SetProjection(ShadowFieldOfView(shadowCamera, centre, 1.1f * radius), -1, -1, 4, 3);
        // The silhouette needs a near distance close to the light. The larger value set below
        // would cut off the half of the character that faces the light, so it must wait until the
        // texture is drawn.
        shadowCamera.SetNear(1.0f);
        RenderShadowTexture(shadowCamera, *character);
        // The strength is taken at the character's position, so one value serves the whole shadow.
        const int32_t intensity = ShadowIntensityByte(ShadowIntensityAt(light, character->GetWorldPosition()));
        // Receivers nearer to the light than the character get none.
        shadowCamera.SetNear(std::sqrt((centre - lightPosition).LengthSquared()));
        ProjectShadow(shadowCamera, intensity);
    }
}

// Draws one character as a plain white shape on a texture cleared to zero, so the texture's alpha
// tells where the shadow falls.
void CFixedView3DItem::RenderShadowTexture(const CCamera& shadowCamera, CViewCharacter& character)
{
    SRenderTargetBinding target;
    target.targets[0].texture = renderTexture.Get();
    CDisplay::SetRenderTargets(target);
    CDisplay::Clear(kClearColour, &kNoColour, 1.0f, 0);
    CDisplay::PushStates(false);
    // Only the outline matters, so the order of the character's triangles makes no difference and
    // no depth is needed.
    CDisplay::SetDepthTest(0);
    CDisplay::SetDepthWrite(false);
    CDisplay::EnableConstantColor(true);
    CDisplay::SetConstantColor(CColor(1, 1, 1, 1));
    CDisplay::SetStageMode(0, kCombineSecondArgument);
    // Materials are switched off to keep the shape plain, and must be switched on again below
    // because the queue is shared with the other passes.
    renderQueue.materialsEnabled = 0;
    renderQueue.SetCamera(shadowCamera);
    character.DrawInto(renderQueue);
    renderQueue.materialsEnabled = 1;
    CDisplay::PopStates();
    // A default binding names no texture, so later drawing no longer goes into the shadow texture.
    CDisplay::SetRenderTargets(SRenderTargetBinding());
}

// Draws the collision objects again from the player's camera with the silhouette projected onto
// them from the light, darkening what is already on screen. Returns 0 without a camera.
size_t CFixedView3DItem::ProjectShadow(const CCamera& shadowCamera, int32_t intensity)
{
    const CCamera* view = CurrentCamera();
    if (!view)
        return 0;
    CDisplay::PushStates(false);
    CDisplay::SetTexture(0, renderTexture.Get());
    // Texture coordinates are made from the position in camera space, so the matrix below has to
    // lead from the view camera's space to the shadow camera's picture, and depends on both.
    CDisplay::SetTexGenMode(0, kTexGenCameraPosition);
    CDisplay::SetTextureTransformFlags(0, kProjectiveCoordinates);
    // Points outside the silhouette's picture read its edge texels; the margin given to the field
    // of view is there to keep these empty.
    CDisplay::SetTextureAddress(0, kAddressClamp, kAddressClamp, kAddressClamp);
    CDisplay::SetTransform(kTextureSlot0, ProjectorTextureMatrix(*view, shadowCamera));
    CDisplay::SetStageMode(0, kCombineModulate);
    CDisplay::EnableConstantColor(false);
    if (hasShadowMask) {
        CDisplay::SetTexture(1, shadowMask.surface.Texture());
        CDisplay::SetTexGenMode(1, kTexGenCameraPosition);
        CDisplay::SetTextureTransformFlags(1, kProjectiveCoordinates);
        CDisplay::SetTextureAddress(1, kAddressClamp, kAddressClamp, kAddressClamp);
        // With the view camera as its own projector the mask lies flat over the screen, whatever
        // receiver is drawn. A mask alpha of 0.25 and an incoming alpha of 0.8 leave 0.6; a mask
        // alpha of 1 leaves no shadow.
        CDisplay::SetTransform(kTextureSlot0 + 1, ProjectorTextureMatrix(*view, *view));
        // Colour passed on, alpha = (1 - mask alpha) x incoming alpha.
        CDisplay::SetStageOps(1, kArgCurrent, kOpSelectArg1, kArgTexture, kArgTextureComplement, kOpModulate,
                              kArgCurrent);
    }
    CDisplay::SetBlendEnable(true);
    // The result is the screen colour times (1 - source alpha), and the source colour does not
    // count. An alpha of 0.5 turns 200 into 100, and an alpha of 0 changes nothing.
    CDisplay::SetBlendFunc(kBlendZero, kBlendAdd, kBlendInverseSourceAlpha);
    CDisplay::SetTransform(kViewSlot, NodeWorldMatrix(view->Node()).Inverse());
    CDisplay::SetTransform(kProjectionSlot, view->GetProjectionMatrix());
    CDisplay::SetDepthWrite(false);
    const size_t drawn = m_receivers.ProjectOnGroup(shadowCamera, scene.collisionGroup, intensity);
    CDisplay::PopStates();
    return drawn;
}

void CFixedView3DItem::DrawDebug()
{
    const CCamera* camera = CurrentCamera();
    if (!camera)
        return;
    CDisplay::PushStates(false);
    CDisplay::SetTransform(kViewSlot, NodeWorldMatrix(camera->Node()).Inverse());
    CDisplay::SetTransform(kProjectionSlot, camera->GetProjectionMatrix());
    CDisplay::EnableConstantColor(true);
    CDisplay::SetConstantColor(ColourOf(128, 128, 128, 255));
    CDisplay::SetBlendEnable(true);
    CDisplay::SetBlendFunc(kBlendOne, kBlendAdd, kBlendOne);
    CDisplay::SetCullMode(kCullNone);
    CDisplay::SetFillMode(kFillWireframe);
    CDisplay::SetDepthWrite(false);

    // The picked point is already in world space, so the world slot gets a plain matrix; the
    // lights and objects below are drawn round their own origin and set their node's matrix
    // instead.
    CDisplay::SetTransform(kWorldSlot, CMatrix4());
    const Pick pick = PickUnderMouse();
    if (pick.hit)
        DebugDrawSphere(pick.point, 10.0f, kCircleSegments);
    for (const CLight& light : viewLights) {
        CDisplay::SetTransform(kWorldSlot, NodeWorldMatrix(light.node));
        CDisplay::SetConstantColor(light.diffuse);
        DebugDrawSphere({}, 10.0f, kCircleSegments);
        DebugDrawSphere({}, 12.0f, kCircleSegments);
    }

    CDisplay::SetTransform(kWorldSlot, CMatrix4());
    CDisplay::SetConstantColor(ColourOf(0, 32, 32, 255));
    for (const auto& [name, ground] : grounds) {
        const auto found = scene.database.meshes.find(name);
        if (found == scene.database.meshes.end())
            continue;
        std::vector<C3DVector> positions;
        // The record's vertices are local to the object, so they are moved into the world as
        // BuildGrounds did, which puts the drawing over the navigation mesh.
        const C3DObject* object = scene.FindObject(name);
        for (const C3DVector& p : found->second.positions)
            positions.push_back(object ? ToWorld(object->frame, p) : p);
        CDisplay::SetFillMode(kFillSolid);
        DebugDrawTriangles(positions, found->second.indices);
        CDisplay::SetFillMode(kFillWireframe);
        DebugDrawTriangles(positions, found->second.indices);
    }

    for (const C3DObject& object : scene.mainGroup.objects) {
        if (!StartsWith(object.name, "#"))
            continue;
        CDisplay::SetTransform(kWorldSlot, NodeWorldMatrix(object.frame));
        CDisplay::EnableConstantColor(false);
        CDisplay::SetStageOps(0, 3, 2, 0, 3, 2, 0);
        DebugDrawAxes(20.0f);
        CDisplay::EnableConstantColor(true);
        CDisplay::SetConstantColor(ColourOf(128, 0, 0, 255));
        DebugDrawSphere({}, 3.0f, kCircleSegments);
    }

    CDisplay::SetCullMode(kCullClockwise);
    CDisplay::SetFillMode(kFillSolid);
    CDisplay::SetConstantColor(ColourOf(32, 32, 32, 255));
    for (const C3DObject* trigger : m_triggers) {
        CDisplay::SetTransform(kWorldSlot, NodeWorldMatrix(trigger->frame));
        DebugDrawOrientedBox(trigger->mesh->bounds, 0);
        DebugDrawOrientedBox(trigger->mesh->bounds, 1);
    }
    CDisplay::PopStates();

    // The names are written straight into the locked surface, after the device's states are
    // restored and the shapes are drawn.
    Ondrel::CSurface* surface = GetCore()->GetFrameSurface();
    if (!surface)
        return;
    Ondrel::CSurface::CScopedLock lock(*surface, Ondrel::kSurfaceLockTarget);
    const SDebugView view(*surface, *camera);
    for (const C3DObject& object : scene.mainGroup.objects)
        if (StartsWith(object.name, "#"))
            DrawDebugText(view, object.frame, {}, object.name.c_str(), 0xFFFFFFFF);
}

// ---- Picking and clicks ---------------------------------------------------------

CFixedView3DItem::Pick CFixedView3DItem::PickUnderMouse()
{
    const CCamera* camera = CurrentCamera();
    if (!camera)
        return {};
    return PickAt(*camera, float(GetMouse().GetX()), float(GetMouse().GetY()));
}

// Shoots a segment through the pixel from the near to the far distance and returns the first model
// point it meets as the scene reports it; what lies beyond the far distance is not picked.
CFixedView3DItem::Pick CFixedView3DItem::PickAt(const CCamera& camera, float x, float y) const
{
    // The third coordinate is the reciprocal of the distance: a near distance of 2 gives 0.5, a
    // far one of 1000 gives 0.001. The result is in camera space, hence the ToWorld below.
    const C3DVector nearPoint = camera.Unproject({x, y, 1.0f / camera.NearDistance()});
    const C3DVector farPoint = camera.Unproject({x, y, 1.0f / camera.FarDistance()});
    const C3DPick pick =
        scene.Pick(ToWorld(camera.Node(), nearPoint), ToWorld(camera.Node(), farPoint), kPickTolerance);
    if (!pick.object)
        return {};
    return {pick.point, true};
}

void CFixedView3DItem::Update(int32_t time)
{
    CFixedViewItem::Update(time);
    CCore* core = GetCore();
    if (core->Is3DDebug()) {
        // Toggling "t" on freezes the free camera, while the speed keys below go on working.
        if (CCamera* camera = CurrentCamera(); camera && !GetKeyboard().IsToggled(kKeyT)) {
            FreeCameraKeys(camera->Node());
            FreeCameraMouse(camera->Node());
        }
        if (GetKeyboard().IsKeyDown(kKeyPadPlus))
            s_freeCameraSpeed += 1.0f;
        if (GetKeyboard().IsKeyDown(kKeyPadMinus))
            s_freeCameraSpeed -= 1.0f;
    }
    // Picked after the camera has moved, so the point fits the camera's new place.
    const Pick pick = PickUnderMouse();
    // Off the model the hover point falls back to the last clicked one, so it always holds a
    // usable point.
    hoverPoint = pick.hit ? pick.point : clickPoint;
    // Only the change from up to down counts, so holding the button sends a single notice. A press
    // that misses the model is ignored.
    const bool pressed = core->GetMouseButtons()[kLeftButton] && !core->GetLastMouseButtons()[kLeftButton];
    if (!pressed || !pick.hit)
        return;
    clickPoint = pick.point;
    CScriptManager& scripts = core->GetScriptManager();
    // The view's own script is asked first; the default notice goes out when there is none (id -1)
    // or when NotifyScript returns false.
    if (GetScriptId() == -1 || !scripts.NotifyScript(GetScriptId(), "FixedViewClicNotify", ""))
        scripts.Notify("DefaultFixedViewClicNotify", "");
}

// ---- Free debug camera ----------------------------------------------------------

float CFixedView3DItem::GetFreeCameraSpeed() { return s_freeCameraSpeed; }

void CFixedView3DItem::SetFreeCameraSpeed(float speed) { s_freeCameraSpeed = speed; }

// Up and Down move along the view. Left and Right turn, roll with Shift or slide sideways with
// Control, which wins over Shift; Page Up and Page Down tilt, or move vertically with Control.
void CFixedView3DItem::FreeCameraKeys(CFrame& node)
{
    if (!GetCore()->Is3DDebug())
        return;
    const CKeyboard& keys = GetKeyboard();
    const float s = s_freeCameraSpeed;
    // A hundredth of a half turn, 1.8 degrees per update.
    const float step = kPi / 100.0f;
    const bool control = keys.IsKeyDown(kKeyLeftControl);
    const bool shift = keys.IsKeyDown(kKeyLeftShift);
    if (keys.IsKeyDown(kKeyUp))
        Move(node, {0, 0, s});
    if (keys.IsKeyDown(kKeyDown))
        Move(node, {0, 0, -s});
    for (const auto& [key, sign] : {std::pair{kKeyLeft, -1.0f}, std::pair{kKeyRight, 1.0f}}) {
        if (!keys.IsKeyDown(key))
            continue;
        if (control)
            Move(node, {sign * s, 0, 0});
        else if (shift)
            Turn(node, {0, 0, 1}, true, sign * step);
        else
            Turn(node, {0, 1, 0}, false, sign * step);
    }
    for (const auto& [key, sign] : {std::pair{kKeyPageUp, -1.0f}, std::pair{kKeyPageDown, 1.0f}}) {
        if (!keys.IsKeyDown(key))
            continue;
        if (control)
            Move(node, {0, sign * s, 0});
        else
            Turn(node, {1, 0, 0}, true, sign * step);
    }
    Normalise(node);
}

// Dragging with the right button slides the camera, or turns it with Control; the wheel moves it
// along its view with or without the button.
void CFixedView3DItem::FreeCameraMouse(CFrame& node)
{
    if (!GetCore()->Is3DDebug())
        return;
    const CMouse& mouse = GetMouse();
    const float s = s_freeCameraSpeed;
    const float step = kPi / 100.0f;
    const float dx = float(mouse.GetDX());
    const float dy = float(mouse.GetDY());
    if (mouse.IsButtonDown(CMouse::kRight)) {
        if (GetKeyboard().IsKeyDown(kKeyLeftControl)) {
            // Ten pixels of drag make 10 x 0.1 = 1 step, or 1.8 degrees. As with the keys, the
            // sideways turn is about the root's axis and the tilt about the camera's own.
            Turn(node, {0, 1, 0}, false, -dx * 0.1f * step);
            Turn(node, {1, 0, 0}, true, dy * 0.1f * step);
            Normalise(node);
        } else {
            // The signs move the camera against the drag, so the scene seems to follow the mouse.
            // At speed 10 a drag of 10 pixels moves it 10 units.
            Move(node, {-dx * 0.1f * s, 0, 0});
            Move(node, {0, -dy * 0.1f * s, 0});
        }
    }
    Move(node, {0, 0, float(mouse.GetWheel()) * s});
}
