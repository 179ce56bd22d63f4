/*
 * Turns a mesh's model-space vertices into camera-space positions, outcodes and screen points, and
 * gives its triangles flags that say which are hidden and which view planes the others cross.
 * TransformVertices and TransformSkinnedVertices check the mesh, grow the arrays, transform and
 * classify, then cull and project if CountVisible finds something to show, and finish by applying
 * the triangle mask. The steps pass their results through the shared vertex and triangle arrays
 * and through m_outcodeAnd and m_outcodeOr, so their order matters: culling reads the outcodes and
 * marks the vertices in use, and projection handles just those. OcclusionTestTriangles works on
 * the results of the last transform, and EndMesh clears the colour, texture stage and fog state.
 */
#include "engine3d/VertexPipeline.h"

#include <algorithm>
#include <cstdint>

#include "engine3d/Camera.h"
#include "engine3d/OcclusionBuffer.h"
#include "engine3d/TimedScope.h"
#include "framework/Frame.h"
#include "framework/Log.h"

namespace {

// The six outcode bits that ClassifyVertex sets: 0x01 left, 0x02 top, 0x04 right, 0x08 bottom,
// 0x10 near and 0x20 far.
constexpr uint32_t kOutcodeBits = 0x3f;
constexpr uint8_t kNear = 0x10;
// These three masks cut the caller's flags down to the bits that choose a transform, cull or
// projection variant. The results are compared with whole combinations, so a bit added to a mask
// changes which comparisons match.
constexpr uint32_t kTransformSelect = 0x80e00;
constexpr uint32_t kCullSelect = 0x1004e00;
constexpr uint32_t kProjectionSelect = 0xe00;
// The mark a mesh gives the vertices of its marking-coloured corners.
constexpr uint8_t kMarked = 0x1;

// Leaves a sufficient capacity alone, so arrays sized by it do not shrink. A larger count is
// rounded up to whole steps with at least one element spare: a count of exactly two steps gives
// three.
uint32_t Grown(size_t count, uint32_t capacity)
{
    return count <= capacity ? capacity : uint32_t(count / CVertexPipeline::kCapacityStep + 1) *
                                              CVertexPipeline::kCapacityStep;
}

// Carries a point into camera space when the placement comes from ComputeRelativeTransform with
// the camera's node, as it does for the callers here.
C3DVector Apply(const CRelativeTransform& placement, const C3DVector& p)
{
    return placement.rotation.Transform(p) + placement.translation;
}

}  // namespace

// Undoes the node's placement in reverse order: position, then rotation, then scale. A world scale
// of 0 is read as 1, which avoids a division by zero.
C3DVector CVertexPipeline::IntoModel(const CFrame& node, const C3DVector& world)
{
    const float scale = node.WorldScale() == 0.0f ? 1.0f : node.WorldScale();
    return node.WorldRotation().InverseRotate(world - node.WorldPosition()) * (1.0f / scale);
}

// The render-vertex arrays start with the same capacity as the vertex arrays; EnsureCapacity later
// sizes them on their own.
CVertexPipeline::CVertexPipeline(uint32_t vertexCapacity, uint32_t triangleCapacity, uint32_t lightCapacity)
{
    for (CTimer& timer : m_timers)
        timer.Reset();
    ResizeVertexArrays(vertexCapacity, triangleCapacity, vertexCapacity, lightCapacity);
    m_stages[0].mode = 0;
    m_stages[1].mode = kUnset;
}

