#pragma once
#include <cstdint>

#include "framework/Color.h"

// The vocabulary of the render device: Direct3D 9's state names and meanings,
// with numbering of our own. Every device keeps these states with Direct3D 9's
// defaults until they are set.

// Result codes of device calls.
enum : int32_t {
    D3D_OK = 0,
    D3DERR_INVALIDCALL = -1,
    D3DERR_OUTOFVIDEOMEMORY = -2,
    D3DERR_NOTAVAILABLE = -3,
    D3DERR_DEVICELOST = -4,
    D3DERR_DEVICENOTRESET = -5,
};

enum D3DRENDERSTATETYPE : uint32_t {
    D3DRS_ZENABLE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ZFUNC,
    D3DRS_DEPTHBIAS,  // a float's bits
    D3DRS_CULLMODE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_STENCILENABLE,
    D3DRS_TWOSIDEDSTENCILMODE,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_CCW_STENCILFUNC,
    D3DRS_CCW_STENCILFAIL,
    D3DRS_CCW_STENCILZFAIL,
    D3DRS_CCW_STENCILPASS,
    D3DRS_ALPHATESTENABLE,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_FOGENABLE,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGVERTEXMODE,
    D3DRS_FOGSTART,    // a float's bits
    D3DRS_FOGEND,      // a float's bits
    D3DRS_FOGDENSITY,  // a float's bits
    D3DRS_RANGEFOGENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_BLENDOP,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_LIGHTING,
    D3DRS_NORMALIZENORMALS,
    D3DRS_CLIPPLANEENABLE,  // bit i enables user clip plane i
    D3DRS_COLORWRITEENABLE,  // red 1, green 2, blue 4, alpha 8
    D3DRS_TEXTUREFACTOR,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_VERTEXBLEND,  // D3DVBF_DISABLE or the number of weights - 1
    D3DRS_COUNT
};

enum D3DZBUFFERTYPE : uint32_t { D3DZB_FALSE, D3DZB_TRUE, D3DZB_USEW };
enum D3DCULL : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW, D3DCULL_CCW };
enum D3DFILLMODE : uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME, D3DFILL_SOLID };
enum D3DSHADEMODE : uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD, D3DSHADE_PHONG };
enum D3DCMPFUNC : uint32_t {
    D3DCMP_NEVER = 1, D3DCMP_LESS, D3DCMP_EQUAL, D3DCMP_LESSEQUAL,
    D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS,
};
enum D3DSTENCILOP : uint32_t {
    D3DSTENCILOP_KEEP = 1, D3DSTENCILOP_ZERO, D3DSTENCILOP_REPLACE, D3DSTENCILOP_INCRSAT,
    D3DSTENCILOP_DECRSAT, D3DSTENCILOP_INVERT, D3DSTENCILOP_INCR, D3DSTENCILOP_DECR,
};
enum D3DBLEND : uint32_t {
    D3DBLEND_ZERO = 1, D3DBLEND_ONE, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCALPHA,
    D3DBLEND_INVSRCALPHA, D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR,
    D3DBLEND_SRCALPHASAT,
};
enum D3DBLENDOP : uint32_t {
    D3DBLENDOP_ADD = 1, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT, D3DBLENDOP_MIN, D3DBLENDOP_MAX,
};
enum D3DFOGMODE : uint32_t { D3DFOG_NONE, D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_LINEAR };
enum D3DVERTEXBLENDFLAGS : uint32_t { D3DVBF_DISABLE = 0 };

enum D3DSAMPLERSTATETYPE : uint32_t {
    D3DSAMP_ADDRESSU,
    D3DSAMP_ADDRESSV,
    D3DSAMP_ADDRESSW,
    D3DSAMP_MAGFILTER,
    D3DSAMP_MINFILTER,
    D3DSAMP_MIPFILTER,
    D3DSAMP_COUNT
};
enum D3DTEXTUREADDRESS : uint32_t {
    D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER, D3DTADDRESS_MIRRORONCE,
};
enum D3DTEXTUREFILTERTYPE : uint32_t {
    D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_PYRAMIDALQUAD, D3DTEXF_GAUSSIANQUAD,
};

