/*
 * Loads decor scenes from database files and draws them through a batcher chosen by the render
 * mode. Textures, materials and meshes live in caches shared by the scenes and keyed by name: the
 * first record under a name wins and later scenes reuse it. A scene is built in order of
 * dependence, from textures to materials, meshes and the objects that point to them, then gets
 * cameras and lights. Init must come first, as it makes the surfaces used in software mode. There,
 * BeginSoftwareFrame saves the frame and EndSoftwareFrame flushes the deferred entries and writes
 * the frame back.
 */
#include "views3d/3DSceneManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/Core.h"
#include "engine3d/SceneDatabase.h"
#include "engine3d/TimedScope.h"
#include "files/FileManager.h"
#include "framework/Clock.h"
#include "framework/Display.h"
#include "framework/Exception.h"
#include "framework/FloatToInt.h"
#include "framework/Log.h"
#include "framework/Matrix3.h"
#include "framework/Tga.h"

namespace {

constexpr int kDatabaseOpenMode = kStreamInput | kStreamBinary;
constexpr CPixelFormat kWorkFormat = CPixelFormat::kUnknown;
constexpr CPixelFormat kFrameCopyFormat = CPixelFormat::kR5G6B5;
// Textures: device textures in the hardware mode, 16-bit memory surfaces
// otherwise; a missing picture becomes a small checkerboard.
constexpr CPixelFormat kOpaqueTextureFormat = CPixelFormat::kX8R8G8B8;
constexpr CPixelFormat kAlphaTextureFormat = CPixelFormat::kA8R8G8B8;
constexpr CPixelFormat kSoftwareTextureFormat = CPixelFormat::kR5G6B5;
constexpr uint32_t kHardwareTextureFlags = 0x11;
constexpr uint32_t kSoftwareTextureFlags = 0x2;
constexpr int32_t kMissingSize = 32;
constexpr int32_t kCheckerCell = 2;
constexpr uint32_t kMeshBuildFlags = 2;
constexpr size_t kCollisionLeafSize = 1;
// The camera every decor scene starts with.
constexpr float kDefaultFieldOfView = 3.14159265358979f * 76.0f / 180.0f;
constexpr float kDefaultNear = 5.0f;
constexpr float kDefaultFar = 50000.0f;
constexpr uint32_t kDrawFlags = 0x700000;
// The bits of kDrawFlags plus 0x1000000; DrawDecorObject takes this set when its flag is true.
constexpr uint32_t kDrawDeformedFlags = 0x1700000;
constexpr uint32_t kOmniKind = 0x10;

// Reads an open stream into database and closes it; a file the reader
// refuses is logged and leaves the database empty.
bool ReadDatabase(CFileManager& files, std::istream* stream, CSceneDatabase& database, const char* method,
                  const std::string& name)
{
    bool read = true;
    try {
        database.LoadFromStream(*stream);
    } catch (const Ondrel::CException& error) {
        // The handler doesn't return, so a refused stream still reaches CloseStream below.
        LogMessage("Erreur( C3DSceneManager \\ %s ) : %s : %s\n", method, name.c_str(), error.what());
        read = false;
    }
    files.CloseStream(stream);
    return read;
}

// A quaternion and its negative describe the same rotation and give the same matrix, so both come
// back as one and the same quaternion.
CQuaternion ThroughMatrix(const CQuaternion& q) { return CQuaternion::FromMatrix(CMatrix3::FromQuaternion(q)); }

// The mesh and group materials an object of either group places.
const CMesh* MeshOf(const C3DSceneMesh& mesh) { return &mesh.mesh; }
std::span<const CMaterial* const> MaterialsOf(const C3DSceneMesh& mesh) { return mesh.groupMaterials; }
const CMesh* MeshOf(const CCollisionMesh& mesh) { return &mesh.mesh; }
std::span<const CMaterial* const> MaterialsOf(const CCollisionMesh&) { return {}; }

// Depth first, children in key order, without recursion: a frame of the
// walk is a list of children and the next one to make.
template <typename MeshMapType>
void Instantiate(const C3DSceneManager::Hierarchy& hierarchy, const std::string& parentName,
                 const MeshMapType& meshes, CDecorObjectGroup& group)
{
    // Groups the records by parent, so that each step of the walk finds its children with one
    // lookup instead of a pass over the whole hierarchy. The pointers refer to the caller's map,
    // which must not change during the walk.
    std::unordered_map<std::string, std::vector<const DbNodeRecord*>> children;
    for (const auto& [key, node] : hierarchy)
        children[node.parentName].push_back(&node);
    struct Level {
        const std::vector<const DbNodeRecord*>* nodes;
        size_t next;
        std::string name;
    };
    const auto childrenOf = [&children](const std::string& name) -> const std::vector<const DbNodeRecord*>* {
        const auto found = children.find(name);
        return found == children.end() ? nullptr : &found->second;
    };
    // The names from the starting parent down to the current level. They stop a hierarchy that
    // loops back on itself from being walked forever.
    std::unordered_set<std::string> onPath{parentName};
    std::vector<Level> stack;
    if (const auto* roots = childrenOf(parentName))
        stack.push_back({roots, 0, parentName});
    bool logged = false;
    while (!stack.empty()) {
        // This reference is good only until the push_back at the end of the loop, which may move
        // the stack's elements; nothing uses it after that.
        Level& level = stack.back();
        // All children are made, so the name leaves the path and may appear again in another
        // branch without being taken for a loop.
        if (level.next == level.nodes->size()) {
            onPath.erase(level.name);
            stack.pop_back();
            continue;
        }
        // The index moves on before any descent, so the walk resumes at the next sibling when it
        // comes back.
        const DbNodeRecord& node = *(*level.nodes)[level.next++];
        const auto mesh = meshes.find(node.meshName);
        // Falls back to the group's root when the parent is not in the group, as with a starting
        // parent that was never made into an object.
        CFrame* parent = &group.root;
        if (!node.parentName.empty())
            if (const auto first = group.firstByName.find(node.parentName); first != group.firstByName.end())
                parent = first->second;
        // A node whose mesh is unknown still becomes an object, with a null mesh, so its children
        // keep a frame to hang from. Frames and firstByName hold addresses of these objects, so
        // the list must not move its elements as it grows.
        CDecorObject& object = group.objects.emplace_back(
            mesh == meshes.end() ? nullptr : MeshOf(mesh->second),
            mesh == meshes.end() ? std::span<const CMaterial* const>() : MaterialsOf(mesh->second), *parent,
            node.name, node.position, ThroughMatrix(node.rotation), node.scale, node.type);
        // Among objects of the same name the first one stays, and later children attach to it.
        group.firstByName.try_emplace(node.name, &object);
        // The repeated node keeps its object but its children are not visited. With B under A and
        // another A under B, the second A is made and the walk stops there.
        if (onPath.count(node.name)) {
            if (!logged)
                LogMessage("Erreur( C3DSceneManager \\ InstantiateHierarchy ) : noeud '%s' deja sur le chemin !\n",
                           node.name.c_str());
            // One message per call is enough; the walk itself goes on with the other nodes.
            logged = true;
            continue;
        }
        if (const auto* below = childrenOf(node.name)) {
            onPath.insert(node.name);
            stack.push_back({below, 0, node.name});
        }
    }
}

}  // namespace

