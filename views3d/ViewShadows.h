#pragma once
#include "engine3d/Matrix4.h"
#include "framework/3DVector.h"
#include "framework/Frame.h"
#include "framework/RefPtr.h"
#include "framework/VertexBuffer.h"
#include "framework/Vector4.h"

#include <cstdint>
#include <span>
#include <vector>

class CCamera;
class CLight;
class CMesh;
struct CRelativeTransform;
struct C3DObject;
struct C3DObjectGroup;

// The mirror's reflection and the characters' shadows over a fixed view.

// The reflection in the plane (a, b, c, d), a x + b y + c z + d = 0, with a
// unit normal (a, b, c).
CMatrix4 ReflectionMatrix(const CVector4& plane);
// The node's world placement reflected: its position, its forward (+z) and
// up (-y) axes go through the reflection, and it is turned to face along
// the new forward axis with the new up.
void ReflectFrame(const CVector4& plane, CFrame& node);

// How a character's bounding sphere (centre c, radius r) meets the mirror
// plane: wholly behind it (not drawn), across it (drawn with the plane as a
// clip plane) or in front of it (drawn whole). A sphere touching the plane
// from behind counts as in front.
enum class EMirrorSide { kBehind, kAcross, kInFront };
EMirrorSide MirrorSideOf(const CVector4& plane, const C3DVector& centre, float radius);

// The camera a shadow light's pass looks through: 256 x 256 pixels, 60
// degrees, near 1, far 1,000,000.
void SetUpShadowCamera(CCamera& camera);

// 2 atan(radius / distance from the camera node to point): the field of
// view that takes in a sphere of that radius.
float ShadowFieldOfView(const CCamera& camera, const C3DVector& point, float radius);

// The strength (0..1) of the shadow a light gives a character standing at
// position: by distance for a point light; for a spot by distance and by
// how far off its axis the character stands; nothing for other lights.
float ShadowIntensityAt(const CLight& light, const C3DVector& position);
// i x 255 kept within 0..255, truncated.
int32_t ShadowIntensityByte(float intensity);

// The shadow camera's outcodes (CCamera::kOutLeft .. kOutFar) of points
// placed in its space by placement, one to each entry of codes; returns
// their AND.
uint32_t ShadowOutcodes(const CCamera& camera, const CRelativeTransform& placement, std::span<const C3DVector> points,
                        uint32_t* codes);
// The same in the vectors every machine has.
uint32_t ShadowOutcodesBaseline(const CCamera& camera, const CRelativeTransform& placement,
                                std::span<const C3DVector> points, uint32_t* codes);

// Lays a shadow camera's picture onto receivers: each receiver is rejected
// whole by its box, then by its vertices' outcodes, then face by face by the
// corners' outcodes and by facing the light; what is left is drawn as one
// triangle list in the packed grey (a, a, a, a), in one draw from a vertex
// buffer that grows to the largest receiver. The buffers are kept from one
// receiver to the next.
class CShadowReceivers {
public:
    // The triangles drawn for the object.
    size_t ProjectOnObject(const CCamera& shadowCamera, const C3DObject& object, const CMesh& mesh,
                           int32_t intensity);
    // Every object of the group that has a mesh, in order; the triangles drawn.
    size_t ProjectOnGroup(const CCamera& shadowCamera, const C3DObjectGroup& group, int32_t intensity);

    size_t OutcodeCapacity() const { return m_outcodes.capacity(); }
    // Drops the vertex buffer (the display is being reset); the next
    // receiver makes it again.
    void ReleaseBuffer() { m_buffer = CRefPtr<CVertexBuffer>(); }

private:
    // A buffer of at least count vertices, or none (the display's own
    // immediate buffer is used then).
    CVertexBuffer* BufferFor(size_t count);
    // The kept corners as one triangle list in colour.
    void DrawCorners(std::span<const C3DVector> vertices, uint32_t colour);

    std::vector<uint32_t> m_outcodes;
    // The kept faces' corners, three vertex indices to a face.
    std::vector<uint16_t> m_corners;
    CRefPtr<CVertexBuffer> m_buffer;
};
