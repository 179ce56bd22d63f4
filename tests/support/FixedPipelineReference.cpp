/*
 * Works out in plain floats what the fixed pipeline should give for one vertex or pixel, so that a
 * test can compare a drawn result with it. The functions keep nothing between calls: the result
 * depends on the arguments and the device state passed in. Light and TextureCoordinates both reach
 * camera space through ToEye and EyeNormal, so they agree on positions and normals. Colours follow
 * the pipeline's order when the caller chains the calls: Light, then Combine, ApplyFog and Blend.
 * Combine resolves the inputs of a stage with Argument and feeds them to Operation, while Blend
 * takes its weights from Factor.
 */
#include "tests/support/FixedPipelineReference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace FixedPipelineReference {

namespace {

float Dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A zero vector comes back unchanged instead of being divided by its length, so later dot products
// with it give 0 and not NaN.
Vector3 Normalize(const Vector3& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0 ? Vector3{v[0] / length, v[1] / length, v[2] / length} : v;
}

Vector3 Xyz(const Vector4& v) { return {v[0], v[1], v[2]}; }

CColor Scale(const CColor& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
CColor Add(const CColor& a, const CColor& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
CColor Mul(const CColor& a, const CColor& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
CColor Saturate(const CColor& c)
{
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

// Object space to camera space through world and view.
Vector4 ToEye(const CDeviceState& state, const Vector4& p)
{
    // World comes first because row vectors multiply from the left. Callers pass w = 1 so that the
    // translations of both matrices apply.
    return Transform(Transform(p, state.transforms[D3DTS_WORLD].data()), state.transforms[D3DTS_VIEW].data());
}

// Normals go through the inverse transpose of world x view, which keeps them
// perpendicular to surfaces under non-uniform scaling.
Vector3 EyeNormal(const CDeviceState& state, const Vector3& normal)
{
    const float* world = state.transforms[D3DTS_WORLD].data();
    float m[16];
    // Sending each row of world through view builds the product world x view one row at a time.
    for (int row = 0; row < 4; ++row) {
        const float* w = world + row * 4;
        const Vector4 r = Transform({w[0], w[1], w[2], w[3]}, state.transforms[D3DTS_VIEW].data());
        std::copy(r.begin(), r.end(), m + row * 4);
    }
    const auto at = [&](int row, int column) { return double(m[row * 4 + column]); };
    // Cofactor c(i, j) of the 3x3: the inverse transpose is the cofactor
    // matrix over the determinant.
    const auto cofactor = [&](int i, int j) {
        // Taking the next two rows and columns cyclically builds in the sign of the cofactor. For
        // i = 0, j = 1 the rows are 1, 2 and the columns 2, 0, which already gives the negated
        // minor.
        const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (j + 1) % 3, c1 = (j + 2) % 3;
        return at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
    };
    // Expansion along the first row. The product must be invertible, as every term of the result
    // is divided by this value.
    const double det = at(0, 0) * cofactor(0, 0) + at(0, 1) * cofactor(0, 1) + at(0, 2) * cofactor(0, 2);
    Vector3 result{};
    // Multiplies the normal, as a row, by the inverse transpose. With a scale of 2 along x, the
    // normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalized.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            result[size_t(j)] += static_cast<float>(normal[size_t(i)] * cofactor(i, j) / det);
    return Normalize(result);
}

// rho is the cosine between the spot's axis and the ray to the vertex; theta and phi are full cone
// angles, hence the halves. With inner 0.9, outer 0.5 and falloff 2, a rho of 0.7 gives (0.2 /
// 0.4) squared, or 0.25. Equal cones never reach the division, because one of the two tests has
// returned by then.
float Spot(const D3DLIGHT9& light, float rho)
{
    const float inner = std::cos(light.theta / 2);
    const float outer = std::cos(light.phi / 2);
    if (rho > inner)
        return 1;
    if (rho <= outer)
        return 0;
    return std::pow((rho - outer) / (inner - outer), light.falloff);
}

// The masked bits choose the source, then the modifier bits act on it. Complement with replicate
// gives 1 - alpha in all channels: alpha 0.25 gives 0.75. Replication is skipped for alpha
// arguments, since their caller reads only the alpha channel, which it would not change.
CColor Argument(uint32_t argument, const CColor& diffuse, const CColor& specular, const CColor& current,
                const CColor& texel, const CColor& factor, bool alpha)
{
    CColor value;
    switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = diffuse; break;
    case D3DTA_CURRENT: value = current; break;
    case D3DTA_TEXTURE: value = texel; break;
    case D3DTA_TFACTOR: value = factor; break;
    case D3DTA_SPECULAR: value = specular; break;
    default: value = {0, 0, 0, 0}; break;
    }
    if (argument & D3DTA_COMPLEMENT)
        value = {1 - value.r, 1 - value.g, 1 - value.b, 1 - value.a};
    if ((argument & D3DTA_ALPHAREPLICATE) && !alpha)
        value = {value.a, value.a, value.a, value.a};
    return value;
}

// Works on all four channels alike and does not clamp. Combine calls it separately for colour and
// alpha, keeps the channels it needs and clamps them itself.
CColor Operation(uint32_t op, const CColor& a1, const CColor& a2, const CColor& diffuse, const CColor& texel,
                 const CColor& factor, const CColor& current)
{
    const auto blend = [&](float s) { return Add(Scale(a1, s), Scale(a2, 1 - s)); };
    switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return Mul(a1, a2);
    case D3DTOP_MODULATE2X: return Scale(Mul(a1, a2), 2);
    case D3DTOP_MODULATE4X: return Scale(Mul(a1, a2), 4);
    case D3DTOP_ADD: return Add(a1, a2);
    // Here 0.5 acts as zero, so an argument can darken as well as brighten: 0.75 with 0.25 gives
    // 0.5.
    case D3DTOP_ADDSIGNED: return Add(Add(a1, a2), {-0.5f, -0.5f, -0.5f, -0.5f});
    case D3DTOP_ADDSIGNED2X: return Scale(Add(Add(a1, a2), {-0.5f, -0.5f, -0.5f, -0.5f}), 2);
    case D3DTOP_SUBTRACT: return Add(a1, Scale(a2, -1));
    // a1 + a2 - a1 * a2 stays within 0 to 1 when both arguments do: 0.5 with 0.5 gives 0.75.
    case D3DTOP_ADDSMOOTH: return Add(Add(a1, a2), Scale(Mul(a1, a2), -1));
    case D3DTOP_BLENDDIFFUSEALPHA: return blend(diffuse.a);
    case D3DTOP_BLENDTEXTUREALPHA: return blend(texel.a);
    case D3DTOP_BLENDFACTORALPHA: return blend(factor.a);
    case D3DTOP_BLENDCURRENTALPHA: return blend(current.a);
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return Add(a1, Scale(a2, a1.a));
    case D3DTOP_DOTPRODUCT3: {
        // Each channel stores a signed value around 0.5. Expanding both arguments to -1 to 1 takes
        // a factor of 2 each, hence the 4. Two arguments of (0.5, 0.5, 1) give 4 * 0.25 = 1.
        const float d = 4 * ((a1.r - 0.5f) * (a2.r - 0.5f) + (a1.g - 0.5f) * (a2.g - 0.5f) + (a1.b - 0.5f) * (a2.b - 0.5f));
        return {d, d, d, d};
    }
    default: return a1;
    }
}

// channel is 0 to 2 for colour and 3 for alpha. The colour factors read the channel being blended,
// so on channel 3 they give alpha; the alpha factors are the same for every channel.
float Factor(uint32_t blend, const CColor& s, const CColor& d, int channel)
{
    const float sc[4] = {s.r, s.g, s.b, s.a};
    const float dc[4] = {d.r, d.g, d.b, d.a};
    switch (blend) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_SRCCOLOR: return sc[channel];
    case D3DBLEND_INVSRCCOLOR: return 1 - sc[channel];
    case D3DBLEND_SRCALPHA: return s.a;
    case D3DBLEND_INVSRCALPHA: return 1 - s.a;
    case D3DBLEND_DESTALPHA: return d.a;
    case D3DBLEND_INVDESTALPHA: return 1 - d.a;
    case D3DBLEND_DESTCOLOR: return dc[channel];
    case D3DBLEND_INVDESTCOLOR: return 1 - dc[channel];
    case D3DBLEND_SRCALPHASAT: return channel == 3 ? 1 : std::min(s.a, 1 - d.a);
    default: return 1;
    }
}

}  // namespace

// m is stored row by row, so elements 12 to 14 hold the translation and are scaled by p[3]. Points
// therefore pass w = 1, and directions pass w = 0 to stay free of it.
Vector4 Transform(const Vector4& p, const float* m)
{
    Vector4 result{};
    for (int column = 0; column < 4; ++column)
        for (int k = 0; k < 4; ++k)
            result[column] += p[k] * m[k * 4 + column];
    return result;
}

// Sums the light colours first, unclamped, and applies the material once after the loop. All
// vectors are in camera space, where the viewer sits at the origin, so the negated position points
// to the viewer.
SLitVertex Light(const CDeviceState& state, const Vector3& position, const Vector3& normal,
                 const CColor* vertexDiffuse, const CColor* vertexSpecular)
{
    const Vector3 eye = Xyz(ToEye(state, {position[0], position[1], position[2], 1}));
    const Vector3 n = EyeNormal(state, normal);
    const Vector3 toEye = Normalize({-eye[0], -eye[1], -eye[2]});
    const float* view = state.transforms[D3DTS_VIEW].data();
    CColor ambient{0, 0, 0, 0}, diffuse{0, 0, 0, 0}, specular{0, 0, 0, 0};
    for (uint32_t i = 0; i < CDeviceState::kMaxLights; ++i) {
        if (!state.lightEnabled[i])
            continue;
        const D3DLIGHT9& light = state.lights[i];
        // Lights are given in world space, so only the view matrix applies to them, not the world
        // matrix that moves the vertex.
        const Vector3 direction = Normalize(Xyz(Transform({light.direction[0], light.direction[1], light.direction[2], 0}, view)));
        Vector3 l = {-direction[0], -direction[1], -direction[2]};
        float attenuation = 1;
        if (light.type != D3DLIGHT_DIRECTIONAL) {
            const Vector3 lightEye = Xyz(Transform({light.position[0], light.position[1], light.position[2], 1}, view));
            const Vector3 toLight = {lightEye[0] - eye[0], lightEye[1] - eye[1], lightEye[2] - eye[2]};
            const float d = std::sqrt(Dot(toLight, toLight));
            l = Normalize(toLight);
            // Beyond the range the light gives nothing, not even ambient. With factors 1, 0 and
            // 0.25, a distance of 2 gives 1 / (1 + 1) = 0.5.
            attenuation = d <= light.range ? 1 / (light.attenuation0 + light.attenuation1 * d + light.attenuation2 * d * d) : 0;
        }
        // l points towards the light and direction away from it, so the sign is turned to make the
        // cosine 1 on the spot's axis.
        if (light.type == D3DLIGHT_SPOT)
            attenuation *= Spot(light, -Dot(l, direction));
        // Added before the facing test, so surfaces turned away from the light still receive its
        // ambient part.
        ambient = Add(ambient, Scale(light.ambient, attenuation));
        const float nl = Dot(n, l);
        if (nl <= 0)
            continue;
        diffuse = Add(diffuse, Scale(light.diffuse, attenuation * nl));
        const Vector3 h = Normalize({l[0] + toEye[0], l[1] + toEye[1], l[2] + toEye[2]});
        // The floor of 0 matters because pow of a negative base with a fractional exponent is NaN.
        const float power = std::pow(std::max(Dot(n, h), 0.0f), state.material.power);
        specular = Add(specular, Scale(light.specular, attenuation * power));
    }
    const CColor md = vertexDiffuse != nullptr ? *vertexDiffuse : state.material.diffuse;
    const CColor ms = vertexSpecular != nullptr ? *vertexSpecular : state.material.specular;
    // Clamping waits for the full sum, so two lights giving 0.8 each end at 1. Alpha is then taken
    // from the diffuse material or vertex colour, as lights do not affect it.
    CColor lit = Saturate(Add(state.material.emissive, Add(Mul(state.material.ambient, ambient), Mul(md, diffuse))));
    lit.a = md.a;
    CColor shine = Saturate(Mul(ms, specular));
    shine.a = 0;
    return {lit, shine};
}

// texels needs an entry for each stage that runs. current starts as the diffuse colour, so that is
// what the first stage reads as its current argument, and what comes back when stage 0 is
// disabled.
CColor Combine(const CDeviceState& state, const CColor& diffuse, const CColor& specular, const CColor* texels)
{
    const CColor factor = CColor::FromARGB(state.renderStates[D3DRS_TEXTUREFACTOR]);
    CColor current = diffuse;
    for (uint32_t i = 0; i < CDeviceState::kMaxStages; ++i) {
        const auto& ts = state.stageStates[i];
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        const CColor& texel = texels[i];
        const auto arg = [&](D3DTEXTURESTAGESTATETYPE s, bool alpha) {
            return Argument(ts[s], diffuse, specular, current, texel, factor, alpha);
        };
        // Colour and alpha both read current as the previous stage left it. It is replaced only
        // once both are known, so the new colour cannot leak into the alpha operation.
        const CColor color = Saturate(Operation(ts[D3DTSS_COLOROP], arg(D3DTSS_COLORARG1, false),
                                                arg(D3DTSS_COLORARG2, false), diffuse, texel, factor, current));
        // A disabled alpha operation passes the earlier alpha on; unlike a disabled colour
        // operation, it does not end the chain.
        float alpha = current.a;
        if (ts[D3DTSS_ALPHAOP] != D3DTOP_DISABLE)
            alpha = std::clamp(Operation(ts[D3DTSS_ALPHAOP], arg(D3DTSS_ALPHAARG1, true), arg(D3DTSS_ALPHAARG2, true),
                                         diffuse, texel, factor, current)
                                   .a,
                               0.0f, 1.0f);
        current = {color.r, color.g, color.b, alpha};
    }
    return current;
}

float FogFactor(uint32_t mode, float start, float end, float density, float depth)
{
    float f = 1;
    switch (mode) {
    // From start 10 to end 30, a depth of 15 gives 15 / 20 = 0.75. Nearer than start clamps to 1
    // and past end to 0; start and end must differ.
    case D3DFOG_LINEAR: f = (end - depth) / (end - start); break;
    case D3DFOG_EXP: f = std::exp(-density * depth); break;
    case D3DFOG_EXP2: f = std::exp(-(density * depth) * (density * depth)); break;
    default: break;
    }
    return std::clamp(f, 0.0f, 1.0f);
}

CColor ApplyFog(const CColor& color, const CColor& fog, float factor)
{
    // Alpha is left out of the mix, so blending after fog still sees the alpha of the source.
    return {color.r * factor + fog.r * (1 - factor), color.g * factor + fog.g * (1 - factor),
            color.b * factor + fog.b * (1 - factor), color.a};
}

// Alpha takes the same factors and operation as colour. With source alpha and its inverse, a
// source of 1 at alpha 0.25 over 0.5 gives 0.25 + 0.375 = 0.625.
CColor Blend(const CColor& source, const CColor& target, uint32_t sourceBlend, uint32_t targetBlend, uint32_t op)
{
    const float s[4] = {source.r, source.g, source.b, source.a};
    const float d[4] = {target.r, target.g, target.b, target.a};
    float out[4];
    for (int c = 0; c < 4; ++c) {
        const float a = s[c] * Factor(sourceBlend, source, target, c);
        const float b = d[c] * Factor(targetBlend, source, target, c);
        switch (op) {
        case D3DBLENDOP_SUBTRACT: out[c] = a - b; break;
        case D3DBLENDOP_REVSUBTRACT: out[c] = b - a; break;
        // Minimum and maximum compare the plain colours and ignore both factors.
        case D3DBLENDOP_MIN: out[c] = std::min(s[c], d[c]); break;
        case D3DBLENDOP_MAX: out[c] = std::max(s[c], d[c]); break;
        default: out[c] = a + b; break;
        }
    }
    return Saturate({out[0], out[1], out[2], out[3]});
}

bool Compare(uint32_t func, uint32_t value, uint32_t reference)
{
    switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return value < reference;
    case D3DCMP_EQUAL: return value == reference;
    case D3DCMP_LESSEQUAL: return value <= reference;
    case D3DCMP_GREATER: return value > reference;
    case D3DCMP_NOTEQUAL: return value != reference;
    case D3DCMP_GREATEREQUAL: return value >= reference;
    default: return true;
    }
}

