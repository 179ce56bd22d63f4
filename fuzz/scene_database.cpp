// Scene database reader on arbitrary bytes: what it reads saves and reads back
// to the same bytes; its tracks, lights, materials, meshes and collision trees
// are built, and the text dump and the upgrade run over it too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>

#include "engine3d/AnimationTrack.h"
#include "engine3d/CollisionTree.h"
#include "engine3d/Mesh.h"
#include "engine3d/Light.h"
#include "engine3d/SceneDatabase.h"
#include "engine3d/SceneTexture.h"
#include "framework/Exception.h"
#include "framework/Display.h"
#include "framework/Frame.h"
#include "framework/RecordingDevice.h"
#include "views3d/Material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSceneDatabase db;
    try {
        db.LoadFromBytes(std::span<const uint8_t>(data, size));
    } catch (const Ondrel::CException&) {
        return 0;
    }
    const std::vector<uint8_t> saved = db.SaveToBytes();
    CSceneDatabase again;
    again.LoadFromBytes(saved);
    if (again.SaveToBytes() != saved)
        std::abort();
    // Everything the engine builds from records.
    for (const auto& [key, record] : db.animations) {
        CAnimationTrack track;
        CAnimationTrack::FromDb(record, track, key.size() % 2 == 0);
        CSplineAnimationTrack spline;
        CSplineAnimationTrack::FromDb(record, spline);
        CFrame node;
        for (const float time : {-1.0f, 0.5f, float(record.frameCount)}) {
            CAnimationTrack::Evaluate(track, time, node, 0);
            CAnimationTrack::EvaluateBlended(track, time, 0.5f, node, 0);
            CSplineAnimationTrack::Evaluate(spline, time, node, 0);
            CAnimationTrack::GetEventAt(track, time);
        }
    }
    CLight light;
    for (const auto& [key, record] : db.lights) {
        CLight::FromDbLight(record, light);
        CLight::ShadowIntensity(light, 10.0f);
    }
    const std::map<std::string, Scene3D::C3DTexture> noTextures;
    for (const auto& [key, record] : db.materials) {
        CMaterial material;
        CMaterial::FromDbMaterial(record, material, noTextures);
    }
    // Meshes with their buffers on a recording device, bound to the nodes,
    // and their collision trees.
    static CRecordingDevice device;
    CDisplay::AttachDevice(&device, 64, 64);
    std::vector<CFrame> frames(db.hierarchy.size());
    std::vector<CMeshBone> bones;
    for (const auto& [key, node] : db.hierarchy)
        bones.push_back({key, &frames[bones.size()]});
    for (const auto& [key, record] : db.meshes) {
        CMesh mesh;
        if (mesh.Build(record, CMesh::kSceneBuild))
            mesh.BindSkinBones(bones);
        CCollisionMesh collision;
        if (collision.mesh.Build(record, CMesh::kCollisionBuild) &&
            CCollisionTree::Build(record, collision.collisionRoot, 1)) {
            CCollisionQuery query;
            query.QuerySegment(&collision.collisionRoot, {-1e3f, -1e3f, -1e3f}, {1e3f, 1e3f, 1e3f}, nullptr);
        }
    }
    device.ClearCalls();
    CDisplay::AttachDevice(nullptr, 0, 0);
    std::ostringstream text;
    CSceneDatabase::Dump(text, db);
    db.Upgrade(1);
    return 0;
}