// Resizes just the groups of arrays whose capacity changes. A light capacity of 0 leaves the light
// capacity as it is.
void CVertexPipeline::ResizeVertexArrays(uint32_t vertexCapacity, uint32_t triangleCapacity,
                                         uint32_t renderVertexCapacity, uint32_t lightCapacity)
{
    if (vertexCapacity != m_vertexCapacity) {
        m_positions.Resize(vertexCapacity, {});
        m_screen.Resize(vertexCapacity, {});
        m_vertexFlags.Resize(vertexCapacity, 0);
    }
    if (triangleCapacity != m_triangleCapacity) {
        m_triangleFlags.Resize(triangleCapacity, 0);
        m_maskedFlags.Resize(triangleCapacity, 0);
        m_triangleNormals.Resize(triangleCapacity, {0, 0, 1, 0});
        // Texture coordinates are held per triangle corner, three to a triangle, so two triangles
        // sharing a vertex can give it different coordinates.
        for (CAlignedArray<TexCoord>& coordinates : m_texCoords)
            coordinates.Resize(size_t(triangleCapacity) * 3, {});
        // The resize can move the storage, so the pointer handed to readers is set again. It then
        // points at the unmasked flags, even if it pointed at the masked ones before.
        m_currentTriangleFlags = m_triangleFlags.Data();
    }
    if (renderVertexCapacity != m_renderVertexCapacity) {
        m_vertexNormals.Resize(renderVertexCapacity, {});
        m_diffuse.Resize(renderVertexCapacity, 0);
        m_specular.Resize(renderVertexCapacity, 0);
        // The current colours may point into the arrays just resized, so they are dropped rather
        // than left dangling.
        m_currentDiffuse = m_currentSpecular = nullptr;
    }
    m_vertexCapacity = vertexCapacity;
    m_triangleCapacity = triangleCapacity;
    m_renderVertexCapacity = renderVertexCapacity;
    if (lightCapacity != 0) {
        m_lightCapacity = lightCapacity;
        m_prepared.reserve(lightCapacity);
    }
}

// Must run before anything is written for the mesh, since the later loops index the arrays by the
// mesh's own counts without a check.
void CVertexPipeline::EnsureCapacity(const CPipelineMesh& mesh)
{
    const uint32_t vertices = Grown(mesh.VertexCount(), m_vertexCapacity);
    const uint32_t triangles = Grown(mesh.TriangleCount(), m_triangleCapacity);
    // The vertex normals live in the render-vertex arrays: they need room too.
    const size_t renderCount = std::max<size_t>(mesh.renderVertexCount, mesh.normalCount);
    // The render-vertex capacity is measured against the vertex capacity, not its own old value.
    // After a mesh with many render vertices it can therefore drop back to the vertex capacity.
    const uint32_t renderVertices = renderCount > m_vertexCapacity
                                        ? uint32_t(renderCount / kCapacityStep + 1) * kCapacityStep
                                        : m_vertexCapacity;
    if (vertices != m_vertexCapacity || triangles != m_triangleCapacity || renderVertices != m_renderVertexCapacity)
        ResizeVertexArrays(vertices, triangles, renderVertices, m_lightCapacity);
}

// Keeps the light's address, so the light must stay alive and in place until RemoveLight. A light
// added twice is listed twice.
void CVertexPipeline::AddLight(const CLight& light)
{
    // The other three capacities are passed unchanged, so growing the light list leaves the
    // geometry arrays and their contents alone.
    if (m_lights.size() >= m_lightCapacity)
        ResizeVertexArrays(m_vertexCapacity, m_triangleCapacity, m_renderVertexCapacity, m_lightCapacity + kLightStep);
    m_lights.push_back(&light);
}

// Finds the light by address, not by value, and removes its first entry; a light that is not
// listed is ignored.
void CVertexPipeline::RemoveLight(const CLight& light)
{
    const auto found = std::find(m_lights.begin(), m_lights.end(), &light);
    if (found != m_lights.end())
        m_lights.erase(found);
}

// Tests for 64-byte boundaries. An array whose data pointer is null passes too, since 0 divides
// evenly.
bool CVertexPipeline::IsStorageAligned() const
{
    const auto aligned = [](const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; };
    return aligned(m_positions.Data()) && aligned(m_screen.Data()) && aligned(m_vertexFlags.Data()) &&
           aligned(m_triangleFlags.Data()) && aligned(m_maskedFlags.Data()) && aligned(m_triangleNormals.Data()) &&
           aligned(m_vertexNormals.Data()) && aligned(m_diffuse.Data()) && aligned(m_specular.Data()) &&
           aligned(m_texCoords[0].Data()) && aligned(m_texCoords[1].Data());
}

