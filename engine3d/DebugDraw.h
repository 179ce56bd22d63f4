#pragma once
#include <cstdint>
#include <span>

#include "engine3d/AxisBox.h"
#include "engine3d/OrientedBox.h"
#include "engine3d/Plane.h"
#include "framework/3DVector.h"
#include "framework/Viewport.h"

class CCamera;

// Marker shapes through the renderer's immediate mode, in the space of the
// world transform and with the render states the caller has set. Only
// DebugDrawAxes and DebugDrawPlane choose colours, and only DebugDrawAxes
// saves and restores the render states.

void DebugDrawPoint(const C3DVector& point);
void DebugDrawLine(const C3DVector& a, const C3DVector& b);
// The rectangle at depth z with texture coordinates on unit 0: a fan when
// filled, else a loop.
void DebugDrawRectangle(const CViewport& rectangle, float z, uint8_t filled);
// Three circles through the centre (x-y, y-z, x-z), each a strip once round
// and one segment past its start, then the three diameters. Nothing for
// fewer than one segment.
void DebugDrawSphere(const C3DVector& centre, float radius, int32_t segments);
void DebugDrawEllipsoid(const C3DVector& centre, const C3DVector& radii, int32_t segments);
// The twelve edges, or the six faces with their normals.
void DebugDrawOrientedBox(const COrientedBox& box, uint8_t filled);
void DebugDrawAxisBox(const CAxisBox& box, uint8_t filled);
// The axes from the origin in red, green and blue.
void DebugDrawAxes(float length);
// A patch of the plane 20 on a side around its point nearest the origin, and
// its normal in blue.
void DebugDrawPlane(const CPlane& plane, uint8_t filled);
void DebugDrawPlanes(std::span<const CPlane> planes, uint8_t filled);
// The camera's view volume in its own space out to distance (0: its far
// distance).
void DebugDrawFrustum(const CCamera& camera, float distance, int32_t filled);
// A line from each point to point + length x its vector (pairs of both lists).
void DebugDrawNormals(std::span<const C3DVector> points, std::span<const C3DVector> vectors, float length);
// A triangle list of the indexed vertices; whole triangles only, and none
// naming a vertex past the list.
void DebugDrawTriangles(std::span<const C3DVector> vertices, std::span<const uint16_t> indices);
