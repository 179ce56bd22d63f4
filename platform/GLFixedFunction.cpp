/*
 * Direct3D's fixed-function vertex state is turned into GLSL text and the uniform values that text
 * reads. FillFixedFunctionKey reduces the state to a key; FixedFunctionVertexSource joins snippets
 * chosen by that key into a vertex shader, and the fog and stage helpers supply pieces for the
 * fragment side. Once a program is linked, FindFixedFunctionUniforms stores its locations, and
 * SendFixedFunctionUniforms uploads the groups that changed since that program last received them.
 * Uniform names, array sizes and the packing of spare w components are agreed between the snippets
 * and the Send functions, so both sides must change together.
 */
#include "platform/GLFixedFunction.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace Platform {

namespace {

// The bits of a vertex format that select its position type; the other bits say which further
// elements follow.
constexpr uint32_t kPositionMask = 0x400E;

std::string Number(int value) { return std::to_string(value); }

// Compares with the whole of bit, not with zero, because D3DFVF_XYZW is made of two bits and one
// of them also appears in other position types.
bool Has(uint32_t fvf, uint32_t bit) { return (fvf & bit) == bit; }

// The packed type of one light as FillFixedFunctionKey stored it; 0 stands for a light that is
// off.
int LightType(const SShaderKey& key, int light) { return (key.lightTypes >> (kLightTypeBits * light)) & 3; }

// Lighting, generated normals (1) and generated reflections (3) are the users of N in the shader;
// without them N is not declared at all.
bool NeedsNormal(const SShaderKey& key)
{
    return key.lighting || std::any_of(key.stages, key.stages + key.stageCount, [](const SStageKey& s) {
               return s.texGen == 1 || s.texGen == 3;
           });
}

// Betas of a flexible vertex format between the position and the normal.
int BetaCount(uint32_t fvf)
{
    // The position types with betas rise in steps of 2 from D3DFVF_XYZB1, which is 6: 6 gives 1
    // beta, 8 gives 2, 14 gives 5. D3DFVF_XYZW is numerically larger than all of these and has no
    // betas, hence its own test.
    const uint32_t position = fvf & kPositionMask;
    return position >= D3DFVF_XYZB1 && position != D3DFVF_XYZW ? static_cast<int>(position - 4) / 2 : 0;
}

// Declares the uniforms whether or not the key uses them. The linker drops those that main never
// reads, their locations become -1, and the Send functions skip or harmlessly ignore them.
std::string Declarations(const SShaderKey& key)
{
    std::string s = "#version 330 core\n"
                    // Draws of the same geometry by different programs meet at equal depths.
                    "invariant gl_Position;\n"
                    "uniform mat4 uTransform;\n"
                    "uniform vec2 uPixelOffset;\n"
                    "uniform mat4 uWorldView;\n"
                    "uniform mat3 uNormalMatrix;\n"
                    "uniform mat4 uView;\n"
                    "uniform mat4 uProjection;\n"
                    "uniform mat4 uTextureMatrix[8];\n"
                    "uniform vec4 uClipPlane[6];\n"
                    "uniform vec4 uMaterialDiffuse;\n"
                    "uniform vec4 uMaterialAmbient;\n"
                    "uniform vec4 uMaterialSpecular;\n"
                    "uniform vec4 uMaterialEmissive;\n"
                    "uniform float uMaterialPower;\n"
                    "uniform vec4 uLightDiffuse[8];\n"
                    "uniform vec4 uLightSpecular[8];\n"
                    "uniform vec4 uLightAmbient[8];\n"
                    "uniform vec4 uLightPosition[8];\n"
                    "uniform vec4 uLightDirection[8];\n"
                    "uniform vec4 uLightAttenuation[8];\n"
                    "uniform float uLightFalloff[8];\n"
                    "layout(location = 0) in vec4 aPosition;\n"
                    "layout(location = 1) in vec3 aNormal;\n"
                    "layout(location = 2) in vec4 aDiffuse;\n"
                    "layout(location = 3) in vec4 aSpecular;\n"
                    "layout(location = 12) in vec4 aBlendWeights;\n"
                    "layout(location = 13) in vec4 aBlendIndices;\n";
    // World matrices are affine: three rows each keep 256 of them within
    // the uniform space every OpenGL 3.3 device has.
    s += "uniform mat4x3 uWorld[" + Number(key.indexedBlending ? kBlendMatrices : 4) + "];\n";
    for (int set = 0; set < 8; ++set)
        if (TextureSetSize(key.fvf, set) > 0)
            s += "layout(location = " + Number(kAttribTexture0 + set) + ") in vec4 aTex" + Number(set) + ";\n";
    // A flat output is not interpolated: the whole primitive takes the colour of one of its
    // vertices.
    const char* flat = key.flatShading ? "flat " : "";
    s += std::string(flat) + "out vec4 vDiffuse;\n" + flat + "out vec4 vSpecular;\n";
    for (int i = 0; i < key.stageCount; ++i)
        s += "out vec4 vTex" + Number(i) + ";\n";
    if (key.fogMode != D3DFOG_NONE)
        s += "out float vFogDepth;\n";
    if (key.clipPlanes != 0)
        s += "out float gl_ClipDistance[6];\n";
    return s;
}

// world, eye, eyeNormal and p (clip space) from the vertex, blended between
// world matrices when the key asks.
std::string PositionSource(const SShaderKey& key)
{
    std::string s = Has(key.fvf, D3DFVF_XYZW) ? "    vec4 position = aPosition;\n"
                                              : "    vec4 position = vec4(aPosition.xyz, 1.0);\n";
    s += Has(key.fvf, D3DFVF_NORMAL) ? "    vec3 normal = aNormal;\n" : "    vec3 normal = vec3(0.0);\n";
    // Without blending one ready product takes the position to clip space; uWorld[0] is still
    // read, because the clip planes are tested in world space.
    if (key.blendWeights == 0) {
        s += "    vec4 p = uTransform * position;\n"
             "    vec4 world = vec4(uWorld[0] * position, position.w);\n"
             "    vec4 eye = uWorldView * position;\n"
             "    vec3 eyeNormal = uNormalMatrix * normal;\n";
        return s;
    }
    // Indices arrive as floats, and adding a half before the conversion rounds them: 2.9999
    // becomes 3, not 2. Without indexed blending the matrices are simply the first four in order.
    s += key.indexedBlending ? "    ivec4 bones = ivec4(aBlendIndices + 0.5);\n" : "    ivec4 bones = ivec4(0, 1, 2, 3);\n";
    s += "    vec4 world = vec4(0.0, 0.0, 0.0, position.w);\n"
         "    vec3 worldNormal = vec3(0.0);\n"
         "    float last = 1.0;\n";
    // Runs once more than there are stored weights, and the final matrix takes what is left of 1.
    // Two weights 0.5 and 0.3 leave 0.2 for the third matrix, so last has to be reduced before it
    // is used.
    for (int i = 0; i <= key.blendWeights; ++i) {
        const std::string n = Number(i);
        const std::string weight = i < key.blendWeights ? "aBlendWeights[" + n + "]" : "last";
        if (i < key.blendWeights)
            s += "    last -= " + weight + ";\n";
        s += "    world.xyz += " + weight + " * (uWorld[bones[" + n + "]] * position);\n";
        s += "    worldNormal += " + weight + " * (mat3(uWorld[bones[" + n + "]]) * normal);\n";
    }
    s += "    vec4 eye = uView * world;\n"
         "    vec3 eyeNormal = mat3(uView) * worldNormal;\n"
         "    vec4 p = uProjection * eye;\n";
    return s;
}

// Emits the code of one light. It reads eye, N and V and adds to ambient, diffuse and specular, so
// those must be declared earlier in main. The braces give each light its own scope, letting names
// such as L and att repeat.
std::string LightSource(const SShaderKey& key, int light)
{
    const int type = LightType(key, light);
    const std::string n = "[" + Number(light) + "]";
    std::string s = "    {\n";
    if (type == D3DLIGHT_DIRECTIONAL) {
        s += "        vec3 L = -uLightDirection" + n + ".xyz;\n"
             "        float att = 1.0;\n";
    } else {
        // The light's range sits in position w, and beyond it the light adds nothing. Attenuation
        // factors 1, 0 and 0.25 at distance 2 give 1 / (1 + 0 + 1) = 0.5. The lower bound on d
        // avoids dividing by zero when the vertex lies on the light.
        s += "        vec3 toLight = uLightPosition" + n + ".xyz - eye.xyz;\n"
             "        float d = length(toLight);\n"
             "        vec3 L = toLight / max(d, 1e-20);\n"
             "        vec3 k = uLightAttenuation" + n + ".xyz;\n"
             "        float att = d <= uLightPosition" + n + ".w ? 1.0 / (k.x + k.y * d + k.z * d * d) : 0.0;\n";
    }
    // Between the cones the light fades by the falloff power: rho 0.8 with inner 0.9, outer 0.7
    // and falloff 1 gives 0.5. The first two tests leave only outer < rho <= inner, so the divisor
    // is positive.
    if (type == D3DLIGHT_SPOT) {
        // Direction w and attenuation w hold the cosines of half the inner
        // and outer cone angles.
        s += "        float rho = dot(-L, uLightDirection" + n + ".xyz);\n"
             "        float inner = uLightDirection" + n + ".w;\n"
             "        float outer = uLightAttenuation" + n + ".w;\n"
             "        float spot = rho > inner ? 1.0 : rho <= outer ? 0.0 : "
             "pow((rho - outer) / (inner - outer), uLightFalloff" + n + ");\n"
             "        att *= spot;\n";
    }
    // Ambient light reaches surfaces that face away; the diffuse and specular parts need a
    // positive nl.
    s += "        float nl = dot(N, L);\n"
         "        ambient += att * uLightAmbient" + n + ".rgb;\n"
         "        if (nl > 0.0) {\n"
         "            diffuse += att * nl * uLightDiffuse" + n + ".rgb;\n"
         "            vec3 H = normalize(L + V);\n"
         "            specular += att * pow(max(dot(N, H), 0.0), uMaterialPower) * uLightSpecular" + n + ".rgb;\n"
         "        }\n"
         "    }\n";
    return s;
}

std::string LightingSource(const SShaderKey& key)
{
    // Unlit vertices pass their own colours through. Missing ones become white diffuse and black
    // specular, the neutral values for multiplying and adding.
    if (!key.lighting) {
        std::string s = Has(key.fvf, D3DFVF_DIFFUSE) ? "    vDiffuse = aDiffuse;\n" : "    vDiffuse = vec4(1.0);\n";
        return s + (Has(key.fvf, D3DFVF_SPECULAR) ? "    vSpecular = aSpecular;\n" : "    vSpecular = vec4(0.0);\n");
    }
    // Vertex colours stand for the diffuse and specular material when the
    // vertex has them (Direct3D's default material sources).
    std::string s = Has(key.fvf, D3DFVF_DIFFUSE) ? "    vec4 md = aDiffuse;\n" : "    vec4 md = uMaterialDiffuse;\n";
    s += Has(key.fvf, D3DFVF_SPECULAR) ? "    vec4 ms = aSpecular;\n" : "    vec4 ms = uMaterialSpecular;\n";
    s += "    vec3 V = -normalize(eye.xyz);\n"
         "    vec3 ambient = vec3(0.0);\n"
         "    vec3 diffuse = vec3(0.0);\n"
         "    vec3 specular = vec3(0.0);\n";
    for (int light = 0; light < SShaderKey::kStages; ++light)
        if (LightType(key, light) != 0)
            s += LightSource(key, light);
    // Alpha comes from the diffuse source alone; lights do not change it. Clamping happens per
    // vertex, before the colours are interpolated.
    s += "    vDiffuse = vec4(clamp(uMaterialEmissive.rgb + uMaterialAmbient.rgb * ambient + md.rgb * diffuse, 0.0, "
         "1.0), md.a);\n"
         "    vSpecular = vec4(clamp(ms.rgb * specular, 0.0, 1.0), 0.0);\n";
    return s;
}

// A coordinate set widened to four values as the texture transform reads it:
// the first missing value is 1, the others 0.
std::string SetCoordinates(uint32_t fvf, int set)
{
    const std::string a = "aTex" + Number(set);
    // With two values the 1 stands third, so the third row of the texture matrix acts as the
    // translation: a row starting with 0.5 moves u from 0.25 to 0.75. The default serves a set the
    // vertex does not have.
    switch (TextureSetSize(fvf, set)) {
    case 1: return "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
    case 2: return "vec4(" + a + ".xy, 1.0, 0.0)";
    case 3: return "vec4(" + a + ".xyz, 1.0)";
    case 4: return a;
    default: return "vec4(0.0, 0.0, 0.0, 1.0)";
    }
}

// Writes one output per stage, from a coordinate set or generated from the camera-space normal
// (1), position (2) or reflection (3). The matrix is chosen by the stage number, not by the
// coordinate set, so two stages can transform the same set differently.
std::string TextureSource(const SShaderKey& key)
{
    std::string s;
    for (int i = 0; i < key.stageCount; ++i) {
        const SStageKey& stage = key.stages[i];
        std::string source;
        switch (stage.texGen) {
        case 1: source = "vec4(N, 1.0)"; break;
        case 2: source = "vec4(eye.xyz, 1.0)"; break;
        case 3: source = "vec4(reflect(normalize(eye.xyz), N), 1.0)"; break;
        default: source = SetCoordinates(key.fvf, stage.texCoordSet); break;
        }
        if (stage.transformCount != 0)
            source = "uTextureMatrix[" + Number(i) + "] * " + source;
        s += "    vTex" + Number(i) + " = " + source + ";\n";
    }
    return s;
}

// Chooses the distance that FogSource turns into a fog factor in the fragment shader; p is still
// Direct3D's clip position here, with z running from 0 to w.
std::string FogDepthSource(const SShaderKey& key)
{
    if (key.fogMode == D3DFOG_NONE)
        return "";
    switch (key.fogSource) {
    case EFogSource::kClipW: return "    vFogDepth = p.w;\n";
    case EFogSource::kClipZ: return "    vFogDepth = p.z / p.w;\n";
    case EFogSource::kEyeZ: return "    vFogDepth = eye.z;\n";
    case EFogSource::kEyeRange: return "    vFogDepth = length(eye.xyz);\n";
    }
    return "";
}

// The planes are in world space, and OpenGL cuts away where the distance is negative. Only enabled
// planes are written: a mask of 5 writes distances 0 and 2.
std::string ClipSource(const SShaderKey& key)
{
    std::string s;
    for (int i = 0; i < static_cast<int>(CDeviceState::kMaxClipPlanes); ++i)
        if (key.clipPlanes & (1 << i))
            s += "    gl_ClipDistance[" + Number(i) + "] = dot(uClipPlane[" + Number(i) + "], world);\n";
    return s;
}

// The upper 3x3 of a row-vector matrix inverted, rows first, for normals. A
// singular matrix keeps its own 3x3.
std::array<float, 9> NormalMatrix(const float* m)
{
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    // The determinant, expanded along the first row. A zero would make the division below
    // infinite, so a flattened matrix is returned as it is.
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (det == 0.0f)
        return {a, b, c, d, e, f, g, h, i};
    const float r = 1.0f / det;
    // Cofactors over the determinant. A scale of 2 along x becomes 0.5, which keeps normals
    // perpendicular to a stretched surface.
    return {(e * i - f * h) * r, (c * h - b * i) * r, (b * f - c * e) * r,
            (f * g - d * i) * r, (a * i - c * g) * r, (c * d - a * f) * r,
            (d * h - e * g) * r, (b * g - a * h) * r, (a * e - b * d) * r};
}

// Row vectors times a matrix are the matrix's transpose times columns, which
// is what OpenGL reads from row-major floats.
void SendTransforms(const SShaderProgram& program, const CDeviceState& state)
{
    const float* world = state.transforms[D3DTS_WORLD].data();
    const float* view = state.transforms[D3DTS_VIEW].data();
    const float* projection = state.transforms[D3DTS_PROJECTION].data();
    // Multiplied here once per change instead of for each vertex; the world-view product is also
    // the input of the normal matrix.
    float worldView[16];
    MultiplyMatrices(world, view, worldView);
    float transform[16];
    MultiplyMatrices(worldView, projection, transform);
    glUniformMatrix4fv(program.transform, 1, GL_FALSE, transform);
    if (program.worldView >= 0)
        glUniformMatrix4fv(program.worldView, 1, GL_FALSE, worldView);
    // A location of -1 means the program reads no normal matrix, and the test saves the inversion.
    if (program.normalMatrix >= 0) {
        const std::array<float, 9> normal = NormalMatrix(worldView);
        // A row normal times the inverse transpose is the inverse times the
        // column normal: OpenGL gets the inverse itself.
        glUniformMatrix3fv(program.normalMatrix, 1, GL_TRUE, normal.data());
    }
    if (program.view >= 0)
        glUniformMatrix4fv(program.view, 1, GL_FALSE, view);
    if (program.projection >= 0)
        glUniformMatrix4fv(program.projection, 1, GL_FALSE, projection);
}

void SendColor(GLint location, const CColor& color) { glUniform4f(location, color.r, color.g, color.b, color.a); }

// Light positions and directions reach the program in camera space.
void SendLights(const SShaderProgram& program, const CDeviceState& state)
{
    const float* view = state.transforms[D3DTS_VIEW].data();
    // The braces zero the arrays, which the position sums below rely on, since they add into them.
    std::array<float, 32> diffuse{}, specular{}, ambient{}, position{}, direction{}, attenuation{};
    for (uint32_t i = 0; i < CDeviceState::kMaxLights; ++i) {
        const D3DLIGHT9& light = state.lights[i];
        for (const auto& [target, color] : {std::pair{&diffuse, &light.diffuse}, std::pair{&specular, &light.specular},
                                            std::pair{&ambient, &light.ambient}}) {
            (*target)[i * 4] = color->r;
            (*target)[i * 4 + 1] = color->g;
            (*target)[i * 4 + 2] = color->b;
            (*target)[i * 4 + 3] = color->a;
        }
        // The fourth value decides whether the view's translation counts: a position (1) moves
        // with it, a direction (0) is only turned. With a view that shifts z by 5, a light at z =
        // 10 arrives at 15 and its direction is unchanged.
        const float p[4] = {light.position[0], light.position[1], light.position[2], 1};
        const float d[4] = {light.direction[0], light.direction[1], light.direction[2], 0};
        float eyeDirection[3] = {};
        for (int column = 0; column < 3; ++column) {
            for (int k = 0; k < 4; ++k) {
                position[i * 4 + column] += p[k] * view[k * 4 + column];
                eyeDirection[column] += d[k] * view[k * 4 + column];
            }
        }
        // A view that scales would change the direction's length and so the dot products in the
        // shader. A zero direction stays zero instead of turning into NaN.
        const float length = std::hypot(eyeDirection[0], eyeDirection[1], eyeDirection[2]);
        for (int column = 0; column < 3; ++column)
            direction[i * 4 + column] = length > 0 ? eyeDirection[column] / length : 0.0f;
        // The spare w components carry what LightSource reads back: range, then the cosines of
        // half of theta and half of phi. A theta of 60 degrees is sent as cos 30, about 0.87.
        position[i * 4 + 3] = light.range;
        direction[i * 4 + 3] = std::cos(light.theta * 0.5f);
        attenuation[i * 4] = light.attenuation0;
        attenuation[i * 4 + 1] = light.attenuation1;
        attenuation[i * 4 + 2] = light.attenuation2;
        attenuation[i * 4 + 3] = std::cos(light.phi * 0.5f);
    }
    glUniform4fv(program.lightDiffuse, 8, diffuse.data());
    glUniform4fv(program.lightSpecular, 8, specular.data());
    glUniform4fv(program.lightAmbient, 8, ambient.data());
    glUniform4fv(program.lightPosition, 8, position.data());
    glUniform4fv(program.lightDirection, 8, direction.data());
    glUniform4fv(program.lightAttenuation, 8, attenuation.data());
    std::array<float, 8> falloff{};
    for (uint32_t i = 0; i < CDeviceState::kMaxLights; ++i)
        falloff[i] = state.lights[i].falloff;
    glUniform1fv(program.lightFalloff, 8, falloff.data());
    // The material travels with the lights, so a change of material must also advance the
    // kUniformLights generation.
    const D3DMATERIAL9& material = state.material;
    SendColor(program.materialDiffuse, material.diffuse);
    SendColor(program.materialAmbient, material.ambient);
    SendColor(program.materialSpecular, material.specular);
    SendColor(program.materialEmissive, material.emissive);
    glUniform1f(program.materialPower, material.power);
}

void SendTextureMatrices(const SShaderProgram& program, const CDeviceState& state)
{
    // The stages' matrices lie side by side in the transform slots.
    glUniformMatrix4fv(program.textureMatrices, CDeviceState::kMaxStages, GL_FALSE,
                       state.transforms[D3DTS_TEXTURE0].data());
}

// Render states are 32-bit integers, and the float ones hold the float's bits. bit_cast reads them
// back, where a conversion would turn a stored 1.0 into 1065353216. Start, end and density become
// x, y and z of uFog.
void SendFog(const SShaderProgram& program, const CDeviceState& state)
{
    const auto& rs = state.renderStates;
    glUniform3f(program.fog, std::bit_cast<float>(rs[D3DRS_FOGSTART]), std::bit_cast<float>(rs[D3DRS_FOGEND]),
                std::bit_cast<float>(rs[D3DRS_FOGDENSITY]));
    SendColor(program.fogColor, CColor::FromARGB(rs[D3DRS_FOGCOLOR]));
}

}  // namespace

