#pragma once
#include "engine3d/SceneDatabase.h"

#include <string>
#include <utility>
#include <vector>

// Fixtures of 3D characters: state files (the automaton of a character's
// animations, as text) and small skeleton characters with their animation
// files, for tests, benchmarks, fuzz seeds and the sample data.
struct StateFileState {
    std::string name;
    std::string animation;  // the animation file's name beside the state file
    std::vector<std::string> options;  // "relative", "norot", "break"
    std::vector<std::pair<std::string, std::string>> transitions;  // event, target state
};

// One state a block, in the given order; a token holding a blank, comma,
// semicolon or quote is written between double quotes. "end" closes the
// file unless withEnd is false.
std::string WriteStateFile(const std::vector<StateFileState>& states, bool withEnd = true);

// The name of bone i of a chain: "Bone00", "Bone01", ... (so that name order
// is chain order).
std::string ChainBoneName(int index);

// A character standing on its feet at the origin, up being -y: a chain of
// boneCount skeleton nodes, each boneLength above its parent, and the node
// "Body" placing a box around the chain, skinned to the first and the last
// bone.
CSceneDatabase BuildChainCharacter(int boneCount, float boneLength = 5.0f);

// The same character as a skinned model is drawn: every node in the skin
// group ("skin" = "1"), the box under the node "Skin", which comes after the
// bones, so that the first bone stays the body the automaton moves.
CSceneDatabase BuildSkinnedChainCharacter(int boneCount, float boneLength = 5.0f);

// An animation of that chain over frameCount frames: the first bone moves
// stride along +x, every other bone turns by turn radians about y; each
// track has samples at every keyStep frames and at the last frame.
CSceneDatabase BuildChainAnimation(int boneCount, int32_t frameCount, float stride, float turn,
                                   float boneLength = 5.0f, int32_t keyStep = 0);