// Without kTransform the positions and flags of the earlier call stay in use and just the triangle
// mask is applied anew. The caller's flags may come back with kNoClipping added.
void CVertexPipeline::TransformVertices(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh,
                                        uint32_t& flags)
{
    if (!mesh.IsConsistent()) {
        LogMessage("Erreur( CVertexPipeline \\ TransformVertices ) : maillage incoherent !\n");
        return Skip();
    }
    EnsureCapacity(mesh);
    ++m_submittedMeshes;
    if (flags & kTransform) {
        const uint32_t select = flags & kTransformSelect;
        if (select == 0 || select == kParallelProjection || select == kOffsetProjection)
            TransformAndClip(camera, node, mesh, flags);
        else if (select == kMarkedFollowParent || select == (kMarkedFollowParent | kParallelProjection) ||
                 select == (kMarkedFollowParent | kOffsetProjection))
            TransformTwoNode(camera, node, mesh);
        // CountVisible has to come before culling: it may set kNoClipping in flags, and the cull
        // variant is taken from flags after that.
        if (CountVisible(flags)) {
            if (!(flags & kSkipCulling)) {
                CTimedScope timed(m_timers[kCullTimer]);
                CullTriangles(camera, node, mesh, flags & kCullSelect);
            }
            if (!(flags & kSkipProjection)) {
                CTimedScope timed(m_timers[kProjectTimer]);
                Project(camera, mesh, flags & kProjectionSelect);
            }
        }
    }
    // Runs for an unseen mesh as well, so that its triangle mask is used up and does not reach the
    // next mesh.
    FinishTriangleFlags(mesh);
}

// The vertices lie in consecutive runs, one per bone, each placed by that bone's frame. With runs
// of 4, 0 and 6 the mesh must have 10 vertices, and the second bone may be null because its run is
// empty.
void CVertexPipeline::TransformSkinnedVertices(const CCamera& camera, std::span<const CFrame* const> bones,
                                               const CPipelineMesh& mesh, uint32_t& flags)
{
    size_t runVertices = 0;
    bool bonesPresent = bones.size() >= mesh.boneVertexCounts.size();
    for (size_t bone = 0; bone < mesh.boneVertexCounts.size(); ++bone) {
        runVertices += mesh.boneVertexCounts[bone];
        // Too few bones make bonesPresent false from the start, and the short circuit then keeps
        // bones[bone] from being read past its end.
        bonesPresent = bonesPresent && (mesh.boneVertexCounts[bone] == 0 || bones[bone]);
    }
    // Every run needs its bone, and the runs must cover the vertices.
    if (mesh.boneVertexCounts.empty() || runVertices != mesh.VertexCount() || !bonesPresent ||
        !mesh.IsConsistent()) {
        // A mesh without any bone runs is skipped silently; the message is kept for runs that do
        // not match the mesh or the bones.
        if (!mesh.boneVertexCounts.empty())
            LogMessage("Erreur( CVertexPipeline \\ TransformSkinnedVertices ) : maillage incoherent !\n");
        return Skip();
    }
    EnsureCapacity(mesh);
    ++m_submittedMeshes;
    const uint32_t select = flags & kTransformSelect;
    if (select == 0 || select == kParallelProjection || select == kOffsetProjection)
        TransformSkinned(camera, bones, mesh);
    if (CountVisible(flags)) {
        const uint32_t variant = flags & kCullSelect;
        // Culling works from the transformed positions, so it runs for the deformed variants
        // alone. In other variants no vertex gets marked as used here.
        if (variant == kDeformed || variant == (kDeformed | kParallelProjection) ||
            variant == (kDeformed | kNoClipping) || variant == (kDeformed | kNoClipping | kParallelProjection)) {
            CTimedScope timed(m_timers[kCullTimer]);
            CullDeformed(mesh, variant);
        }
        CTimedScope timed(m_timers[kProjectTimer]);
        Project(camera, mesh, flags & kProjectionSelect);
    }
    FinishTriangleFlags(mesh);
}