C3DSceneManager::C3DSceneManager() = default;

// The scenes go first: their objects point into the caches.
C3DSceneManager::~C3DSceneManager() { m_decorScenes.clear(); }

void C3DSceneManager::Init()
{
    // The core and its frame surface must exist by now. Both surfaces take their size from the
    // frame.
    const Ondrel::CSurface* frame = GetCore()->GetFrameSurface();
    m_workSurface.Create(frame->width, frame->height, kWorkFormat, 0, 0);
    CreateFrameCopySurface();
    m_initialised = true;
}

// Apart from Init because ReleaseTextures drops this surface and RestoreTextures has to make it
// again.
void C3DSceneManager::CreateFrameCopySurface()
{
    const Ondrel::CSurface* frame = GetCore()->GetFrameSurface();
    m_frameCopySurface.Create(frame->width, frame->height, kFrameCopyFormat, 0, 0);
}

void C3DSceneManager::ReleaseTextures()
{
    // Only the surfaces go. The entries keep their names, from which RestoreTextures reads the
    // pictures again.
    for (auto& [name, texture] : m_textures)
        texture.surface.ReleaseResources();
    m_frameCopySurface.Release();
}

void C3DSceneManager::RestoreTextures()
{
    for (auto& [name, texture] : m_textures)
        LoadTexture(name, texture);
    CreateFrameCopySurface();
}