// Each row of the result is a weighted sum of b's rows: four columns at a
// time, which the compiler turns into vector arithmetic (twice per draw).
void MultiplyMatrices(const float* a, const float* b, float* result)
{
    // Collected in a local array so that result may be the same matrix as a or b.
    float out[16];
    for (int row = 0; row < 4; ++row) {
        const float* weights = a + row * 4;
        for (int column = 0; column < 4; ++column)
            out[row * 4 + column] = weights[0] * b[column] + weights[1] * b[4 + column] + weights[2] * b[8 + column] +
                                    weights[3] * b[12 + column];
    }
    std::copy(out, out + 16, result);
}

// Expects a key that already has fvf, lighting and stageCount and is otherwise at its defaults:
// light types are OR-ed in, and the fog and blending fields are written only when their feature is
// on. State left out of the key cannot affect the generated shader.
void FillFixedFunctionKey(const CDeviceState& state, SShaderKey* key)
{
    const auto& rs = state.renderStates;
    key->flatShading = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? 1 : 0;
    key->normalizeNormals = rs[D3DRS_NORMALIZENORMALS] ? 1 : 0;
    // Types are recorded only with lighting on, so unlit draws share one program whichever lights
    // are enabled.
    if (key->lighting) {
        for (uint32_t i = 0; i < CDeviceState::kMaxLights; ++i)
            if (state.lightEnabled[i])
                key->lightTypes |= static_cast<uint16_t>((state.lights[i].type & 3) << (kLightTypeBits * i));
    }
    if (rs[D3DRS_FOGENABLE]) {
        const uint32_t table = rs[D3DRS_FOGTABLEMODE];
        // Table fog wins over vertex fog when both are set. Values above D3DFOG_LINEAR, the last
        // known mode, switch fog off.
        const uint32_t mode = table != D3DFOG_NONE ? table : rs[D3DRS_FOGVERTEXMODE];
        key->fogMode = static_cast<uint8_t>(mode <= D3DFOG_LINEAR ? mode : D3DFOG_NONE);
        // Table fog reads the eye distance when the projection makes w one
        // (a perspective), the depth otherwise.
        if (table != D3DFOG_NONE)
            key->fogSource = state.transforms[D3DTS_PROJECTION][11] != 0.0f ? EFogSource::kClipW : EFogSource::kClipZ;
        else
            key->fogSource = rs[D3DRS_RANGEFOGENABLE] ? EFogSource::kEyeRange : EFogSource::kEyeZ;
    }
    key->clipPlanes = static_cast<uint8_t>(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);
    const int betas = BetaCount(key->fvf);
    const uint32_t weights = rs[D3DRS_VERTEXBLEND];
    // Blending needs a count from 1 to 3 and a format that carries betas; otherwise blendWeights
    // keeps its default.
    if (weights >= 1 && weights <= 3 && betas > 0) {
        key->blendWeights = static_cast<uint8_t>(weights);
        // Indices exist only when the format says that its last beta holds four bytes of them;
        // without that flag the render state alone is ignored.
        key->indexedBlending = rs[D3DRS_INDEXEDVERTEXBLENDENABLE] && (key->fvf & D3DFVF_LASTBETA_UBYTE4) ? 1 : 0;
    }
    for (int i = 0; i < key->stageCount; ++i) {
        const auto& ts = state.stageStates[i];
        SStageKey& stage = key->stages[i];
        // The generation mode is in the upper half of the state: 0x00020001 gives texGen 2.
        stage.texGen = static_cast<uint8_t>((ts[D3DTSS_TEXCOORDINDEX] >> 16) & 3);
        const uint32_t flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
        // The count is in the low byte and the projection flag above it: D3DTTFF_PROJECTED with a
        // count of 3 gives transformCount 3 and projected 1. Projection needs at least two values,
        // as the last one becomes the divisor.
        stage.transformCount = static_cast<uint8_t>(std::min<uint32_t>(flags & 0xFF, 4));
        stage.projected = (flags & D3DTTFF_PROJECTED) && stage.transformCount > 1 ? 1 : 0;
    }
}

