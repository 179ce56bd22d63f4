/*
 * Turns a list of lights into packed colours for the render vertices of one mesh at a time.
 * LightMesh drives the steps: the lights are converted into the space the mesh is lit in, then the
 * specular pass runs, then the diffuse pass, then fog. Both colour passes walk the mesh by
 * material group, store light times material products in the shared prepared records, and sum one
 * term per light for each vertex that passes a flag test. The prepared records belong to one mesh
 * and one node, so they must be rebuilt before another mesh is lit.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/TimedScope.h"
#include "engine3d/VertexPipeline.h"
#include "framework/FloatToInt.h"
#include "framework/Frame.h"
#include "framework/SqrtTables.h"
#include "views3d/Material.h"

// Vertex lighting of the software pipeline: prepared lights, diffuse and
// specular colours per render vertex.

namespace {

constexpr uint32_t kAmbient = 0x1;
constexpr uint32_t kDirectional = 0x2;
constexpr uint32_t kTowardsMesh = 0x4;
constexpr uint32_t kPoint = 0x8;
constexpr uint32_t kSpot = 0x10;
constexpr uint32_t kSpecularLight = 0x100;
// A light's kind combines these bits with a shape bit: 0x3008 is a point light with 0x1000 and
// 0x2000 set.
constexpr uint32_t kAttenuationBits = 0x7000;
constexpr uint32_t kConstantOnly = 0x1000;
constexpr uint32_t kSwitchedOff = 0x10000000;
constexpr uint32_t kRanged = 0x20000000;
// Keeps just the bits that select a diffuse formula. The specular bit drops out, so 0x108 is
// handled as 0x8.
constexpr uint32_t kDiffuseKindMask = 0x2000707f;
constexpr uint32_t kPositionedKinds = 0x7018;
constexpr uint8_t kLitVertexBits = 0xb0;  // used, nearer than near, beyond far
constexpr uint8_t kUsedVertex = 0x80;
constexpr float kByteScale = 255.0f;

CColor Scaled(const CColor& c, float scale) { return c * scale; }

CColor Times(const CColor& a, const CColor& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void Add(CColor& sum, const CColor& c) { sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a}; }

void AddScaled(CColor& sum, const CColor& c, float factor)
{
    sum = {sum.r + c.r * factor, sum.g + c.g * factor, sum.b + c.b * factor, sum.a + c.a * factor};
}

// The unit vector of v, or zero for a zero vector.
C3DVector Unit(const C3DVector& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : C3DVector();
}

// The unit vector of v by the table-driven reciprocal square root.
C3DVector FastUnit(const C3DVector& v) { return v * FastInvSqrt(C3DVector::Dot(v, v)); }

uint32_t PackClamped(float component)
{
    return uint32_t(std::clamp(FloatToInt<int32_t>(component), 0, 255));
}

// Truncated toward zero and clamped to 0..255, alpha in the top byte.
uint32_t Pack(const CColor& c)
{
    // Each channel saturates by itself, so an over-bright colour shifts in hue: 510, 255, 0 packs
    // as 255, 255, 0.
    return PackClamped(c.a) << 24 | PackClamped(c.r) << 16 | PackClamped(c.g) << 8 | PackClamped(c.b);
}

CColor Unpack(uint32_t argb)
{
    // Channels stay in 0..255, the scale of the prepared lights, so stored colours can be added to
    // light terms directly: 0x80FF4000 gives r 255, g 64, b 0, a 128.
    return {float((argb >> 16) & 0xFF), float((argb >> 8) & 0xFF), float(argb & 0xFF), float(argb >> 24)};
}

// The light's direction towards it: its node's rotation applied to -z.
C3DVector TowardsLight(const CLight& light) { return light.node.WorldRotation().Rotate({0, 0, -1}); }

// The record of steps shared by both spaces: kind, colours, cone and, for
// ranged lights, the range terms.
CVertexPipeline::PreparedLight Prepared(const CLight& light)
{
    CVertexPipeline::PreparedLight record;
    record.kind = light.kind;
    // With light colours in byte scale, the products with material colours can go to Pack without
    // another multiplication.
    record.colour1 = Scaled(light.ambient, kByteScale);
    record.colour2 = Scaled(light.diffuse, kByteScale);
    record.colour3 = Scaled(light.specular, kByteScale);
    // For a ranged spot this exponent is replaced in PrepareRange by the slope of the cone edge.
    record.exponent = light.coneExponent;
    record.coneCos = light.coneCos;
    return record;
}

// Replaces the raw attenuation values of a ranged light with precomputed reciprocals, sparing
// AddDiffuseTerm divisions per vertex. It must run after any plain copy of a0 to a2, which would
// undo the replaced a2.
void PrepareRange(CVertexPipeline::PreparedLight& record, const CLight& light)
{
    if (!(record.kind & kRanged))
        return;
    record.a0 = light.attenuation0;
    record.a1 = light.attenuation1;
    record.a2 = light.attenuation2;
    if (record.kind & kPoint) {
        // a0 is the distance where fading starts and a1 where it ends; 10 and 20 give 0.1. If both
        // are equal the infinite result is not used, because no distance is above a0 and below a1
        // at once.
        record.a2 = 1.0f / (record.a1 - record.a0);
    } else if (record.kind & kSpot) {
        // a2 is the cosine of the fully lit inner cone and coneCos that of the outer edge; 0.9 and
        // 0.8 give a slope of 10.
        record.exponent = 1.0f / (record.a2 - record.coneCos);
        record.rangeFactor = 1.0f / record.a1;
    }
}

// The attenuation denominator of the point and spot rows.
float Falloff(const CVertexPipeline::PreparedLight& light, float distance, bool quadraticOnly)
{
    // The extra leading distance normalises the caller's dot product, which uses an unnormalised
    // vector to the light. With distance 5, dot product 4, a0 1, a1 0.2 and a2 0, the divisor is
    // 10 and the factor 0.4, that is 0.8 halved.
    return quadraticOnly ? distance * (light.a0 + light.a2 * distance * distance)
                         : distance * (light.a0 + distance * (light.a1 + distance * light.a2));
}

}  // namespace

void CVertexPipeline::PrepareLights(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh,
                                    uint32_t flags)
{
    m_prepared.clear();
    if (!(flags & kDeformed)) {
        for (const CLight* light : m_lights) {
            if (light->kind & kSwitchedOff)
                continue;
            PreparedLight record = Prepared(*light);
            // Moving the light into the node's space once lets the vertex loops use the mesh's own
            // positions and normals untransformed.
            record.position = IntoModel(node, light->node.WorldPosition());
            // A direction is only rotated; the node's position must not enter it.
            if (record.kind & (kDirectional | kSpot))
                record.direction = node.WorldRotation().InverseRotate(TowardsLight(*light));
            // One direction serves the whole mesh, taken from the box centre. A light exactly at
            // the centre gets a zero direction and then fails the positive dot product test.
            if (record.kind & kTowardsMesh)
                record.direction = Unit(record.position - mesh.box.centre);
            if (record.kind & kAttenuationBits) {
                if ((record.kind & kAttenuationBits) == kConstantOnly) {
                    // A constant divisor is the same for every vertex, so it is folded into the
                    // diffuse colour and the bits are cleared: with attenuation0 of 4, kind 0x1008
                    // becomes 0x8 at a quarter of the brightness.
                    record.colour2 = record.colour2 * (1.0f / light->attenuation0);
                    record.kind &= ~kAttenuationBits;
                } else {
                    record.a0 = light->attenuation0;
                    record.a1 = light->attenuation1;
                    record.a2 = light->attenuation2;
                }
            }
            PrepareRange(record, *light);
            m_prepared.push_back(record);
        }
        return;
    }
    // Camera space: every light of the list, its attenuation values as they are.
    const CFrame& eye = camera.Node();
    for (const CLight* light : m_lights) {
        PreparedLight record = Prepared(*light);
        record.a0 = light->attenuation0;
        record.a1 = light->attenuation1;
        record.a2 = light->attenuation2;
        PrepareRange(record, *light);
        m_prepared.push_back(record);
    }
    const C3DVector origin = IntoModel(eye, node.WorldPosition());
    // Records and lights are paired by index, which holds because the loop above pushes exactly
    // one record per light. Skipping a light there would shift the pairs.
    for (size_t i = 0; i < m_prepared.size(); ++i) {
        PreparedLight& record = m_prepared[i];
        const CLight& light = *m_lights[i];
        if (record.kind & kPositionedKinds)
            record.position = IntoModel(eye, light.node.WorldPosition());
        if (record.kind & (kDirectional | kSpot))
            record.direction = eye.WorldRotation().InverseRotate(TowardsLight(light));
        if (record.kind & kTowardsMesh)
            record.direction = Unit(record.position - origin);
    }
}

void CVertexPipeline::AddDiffuseTerm(CColor& colour, const PreparedLight& light, const C3DVector& p,
                                     const C3DVector& n)
{
    const uint32_t k = light.kind & kDiffuseKindMask;
    const C3DVector toLight = light.position - p;
    // Evaluated on demand, so vertices facing away from most kinds of light cost no square root.
    const auto distance = [&toLight] { return FastSqrt(C3DVector::Dot(toLight, toLight)); };
    float factor = 0.0f;
    // The masked kind must match a case exactly; a combination that is not listed adds nothing.
    switch (k) {
    case 0x2:
    case 0x4: {
        const float e = C3DVector::Dot(n, light.direction);
        if (e > 0.0f)
            factor = e;
        break;
    }
    case 0x3004:
    case 0x5004:
    case 0x7004: {
        const float e = C3DVector::Dot(n, light.direction);
        if (e > 0.0f) {
            const float d = distance();
            factor = e / (light.a0 + light.a1 * d + light.a2 * d * d);
        }
        break;
    }
    case 0x8:
    case 0x1008:
    case 0x3008:
    case 0x5008:
    case 0x7008: {
        // The dot product with the unnormalised vector is the cosine times the distance, so
        // dividing by D leaves the cosine. A positive value also means the light is not at the
        // vertex, which keeps D from being zero.
        const float d = C3DVector::Dot(n, toLight);
        if (d > 0.0f) {
            const float D = distance();
            factor = k == kPoint ? d / D : d / Falloff(light, D, k == 0x5008);
        }
        break;
    }
    case 0x10: {
        const float d = C3DVector::Dot(n, toLight);
        if (d > 0.0f) {
            const float D = distance();
            // The cosine between the light's axis and the line to the vertex; it must exceed the
            // cone's cosine, then the exponent dims it towards the edge.
            const float s = C3DVector::Dot(light.direction, toLight) / D;
            if (s > light.coneCos)
                factor = std::pow(s, light.exponent) * d / D;
        }
        break;
    }
    case 0x1010:
    case 0x3010:
    case 0x5010:
    case 0x7010: {
        const float d = C3DVector::Dot(n, toLight);
        if (d > 0.0f) {
            // Against the cone and raised to the exponent unnormalised.
            const float t = C3DVector::Dot(light.direction, toLight);
            if (t > light.coneCos)
                factor = std::pow(t, light.exponent) * d / Falloff(light, distance(), k == 0x5010);
        }
        break;
    }
    case kRanged | kPoint: {
        const float D = distance();
        const float d = C3DVector::Dot(n, toLight);
        if (D < light.a1 && d > 0.0f) {
            float f = 1.0f;
            if (D > light.a0) {
                // A smooth fade from 1 at a0 to 0 at a1. With a0 10, a1 20 and D 15, w is 0.5 and
                // f is 1 - 0.25 * 2 = 0.5.
                const float w = (D - light.a0) * light.a2;
                f = 1.0f - w * w * (3.0f - 2.0f * w);
            }
            factor = d / D * f;
        }
        break;
    }
    case kRanged | kSpot: {
        const float D = distance();
        const float d = C3DVector::Dot(n, toLight);
        if (D < light.a1 && d > 0.0f) {
            const float s = C3DVector::Dot(light.direction, toLight) / D;
            if (s > light.coneCos) {
                // Full strength inside the inner cone, then a linear drop to zero at the outer
                // one: with cosines 0.9 and 0.8, s of 0.85 gives 0.5. If both cosines are equal
                // the slope is never used.
                const float g = s > light.a2 ? 1.0f : (s - light.coneCos) * light.exponent;
                // Distance dims linearly and reaches zero at a1: with a1 20, a vertex at distance
                // 5 keeps 0.75.
                factor = d / D * s * g * (1.0f - D * light.rangeFactor);
            }
        }
        break;
    }
    // A purely ambient light ends here; CombineColours has already put its share into the base
    // colour.
    default:
        return;
    }
    if (factor != 0.0f)
        AddScaled(colour, light.diffuseProduct, factor);
}

void CVertexPipeline::AddSpecularTerm(CColor& colour, const PreparedLight& light, const C3DVector& eye,
                                      const C3DVector& p, const C3DVector& n)
{
    const uint32_t kind = light.kind & 0x7100;
    if (kind != 0x100 && kind != 0x1100 && kind != 0x3100 && kind != 0x5100 && kind != 0x7100)
        return;
    const C3DVector toLight = FastUnit(light.position - p);
    if (!(C3DVector::Dot(n, toLight) > 0.0f))
        return;
    // The highlight is measured with the half vector between the directions to the eye and to the
    // light, so eye, p and n must all be in one space.
    const C3DVector half = FastUnit(FastUnit(eye - p) + toLight);
    const float h = C3DVector::Dot(n, half);
    if (!(h > 0.0f))
        return;
    // rangeFactor holds the material power here, written by ComputeSpecular for the current group.
    float factor = std::pow(h, light.rangeFactor);
    // Each attenuated kind accepted above contains this bit, so testing it alone separates them
    // from 0x100.
    if (kind & kConstantOnly) {
        const C3DVector between = light.position - p;
        const float D = FastSqrt(C3DVector::Dot(between, between));
        // Only the attenuated kinds get here, so all three terms apply.
        const float q = light.a0 + light.a1 * D + light.a2 * D * D;
        if (q != 0.0f)
            factor /= q;
    }
    AddScaled(colour, light.specularProduct, factor);
}

// Guards the array reads of both colour passes. Deformed meshes need an index into the rebuilt
// normals per render vertex, static ones a stored normal per render vertex.
bool CVertexPipeline::CanLight(const CPipelineMesh& mesh, bool deformed) const
{
    if (!Fits(mesh) || mesh.renderPositions.size() < mesh.renderVertexCount)
        return false;
    return deformed ? mesh.renderNormalIndices.size() >= mesh.renderVertexCount
                    : mesh.renderNormals.size() >= mesh.renderVertexCount;
}

C3DVector CVertexPipeline::LitPosition(const CPipelineMesh& mesh, size_t c, bool deformed) const
{
    const uint16_t p = mesh.renderPositions[c];
    if (!deformed)
        return mesh.positions[p];
    const Vector4& v = m_positions[p];
    return {v.x, v.y, v.z};
}

C3DVector CVertexPipeline::LitNormal(const CPipelineMesh& mesh, size_t c, bool deformed) const
{
    if (!deformed)
        return mesh.renderNormals[c];
    // Valid only after RebuildVertexNormals has run for this mesh; both colour passes call it
    // before their vertex loops.
    const Vector4& n = m_vertexNormals[mesh.renderNormalIndices[c]];
    return {n.x, n.y, n.z};
}

namespace {

// Calls visit(material, first, end) for each material group's run of render
// vertices, cut at the mesh's render-vertex count; groups without a material
// are skipped.
template <class Visit>
void ForEachLitGroup(const CPipelineMesh& mesh, Visit visit)
{
    size_t first = 0;
    for (size_t g = 0; g < mesh.groupRenderVertexCounts.size() && first < mesh.renderVertexCount; ++g) {
        // With group counts 3 and 4 but only 5 render vertices, the runs are 0 to 3 and 3 to 5,
        // end excluded.
        const size_t end = std::min<size_t>(first + mesh.groupRenderVertexCounts[g], mesh.renderVertexCount);
        const CMaterial* material = g < mesh.groupMaterials.size() ? mesh.groupMaterials[g] : nullptr;
        if (material)
            visit(*material, first, end);
        // Advances past groups without a material too, otherwise later groups would colour the
        // wrong vertices.
        first = end;
    }
}

}  // namespace

const uint32_t* CVertexPipeline::ComputeSpecular(const CCamera&, const CFrame&, const CPipelineMesh& mesh,
                                                 uint32_t flags)
{
    uint32_t* specular = m_specular.Data();
    const bool deformed = (flags & kDeformed) != 0;
    if (m_prepared.empty() || !CanLight(mesh, deformed))
        return specular;
    if (deformed) {
        CTimedScope timed(m_timers[kNormalsTimer]);
        RebuildVertexNormals(mesh);
    }
    // Tested after the rebuild, so a deformed mesh with prepared lights gets its normals even when
    // no specular colours are wanted.
    if (!(flags & kSpecular))
        return specular;
    // Deformed meshes are lit in camera space, where the eye is the origin.
    const C3DVector eye = deformed ? C3DVector() : m_eye;
    ForEachLitGroup(mesh, [&](const CMaterial& material, size_t first, size_t end) {
        const CColor materialSpecular = material.specular;
        for (PreparedLight& light : m_prepared)
            if (light.kind & kSpecularLight) {
                // These products depend on the material, not the vertex, so they are set once per
                // group. They overwrite the shared records, so a group must be finished before the
                // next one starts.
                light.specularProduct = Times(materialSpecular, light.colour3);
                light.rangeFactor = material.power;
            }
        for (size_t c = first; c < end; ++c) {
            // Skipped vertices keep whatever the array held before.
            if (!(m_vertexFlags[mesh.renderPositions[c]] & kUsedVertex))
                continue;
            const C3DVector p = LitPosition(mesh, c, deformed);
            const C3DVector n = LitNormal(mesh, c, deformed);
            CColor sum(0, 0, 0, 1);
            for (const PreparedLight& light : m_prepared)
                if (light.kind & kSpecularLight)
                    AddSpecularTerm(sum, light, eye, p, n);
            specular[c] = Pack(sum);
        }
    });
    return specular;
}

const uint32_t* CVertexPipeline::CombineColours(const CCamera&, const CFrame&, const CPipelineMesh& mesh,
                                                uint32_t flags)
{
    uint32_t* diffuse = m_diffuse.Data();
    const bool deformed = (flags & kDeformed) != 0;
    const uint32_t* stored = m_currentDiffuse;
    if (m_prepared.empty()) {
        // The caller's pointer is returned without a copy, so the result need not be the
        // pipeline's own diffuse array.
        if (stored)
            return stored;
        if (Fits(mesh))
            ForEachLitGroup(mesh, [&](const CMaterial& material, size_t first, size_t end) {
                // Without lights the colour is constant over a group, so the whole run is filled
                // regardless of vertex flags.
                std::fill(diffuse + first, diffuse + end, material.emissive.ToARGB());
            });
        return diffuse;
    }
    if (!CanLight(mesh, deformed))
        return diffuse;
    if (deformed) {
        CTimedScope timed(m_timers[kNormalsTimer]);
        RebuildVertexNormals(mesh);
    }
    // Ambient light depends on neither vertex nor material, so it is summed once per mesh, also
    // from lights that carry the ambient bit beside others.
    CColor ambient(0, 0, 0, 1);
    for (const PreparedLight& light : m_prepared)
        if (light.kind & kAmbient)
            Add(ambient, light.colour1);
    ForEachLitGroup(mesh, [&](const CMaterial& material, size_t first, size_t end) {
        // Stored colours take the place of the material's emissive colour; the two are not added
        // together.
        CColor base = stored ? CColor(0, 0, 0, 1) : Scaled(material.emissive, kByteScale);
        Add(base, Times(material.ambient, ambient));
        for (PreparedLight& light : m_prepared)
            light.diffuseProduct = Times(material.diffuse, light.colour2);
        for (size_t c = first; c < end; ++c) {
            // Wider than the specular test: a vertex with only a near or far bit set is lit here
            // as well.
            if (!(m_vertexFlags[mesh.renderPositions[c]] & kLitVertexBits))
                continue;
            CColor colour = base;
            // The stored colours may be the diffuse array itself, as LightMesh can arrange. That
            // works because each entry is read here before Pack overwrites it below.
            if (stored)
                Add(colour, Unpack(stored[c]));
            const C3DVector p = LitPosition(mesh, c, deformed);
            const C3DVector n = LitNormal(mesh, c, deformed);
            for (const PreparedLight& light : m_prepared)
                AddDiffuseTerm(colour, light, p, n);
            diffuse[c] = Pack(colour);
        }
    });
    return diffuse;
}

uint32_t CVertexPipeline::LightMesh(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh,
                                    uint32_t flags)
{
    if (m_diffuseSourceMode != kUnset) {
        flags |= GetDiffuseSourceFlag();
        // Set before lighting so that ComputeVertexColours picks the array up as stored colours to
        // add the lights to.
        m_currentDiffuse = m_diffuse.Data();
    }
    if (flags & kLight) {
        CTimedScope timed(m_timers[kLightingTimer]);
        PrepareLights(camera, node, mesh, flags);
        if (flags & kSpecular) {
            m_currentSpecular = ComputeSpecular(camera, node, mesh, flags);
            flags |= kSpecularColours;
        }
        // The old pointer is read as input during this call and then replaced by the result.
        m_currentDiffuse = ComputeVertexColours(camera, node, mesh, flags);
        flags |= kDiffuseColours;
    } else if (m_currentDiffuse || (flags & kStoredDiffuse)) {
        // The flag says stored colours exist although no pointer was set, so the diffuse array is
        // taken as their place.
        if (!m_currentDiffuse)
            m_currentDiffuse = m_diffuse.Data();
        flags |= kDiffuseColours;
    }
    // Fog comes last because it lives in the specular alpha, and ComputeSpecular writes whole
    // words, alpha included, which would erase it.
    if (m_fogMode != kUnset)
        flags |= ComputeFogAlpha(mesh);
    return flags;
}