// Makes the same size checks as EnsureCapacity but grows nothing, for steps that need the arrays
// as the transform left them.
bool CVertexPipeline::Fits(const CPipelineMesh& mesh) const
{
    return mesh.VertexCount() <= m_vertexCapacity && mesh.TriangleCount() <= m_triangleCapacity &&
           std::max<size_t>(mesh.renderVertexCount, mesh.normalCount) <= m_renderVertexCapacity &&
           mesh.IsConsistent();
}

// Leaves the readers a valid flag array and discards the pending mask, which belonged to the
// skipped mesh.
void CVertexPipeline::Skip()
{
    Invisible();
    m_currentTriangleFlags = m_triangleFlags.Data();
    m_triangleMask = nullptr;
}

// A bit left in m_outcodeAnd means that all vertices lie beyond the same plane: codes 0x01, 0x03
// and 0x09 leave 0x01, so the mesh is dropped. Codes 0x01 and 0x04 leave 0, so the mesh is kept
// although it may still miss the view. If no vertex is outside any plane, kNoClipping lets culling
// take the shorter path.
bool CVertexPipeline::CountVisible(uint32_t& flags)
{
    if (m_outcodeAnd & kOutcodeBits)
        return false;
    ++m_visibleMeshes;
    if (m_outcodeOr == 0)
        flags |= kNoClipping;
    return true;
}

// All ones and zero are the neutral starting values for the AND and OR that ClassifyVertex builds
// up. If no vertex is classified, m_outcodeAnd stays all ones and CountVisible reports the mesh as
// unseen.
void CVertexPipeline::StartClassifying()
{
    m_outcodeAnd = 0xFFFFFFFFu;
    m_outcodeOr = 0;
}

// Overwrites the vertex's flags, which also clears the used mark of an earlier mesh. Points
// exactly on a plane count as inside.
void CVertexPipeline::ClassifyVertex(const CCamera& camera, size_t vertex, const CRelativeTransform& placement,
                                     const C3DVector& p)
{
    const C3DVector v = Apply(placement, p);
    m_positions[vertex] = {v.x, v.y, v.z, 0.0f};
    uint32_t code = 0;
    if (v.z < camera.NearDistance())
        code = kNear;
    else if (v.z > camera.FarDistance())
        code = 0x20;
    if ((camera.Mode() & 0xF) == CCamera::kPerspective) {
        // The window edges are scaled by depth instead of dividing x by z, so a depth of 0 does no
        // harm. With a left edge of -0.5, a vertex at depth 10 is outside once x falls below -5.
        if (v.x < v.z * camera.WindowLeft())
            code |= 0x01;
        else if (v.x > v.z * camera.WindowRight())
            code |= 0x04;
        if (v.y < v.z * camera.WindowTop())
            code |= 0x02;
        else if (v.y > v.z * camera.WindowBottom())
            code |= 0x08;
    } else {
        // In the other modes the sides are tested in pixels: the vertex is projected and compared
        // with the viewport's edges.
        const C3DVector s = camera.ProjectToScreen(v);
        const CViewport& viewport = camera.Viewport();
        if (float(viewport.left) > s.x)
            code |= 0x01;
        else if (s.x > float(viewport.right))
            code |= 0x04;
        if (float(viewport.top) > s.y)
            code |= 0x02;
        else if (s.y > float(viewport.bottom))
            code |= 0x08;
    }
    m_vertexFlags[vertex] = uint8_t(code);
    m_outcodeAnd &= code;
    m_outcodeOr |= code;
}