// The order of the pieces matters: PositionSource declares world, eye, eyeNormal and p, N is
// derived from eyeNormal, and lighting and textures read N. The conversion to OpenGL's clip space
// comes last, so fog still sees Direct3D's depth. There z = 0 becomes -w and z = w stays w; the
// pixel offset is multiplied by w so that it survives the perspective division unchanged.
std::string FixedFunctionVertexSource(const SShaderKey& key)
{
    std::string s = Declarations(key);
    s += "void main() {\n";
    s += PositionSource(key);
    // GLSL leaves normalize of a zero vector undefined, so a missing or zero normal is passed on
    // as it is.
    if (NeedsNormal(key))
        s += key.normalizeNormals ? "    vec3 N = length(eyeNormal) > 0.0 ? normalize(eyeNormal) : eyeNormal;\n"
                                  : "    vec3 N = eyeNormal;\n";
    s += LightingSource(key);
    s += TextureSource(key);
    s += FogDepthSource(key);
    s += ClipSource(key);
    // Direct3D's pixel centres lie on integer coordinates and its depth runs
    // from 0 to w; rows are stored top first, so y is turned over.
    s += "    p.xy += vec2(uPixelOffset.x, -uPixelOffset.y) * p.w;\n"
         "    gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w);\n"
         "}\n";
    return s;
}

