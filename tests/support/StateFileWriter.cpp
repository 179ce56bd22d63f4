/*
 * Builds 3D character fixtures: the text of a state file, a chain of bones with a box skinned to
 * it, and tracks that move the chain. The names from ChainBoneName tie these together, as nodes,
 * skin and tracks all refer to bones by them. A character and its animation need the same bone
 * length, because the tracks repeat the offset of each bone from its parent.
 */
#include "tests/support/StateFileWriter.h"

#include "tests/support/SyntheticScene.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

std::string Token(const std::string& text)
{
    // An empty text is quoted too, so that it still counts as a token and the one after it keeps
    // its place.
    if (!text.empty() && text.find_first_of(" \t\r\n,;\"") == std::string::npos)
        return text;
    return '"' + text + '"';
}

DbNodeRecord Bone(int index, float boneLength)
{
    DbNodeRecord node = BuildNode(ChainBoneName(index), index == 0 ? "" : ChainBoneName(index - 1),
                                  index == 0 ? C3DVector() : C3DVector(0, -boneLength, 0));
    node.kindName = "skeleton";
    node.type = 1;
    return node;
}

DbMeshRecord BodyMesh(int boneCount, float boneLength)
{
    const float height = boneLength * float(boneCount);
    std::vector<C3DVector> corners;
    // The bits of i choose the side in x, y and z: corner 6 is (-1.5, -height, 1.5). Three bones
    // of length 5 reach y = -10 and the box y = -15.
    for (int i = 0; i < 8; ++i)
        corners.push_back({i & 1 ? 1.5f : -1.5f, i & 2 ? -height : 0.0f, i & 4 ? 1.5f : -1.5f});
    DbMeshRecord mesh = BuildMeshRecord("Body", corners,
                                        {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                         2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3},
                                        std::vector<uint8_t>(12, 0), {"Skin"});
    mesh.skinBoneNames = {ChainBoneName(0), ChainBoneName(boneCount - 1)};
    mesh.boneNames = mesh.skinBoneNames;
    for (int i = 0; i < 8; ++i) {
        DbSkinInfluence influence;
        // An index into skinBoneNames, not into the chain: the upper corners follow the last bone
        // and the lower ones the first, each with full weight.
        influence.bones[0] = i & 2 ? 1 : 0;
        influence.weights[0] = 1.0f;
        mesh.skinInfluences.push_back(influence);
    }
    return mesh;
}

}  // namespace

std::string WriteStateFile(const std::vector<StateFileState>& states, bool withEnd)
{
    std::ostringstream text;
    for (const StateFileState& state : states) {
        text << Token(state.name) << ' ' << Token(state.animation);
        // Options bypass Token, so each must be a plain word.
        for (const std::string& option : state.options)
            text << ' ' << option;
        text << "\n{\n";
        for (const auto& [event, target] : state.transitions)
            text << "    " << Token(event) << ' ' << Token(target) << '\n';
        text << "}\n";
    }
    if (withEnd)
        text << "end\n";
    return text.str();
}

std::string ChainBoneName(int index)
{
    char name[16];
    // Two digits keep name order equal to chain order up to index 99.
    std::snprintf(name, sizeof name, "Bone%02d", index);
    return name;
}

// Needs at least one bone, since the box is skinned to bones 0 and boneCount - 1.
CSceneDatabase BuildChainCharacter(int boneCount, float boneLength)
{
    CSceneDatabase db;
    db.version = CSceneDatabase::kNewestVersion;
    for (int i = 0; i < boneCount; ++i)
        db.hierarchy[ChainBoneName(i)] = Bone(i, boneLength);
    db.meshes["Body"] = BodyMesh(boneCount, boneLength);
    db.hierarchy["Body"] = BuildNode("Body", "", {}, "Body");
    DbMaterialRecord skin;
    skin.name = "Skin";
    skin.colour1 = 0xFFC08040;
    db.materials["Skin"] = skin;
    return db;
}

CSceneDatabase BuildSkinnedChainCharacter(int boneCount, float boneLength)
{
    CSceneDatabase db = BuildChainCharacter(boneCount, boneLength);
    db.environment["skin"] = "1";
    // Copied before the erase, which would end the life of the original. Its meshName stays
    // "Body", so the mesh is still found; by name, "Body" sorts before "Bone00" and "Skin" after
    // it.
    DbNodeRecord skin = db.hierarchy.at("Body");
    db.hierarchy.erase("Body");
    skin.name = "Skin";
    db.hierarchy["Skin"] = skin;
    return db;
}

CSceneDatabase BuildChainAnimation(int boneCount, int32_t frameCount, float stride, float turn, float boneLength,
                                   int32_t keyStep)
{
    CSceneDatabase db;
    db.version = CSceneDatabase::kNewestVersion;
    // Without a keyStep only the first and last frame get samples. The 1 keeps the step positive
    // for an animation of no frames.
    const int32_t step = keyStep > 0 ? keyStep : (frameCount > 0 ? frameCount : 1);
    std::vector<int32_t> frames;
    for (int32_t frame = 0; frame < frameCount; frame += step)
        frames.push_back(frame);
    // The loop stops short of frameCount, so the last frame is never listed twice: 10 frames at
    // step 4 give 0, 4, 8, 10.
    frames.push_back(frameCount);
    for (int i = 0; i < boneCount; ++i) {
        db.hierarchy[ChainBoneName(i)] = Bone(i, boneLength);
        DbAnimationRecord track;
        track.name = ChainBoneName(i);
        track.frameCount = frameCount;
        for (int32_t frame : frames) {
            const float f = frameCount > 0 ? float(frame) / float(frameCount) : 0.0f;
            const float angle = i == 0 ? 0.0f : turn * f;
            track.rotationSamples.push_back({frame, CQuaternion::FromAxisAngle({0, 1, 0}, angle)});
            track.positionSamples.push_back(
                {frame, i == 0 ? C3DVector(stride * f, 0, 0) : C3DVector(0, -boneLength, 0)});
        }
        db.animations[track.name] = track;
    }
    return db;
}