namespace {

// The camera modes whose vertices can be classified one by one.
bool ClassifiesVertices(const CCamera& camera)
{
    // The low four bits hold the projection mode. For a mode not listed here the callers return
    // right after StartClassifying, so the mesh is dropped as unseen.
    const uint32_t mode = camera.Mode() & 0xF;
    return mode == CCamera::kPerspective || mode == CCamera::kParallel || mode == CCamera::kEyeProjection;
}

}  // namespace

void CVertexPipeline::TransformAndClip(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh,
                                       uint32_t flags)
{
    const CRelativeTransform placement = ComputeRelativeTransform(camera.Node(), node, kRelativeFull);
    // Stands for "may cross any plane" until the box test says otherwise. If that test is skipped,
    // as for a deformed mesh, the vertices are classified one by one.
    m_outcodeOr = kOutcodeBits;
    if ((flags & (kTransform | kClassifyBox)) && !(flags & kDeformed)) {
        CTimedScope timed(m_timers[kBoxTimer]);
        m_outcodeOr = camera.ClassifyBox(placement, mesh.box);
        if (m_outcodeOr & CCamera::kOutside)
            return Invisible();
    }
    if (m_occlusion && (flags & kOcclusionTest) && !(flags & kDeformed)) {
        CTimedScope timed(m_timers[kOcclusionTimer]);
        if (OcclusionTestBox(camera, placement, mesh.box))
            return Invisible();
    }
    CTimedScope timed(m_timers[kVertexTimer]);
    // The whole box is inside the view, so the vertices are transformed without plane tests and
    // get outcode 0. m_outcodeAnd must be cleared by hand here, or CountVisible would see the
    // previous mesh's value.
    if (m_outcodeOr == 0) {
        m_outcodeAnd = 0;
        for (size_t i = 0; i < mesh.VertexCount(); ++i) {
            const C3DVector v = Apply(placement, mesh.positions[i]);
            m_positions[i] = {v.x, v.y, v.z, 0.0f};
            m_vertexFlags[i] = 0;
        }
        return;
    }
    // Throws away the box's outcode; from here m_outcodeOr gathers the planes that the vertices
    // themselves cross.
    StartClassifying();
    if (!ClassifiesVertices(camera))
        return;
    for (size_t i = 0; i < mesh.VertexCount(); ++i)
        ClassifyVertex(camera, i, placement, mesh.positions[i]);
}

// Places marked vertices by the parent node and the rest by the node itself, so triangles with
// corners of both kinds stretch between the two. A node without a parent uses its own placement
// for both.
void CVertexPipeline::TransformTwoNode(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh)
{
    CTimedScope timed(m_timers[kVertexTimer]);
    const CRelativeTransform own = ComputeRelativeTransform(camera.Node(), node, kRelativeFull);
    const CFrame& parentNode = node.Parent() ? *node.Parent() : node;
    const CRelativeTransform parent = ComputeRelativeTransform(camera.Node(), parentNode, kRelativeFull);
    StartClassifying();
    if (!ClassifiesVertices(camera))
        return;
    for (size_t i = 0; i < mesh.VertexCount(); ++i) {
        const bool followsParent = !mesh.marks.empty() && (mesh.marks[i] & kMarked);
        ClassifyVertex(camera, i, followsParent ? parent : own, mesh.positions[i]);
    }
}

void CVertexPipeline::TransformSkinned(const CCamera& camera, std::span<const CFrame* const> bones,
                                       const CPipelineMesh& mesh)
{
    CTimedScope timed(m_timers[kVertexTimer]);
    StartClassifying();
    if (!ClassifiesVertices(camera))
        return;
    size_t first = 0;
    const size_t runs = std::min(bones.size(), mesh.boneVertexCounts.size());
    for (size_t bone = 0; bone < runs; ++bone) {
        const size_t count = mesh.boneVertexCounts[bone];
        // The caller has already refused a null bone with a non-empty run, so a skipped run is
        // empty and first need not move.
        if (count == 0 || !bones[bone])
            continue;
        const CRelativeTransform placement = ComputeRelativeTransform(camera.Node(), *bones[bone], kRelativeFull);
        for (size_t i = first; i < first + count; ++i)
            ClassifyVertex(camera, i, placement, mesh.positions[i]);
        first += count;
    }
}

