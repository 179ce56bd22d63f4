// A 3D scene loaded from arbitrary .db bytes through an in-memory loader,
// with small TGA textures beside it, on a recording device; then its
// collision meshes and a pick; a walkable ground of every mesh with a walk
// over it, and every object through the software vertex pipeline, lit by
// the scene's lights, and through the render queue.
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "engine3d/3DScene.h"
#include "engine3d/NavMesh.h"
#include "engine3d/RenderQueue.h"
#include "engine3d/VertexPipeline.h"
#include "files/Loader.h"
#include "framework/Display.h"
#include "framework/Exception.h"
#include "framework/RecordingDevice.h"
#include "tests/support/TgaFixture.h"

namespace {

// Serves files out of a map from name to contents, so a scene can be loaded without touching the
// disk. Each opened stream holds its own copy of the contents.
class CMemoryLoader : public CLoader {
public:
    std::map<std::string, std::string> files;

    // An unknown name gives null. Otherwise the stream is allocated here and lives until it is
    // handed to Close, which deletes it.
    std::istream* Open(const char* name, int) override
    {
        const auto found = files.find(name);
        return found == files.end() ? nullptr : new std::istringstream(found->second);
    }
    bool Close(std::istream* stream) override
    {
        delete stream;
        return true;
    }
};

std::string Picture(uint8_t depth)
{
    STgaFixture tga;
    tga.width = tga.height = 2;
    tga.pixelDepth = depth;
    tga.pixels = {1, 2, 3, 4};
    return WriteTgaFixture(tga);
}

// Works on a scene that is already loaded. The walk takes each mesh in the map as a ground of its
// own, while the drawing goes object by object, first through the pipeline and then through the
// queue.
void WalkAndDraw(C3DScene& scene)
{
    for (const auto& [name, entry] : scene.meshes) {
        const CPipelineMesh view = entry.mesh.PipelineView(entry.groupMaterials);
        CNavMesh ground;
        // The path runs from the first triangle to the last, and with a single triangle both ends
        // are the same. The count is checked first because with no triangles there is no centroid
        // to ask for.
        if (ground.SetGround(view.positions, view.indices) && ground.TriangleCount() > 0)
            ground.FindPath(ground.GetCentroid(0), ground.GetCentroid(ground.TriangleCount() - 1));
    }
    // A scene without cameras is seen from a default one. It is a named local because the
    // reference below is used until the end of the function.
    const CCamera fallback;
    const CCamera& camera = scene.cameras.empty() ? fallback : scene.cameras.front();
    CVertexPipeline pipeline(64, 64, 8);
    for (const CLight& light : scene.lights)
        pipeline.AddLight(light);
    for (C3DObject& object : scene.mainGroup.objects) {
        if (!object.mesh)
            continue;
        // The materials are kept in the scene's mesh entry, not in the object, so they are looked
        // up by the mesh's name; a name that is not in the map gives an empty span.
        const auto entry = scene.meshes.find(object.mesh->name);
        const CPipelineMesh view = object.mesh->PipelineView(
            entry == scene.meshes.end() ? std::span<const CMaterial* const>() : entry->second.groupMaterials);
        uint32_t flags = CVertexPipeline::kTransform | CVertexPipeline::kClassifyBox;
        pipeline.TransformVertices(camera, object.frame, view, flags);
        // Stage 1 is set up before GenerateTexCoords, which runs on the pipeline in this state.
        pipeline.Stage(1).mode = 8;
        pipeline.Stage(1).scale = {5, 5};
        pipeline.GenerateTexCoords(camera, object.frame, view, flags);
        pipeline.SetFogMode(1);
        pipeline.LightMesh(camera, object.frame, view, flags | CVertexPipeline::kLight | CVertexPipeline::kSpecular);
        pipeline.EndMesh();
    }
    CRenderQueue queue;
    queue.SetScene(&scene);
    queue.SetCamera(camera);
    queue.CreateVertexBuffer();
    for (const CLight& light : scene.lights)
        queue.AddLight(light);
    queue.QueueVisibleObjects(scene.mainGroup, true);
    queue.QueueObjects(&scene.skinGroup, scene.skinGroup);
    // Comes last, once the camera, the lights and both groups have been given to the queue.
    queue.Flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CRecordingDevice device;
    CDisplay::AttachDevice(&device, 64, 64);
    // The pictures beside the scene, made once.
    static const CMemoryLoader pictures = [] {
        CMemoryLoader made;
        made.files["crate.tga"] = Picture(24);
        made.files["&keyed.tga"] = Picture(32);
        // A TGA header takes 18 bytes, so 20 bytes leave at most two for the pixels, less than one
        // of 24 bits: a scene naming this texture meets a picture that ends early.
        made.files["short.tga"] = Picture(24).substr(0, 20);
        return made;
    }();
    // Each run adds its scene to a copy, so the shared pictures stay as they were made.
    CMemoryLoader loader = pictures;
    loader.files["scene.db"] = std::string(reinterpret_cast<const char*>(data), size);
    // The scene lives inside the try block, so it is destroyed while the device is still attached,
    // whether the steps finish or throw.
    try {
        C3DScene scene;
        scene.Load("scene.db", &loader);
        scene.BuildCollisionMeshes({});
        scene.Pick({-100, -100, -100}, {100, 100, 100}, 0.5f);
        scene.FindObject("Cube");
        WalkAndDraw(scene);
    } catch (const Ondrel::CException&) {
    }
    device.ClearCalls();
    CDisplay::AttachDevice(nullptr, 0, 0);
    return 0;
}