uint16_t C3DSceneManager::GammaEntry(int32_t index, float factor)
{
    // A negative factor would wrap and NaN has no integer: both give 0.
    const int64_t value = FloatToInt<int64_t>(static_cast<float>(index) * factor * 255.0f);
    // Index 255 with factor 1 gives 65025, just under the top; with factor 2 it would be 130050
    // and is held at 65535. Without the limit the cast would wrap and turn bright entries dark.
    return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 65535));
}

void C3DSceneManager::SetGamma(float factor)
{
    m_gamma = factor;
    D3DGAMMARAMP ramp;
    // One straight line serves all three channels, so the factor changes brightness and not hue.
    for (int32_t i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = GammaEntry(i, factor);
    // The present pass applies the ramp; there is no monitor calibration to add.
    CDisplay::SetGammaRamp(ramp);
}

bool C3DSceneManager::LoadDatabase(const std::string& name, CSceneDatabase& database) const
{
    CFileManager& files = GetCore()->GetFileManager();
    // The name "house" is tried as db\house.db first, then as it stands, so a caller may also pass
    // a whole path.
    std::istream* stream = files.OpenStream(("db\\" + name + ".db").c_str(), kDatabaseOpenMode);
    if (!stream)
        stream = files.OpenStream(name.c_str(), kDatabaseOpenMode);
    // False when neither place opens, and nothing is logged for that; a file that opens but can't
    // be read is logged by ReadDatabase.
    return stream && ReadDatabase(files, stream, database, "LoadDatabase", name);
}

// ---- Decor scenes ----------------------------------------------------------

bool C3DSceneManager::UsesHardware() const
{
    // An override, once set, wins over the core's mode. With neither an override nor a core the
    // answer is software.
    if (m_modeOverride)
        return *m_modeOverride;
    const CCore* core = GetCore();
    return core && core->IsRenderHardware();
}

// Fills a texture entry from its picture, both for a new entry and for one being restored. It
// returns no result: a picture that can't be had shows up as the checkerboard.
void C3DSceneManager::LoadTexture(const std::string& fileName, Scene3D::C3DTexture& texture)
{
    CMipSurface image, palette;
    bool read = false;
    if (!fileName.empty()) {
        CFileManager& files = GetCore()->GetFileManager();
        if (std::istream* stream = files.OpenStream(("tga\\" + fileName).c_str(), kDatabaseOpenMode)) {
            read = TgaLoad(*stream, image, palette);
            files.CloseStream(stream);
            // Counts files opened, including those TgaLoad refuses.
            ++m_textureFilesRead;
        }
    }
    // The entry may still hold a surface from an earlier load, which must go before Create is
    // called again.
    texture.surface.ReleaseResources();
    if (!read) {
        texture.surface.Create(kMissingSize, kMissingSize, kOpaqueTextureFormat, kHardwareTextureFlags);
        Ondrel::CSurface::CScopedLock lock(texture.surface, Ondrel::kSurfaceLockTarget);
        Ondrel::CSurface::FillCheckerboard(texture.surface, kCheckerCell);
        return;
    }
    const bool hardware = UsesHardware();
    // One bit of alpha or none counts as opaque: a picture with 8 alpha bits keeps them in the
    // hardware mode, one with a single bit gets the X8 format. The software format has no alpha at
    // all.
    const bool alpha = MaskBitCount(image.format.Mask(3)) > 1;
    const CPixelFormat format = !hardware ? kSoftwareTextureFormat : alpha ? kAlphaTextureFormat : kOpaqueTextureFormat;
    texture.surface.Create(image.width, image.height, format, hardware ? kHardwareTextureFlags : kSoftwareTextureFlags);
    Ondrel::CSurface::CScopedLock target(texture.surface, Ondrel::kSurfaceLockTarget);
    Ondrel::CSurface::CScopedLock source(image, Ondrel::kSurfaceLockSource);
    // Palette pictures store indices, so the palette must be locked as well while they are turned
    // into colours.
    if (image.format.Flags() & kPixelPalette) {
        Ondrel::CSurface::CScopedLock colours(palette, Ondrel::kSurfaceLockSource);
        Ondrel::CSurface::ConvertWithPalette(texture.surface, image, palette);
    } else {
        Ondrel::CSurface::Convert(texture.surface, image);
    }
}

Scene3D::C3DTexture& C3DSceneManager::AddTexture(const std::string& fileName)
{
    // A picture that fails to load keeps its entry, with the checkerboard, so later requests don't
    // open the file again; only RestoreTextures does.
    const auto [entry, added] = m_textures.try_emplace(fileName);
    if (added) {
        entry->second.name = fileName;
        LoadTexture(fileName, entry->second);
    }
    return entry->second;
}

void C3DSceneManager::BuildCollisionMeshes(const CSceneDatabase& database, CollisionMeshMap& meshes)
{
    for (const auto& [name, record] : database.meshes) {
        // A name already in the cache is skipped, even if this database holds another shape under
        // it.
        const auto [entry, added] = meshes.try_emplace(name);
        if (!added)
            continue;
        LogMessage("Building collision mesh: %s\n", name.c_str());
        // The tree is built only if the mesh was accepted. When either is refused the entry is
        // erased, so that no half-built mesh can be found by name.
        if (!CMesh::BuildFromDb(record, entry->second.mesh, CMesh::kCollisionBuild) ||
            !CCollisionTree::Build(record, entry->second.collisionRoot, kCollisionLeafSize))
            meshes.erase(entry);  // refused and logged: its objects get no mesh
    }
}

bool C3DSceneManager::BuildMeshWithMaterials(const DbMeshRecord& record, C3DSceneMesh& mesh,
                                             const MaterialMap& materials, uint32_t buildFlags)
{
    if (!CMesh::BuildFromDb(record, mesh.mesh, buildFlags))
        return false;
    mesh.groupMaterials.clear();
    // A material that isn't found still takes its place as null, which keeps the list in step with
    // the record's names. The pointers lead into the given map, so its entries must outlive the
    // mesh.
    for (const std::string& name : record.materialNames) {
        const auto found = materials.find(name);
        mesh.groupMaterials.push_back(found == materials.end() ? nullptr : &found->second);
    }
    return true;
}

void C3DSceneManager::InstantiateHierarchy(const Hierarchy& hierarchy, const std::string& parentName,
                                           const MeshMap& meshes, CDecorObjectGroup& group)
{
    Instantiate(hierarchy, parentName, meshes, group);
}

void C3DSceneManager::InstantiateHierarchy(const Hierarchy& hierarchy, const std::string& parentName,
                                           const CollisionMeshMap& meshes, CDecorObjectGroup& group)
{
    Instantiate(hierarchy, parentName, meshes, group);
}

CDecorScene* C3DSceneManager::CreateDecorScene(const std::string& key, const std::string& fileName)
{
    CFileManager& files = GetCore()->GetFileManager();
    // The file name is used as it stands, without the db folder that LoadDatabase tries first.
    std::istream* stream = files.OpenStream(fileName.c_str(), kDatabaseOpenMode);
    if (!stream) {
        LogMessage("Erreur( C3DSceneManager \\ CreateDecorScene ) : %s introuvable !\n", fileName.c_str());
        return nullptr;
    }
    CSceneDatabase database;
    // On failure m_decorScenes hasn't been touched, so an earlier scene under this key survives.
    if (!ReadDatabase(files, stream, database, "CreateDecorScene", fileName))
        return nullptr;
    auto scene = std::make_unique<CDecorScene>(*this);
    scene->fileName = fileName;
    BuildDecorScene(*scene, database);
    std::unique_ptr<CDecorScene>& slot = m_decorScenes[key];
    // An earlier scene under the key is destroyed here, once the new one is complete; pointers to
    // it that callers still hold end with it.
    slot = std::move(scene);
    return slot.get();
}

bool C3DSceneManager::BuildDecorScene(CDecorScene& scene, const CSceneDatabase& database)
{
    // Every texture goes in before the first material, because FromDbMaterial is handed the
    // texture cache.
    for (const auto& [name, record] : database.materials)
        if (!record.textureName.empty())
            AddTexture(record.textureName);
    for (const auto& [name, record] : database.materials) {
        const auto [entry, added] = m_materials.try_emplace(name);
        if (added)
            CMaterial::FromDbMaterial(record, entry->second, m_textures);
    }
    // Needs the materials in place: a mesh looks them up by name once, when it is built.
    for (const auto& [name, record] : database.meshes) {
        const auto [entry, added] = m_meshBatches.try_emplace(name);
        if (added && !BuildMeshWithMaterials(record, entry->second, m_materials, kMeshBuildFlags))
            m_meshBatches.erase(entry);  // refused and logged: its objects get no mesh
    }
    BuildCollisionMeshes(database, m_collisionMeshes);
    // The same hierarchy is laid out twice, once with render meshes and once with collision
    // meshes. A node found in only one cache still has an object in both groups.
    InstantiateHierarchy(database.hierarchy, "", m_meshBatches, scene.objects);
    InstantiateHierarchy(database.hierarchy, "", m_collisionMeshes, scene.collisionObjects);

    const CCore* core = GetCore();
    const int32_t width = core->GetScreenWidth();
    const int32_t height = core->GetScreenHeight();
    CCamera screen;
    screen.SetViewportOrigin(float(width) * 0.5f, float(height) * 0.5f);
    // The far edges are inclusive: a screen of 800 by 600 gives 0, 0, 799, 599, with the origin at
    // 400, 300.
    screen.SetViewportRect(CViewport(0, 0, width - 1, height - 1));
    screen.SetProjection(kDefaultFieldOfView, width, height, width, height);
    screen.SetNear(kDefaultNear);
    screen.SetFar(kDefaultFar);
    screen.SetName("Default");
    scene.cameras.push_back(screen);
    for (const auto& [name, record] : database.cameras) {
        // Each camera starts as a copy of the default one, so whatever FromDbCamera doesn't set
        // keeps the screen's values.
        CCamera& camera = scene.cameras.emplace_back(screen);
        CCamera::FromDbCamera(record, camera);
    }
    // A copy of the default camera, even when the database brings cameras of its own; changing the
    // list later doesn't affect it.
    scene.currentCamera = scene.cameras.front();

    // Every record is read over one light, so values a record leaves out
    // keep the template's or the previous record's.
    CLight light;
    light.name = "Omni";
    light.kind = kOmniKind;
    light.attenuation0 = 1.0f;
    light.attenuation1 = 0.0f;
    light.attenuation2 = 0.000001f;
    for (const auto& [name, record] : database.lights) {
        CLight::FromDbLight(record, light);
        scene.lights.push_back(light);
    }
    return true;
}

CDecorScene* C3DSceneManager::FindDecorScene(const std::string& key) const
{
    const auto found = m_decorScenes.find(key);
    return found == m_decorScenes.end() ? nullptr : found->second.get();
}

// False when there was no such scene. Pointers from FindDecorScene or CreateDecorScene for this
// key are dead afterwards.
bool C3DSceneManager::DestroyDecorScene(const std::string& key) { return m_decorScenes.erase(key) != 0; }

const CMaterial* C3DSceneManager::FindMaterialByName(const std::string& name) const
{
    // Compares the name stored in the material, not the cache key, so it has to go through the
    // whole map; of several matches the first in map order is returned.
    for (const auto& [key, material] : m_materials)
        if (material.name == name)
            return &material;
    return nullptr;
}

// ---- Drawing ---------------------------------------------------------------

void C3DSceneManager::AddSceneLights(const CDecorScene& scene)
{
    // The mode is asked for at each call, so the lights, the draws and ClearLights reach the same
    // batcher only while the mode stays unchanged.
    CMeshBatcher& batcher = ModeBatcher();
    for (const CLight& light : scene.lights)
        batcher.AddLight(light);
}

void C3DSceneManager::ClearLights() { ModeBatcher().ClearLights(); }

void C3DSceneManager::DrawDecorScene(const CDecorScene& scene, bool flag)
{
    for (const CDecorObject& object : scene.objects.objects)
        DrawDecorObject(scene, object, flag);
}

void C3DSceneManager::DrawCollisionNamed(const CDecorScene& scene, bool flag)
{
    for (const CDecorObject& collision : scene.collisionObjects.objects) {
        if (!collision.mesh)
            continue;
        // The link is the collision mesh's name, matched against the name of a render object. Two
        // collision objects sharing one mesh therefore draw the same object twice, and one without
        // a counterpart draws nothing.
        if (const CDecorObject* object = FindObjectWithMesh(scene, collision.mesh->name))
            DrawDecorObject(scene, *object, flag);
    }
}

const CDecorObject* C3DSceneManager::FindObjectWithMesh(const CDecorScene& scene, const std::string& name)
{
    // It is the object's own name that is compared, not its mesh's. Objects without a mesh are
    // passed over, even if one of that name comes first.
    for (const CDecorObject& object : scene.objects.objects)
        if (object.mesh && object.name == name)
            return &object;
    return nullptr;
}

const CDecorObject* C3DSceneManager::FindObjectWithoutMesh(const CDecorScene& scene, const std::string& name)
{
    // The reverse choice: only bare nodes count, so a visible object of the same name is not
    // returned.
    for (const CDecorObject& object : scene.objects.objects)
        if (!object.mesh && object.name == name)
            return &object;
    return nullptr;
}

void C3DSceneManager::DrawDecorObject(const CDecorScene& scene, const CDecorObject& object, bool flag)
{
    // Bare nodes are in the list to carry frames for their children and have nothing to draw.
    if (!object.mesh)
        return;
    // Both modes run the same passes; the hardware mode's batcher keeps its
    // deferred entries for the end of the frame.
    ModeBatcher().DrawMesh(scene.currentCamera, object, *object.mesh, object.materials,
                           flag ? kDrawDeformedFlags : kDrawFlags, 0);
}

Ondrel::CSurface* C3DSceneManager::GetRenderTarget()
{
    // Callers should ask again after a mode change, since the two modes return different surfaces.
    if (UsesHardware())
        return GetCore()->GetFrameSurface();
    return &m_workSurface;
}

// Between the frame surface and the frame copy, converting between their
// formats: the copy is 16-bit whatever the frame's depth.
void C3DSceneManager::CopyFrame(bool intoCopy)
{
    Ondrel::CSurface& frame = *GetCore()->GetFrameSurface();
    // The copy has no bits before Init or between ReleaseTextures and RestoreTextures; the call
    // then does nothing.
    if (!m_frameCopySurface.bits || frame.width <= 0 || frame.height <= 0)
        return;
    if (intoCopy) {
        Ondrel::CSurface::CScopedLock copy(m_frameCopySurface, Ondrel::kSurfaceLockTarget);
        Ondrel::CSurface::CScopedLock source(frame, Ondrel::kSurfaceLockSource);
        if (frame.bits)
            Ondrel::CSurface::Convert(m_frameCopySurface, frame);
    } else {
        // The same pair with the roles exchanged: the copy is now read and the frame written. Both
        // locks last until the conversion is done.
        Ondrel::CSurface::CScopedLock copy(m_frameCopySurface, Ondrel::kSurfaceLockSource);
        Ondrel::CSurface::CScopedLock target(frame, Ondrel::kSurfaceLockTarget);
        if (frame.bits)
            Ondrel::CSurface::Convert(frame, m_frameCopySurface);
    }
}

void C3DSceneManager::BeginSoftwareFrame()
{
    // The copies of the last frame's draws go; they grew without end before.
    m_batcherA.ClearFrameLists();
    // Both lists are cleared whatever the mode, so a change of mode leaves nothing behind in the
    // other batcher.
    m_batcherB.ClearFrameLists();
    if (UsesHardware())
        return;
    // The work surface starts each software frame as zero bytes.
    if (m_workSurface.bits && m_workSurface.BytesPerPixel() > 0)
        std::memset(m_workSurface.bits, 0, m_workSurface.LevelBytes(0));
    CopyFrame(true);
}

void C3DSceneManager::EndSoftwareFrame()
{
    if (UsesHardware()) {
        const double start = CClock::GetTime();
        m_batcherA.OrderDeferred();
        const double elapsed = CClock::GetTime() - start;
        // Adds up the time spent on ordering. A negative difference, from a clock that stepped
        // back, counts as 0 so that the total can't shrink.
        m_sortSeconds += elapsed > 0.0 ? elapsed : 0.0;
        return;
    }
    // The deferred entries must be out before the frame is finished.
    m_batcherB.FlushDeferred();
    // Undoes the copy made in BeginSoftwareFrame. The picture has passed through 5-6-5 colour on
    // the way, so a deeper frame comes back with its lowest colour bits lost.
    CopyFrame(false);
}