// Brings the eye into model space once and tests it against the mesh's stored planes, which saves
// transforming the planes. Deformed meshes go to CullDeformed, which builds normals from the moved
// vertices.
void CVertexPipeline::CullTriangles(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh,
                                    uint32_t variant)
{
    const uint32_t facing = variant & ~uint32_t(kNoClipping);
    if (facing == (kDeformed | kOffsetProjection) || (facing & 0x800))
        return;
    if (facing & kDeformed)
        return CullDeformed(mesh, variant);
    const bool unclipped = (variant & kNoClipping) != 0;
    const uint32_t projection = facing & kProjectionSelect;

    // The eye, and for the parallel variant the view direction, in model space.
    const CFrame& eye = camera.Node();
    m_eye = IntoModel(node, eye.WorldPosition());
    // Rotation is enough for a direction: position does not apply, and scale would not change the
    // sign that the test looks at.
    if (projection == kParallelProjection)
        m_viewDirection = node.WorldRotation().InverseRotate(eye.WorldRotation().Rotate({0, 0, 1}));
    C3DVector offsetEye;
    if (projection == kOffsetProjection)
        offsetEye =
            IntoModel(node, eye.WorldRotation().Rotate(camera.EyePoint() * eye.WorldScale()) + eye.WorldPosition());

    const size_t triangles = mesh.TriangleCount();
    for (size_t t = 0; t < triangles; ++t) {
        const CPlane& plane = mesh.planes[t];
        bool hidden;
        if (projection == kParallelProjection)
            hidden = C3DVector::Dot(plane.normal, m_viewDirection) >= 0.0f;
        else
            hidden = plane.distance -
                         C3DVector::Dot(plane.normal, projection == kOffsetProjection ? offsetEye : m_eye) >=
                     0.0f;
        KeepOrHide(mesh, t, hidden, unclipped);
    }
}

// Works in camera space, where the eye is the origin and looks along +z, so corner a is also the
// vector from the eye to the triangle. A triangle without area has a zero normal and comes out
// hidden.
void CVertexPipeline::CullDeformed(const CPipelineMesh& mesh, uint32_t variant)
{
    const bool unclipped = (variant & kNoClipping) != 0;
    const bool parallel = (variant & kProjectionSelect) == kParallelProjection;
    const size_t triangles = mesh.TriangleCount();
    for (size_t t = 0; t < triangles; ++t) {
        const uint16_t* corner = &mesh.indices[t * 3];
        const Vector4& pa = m_positions[corner[0]];
        const Vector4& pb = m_positions[corner[1]];
        const Vector4& pc = m_positions[corner[2]];
        const C3DVector a(pa.x, pa.y, pa.z);
        const C3DVector n = C3DVector::Cross(C3DVector(pb.x, pb.y, pb.z) - a, C3DVector(pc.x, pc.y, pc.z) - a);
        // The normal is stored unnormalised, with a length of twice the triangle's area; the test
        // below needs just its sign.
        m_triangleNormals[t] = {n.x, n.y, n.z, 0.0f};
        KeepOrHide(mesh, t, parallel ? n.z >= 0.0f : C3DVector::Dot(n, a) >= 0.0f, unclipped);
    }
}

