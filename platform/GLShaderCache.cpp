/*
 * Turns a shader key into a linked OpenGL program and remembers it under the key's raw bytes. On a
 * miss, Get calls Build, which generates both sources, links them, looks up the uniform locations
 * and assigns texture units. The fragment source is assembled as text: each stage samples its
 * texture, then combines two arguments into the running value "current" that the next stage reads,
 * with fog and the alpha test after the last stage. The string helpers must agree on the GLSL
 * names FragmentSource declares, such as a1, a2, current and texN. Building and clearing need a
 * current OpenGL context.
 */
#include "platform/GLShaderCache.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "framework/DeviceTypes.h"
#include "framework/Log.h"
#include "platform/GLFixedFunction.h"

namespace Platform {

namespace {

std::string Number(int value) { return std::to_string(value); }

// One texture argument: selector and modifiers.
std::string Argument(uint8_t argument, int stage, bool alpha)
{
    std::string value;
    switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "vDiffuse"; break;
    case D3DTA_CURRENT: value = "current"; break;
    case D3DTA_TEXTURE: value = "tex" + Number(stage); break;
    case D3DTA_TFACTOR: value = "uTextureFactor"; break;
    case D3DTA_SPECULAR: value = "vSpecular"; break;
    case D3DTA_TEMP: value = "temp"; break;
    default: value = "vec4(1.0)"; break;
    }
    // Complement comes before alpha replication, so with both flags the result is one minus the
    // argument's alpha: an alpha of 0.25 gives vec4(0.75).
    if (argument & D3DTA_COMPLEMENT)
        value = "(vec4(1.0) - " + value + ")";
    // Alpha arguments skip replication because the generated alpha line takes the .a of the
    // result.
    if ((argument & D3DTA_ALPHAREPLICATE) && !alpha)
        value = "vec4(" + value + ".a)";
    return value;
}

// The expression of one operation on vec4 arguments a1 and a2.
std::string Operation(uint8_t op, int stage)
{
    // The expression names a1 and a2, so FragmentSource must assign both just before using it. In
    // the blend cases mix(a2, a1, f) weights a1 by f: with f = 0.25 the result is a quarter a1 and
    // three quarters a2.
    const std::string tex = "tex" + Number(stage);
    switch (op) {
    case D3DTOP_SELECTARG2: return "a2";
    case D3DTOP_MODULATE: return "a1 * a2";
    case D3DTOP_MODULATE2X: return "a1 * a2 * 2.0";
    case D3DTOP_MODULATE4X: return "a1 * a2 * 4.0";
    case D3DTOP_ADD: return "a1 + a2";
    case D3DTOP_ADDSIGNED: return "a1 + a2 - 0.5";
    case D3DTOP_ADDSIGNED2X: return "(a1 + a2 - 0.5) * 2.0";
    case D3DTOP_SUBTRACT: return "a1 - a2";
    case D3DTOP_ADDSMOOTH: return "a1 + a2 - a1 * a2";
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(a2, a1, vDiffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(a2, a1, " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(a2, a1, uTextureFactor.a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(a2, a1, current.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return "a1 + a2 * (1.0 - " + tex + ".a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return "a1 + a1.a * a2";
    case D3DTOP_MODULATECOLOR_ADDALPHA: return "a1 * a2 + a1.a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - a1.a) * a2 + a1";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec4(1.0) - a1) * a2 + a1.a";
    // Subtracting 0.5 and scaling by 4 maps 0..1 colours to signed vectors: two arguments of (1.0,
    // 0.5, 0.5) give 0.5 * 0.5 * 4 = 1.0.
    case D3DTOP_DOTPRODUCT3: return "vec4(dot(a1.rgb - 0.5, a2.rgb - 0.5) * 4.0)";
    // D3DTOP_SELECTARG1 lands here, as does any operation not listed above.
    default: return "a1";
    }
}

const char* SamplerType(EStageSampler sampler)
{
    switch (sampler) {
    case EStageSampler::kCube: return "samplerCube";
    case EStageSampler::kVolume: return "sampler3D";
    default: return "sampler2D";
    }
}

std::string Sample(const SStageKey& stage, int index)
{
    const std::string sampler = "uSampler" + Number(index);
    const std::string coords = StageCoordinates(stage, index);
    switch (stage.sampler) {
    case EStageSampler::kNone: return "vec4(1.0)";
    case EStageSampler::k2D: return "texture(" + sampler + ", " + coords + ".xy)";
    // The texture's red channel holds a palette index. Multiplying by 255 and adding 0.5 before
    // truncation recovers the integer despite float error, so a stored 200 fetches column 200 of
    // row uPaletteRow. texelFetch reads that entry unfiltered.
    case EStageSampler::kPalettized:
        return "texelFetch(uPalette, ivec2(int(texture(" + sampler + ", " + coords +
               ".xy).r * 255.0 + 0.5), uPaletteRow), 0)";
    case EStageSampler::kCube:
    case EStageSampler::kVolume: return "texture(" + sampler + ", " + coords + ".xyz)";
    }
    return "vec4(1.0)";
}

// Compares on the 0..255 scale of the generated "alpha", which is a whole number, so equality
// tests are exact when uAlphaReference is a whole number on the same scale.
const char* Comparison(uint8_t func)
{
    switch (func) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "alpha < uAlphaReference";
    case D3DCMP_EQUAL: return "alpha == uAlphaReference";
    case D3DCMP_LESSEQUAL: return "alpha <= uAlphaReference";
    case D3DCMP_GREATER: return "alpha > uAlphaReference";
    case D3DCMP_NOTEQUAL: return "alpha != uAlphaReference";
    case D3DCMP_GREATEREQUAL: return "alpha >= uAlphaReference";
    default: return "true";
    }
}

GLuint Compile(GLenum kind, const std::string& source)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit, with its terminating zero kept.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        LogMessage("Erreur( CGLShaderCache \\ Compile ) : %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint LinkProgram(const std::string& vertexSource, const std::string& fragmentSource)
{
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            LogMessage("Erreur( CGLShaderCache \\ Link ) : programme refuse !\n");
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Shaders attached to a live program are only marked for deletion and go away with it; the
    // name 0 of a failed compile is ignored. The same two calls therefore serve every outcome.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

namespace {

SShaderProgram Build(const SShaderKey& key)
{
    SShaderProgram result;
    result.program = LinkProgram(CGLShaderCache::VertexSource(key), CGLShaderCache::FragmentSource(key));
    // All locations keep their default of -1, which glUniform calls silently ignore.
    if (result.program == 0)
        return result;
    const GLuint program = result.program;
    result.transform = glGetUniformLocation(program, "uTransform");
    result.pixelOffset = glGetUniformLocation(program, "uPixelOffset");
    result.textureFactor = glGetUniformLocation(program, "uTextureFactor");
    result.alphaReference = glGetUniformLocation(program, "uAlphaReference");
    result.paletteRow = glGetUniformLocation(program, "uPaletteRow");
    FindFixedFunctionUniforms(&result);
    // glUniform1i writes to the program in use, so it must be bound before the sampler units are
    // set. It stays bound on return.
    glUseProgram(program);
    // Stage i reads texture unit i. With at most eight stages these are units 0 to 7, which leaves
    // kPaletteUnit free for the palette.
    for (int i = 0; i < key.stageCount; ++i)
        glUniform1i(glGetUniformLocation(program, ("uSampler" + Number(i)).c_str()), i);
    glUniform1i(glGetUniformLocation(program, "uPalette"), CGLShaderCache::kPaletteUnit);
    return result;
}

}  // namespace

int TextureSetSize(uint32_t fvf, int set)
{
    const int count = static_cast<int>((fvf >> D3DFVF_TEXCOUNT_SHIFT) & 0xF);
    if (set >= count)
        return 0;
    // Two bits per set, from bit 16 up, hold a format code that is not the size itself: code 0
    // means two floats and falls to the default. For 0x00010200 there are two sets; set 0 has code
    // 1, three floats, and set 1 has code 0, two floats. The set must be below 8 for the shift to
    // stay within 32 bits.
    switch ((fvf >> (16 + 2 * set)) & 3) {
    case D3DFVF_TEXTUREFORMAT1: return 1;
    case D3DFVF_TEXTUREFORMAT3: return 3;
    case D3DFVF_TEXTUREFORMAT4: return 4;
    default: return 2;
    }
}

// Releases the map but no OpenGL programs; those are deleted by Clear, while the context is still
// current.
CGLShaderCache::~CGLShaderCache() = default;

void CGLShaderCache::Clear()
{
    for (const auto& entry : m_programs)
        glDeleteProgram(entry.second.program);
    m_programs.clear();
    // m_last points into the map just emptied. Resetting it also keeps Get from matching the stale
    // m_lastKey.
    m_last = nullptr;
}

const SShaderProgram& CGLShaderCache::Get(const SShaderKey& key)
{
    if (m_last != nullptr && std::memcmp(&key, &m_lastKey, sizeof(key)) == 0)
        return *m_last;
    // The length is passed explicitly because the key contains zero bytes.
    const std::string bytes(reinterpret_cast<const char*>(&key), sizeof(key));
    auto found = m_programs.find(bytes);
    if (found == m_programs.end())
        found = m_programs.emplace(bytes, Build(key)).first;
    m_lastKey = key;
    // unordered_map does not move its elements when it grows, so this pointer and the returned
    // reference hold until Clear.
    m_last = &found->second;
    return *m_last;
}

std::string CGLShaderCache::VertexSource(const SShaderKey& key) { return FixedFunctionVertexSource(key); }

std::string CGLShaderCache::FragmentSource(const SShaderKey& key)
{
    std::string s = "#version 330 core\n"
                    "uniform vec4 uTextureFactor;\n"
                    "uniform float uAlphaReference;\n"
                    "uniform sampler2D uPalette;\n"
                    "uniform int uPaletteRow;\n"
                    "out vec4 fragColor;\n";
    // GLSL 3.30 requires the vertex shader's outputs of the same name to carry the same qualifier,
    // or the link fails.
    const char* flat = key.flatShading ? "flat " : "";
    s += std::string(flat) + "in vec4 vDiffuse;\n" + flat + "in vec4 vSpecular;\n";
    s += FogDeclarations(key);
    for (int i = 0; i < key.stageCount; ++i) {
        s += "in vec4 vTex" + Number(i) + ";\n";
        s += std::string("uniform ") + SamplerType(key.stages[i].sampler) + " uSampler" + Number(i) + ";\n";
    }
    s += "void main() {\n"
         "    vec4 current = vDiffuse;\n"
         "    vec4 temp = vec4(0.0);\n"
         "    vec4 a1;\n"
         "    vec4 a2;\n";
    for (int i = 0; i < key.stageCount; ++i) {
        const SStageKey& stage = key.stages[i];
        const std::string n = Number(i);
        s += "    vec4 tex" + n + " = " + Sample(stage, i) + ";\n";
        s += "    a1 = " + Argument(stage.colorArg1, i, false) + ";\n";
        s += "    a2 = " + Argument(stage.colorArg2, i, false) + ";\n";
        // Clamping after each stage keeps overflow from reaching the next: 0.5 * 0.8 * 4.0 = 1.6
        // goes on as 1.0.
        s += "    vec3 color" + n + " = clamp((" + Operation(stage.colorOp, i) + ").rgb, 0.0, 1.0);\n";
        if (stage.alphaOp == D3DTOP_DISABLE) {
            s += "    float alpha" + n + " = current.a;\n";
        } else {
            s += "    a1 = " + Argument(stage.alphaArg1, i, true) + ";\n";
            s += "    a2 = " + Argument(stage.alphaArg2, i, true) + ";\n";
            s += "    float alpha" + n + " = clamp((" + Operation(stage.alphaOp, i) + ").a, 0.0, 1.0);\n";
        }
        // Assigned last, so the colour and alpha halves of a stage both read the previous stage's
        // result.
        s += "    current = vec4(color" + n + ", alpha" + n + ");\n";
    }
    s += FogSource(key);
    // Rounds to the nearest of 256 steps, so an alpha of 0.5 is tested as 128. The unrounded value
    // is still what gets written.
    s += "    float alpha = floor(current.a * 255.0 + 0.5);\n";
    s += std::string("    if (!(") + Comparison(key.alphaFunc) + ")) discard;\n";
    s += "    fragColor = current;\n"
         "}\n";
    return s;
}

}  // namespace Platform
