#pragma once
#include "engine3d/SceneDatabase.h"

#include <string>
#include <vector>

// Scene databases built in code for tests, benchmarks and fuzz seeds.
//
// The synthetic scene: environment "skin" = "1"; materials "Grass" (plain)
// and "Crate" (texture "crate.tga"); meshes "Ground" (two triangles in the
// x-z plane), "Cube" (a textured cube of side 2) and "Strip" (four triangles
// skinned to "Bone1" and "Bone2" with four-slot influences); nodes "Ground",
// "Cube", the skeleton "Skeleton" > "Bone1" > "Bone2" and "Strip"; the
// sampled animation "Walk" and the TCB animation "Wave", both with events;
// the camera "Camera01" with the fog text "Fog 100 2000 0.5 0.5 0.5"; the
// point light "Omni01" and the ranged spot "Spot01". Meshes come with their
// render-vertex tables (CSceneDatabase::PrepareMesh).
CSceneDatabase BuildSyntheticScene();

// A mesh record of the given triangles (three positions each, one material
// per triangle), with corner normals of its faces, corner texture
// coordinates, face and edge planes and its box, ready for PrepareMesh.
DbMeshRecord BuildMeshRecord(const std::string& name, const std::vector<C3DVector>& positions,
                             const std::vector<uint16_t>& indices, const std::vector<uint8_t>& faceMaterials,
                             const std::vector<std::string>& materialNames);

// A box from low to high with one material, its faces wound outwards.
DbMeshRecord BuildBoxMesh(const std::string& name, const C3DVector& low, const C3DVector& high,
                          const std::string& material);

// A flat ground of columns x rows quads (two triangles each), cell size 10,
// in the x-z plane; positions are shared between cells.
DbMeshRecord BuildGridMesh(const std::string& name, int columns, int rows);

// A hierarchy node.
DbNodeRecord BuildNode(const std::string& name, const std::string& parent, const C3DVector& position,
                       const std::string& meshName = "");
