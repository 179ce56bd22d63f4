#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace Platform {

// Sampler kinds a stage reads.
enum class EStageSampler : uint8_t { kNone, k2D, kPalettized, kCube, kVolume };

struct SStageKey {
    uint8_t colorOp = 0;  // D3DTOP_*; D3DTOP_DISABLE ends the stages
    uint8_t colorArg1 = 0;
    uint8_t colorArg2 = 0;
    uint8_t alphaOp = 0;
    uint8_t alphaArg1 = 0;
    uint8_t alphaArg2 = 0;
    uint8_t texCoordSet = 0;
    EStageSampler sampler = EStageSampler::kNone;
    uint8_t texGen = 0;          // D3DTSS_TCI_* >> 16
    uint8_t transformCount = 0;  // D3DTTFF_COUNT1..4, 0: coordinates as they come
    uint8_t projected = 0;       // divide by the last transformed coordinate
};

// Where the fog distance comes from.
enum class EFogSource : uint8_t { kClipW, kClipZ, kEyeZ, kEyeRange };

// Light kinds in SShaderKey::lightTypes: two bits per light, 0 = off.
constexpr int kLightTypeBits = 2;

// Everything that changes the generated program. Each field is a plain byte
// or word so the key compares and hashes as bytes; the fixed pipeline grows by
// adding fields here and the code they select in GLShaderCache.cpp.
struct SShaderKey {
    static constexpr int kStages = 8;

    uint32_t fvf = 0;
    uint8_t stageCount = 0;
    uint8_t alphaFunc = 8;  // D3DCMP_ALWAYS: no alpha test
    uint8_t lighting = 0;
    uint8_t flatShading = 0;
    SStageKey stages[kStages];
    uint16_t lightTypes = 0;  // D3DLIGHTTYPE of light i at bits 2i..2i+1
    uint8_t fogMode = 0;      // D3DFOG_*, D3DFOG_NONE: no fog
    EFogSource fogSource = EFogSource::kClipW;
    uint8_t clipPlanes = 0;         // bit i: user clip plane i
    uint8_t blendWeights = 0;       // D3DRS_VERTEXBLEND: weights, and one matrix more
    uint8_t indexedBlending = 0;    // matrices chosen by the vertex's indices
    uint8_t normalizeNormals = 0;
    uint8_t unused[4] = {};
};
// Keys are compared and hashed as bytes: no padding may hide in them.
static_assert(std::has_unique_object_representations_v<SShaderKey>);

// A linked program with the locations of its uniforms (-1 when unused).
struct SShaderProgram {
    GLuint program = 0;
    GLint transform = -1;
    GLint pixelOffset = -1;
    GLint textureFactor = -1;
    GLint alphaReference = -1;
    GLint paletteRow = -1;
    // The fixed pipeline's uniforms.
    GLint worldView = -1;
    GLint normalMatrix = -1;
    GLint world = -1;
    GLint view = -1;
    GLint projection = -1;
    GLint textureMatrices = -1;
    GLint clipPlanes = -1;
    GLint materialDiffuse = -1;
    GLint materialAmbient = -1;
    GLint materialSpecular = -1;
    GLint materialEmissive = -1;
    GLint materialPower = -1;
    GLint lightDiffuse = -1;
    GLint lightSpecular = -1;
    GLint lightAmbient = -1;
    GLint lightPosition = -1;
    GLint lightDirection = -1;
    GLint lightAttenuation = -1;
    GLint lightFalloff = -1;
    GLint fog = -1;
    GLint fogColor = -1;
    // Generation of each uniform group last sent to this program.
    mutable uint32_t sent[7] = {};
};

// Programs generated on first use of a key and kept for the device's life.
class CGLShaderCache {
public:
    // Texture unit of the palette texture.
    static constexpr GLint kPaletteUnit = 8;

    CGLShaderCache() = default;
    CGLShaderCache(const CGLShaderCache&) = delete;
    CGLShaderCache& operator=(const CGLShaderCache&) = delete;
    ~CGLShaderCache();

    // The program of a key; program 0 when it does not compile (logged).
    const SShaderProgram& Get(const SShaderKey& key);
    size_t Size() const { return m_programs.size(); }
    // Deletes every program (the context must be current).
    void Clear();

    // The generated sources, for diagnostics.
    static std::string VertexSource(const SShaderKey& key);
    static std::string FragmentSource(const SShaderKey& key);

private:
    std::unordered_map<std::string, SShaderProgram> m_programs;
    // Consecutive draws mostly share their key.
    SShaderKey m_lastKey;
    const SShaderProgram* m_last = nullptr;
};

// Vertex attribute locations.
enum : GLuint {
    kAttribPosition = 0,
    kAttribNormal = 1,
    kAttribDiffuse = 2,
    kAttribSpecular = 3,
    kAttribTexture0 = 4,
    kAttribBlendWeights = 12,
    kAttribBlendIndices = 13,
    kAttribCount = 14
};

// Matrices of indexed vertex blending a program can read.
constexpr int kBlendMatrices = 256;

// A linked program of two stage sources; 0 when either does not compile or
// they do not link (logged).
GLuint LinkProgram(const std::string& vertexSource, const std::string& fragmentSource);

// Floats of texture set i of a flexible vertex format (0 past the last set).
int TextureSetSize(uint32_t fvf, int set);

}  // namespace Platform