// The saturating steps stop at 255 and 0, while the plain ones wrap through the cast: 255 goes to
// 0, and 0 to 255. Operations not listed keep the value.
uint8_t StencilOperation(uint32_t op, uint8_t value, uint8_t reference)
{
    switch (op) {
    case D3DSTENCILOP_ZERO: return 0;
    case D3DSTENCILOP_REPLACE: return reference;
    case D3DSTENCILOP_INCRSAT: return value == 255 ? 255 : value + 1;
    case D3DSTENCILOP_DECRSAT: return value == 0 ? 0 : value - 1;
    case D3DSTENCILOP_INVERT: return static_cast<uint8_t>(~value);
    case D3DSTENCILOP_INCR: return static_cast<uint8_t>(value + 1);
    case D3DSTENCILOP_DECR: return static_cast<uint8_t>(value - 1);
    default: return value;
    }
}

Vector4 TextureCoordinates(const CDeviceState& state, uint32_t stage, const Vector4& set, int size,
                           const Vector3& position, const Vector3& normal)
{
    const auto& ts = state.stageStates[stage];
    const Vector3 eye = Xyz(ToEye(state, {position[0], position[1], position[2], 1}));
    const Vector3 n = EyeNormal(state, normal);
    Vector4 c;
    // The mask keeps the generation mode and drops the set index in the low bits, so the caller
    // must pass the set that index names.
    switch (ts[D3DTSS_TEXCOORDINDEX] & 0x30000) {
    case D3DTSS_TCI_CAMERASPACENORMAL: c = {n[0], n[1], n[2], 1}; break;
    case D3DTSS_TCI_CAMERASPACEPOSITION: c = {eye[0], eye[1], eye[2], 1}; break;
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR: {
        // Mirrors the ray from the viewer about the normal. For e = (0, 0, 1) and n = (0, 0, -1),
        // d is -2 and the result (0, 0, -1) runs straight back.
        const Vector3 e = Normalize(eye);
        const float d = 2 * Dot(n, e);
        c = {e[0] - d * n[0], e[1] - d * n[1], e[2] - d * n[2], 1};
        break;
    }
    default:
        // Missing coordinates read as 1 for the first, 0 after it.
        c = {0, 0, 0, 0};
        // Two coordinates become (u, v, 1, 0), so a 2D translation belongs in the third row of the
        // texture matrix.
        for (int i = 0; i < 4; ++i)
            c[i] = i < size ? set[i] : i == size ? 1.0f : 0.0f;
        break;
    }
    const uint32_t flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    // The low byte counts the coordinates to transform. Zero turns the transform off, and the
    // projective divide with it.
    const int count = static_cast<int>(flags & 0xFF);
    if (count == 0)
        return c;
    c = Transform(c, state.transforms[D3DTS_TEXTURE(stage)].data());
    if ((flags & D3DTTFF_PROJECTED) && count > 1) {
        // The last counted coordinate is the divisor, c[2] for a count of 3. It is copied first
        // because the loop divides that element too.
        const float q = c[count - 1];
        for (float& value : c)
            value /= q;
    }
    return c;
}

// Uses one matrix more than there are weights, so indices needs weightCount + 1 entries. Weights
// 0.5 and 0.3 leave 0.2 for the third matrix; with no weights the first matrix gets 1.
Vector4 BlendPosition(const CDeviceState& state, const Vector3& position, const float* weights, int weightCount,
                      const uint8_t* indices)
{
    const Vector4 p{position[0], position[1], position[2], 1};
    Vector4 world{};
    float last = 1;
    for (int i = 0; i <= weightCount; ++i) {
        const float weight = i < weightCount ? weights[i] : last;
        last -= i < weightCount ? weights[i] : 0;
        const Vector4 moved = Transform(p, state.transforms[D3DTS_WORLDMATRIX(indices[i])].data());
        for (int c = 0; c < 4; ++c)
            world[c] += weight * moved[c];
    }
    return world;
}

int ColorDistance(uint32_t a, uint32_t b)
{
    int largest = 0;
    // Compares byte by byte, as int so that differences can go negative before abs. 0xFF102030 and
    // 0xFF122430 differ by 0, 2, 4 and 0, which gives 4.
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

}  // namespace FixedPipelineReference