enum D3DTEXTURESTAGESTATETYPE : uint32_t {
    D3DTSS_COLOROP,
    D3DTSS_COLORARG1,
    D3DTSS_COLORARG2,
    D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,
    D3DTSS_ALPHAARG2,
    D3DTSS_TEXCOORDINDEX,  // set index | D3DTSS_TCI_* generation
    D3DTSS_TEXTURETRANSFORMFLAGS,
    D3DTSS_COUNT
};
enum D3DTEXTUREOP : uint32_t {
    D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_MODULATE, D3DTOP_MODULATE2X,
    D3DTOP_MODULATE4X, D3DTOP_ADD, D3DTOP_ADDSIGNED, D3DTOP_ADDSIGNED2X, D3DTOP_SUBTRACT,
    D3DTOP_ADDSMOOTH, D3DTOP_BLENDDIFFUSEALPHA, D3DTOP_BLENDTEXTUREALPHA, D3DTOP_BLENDFACTORALPHA,
    D3DTOP_BLENDTEXTUREALPHAPM, D3DTOP_BLENDCURRENTALPHA, D3DTOP_PREMODULATE, D3DTOP_MODULATEALPHA_ADDCOLOR,
    D3DTOP_MODULATECOLOR_ADDALPHA, D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTOP_MODULATEINVCOLOR_ADDALPHA,
    D3DTOP_BUMPENVMAP, D3DTOP_BUMPENVMAPLUMINANCE, D3DTOP_DOTPRODUCT3,
};
// Texture arguments: a selector, optionally with modifiers.
enum : uint32_t {
    D3DTA_DIFFUSE = 0,
    D3DTA_CURRENT,
    D3DTA_TEXTURE,
    D3DTA_TFACTOR,
    D3DTA_SPECULAR,
    D3DTA_TEMP,
    D3DTA_SELECTMASK = 0xF,
    D3DTA_COMPLEMENT = 0x10,
    D3DTA_ALPHAREPLICATE = 0x20,
};
// Coordinate generation, or-ed into D3DTSS_TEXCOORDINDEX.
enum : uint32_t {
    D3DTSS_TCI_PASSTHRU = 0,
    D3DTSS_TCI_CAMERASPACENORMAL = 0x10000,
    D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000,
    D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
};
// D3DTSS_TEXTURETRANSFORMFLAGS: coordinate count 1 to 4, optionally projected.
enum : uint32_t { D3DTTFF_DISABLE = 0, D3DTTFF_COUNT1, D3DTTFF_COUNT2, D3DTTFF_COUNT3, D3DTTFF_COUNT4, D3DTTFF_PROJECTED = 0x100 };

// Transform slots: world, view, projection, the texture matrices of stages 0
// to 7 and the 256 world matrices of indexed vertex blending.
enum D3DTRANSFORMSTATETYPE : uint32_t {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_TEXTURE0 = 16,
    D3DTS_WORLD = 256,
};
constexpr D3DTRANSFORMSTATETYPE D3DTS_TEXTURE(uint32_t stage) { return D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage); }
constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLDMATRIX(uint32_t index) { return D3DTRANSFORMSTATETYPE(D3DTS_WORLD + index); }

enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1, D3DPT_LINELIST, D3DPT_LINESTRIP, D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN,
};

enum D3DLIGHTTYPE : uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL };

struct D3DLIGHT9 {
    D3DLIGHTTYPE type = D3DLIGHT_DIRECTIONAL;
    CColor diffuse{0, 0, 0, 0};
    CColor specular{0, 0, 0, 0};
    CColor ambient{0, 0, 0, 0};
    float position[3] = {};
    float direction[3] = {};
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0;
    float attenuation1 = 0;
    float attenuation2 = 0;
    float theta = 0;
    float phi = 0;
    bool operator==(const D3DLIGHT9&) const = default;
};

struct D3DMATERIAL9 {
    CColor diffuse{0, 0, 0, 0};
    CColor ambient{0, 0, 0, 0};
    CColor specular{0, 0, 0, 0};
    CColor emissive{0, 0, 0, 0};
    float power = 0;
    bool operator==(const D3DMATERIAL9&) const = default;
};