// The fragment side of the fog: vFogDepth must match the output that Declarations adds under the
// same condition, or the programs would not link.
std::string FogDeclarations(const SShaderKey& key)
{
    if (key.fogMode == D3DFOG_NONE)
        return "";
    return "in float vFogDepth;\n"
           "uniform vec3 uFog;\n"
           "uniform vec4 uFogColor;\n";
}

// Mixes fog into the variable current, which the surrounding fragment code must have declared; its
// alpha is untouched. The factor is the share of the surface colour that remains: linear fog from
// 10 to 50 at depth 20 gives 30 / 40 = 0.75.
std::string FogSource(const SShaderKey& key)
{
    std::string factor;
    switch (key.fogMode) {
    case D3DFOG_LINEAR: factor = "(uFog.y - vFogDepth) / (uFog.y - uFog.x)"; break;
    case D3DFOG_EXP: factor = "exp(-uFog.z * vFogDepth)"; break;
    case D3DFOG_EXP2: factor = "exp(-(uFog.z * vFogDepth) * (uFog.z * vFogDepth))"; break;
    default: return "";
    }
    return "    current.rgb = mix(uFogColor.rgb, current.rgb, clamp(" + factor + ", 0.0, 1.0));\n";
}

// Returns a GLSL expression for the stage's coordinates. A projected stage divides by the last
// transformed value: with a count of 3, (6, 4, 2) becomes (3, 2, 1). The parentheses let the
// caller append a swizzle.
std::string StageCoordinates(const SStageKey& stage, int index)
{
    const std::string coords = "vTex" + Number(index);
    if (!stage.projected)
        return coords;
    const char* last = stage.transformCount == 2 ? ".y" : stage.transformCount == 3 ? ".z" : ".w";
    return "(" + coords + " / " + coords + last + ")";
}