// Hidden triangles leave their vertices unmarked, so Project skips a vertex unless some kept
// triangle uses it.
void CVertexPipeline::KeepOrHide(const CPipelineMesh& mesh, size_t t, bool hidden, bool unclipped)
{
    const uint16_t* corner = &mesh.indices[t * 3];
    if (unclipped) {
        if (hidden) {
            m_triangleFlags[t] = kTriangleHidden;
            return;
        }
        m_triangleFlags[t] = 0;
        // Plain assignment will do here, since an unclipped mesh has no outcode bits to preserve;
        // the clipped path below has to add the mark with OR.
        for (int k = 0; k < 3; ++k)
            m_vertexFlags[corner[k]] = kVertexUsed;
        return;
    }
    const uint8_t a = m_vertexFlags[corner[0]], b = m_vertexFlags[corner[1]], c = m_vertexFlags[corner[2]];
    // Three corners beyond the same plane cannot show. Corners 0x01, 0x00 and 0x08 share no bit,
    // so the triangle is kept with flag 0x09, meaning that it crosses the left and bottom planes.
    if (hidden || (a & b & c & kOutcodeBits)) {
        m_triangleFlags[t] = kTriangleHidden;
        return;
    }
    m_triangleFlags[t] = uint8_t((a | b | c) & kOutcodeBits);
    for (int k = 0; k < 3; ++k)
        m_vertexFlags[corner[k]] |= kVertexUsed;
}

// Fills m_screen for used vertices at or beyond the near distance. The other entries keep old
// contents and must not be read for this mesh.
void CVertexPipeline::Project(const CCamera& camera, const CPipelineMesh& mesh, uint32_t projection)
{
    const float fx = camera.FocalX(), fy = camera.FocalY(), cx = camera.CenterX(), cy = camera.CenterY();
    const float depthScale = camera.DepthScale(), depthOffset = camera.DepthOffset();
    const C3DVector& offset = camera.EyePoint();
    for (size_t i = 0; i < mesh.VertexCount(); ++i) {
        const uint8_t flag = m_vertexFlags[i];
        // A vertex before the near plane can have a depth of 0 or less, which would break the
        // division by p.z below.
        if (!(flag & kVertexUsed) || (flag & kNear))
            continue;
        const Vector4& p = m_positions[i];
        const float w = 1.0f / p.z;
        ScreenVertex& s = m_screen[i];
        if (projection == kParallelProjection) {
            s.x = cx + fx * p.x;
            s.y = cy + fy * p.y;
        } else if (projection == kOffsetProjection) {
            // Finds where the line from the offset eye to the vertex crosses the plane z = 0. With
            // the eye at (0, 0, -1) and a vertex at x = 4, z = 3, h is 3/4 and x becomes 1.
            const float h = p.z / (p.z - offset.z);
            s.x = cx + fx * (h * offset.x + (1.0f - h) * p.x);
            s.y = cy + fy * (h * offset.y + (1.0f - h) * p.y);
        } else {
            s.x = cx + w * fx * p.x;
            s.y = cy + w * fy * p.y;
        }
        s.depth = depthScale - depthOffset * w;
        s.rhw = w;
        ++m_projectedVertices;
    }
}

// The masked result goes into its own array, so m_triangleFlags keeps the full culling result for
// a later call with another mask. A mask serves one call: {1, 0} over flags {0x09, 0} gives {0x09,
// hidden}.
void CVertexPipeline::FinishTriangleFlags(const CPipelineMesh& mesh)
{
    if (m_triangleMask) {
        const size_t triangles = std::min(mesh.TriangleCount(), size_t(m_triangleCapacity));
        for (size_t t = 0; t < triangles; ++t)
            m_maskedFlags[t] = m_triangleMask[t] ? m_triangleFlags[t] : uint8_t(kTriangleHidden);
        m_currentTriangleFlags = m_maskedFlags.Data();
    } else {
        m_currentTriangleFlags = m_triangleFlags.Data();
    }
    m_triangleMask = nullptr;
}