struct D3DVIEWPORT9 {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0;
    float maxZ = 1;
    bool operator==(const D3DVIEWPORT9&) const = default;
};

// Clear targets.
enum : uint32_t { D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2, D3DCLEAR_STENCIL = 4 };

// Flexible vertex format bits: the device's description of a packed vertex.
enum : uint32_t {
    D3DFVF_XYZ = 0x2,
    D3DFVF_XYZB1 = 0x6,
    D3DFVF_XYZB2 = 0x8,
    D3DFVF_XYZB3 = 0xA,
    D3DFVF_XYZB4 = 0xC,
    D3DFVF_XYZW = 0x4002,
    D3DFVF_NORMAL = 0x10,
    D3DFVF_PSIZE = 0x20,
    D3DFVF_DIFFUSE = 0x40,
    D3DFVF_SPECULAR = 0x80,
    D3DFVF_TEXCOUNT_SHIFT = 8,
    D3DFVF_LASTBETA_UBYTE4 = 0x1000,
};
// Coordinate count of texture set i, in bits 16 + 2i.
enum : uint32_t { D3DFVF_TEXTUREFORMAT2 = 0, D3DFVF_TEXTUREFORMAT3 = 1, D3DFVF_TEXTUREFORMAT4 = 2, D3DFVF_TEXTUREFORMAT1 = 3 };

// Resource usage, pools and lock flags.
enum : uint32_t {
    D3DUSAGE_RENDERTARGET = 0x1,
    D3DUSAGE_DEPTHSTENCIL = 0x2,
    D3DUSAGE_WRITEONLY = 0x8,
    D3DUSAGE_SOFTWAREPROCESSING = 0x10,
    D3DUSAGE_DYNAMIC = 0x200,
};
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM };
enum : uint32_t { D3DLOCK_READONLY = 0x10, D3DLOCK_DISCARD = 0x2000, D3DLOCK_NO_DIRTY_UPDATE = 0x8000 };

// A rectangle of pixels: left and top inside, right and bottom one past.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const RECT&) const = default;
};

enum D3DCUBEMAP_FACES : uint32_t {
    D3DCUBEMAP_FACE_POSITIVE_X, D3DCUBEMAP_FACE_NEGATIVE_X, D3DCUBEMAP_FACE_POSITIVE_Y,
    D3DCUBEMAP_FACE_NEGATIVE_Y, D3DCUBEMAP_FACE_POSITIVE_Z, D3DCUBEMAP_FACE_NEGATIVE_Z,
};

// What a device can do, as far as the engine asks.
enum : uint32_t {
    D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
    D3DSTENCILCAPS_TWOSIDED = 0x100,
    D3DCAPS2_DYNAMICTEXTURES = 0x20000000,
};
struct D3DCAPS9 {
    uint32_t devCaps = 0;
    uint32_t caps2 = 0;
    uint32_t stencilCaps = 0;
    uint32_t maxTextureBlendStages = 0;
    uint32_t maxSimultaneousTextures = 0;
    uint32_t numSimultaneousRTs = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t pixelShaderVersion = 0;
    uint32_t vertexShaderVersion = 0;
};

enum : uint32_t { D3DPRESENT_INTERVAL_DEFAULT = 0, D3DPRESENT_INTERVAL_ONE = 1, D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000 };

// How a device presents: windowed devices take the window's client size when
// the back-buffer size is 0. Formats are pixel-format codes.
struct D3DPRESENT_PARAMETERS {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    int32_t backBufferFormat = 0;
    uint32_t backBufferCount = 1;
    void* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    int32_t autoDepthStencilFormat = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

// Three ramps of 256 16-bit entries applied to the picture at present.
struct D3DGAMMARAMP {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

// Names for logs and test output.
const char* RenderStateName(D3DRENDERSTATETYPE state);
const char* SamplerStateName(D3DSAMPLERSTATETYPE state);
const char* TextureStageStateName(D3DTEXTURESTAGESTATETYPE state);