// The program must be linked already. The names repeat those in Declarations and FogDeclarations,
// and a misspelt one would silently give -1; an array's name finds its first element.
void FindFixedFunctionUniforms(SShaderProgram* program)
{
    const GLuint p = program->program;
    const auto find = [p](const char* name) { return glGetUniformLocation(p, name); };
    program->worldView = find("uWorldView");
    program->normalMatrix = find("uNormalMatrix");
    program->world = find("uWorld");
    program->view = find("uView");
    program->projection = find("uProjection");
    program->textureMatrices = find("uTextureMatrix");
    program->clipPlanes = find("uClipPlane");
    program->materialDiffuse = find("uMaterialDiffuse");
    program->materialAmbient = find("uMaterialAmbient");
    program->materialSpecular = find("uMaterialSpecular");
    program->materialEmissive = find("uMaterialEmissive");
    program->materialPower = find("uMaterialPower");
    program->lightDiffuse = find("uLightDiffuse");
    program->lightSpecular = find("uLightSpecular");
    program->lightAmbient = find("uLightAmbient");
    program->lightPosition = find("uLightPosition");
    program->lightDirection = find("uLightDirection");
    program->lightAttenuation = find("uLightAttenuation");
    program->lightFalloff = find("uLightFalloff");
    program->fog = find("uFog");
    program->fogColor = find("uFogColor");
}