// Returns true if the box need not be drawn. It errs towards drawing: the screen rectangle
// encloses all eight corners and is tested at the depth of the nearest one.
bool CVertexPipeline::OcclusionTestBox(const CCamera& camera, const CRelativeTransform& placement,
                                       const COrientedBox& box) const
{
    if (!m_occlusion)
        return false;
    float minX = 3.4028235e38f, maxX = -3.4028235e38f, minY = 3.4028235e38f, maxY = -3.4028235e38f;
    float nearest = 0.0f;
    for (int k = 0; k < 8; ++k) {
        C3DVector corner = box.centre;
        // Bit i of k picks the side along axis i: k = 5, binary 101, takes plus on axes 0 and 2
        // and minus on axis 1.
        for (int i = 0; i < 3; ++i)
            corner = corner + box.axis[i] * (((k >> i) & 1) ? box.halfExtent[i] : -box.halfExtent[i]);
        const C3DVector v = Apply(placement, corner);
        // A box that reaches the near plane has no bounded screen rectangle, so it is reported as
        // not hidden.
        if (v.z <= camera.NearDistance())
            return false;
        const float w = 1.0f / v.z;
        minX = std::min(minX, v.x * w);
        maxX = std::max(maxX, v.x * w);
        minY = std::min(minY, v.y * w);
        maxY = std::max(maxY, v.y * w);
        nearest = std::max(nearest, w);
    }
    const float left = camera.FocalX() * minX + camera.CenterX(), right = camera.FocalX() * maxX + camera.CenterX();
    const float top = camera.FocalY() * minY + camera.CenterY(), bottom = camera.FocalY() * maxY + camera.CenterY();
    const CViewport& viewport = camera.Viewport();
    if (right < float(viewport.left) || left > float(viewport.right) || bottom < float(viewport.top) ||
        top > float(viewport.bottom))
        return true;
    return m_occlusion->TestRect(left, top, right, bottom, nearest) == 0;
}

// Needs the screen points and flags of the last transform, so it must follow that transform with
// the same mesh and camera. It writes to the flag array that readers currently use, masked or not.
void CVertexPipeline::OcclusionTestTriangles(const CCamera& camera, const CPipelineMesh& mesh)
{
    if (!m_occlusion || !Fits(mesh))
        return;
    uint8_t* flags = m_currentTriangleFlags == m_maskedFlags.Data() ? m_maskedFlags.Data() : m_triangleFlags.Data();
    const CViewport& viewport = camera.Viewport();
    for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        // Among others this skips triangles that cross the near plane: their corners before it
        // were not projected, so m_screen holds no valid point for them.
        if (flags[t] & 0x70)
            continue;
        float left = 3.4028235e38f, right = -3.4028235e38f, top = 3.4028235e38f, bottom = -3.4028235e38f;
        float nearest = 0.0f;
        for (size_t k = 0; k < 3; ++k) {
            const ScreenVertex& s = m_screen[mesh.indices[t * 3 + k]];
            left = std::min(left, s.x);
            right = std::max(right, s.x);
            top = std::min(top, s.y);
            bottom = std::max(bottom, s.y);
            nearest = std::max(nearest, s.rhw);
        }
        const bool outside = right < float(viewport.left) || left > float(viewport.right) ||
                             bottom < float(viewport.top) || top > float(viewport.bottom);
        // The viewport test counts only if some vertex lay outside a plane; otherwise the mesh is
        // wholly in view and a triangle outside could come from rounding alone.
        if ((m_outcodeOr != 0 && outside) || m_occlusion->TestRect(left, top, right, bottom, nearest) == 0)
            flags[t] = kTriangleHidden;
    }
}

// Drops the colour pointers, stage sources and modes set for the mesh. The transformed vertices
// and triangle flags are left as they are.
void CVertexPipeline::EndMesh()
{
    m_currentDiffuse = m_currentSpecular = nullptr;
    for (TextureStage& stage : m_stages) {
        stage.mode = 0;
        stage.source = nullptr;
    }
    m_diffuseSourceMode = kUnset;
    m_fogMode = kUnset;
}