// Records the group as sent at the moment it answers true, so the caller has to send it right
// away. With generation 5 and 3 last sent, the first call returns true and the next one false. The
// record belongs to the program, because OpenGL keeps uniform values per program.
bool SUniformGenerations::Due(const SShaderProgram& program, EUniformGroup group) const
{
    if (program.sent[group] == value[group])
        return false;
    program.sent[group] = value[group];
    return true;
}

// Groups the program does not read are counted as sent without work.
void SendFixedFunctionUniforms(const SShaderProgram& program, const SShaderKey& key, const CDeviceState& state,
                               const SUniformGenerations& generations, uint32_t blendMatrices)
{
    // glUniform calls write to the program in use, so this program must be current before the
    // call.
    const auto due = [&](EUniformGroup group) { return generations.Due(program, group); };
    if (due(kUniformTransforms))
        SendTransforms(program, state);
    if (key.lighting && due(kUniformLights))
        SendLights(program, state);
    if (due(kUniformTextureMatrices) && program.textureMatrices >= 0)
        SendTextureMatrices(program, state);
    if (key.clipPlanes != 0 && due(kUniformClipPlanes))
        glUniform4fv(program.clipPlanes, CDeviceState::kMaxClipPlanes, state.clipPlanes[0].data());
    if (key.fogMode != D3DFOG_NONE && due(kUniformFog))
        SendFog(program, state);
    if (due(kUniformBlendMatrices) && program.world >= 0) {
        // The same limit as the size of uWorld in Declarations. At least one matrix is sent,
        // because shaders without blending read uWorld[0].
        const uint32_t limit = key.indexedBlending ? kBlendMatrices : 4;
        const uint32_t count = std::clamp<uint32_t>(blendMatrices, 1, limit);
        // Each matrix without its last column, as OpenGL's four columns of three.
        std::array<float, size_t(kBlendMatrices) * 12> affine;
        // Each row loses its fourth value and becomes a column, 12 floats per matrix; the
        // translation row ends up as the fourth column. Only the count matrices filled here are
        // uploaded, so the rest of the array may stay unset.
        size_t n = 0;
        for (uint32_t k = 0; k < count; ++k)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 3; ++column)
                    affine[n++] = state.transforms[D3DTS_WORLDMATRIX(k)][size_t(row) * 4 + size_t(column)];
        glUniformMatrix4x3fv(program.world, static_cast<GLsizei>(count), GL_FALSE, affine.data());
    }
}

}  // namespace Platform
