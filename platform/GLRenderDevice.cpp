/*
 * Carries out Direct3D 9 device calls on an OpenGL 3.3 core context. The setters mostly record
 * values in m_state and raise a dirty flag or a uniform generation; a draw call checks its ranges,
 * then PrepareDraw builds a shader key, fetches the program and sends what is marked. Draws go
 * into m_drawFramebuffer, whose rows are stored top first, and Present turns the picture over onto
 * the window. Code that changes GL state elsewhere has to mark it dirty again. Resources share the
 * SGLContext, whose device pointer tells them whether GL calls are still possible.
 */
#include "platform/GLRenderDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

#include "framework/Log.h"

namespace Platform {

namespace {

// One row of the palette texture for each palette of 256 colours. Numbers from this value up are
// refused, so the row sent to the shaders stays inside the texture.
constexpr uint32_t kPaletteCount = 64;
// The FVF bits that tell the position type: XYZ, XYZW or XYZB1 to XYZB5. VertexLayoutOf compares
// the masked value, so the bits of other vertex parts cannot disturb the choice.
constexpr uint32_t kPositionMask = 0x400E;

// An unknown value falls to GL_ALWAYS together with D3DCMP_ALWAYS, so it lets pixels pass instead
// of hiding them.
GLenum ToGLCompare(uint32_t func)
{
    switch (func) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// A target without alpha reads as alpha 1: the factors that read the
// target's alpha become constants, so its alpha channel never needs to hold 1
// (masking its writes would make every pixel a read of the target as well).
GLenum ToGLBlend(uint32_t blend, bool targetHasAlpha)
{
    if (!targetHasAlpha) {
        switch (blend) {
        case D3DBLEND_DESTALPHA: return GL_ONE;
        case D3DBLEND_INVDESTALPHA: return GL_ZERO;
        case D3DBLEND_SRCALPHASAT: return GL_ZERO;  // min(source alpha, 1 - 1)
        default: break;
        }
    }
    // The default covers D3DBLEND_ONE as well as values without a case here.
    switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum ToGLBlendOp(uint32_t op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// The two libraries use the same word differently: Direct3D's INCR wraps from 255 to 0, which is
// GL_INCR_WRAP, while GL_INCR stops at 255 and so stands for INCRSAT. The decrements follow the
// same pattern.
GLenum ToGLStencilOp(uint32_t op)
{
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// MIRRORONCE has no counterpart in core OpenGL 3.3. Mirrored repeat gives the same result for
// coordinates from -1 to 1 and differs beyond them.
GLint ToGLAddress(uint32_t address)
{
    switch (address) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// OpenGL packs the filter inside a level and the filter between levels into one value, so both
// states are needed for it. Anisotropic filtering ranks above D3DTEXF_LINEAR and counts as linear;
// mip filter NONE keeps sampling to the base level.
GLint ToGLMinFilter(uint32_t minFilter, uint32_t mipFilter)
{
    const bool linear = minFilter >= D3DTEXF_LINEAR;
    switch (mipFilter) {
    case D3DTEXF_NONE: return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

struct SGLPrimitive {
    GLenum mode;
    GLsizei count;
};

// Direct3D counts primitives and OpenGL counts vertices: 2 triangles are 6 vertices as a list but
// 4 as a strip or fan. An unknown type gives count 0, which both draw calls refuse.
SGLPrimitive ToGLPrimitive(D3DPRIMITIVETYPE type, uint32_t primitives)
{
    const GLsizei n = static_cast<GLsizei>(primitives);
    switch (type) {
    case D3DPT_POINTLIST: return {GL_POINTS, n};
    case D3DPT_LINELIST: return {GL_LINES, n * 2};
    case D3DPT_LINESTRIP: return {GL_LINE_STRIP, n + 1};
    case D3DPT_TRIANGLELIST: return {GL_TRIANGLES, n * 3};
    case D3DPT_TRIANGLESTRIP: return {GL_TRIANGLE_STRIP, n + 2};
    case D3DPT_TRIANGLEFAN: return {GL_TRIANGLE_FAN, n + 2};
    }
    return {GL_POINTS, 0};
}

// glUniform4f writes to the program in use, so the caller must have selected the one that location
// belongs to.
void SetColorUniform(GLint location, uint32_t argb)
{
    const CColor color = CColor::FromARGB(argb);
    glUniform4f(location, color.r, color.g, color.b, color.a);
}

}  // namespace

// Walks the parts of a vertex in the fixed order in which an FVF stores them, adding up offsets. A
// position, a normal and one set of two texture coordinates get the offsets 0, 12 and 24 and a
// size of 32. The order of the steps below is the memory order and must not change.
SVertexLayout VertexLayoutOf(uint32_t fvf)
{
    SVertexLayout layout;
    // The attribute takes the size reached so far as its offset, and only then does the size grow.
    // bytes is passed apart from the component count because GL_BGRA is no count and because a
    // part may hold more than the attribute reads.
    const auto add = [&](GLuint location, GLint size, GLenum type, GLboolean normalized, uint32_t bytes) {
        layout.attributes[layout.count++] = SVertexAttribute{location, size, type, normalized, layout.size};
        layout.size += bytes;
    };
    const uint32_t position = fvf & kPositionMask;
    if (position == D3DFVF_XYZW) {
        add(kAttribPosition, 4, GL_FLOAT, GL_FALSE, 16);
    } else if (position != 0) {
        add(kAttribPosition, 3, GL_FLOAT, GL_FALSE, 12);
        // XYZB1 .. XYZB5 hold 1 .. 5 words: blend weights, the last one
        // possibly the four matrix indices.
        const int betas = position >= D3DFVF_XYZB1 ? static_cast<int>(position - 4) / 2 : 0;
        // The last word changes meaning with this flag: XYZB4 gives (12 - 4) / 2 = 4 words, read
        // as four weights without it and as three weights and one word of four byte indices with
        // it.
        const bool indexed = betas > 0 && (fvf & D3DFVF_LASTBETA_UBYTE4);
        const int weights = indexed ? betas - 1 : betas;
        // An attribute has at most four components. With five weights the fifth is not read, yet
        // its 4 bytes still count, so that the parts behind it keep their offsets.
        if (weights > 0)
            add(kAttribBlendWeights, std::min(weights, 4), GL_FLOAT, GL_FALSE, static_cast<uint32_t>(weights) * 4);
        if (indexed)
            add(kAttribBlendIndices, 4, GL_UNSIGNED_BYTE, GL_FALSE, 4);
    }
    if (fvf & D3DFVF_NORMAL)
        add(kAttribNormal, 3, GL_FLOAT, GL_FALSE, 12);
    // The point size gets no attribute, but its bytes have to be stepped over.
    if (fvf & D3DFVF_PSIZE)
        layout.size += 4;
    // GL_BGRA in place of a size makes OpenGL read the bytes blue, green, red, alpha, the memory
    // order of an ARGB word on a little-endian machine. It is allowed only with normalized values,
    // hence GL_TRUE.
    if (fvf & D3DFVF_DIFFUSE)
        add(kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    if (fvf & D3DFVF_SPECULAR)
        add(kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    for (int set = 0; set < 8; ++set) {
        const int size = TextureSetSize(fvf, set);
        if (size > 0)
            add(kAttribTexture0 + set, size, GL_FLOAT, GL_FALSE, static_cast<uint32_t>(size) * 4);
    }
    return layout;
}

namespace {

// Empty and reversed rectangles fail too, so callers can divide by the width and height. The casts
// to unsigned hold because right and bottom are already known to be above zero when they are
// reached.
bool Inside(const RECT& rect, const D3DSURFACE_DESC& desc)
{
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           static_cast<uint32_t>(rect.right) <= desc.width && static_cast<uint32_t>(rect.bottom) <= desc.height;
}

RECT Whole(const D3DSURFACE_DESC& desc)
{
    return RECT{0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
}

// One triangle larger than the window, made from the vertex number alone: its corners (-1, -1),
// (3, -1) and (-1, 3) cover the whole clip square. At the top edge p.y = 1 gives v = 0, the first
// stored row, and this turns the picture upright.
const char* const kPresentVertex =
    "#version 330 core\n"
    "out vec2 vUv;\n"
    "void main() {\n"
    "    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
    "    vUv = vec2((p.x + 1.0) * 0.5, (1.0 - p.y) * 0.5);\n"
    "    gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";

// The back buffer stores its top row first; each channel goes through its
// 256-entry ramp, held in uniforms (cheaper to index than a texture).
const char* const kPresentFragment =
    "#version 330 core\n"
    "uniform sampler2D uPicture;\n"
    "uniform vec3 uRamp[256];\n"
    "in vec2 vUv;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    ivec3 i = ivec3(texture(uPicture, vUv).rgb * 255.0 + 0.5);\n"
    "    fragColor = vec4(uRamp[i.r].r, uRamp[i.g].g, uRamp[i.b].b, 1.0);\n"
    "}\n";

}  // namespace

// False once the window is gone (the game's quit destroys the window before
// the engine releases its resources): no GL call may follow then.
bool SGLContext::MakeCurrent() const
{
    if (device == nullptr)
        return false;
    // The comparison comes first, so the frequent calls with the context already current do not
    // switch it.
    return SDL_GL_GetCurrentContext() == context || SDL_GL_MakeCurrent(window, context) == 0;
}

void SGLContext::Forget(const CGLTexture* texture) const
{
    if (device != nullptr)
        device->Forget(texture);
}

void SGLContext::Forget(const CGLBuffer* buffer) const
{
    if (device != nullptr)
        device->Forget(buffer);
}

// If no context can be created, m_context->device stays null and MakeCurrent answers false from
// then on. If only the back buffer fails, the context and the other objects remain and
// m_backBuffer is null.
CGLRenderDevice::CGLRenderDevice(SDL_Window* window, const D3DPRESENT_PARAMETERS& parameters)
    : m_window(window), m_context(std::make_shared<SGLContext>()), m_parameters(parameters)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    m_context->window = window;
    m_context->context = SDL_GL_CreateContext(window);
    if (m_context->context == nullptr) {
        LogMessage("Erreur( CGLRenderDevice \\ CGLRenderDevice ) : %s\n", SDL_GetError());
        return;
    }
    // Has to come before MakeCurrent, which refuses to work while the device pointer is null.
    m_context->device = this;
    MakeCurrent();
    glGenFramebuffers(1, &m_drawFramebuffer);
    glGenFramebuffers(1, &m_readFramebuffer);
    glGenFramebuffers(1, &m_blitFramebuffer);
    glGenVertexArrays(1, &m_vertexArray);
    glGenSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    m_samplerDirty.fill(true);
    // Flat shading takes the colour of a triangle's first vertex.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    CreatePresentResources();
    if (!CreateBackBuffer(parameters))
        m_backBuffer.reset();
}

CGLRenderDevice::~CGLRenderDevice()
{
    if (m_context->context == nullptr)
        return;
    // Both buffers go first, while m_context->device still points here and their release can still
    // reach the context and Forget.
    m_backBuffer.reset();
    m_depthBuffer.reset();
    // Without its window the context cannot be made current; deleting it
    // frees what it holds.
    if (!MakeCurrent()) {
        m_context->device = nullptr;
        SDL_GL_DeleteContext(m_context->context);
        return;
    }
    glDeleteFramebuffers(1, &m_drawFramebuffer);
    glDeleteFramebuffers(1, &m_readFramebuffer);
    glDeleteFramebuffers(1, &m_blitFramebuffer);
    glDeleteVertexArrays(1, &m_vertexArray);
    glDeleteVertexArrays(1, &m_presentArray);
    glDeleteSamplers(1, &m_presentSampler);
    glDeleteSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    glDeleteTextures(1, &m_paletteTexture);
    glDeleteProgram(m_presentProgram);
    // Programs are GL objects as well, so they are cleared before the context is deleted.
    m_shaders.Clear();
    // Resources that outlive the device hold the shared SGLContext; with a null device their
    // MakeCurrent fails and their Forget does nothing.
    m_context->device = nullptr;
    SDL_GL_DeleteContext(m_context->context);
}

bool CGLRenderDevice::MakeCurrent() { return m_context->MakeCurrent(); }

// Removes a texture from the places where the device holds a plain pointer to it: the stages and
// the two draw targets. Marking the sampler dirty makes ApplySamplers unbind the unit at the next
// draw.
void CGLRenderDevice::Forget(const CGLTexture* texture)
{
    for (uint32_t i = 0; i < CDeviceState::kMaxStages; ++i)
        if (m_state.textures[i] == texture) {
            m_state.textures[i] = nullptr;
            m_samplerDirty[i] = true;
        }
    const bool colorGoes = m_colorTarget != nullptr && &m_colorTarget->Texture() == texture;
    const bool depthGoes = m_depthTarget != nullptr && &m_depthTarget->Texture() == texture;
    if (!colorGoes && !depthGoes)
        return;
    // AttachColor and AttachDepth work on whatever framebuffer is bound, so the drawing one is
    // selected first.
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    // A lost colour target is replaced by the back buffer. When the back buffer itself is the
    // texture that goes, or there is none, the attachment stays empty and draws are refused until
    // a new target is set.
    if (colorGoes)
        AttachColor(m_backBuffer && m_backBuffer.get() != texture
                        ? static_cast<CGLSurface*>(m_backBuffer->GetSurfaceLevel(0, 0))
                        : nullptr);
    if (depthGoes)
        AttachDepth(nullptr);
}

// A null stream makes HoldsVertices fail and null indices make DrawIndexedPrimitive fail, so a
// draw after this returns an error instead of following a stale pointer. The vertex array is built
// again as well, since it still names the buffer.
void CGLRenderDevice::Forget(const CGLBuffer* buffer)
{
    for (uint32_t i = 0; i < CDeviceState::kMaxStreams; ++i)
        if (m_state.streams[i] == buffer)
            m_state.streams[i] = nullptr;
    if (m_state.indices == buffer)
        m_state.indices = nullptr;
    m_vertexInputDirty = true;
}

void CGLRenderDevice::CreatePresentResources()
{
    int alphaBits = 0;
    // A failed query counts as having alpha. That picks the shader path in DrawPresentPass, which
    // writes alpha 1, while a plain copy would carry the back buffer's alpha into the window.
    m_windowHasAlpha = SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits) != 0 || alphaBits > 0;
    m_presentProgram = LinkProgram(kPresentVertex, kPresentFragment);
    glUseProgram(m_presentProgram);
    glUniform1i(glGetUniformLocation(m_presentProgram, "uPicture"), 0);
    glGenVertexArrays(1, &m_presentArray);
    // A scaled picture is filtered, but never with the opposite edge.
    glGenSamplers(1, &m_presentSampler);
    glSamplerParameteri(m_presentSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_presentSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_presentSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_presentSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    D3DGAMMARAMP identity;
    for (int i = 0; i < 256; ++i)
        identity.red[i] = identity.green[i] = identity.blue[i] = static_cast<uint16_t>(i * 257);
    // Needs the present program, because the ramp is written into its uniforms. 255 * 257 = 65535,
    // so the 8-bit steps spread evenly over the 16-bit range.
    SetGammaRamp(identity);

    glGenTextures(1, &m_paletteTexture);
    glBindTexture(GL_TEXTURE_2D, m_paletteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The palettes start with zeros, so that a row read before SetPaletteEntries filled it has
    // defined content.
    const std::vector<uint32_t> black(256 * kPaletteCount, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, kPaletteCount, 0, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Serves both the constructor and Reset. The new textures are made first, then attached, and the
// viewport, the completeness check and the clear follow in that order, because each of these works
// on the attached targets.
bool CGLRenderDevice::CreateBackBuffer(const D3DPRESENT_PARAMETERS& parameters)
{
    m_parameters = parameters;
    if (parameters.windowed || parameters.backBufferWidth == 0 || parameters.backBufferHeight == 0) {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(m_window, &width, &height);
        // A size of 0 takes over the window's drawable size, and at least 1, since a texture
        // without width or height would be refused. If either dimension is 0, both are replaced.
        if (parameters.backBufferWidth == 0 || parameters.backBufferHeight == 0) {
            m_parameters.backBufferWidth = static_cast<uint32_t>(std::max(1, width));
            m_parameters.backBufferHeight = static_cast<uint32_t>(std::max(1, height));
        }
    }
    if (m_parameters.backBufferFormat == CPixelFormat::kUnknown)
        m_parameters.backBufferFormat = CPixelFormat::kX8R8G8B8;
    if (m_parameters.autoDepthStencilFormat == CPixelFormat::kUnknown)
        m_parameters.autoDepthStencilFormat = CPixelFormat::kD24S8;

    D3DTEXTURE_DESC color;
    color.width = m_parameters.backBufferWidth;
    color.height = m_parameters.backBufferHeight;
    color.format = m_parameters.backBufferFormat;
    color.usage = D3DUSAGE_RENDERTARGET;
    color.pool = D3DPOOL_DEFAULT;
    std::unique_ptr<CDeviceTexture> texture;
    // The old back buffer is kept until the new one exists, so a failure here leaves it in place.
    if (CreateTexture(color, &texture) != D3D_OK)
        return false;
    m_backBuffer.reset(static_cast<CGLTexture*>(texture.release()));
    m_depthBuffer.reset();
    if (m_parameters.enableAutoDepthStencil) {
        D3DTEXTURE_DESC depth = color;
        depth.format = m_parameters.autoDepthStencilFormat;
        depth.usage = D3DUSAGE_DEPTHSTENCIL;
        if (CreateTexture(depth, &texture) != D3D_OK)
            return false;
        m_depthBuffer.reset(static_cast<CGLTexture*>(texture.release()));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    AttachColor(static_cast<CGLSurface*>(m_backBuffer->GetSurfaceLevel(0, 0)));
    AttachDepth(m_depthBuffer ? static_cast<CGLSurface*>(m_depthBuffer->GetSurfaceLevel(0, 0)) : nullptr);
    // Done here because Reset may bring another presentation interval.
    SetUpFramePacing();
    // OpenGL loses no state: only the viewport follows the new back buffer.
    D3DVIEWPORT9 viewport;
    viewport.width = m_parameters.backBufferWidth;
    viewport.height = m_parameters.backBufferHeight;
    // Comes after AttachColor, since SetViewport checks against the current colour target and
    // would refuse a larger size than the old one had.
    SetViewport(viewport);
    m_renderStatesDirty = m_vertexInputDirty = true;
    m_samplerDirty.fill(true);
    // Checks m_drawFramebuffer, still bound from above. The driver may reject a combination of
    // colour and depth formats although each texture was created.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // A new back buffer starts black and far, not with depth 0 that would
    // hide everything drawn before the first clear.
    Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    return true;
}

// The drawing framebuffer must be bound to GL_FRAMEBUFFER by the caller. A null surface detaches
// the colour buffer, and draws, clears and viewport changes then return errors.
void CGLRenderDevice::AttachColor(CGLSurface* surface)
{
    m_colorTarget = surface;
    // The blend factors depend on whether the target has alpha, so a change of target makes them
    // stale.
    m_renderStatesDirty = true;
    if (surface == nullptr) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        return;
    }
    CGLTexture& texture = surface->Texture();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture.FaceTarget(surface->Face()), texture.Name(),
                           static_cast<GLint>(surface->Level()));
}

// Like AttachColor, this expects the drawing framebuffer to be bound. Whether the depth test may
// be enabled depends on m_depthTarget, which ApplyRenderStates reads.
void CGLRenderDevice::AttachDepth(CGLSurface* surface)
{
    m_depthTarget = surface;
    // Empties the depth and the stencil attachment together. Without it, going from a
    // depth-stencil texture to one with depth alone would leave the old texture attached as
    // stencil.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if (surface == nullptr)
        return;
    CGLTexture& texture = surface->Texture();
    const bool stencil = texture.Format().format == GL_DEPTH_STENCIL;
    glFramebufferTexture2D(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                           texture.FaceTarget(surface->Face()), texture.Name(), static_cast<GLint>(surface->Level()));
}

// The flag guards the pairing of BeginScene and EndScene; drawing does not ask for it.
int32_t CGLRenderDevice::BeginScene()
{
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    MakeCurrent();
    return D3D_OK;
}

int32_t CGLRenderDevice::EndScene()
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

// glClear ignores the viewport but obeys the write masks and the scissor, the reverse of Direct3D.
// So the masks are opened for each buffer being cleared and the viewport is turned into a scissor
// rectangle. Depth and stencil flags are ignored when no depth surface is attached.
int32_t CGLRenderDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    if (m_colorTarget == nullptr)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        const CColor c = CColor::FromARGB(color);
        glClearColor(c.r, c.g, c.b, c.a);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) && m_depthTarget != nullptr) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) && m_depthTarget != nullptr) {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    const D3DVIEWPORT9& v = m_state.viewport;
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
              static_cast<GLsizei>(v.height));
    glClear(mask);
    // The other GL calls here expect the scissor test to be off: a blit would be cut by it as
    // well.
    glDisable(GL_SCISSOR_TEST);
    // The masks opened above may differ from the render states, which the next draw has to
    // restore.
    m_renderStatesDirty = true;
    MarkTargetsDrawn();
    return D3D_OK;
}

bool CGLRenderDevice::TargetHasAlpha() const
{
    return m_colorTarget != nullptr && m_colorTarget->Desc().format.Has(kPixelAlpha);
}

// Tells both attached textures which of their levels the GPU has just written. Called after clears
// and draws.
void CGLRenderDevice::MarkTargetsDrawn()
{
    if (m_colorTarget != nullptr)
        m_colorTarget->Texture().MarkDrawn(m_colorTarget->Level());
    if (m_depthTarget != nullptr)
        m_depthTarget->Texture().MarkDrawn(m_depthTarget->Level());
}

// A value equal to the stored one changes nothing, so repeated settings cost no GL calls. States
// that reach the shaders as uniforms also advance their group's generation; the rest wait for
// ApplyRenderStates or for BuildKey.
int32_t CGLRenderDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    if (state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    if (m_state.renderStates[state] != value) {
        m_state.renderStates[state] = value;
        m_renderStatesDirty = true;
        if (state >= D3DRS_FOGSTART && state <= D3DRS_FOGCOLOR)
            m_generations.Touch(kUniformFog);
        if (state == D3DRS_TEXTUREFACTOR || state == D3DRS_ALPHAREF)
            m_generations.Touch(kUniformPipeline);
    }
    return D3D_OK;
}

int32_t CGLRenderDevice::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE state, uint32_t value)
{
    if (sampler >= CDeviceState::kMaxStages || state >= D3DSAMP_COUNT)
        return D3DERR_INVALIDCALL;
    m_state.samplerStates[sampler][state] = value;
    m_samplerDirty[sampler] = true;
    return D3D_OK;
}

// BuildKey reads the stage states again at every draw, so no flag is needed to notice a change.
int32_t CGLRenderDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value)
{
    if (stage >= CDeviceState::kMaxStages || state >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    m_state.stageStates[stage][state] = value;
    return D3D_OK;
}

// Copies sixteen floats and marks the uniform groups that depend on the matrix. Texture matrices
// are a group of their own and return early, so that moving a texture does not send the other
// transforms again.
int32_t CGLRenderDevice::SetTransform(D3DTRANSFORMSTATETYPE transform, const float* matrix)
{
    if (transform >= CDeviceState::kTransformSlots)
        return D3DERR_INVALIDCALL;
    std::copy(matrix, matrix + 16, m_state.transforms[transform].begin());
    if (transform >= D3DTS_TEXTURE0 && transform < D3DTS_TEXTURE(CDeviceState::kMaxStages)) {
        m_generations.Touch(kUniformTextureMatrices);
        return D3D_OK;
    }
    m_generations.Touch(kUniformTransforms);
    // Lights reach the programs in camera space.
    if (transform == D3DTS_VIEW)
        m_generations.Touch(kUniformLights);
    if (transform >= D3DTS_WORLD) {
        // The highest world matrix set so far, plus one: setting matrix 3 raises the count to 4,
        // and it never falls. It limits how many blend matrices are sent to a program.
        m_worldMatrices = std::max(m_worldMatrices, transform - D3DTS_WORLD + 1);
        m_generations.Touch(kUniformBlendMatrices);
    }
    return D3D_OK;
}

// Direct3D refuses a viewport that reaches outside the target, so the target has to be attached
// beforehand. Unlike most setters this one calls OpenGL at once; DrawPresentPass uses it to bring
// back the viewport after drawing to the window.
int32_t CGLRenderDevice::SetViewport(const D3DVIEWPORT9& viewport)
{
    if (m_colorTarget == nullptr)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& target = m_colorTarget->Desc();
    if (viewport.x + viewport.width > target.width || viewport.y + viewport.height > target.height)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    m_state.viewport = viewport;
    // The pixel offset is computed from the viewport's size and travels with this group.
    m_generations.Touch(kUniformPipeline);
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
               static_cast<GLsizei>(viewport.height));
    glDepthRange(viewport.minZ, viewport.maxZ);
    return D3D_OK;
}

int32_t CGLRenderDevice::SetLight(uint32_t index, const D3DLIGHT9& light)
{
    if (index >= CDeviceState::kMaxLights)
        return D3DERR_INVALIDCALL;
    m_state.lights[index] = light;
    m_generations.Touch(kUniformLights);
    return D3D_OK;
}

int32_t CGLRenderDevice::LightEnable(uint32_t index, bool enable)
{
    if (index >= CDeviceState::kMaxLights)
        return D3DERR_INVALIDCALL;
    m_state.lightEnabled[index] = enable;
    return D3D_OK;
}

int32_t CGLRenderDevice::SetMaterial(const D3DMATERIAL9& material)
{
    // The material is sent with the lights, so it advances their generation.
    m_state.material = material;
    m_generations.Touch(kUniformLights);
    return D3D_OK;
}

int32_t CGLRenderDevice::SetClipPlane(uint32_t index, const float* plane)
{
    if (index >= CDeviceState::kMaxClipPlanes)
        return D3DERR_INVALIDCALL;
    std::copy(plane, plane + 4, m_state.clipPlanes[index].begin());
    m_generations.Touch(kUniformClipPlanes);
    return D3D_OK;
}

int32_t CGLRenderDevice::SetTexture(uint32_t sampler, CDeviceTexture* texture)
{
    if (sampler >= CDeviceState::kMaxStages)
        return D3DERR_INVALIDCALL;
    // A plain pointer that does not keep the texture alive; Forget takes it out when the texture
    // goes.
    m_state.textures[sampler] = texture;
    m_samplerDirty[sampler] = true;
    return D3D_OK;
}

// Writes 256 colours into row number of the palette texture. The upload happens on the palette's
// own unit, so the textures bound for the stages stay where they are.
int32_t CGLRenderDevice::SetPaletteEntries(uint32_t number, const uint32_t* entries)
{
    if (number >= kPaletteCount)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    glActiveTexture(GL_TEXTURE0 + CGLShaderCache::kPaletteUnit);
    glBindTexture(GL_TEXTURE_2D, m_paletteTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(number), 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, entries);
    return D3D_OK;
}

int32_t CGLRenderDevice::SetCurrentTexturePalette(uint32_t number)
{
    if (number >= kPaletteCount)
        return D3DERR_INVALIDCALL;
    // Changing the palette moves only a row number in a uniform; no colours are uploaded.
    m_state.currentPalette = number;
    m_generations.Touch(kUniformPipeline);
    return D3D_OK;
}

// The vertex array is set up for offset 0, so other offsets are refused. Streams are kept by
// number, while HoldsVertices and ApplyVertexInput read stream 0.
int32_t CGLRenderDevice::SetStreamSource(uint32_t stream, CDeviceBuffer* buffer, uint32_t offset, uint32_t stride)
{
    if (stream >= CDeviceState::kMaxStreams || offset != 0)
        return D3DERR_INVALIDCALL;
    // Binding the same buffer again is common (every draw of a batch) and
    // costs nothing.
    if (m_state.streams[stream] != buffer || m_state.streamStrides[stream] != stride)
        m_vertexInputDirty = true;
    m_state.streams[stream] = buffer;
    m_state.streamStrides[stream] = stride;
    return D3D_OK;
}

int32_t CGLRenderDevice::SetFVF(uint32_t fvf)
{
    if (m_state.fvf != fvf) {
        m_vertexInputDirty = true;
        // The layout is worked out once per change of format and then used by HoldsVertices and
        // ApplyVertexInput.
        m_layout = VertexLayoutOf(fvf);
    }
    m_state.fvf = fvf;
    return D3D_OK;
}

// Whether vertices first to first + count - 1 lie inside stream 0. The sums are in 64 bits, so
// large arguments cannot wrap around to a small value.
bool CGLRenderDevice::HoldsVertices(uint64_t first, uint64_t count) const
{
    const CDeviceBuffer* buffer = m_state.streams[0];
    const uint32_t stride = m_state.streamStrides[0];
    // The layout must fit into the stride, or neighbouring vertices would overlap. Count 0 is
    // refused because count - 1 below would wrap.
    if (buffer == nullptr || stride == 0 || m_layout.size > stride || count == 0)
        return false;
    // The last vertex needs its layout, not a full stride: with stride 32, a layout of 24 and 4
    // vertices, 3 * 32 + 24 = 120 bytes are enough.
    return (first + count - 1) * stride + m_layout.size <= buffer->Length();
}

int32_t CGLRenderDevice::SetIndices(CDeviceBuffer* buffer)
{
    if (m_state.indices != buffer)
        m_vertexInputDirty = true;
    m_state.indices = buffer;
    return D3D_OK;
}

// Sends the whole block of render states when anything in it changed. One flag covers them all, so
// code that alters such a GL state elsewhere only has to set m_renderStatesDirty.
void CGLRenderDevice::ApplyRenderStates()
{
    if (!m_renderStatesDirty)
        return;
    m_renderStatesDirty = false;
    const auto& rs = m_state.renderStates;
    // Without a depth surface the test is off whatever the state says. In OpenGL a disabled depth
    // test also stops depth writes, as in Direct3D.
    if (rs[D3DRS_ZENABLE] != D3DZB_FALSE && m_depthTarget != nullptr)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(ToGLCompare(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    // Render states are 32-bit words, and this one holds the bits of a float.
    const float bias = std::bit_cast<float>(rs[D3DRS_DEPTHBIAS]);
    if (bias != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Direct3D gives the bias as a depth from 0 to 1, OpenGL in smallest steps of the depth
        // buffer, and 24 bits have 16777215 of them: a bias of 0.0001 becomes about 1678 steps.
        glPolygonOffset(0.0f, bias * 16777215.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Rows are stored top first, so Direct3D's clockwise front faces are
    // OpenGL's counter-clockwise ones.
    if (rs[D3DRS_CULLMODE] == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }
    const uint32_t fill = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    if (rs[D3DRS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    const bool targetHasAlpha = TargetHasAlpha();
    glBlendFunc(ToGLBlend(rs[D3DRS_SRCBLEND], targetHasAlpha), ToGLBlend(rs[D3DRS_DESTBLEND], targetHasAlpha));
    glBlendEquation(ToGLBlendOp(rs[D3DRS_BLENDOP]));
    // Bit i of the state switches plane i.
    for (uint32_t i = 0; i < CDeviceState::kMaxClipPlanes; ++i) {
        if (rs[D3DRS_CLIPPLANEENABLE] & (1u << i))
            glEnable(GL_CLIP_DISTANCE0 + i);
        else
            glDisable(GL_CLIP_DISTANCE0 + i);
    }
    const uint32_t write = rs[D3DRS_COLORWRITEENABLE];
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha.
    glColorMask(write & 1 ? GL_TRUE : GL_FALSE, write & 2 ? GL_TRUE : GL_FALSE, write & 4 ? GL_TRUE : GL_FALSE,
                write & 8 ? GL_TRUE : GL_FALSE);
    if (rs[D3DRS_STENCILENABLE] && m_depthTarget != nullptr) {
        glEnable(GL_STENCIL_TEST);
        const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF]);
        const GLuint mask = rs[D3DRS_STENCILMASK];
        // OpenGL keeps separate stencil settings for front and back faces. Without two-sided mode
        // both receive the ordinary states; with it the back faces take the CCW set, while
        // reference and masks stay common to both.
        const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
        glStencilFuncSeparate(GL_FRONT, ToGLCompare(rs[D3DRS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_FRONT, ToGLStencilOp(rs[D3DRS_STENCILFAIL]), ToGLStencilOp(rs[D3DRS_STENCILZFAIL]),
                            ToGLStencilOp(rs[D3DRS_STENCILPASS]));
        const D3DRENDERSTATETYPE func = twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC;
        glStencilFuncSeparate(GL_BACK, ToGLCompare(rs[func]), ref, mask);
        glStencilOpSeparate(GL_BACK, ToGLStencilOp(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                            ToGLStencilOp(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                            ToGLStencilOp(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
        glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
}

// Brings the marked texture units in line with m_state. Filter and address modes go into one
// sampler object per unit, which overrides the texture's own settings, so one texture can be used
// on two stages with different filters.
void CGLRenderDevice::ApplySamplers()
{
    for (uint32_t i = 0; i < CDeviceState::kMaxStages; ++i) {
        if (!m_samplerDirty[i])
            continue;
        m_samplerDirty[i] = false;
        auto* texture = static_cast<CGLTexture*>(m_state.textures[i]);
        glActiveTexture(GL_TEXTURE0 + i);
        if (texture == nullptr) {
            glBindTexture(GL_TEXTURE_2D, 0);
            continue;
        }
        glBindTexture(texture->Target(), texture->Name());
        // Palette indices and depth keep the texture's own nearest sampling.
        if (texture->IsPalettized() || texture->Format().depth) {
            // Blending two palette indices would name an unrelated colour: the mean of 10 and 20
            // is entry 15. With no sampler object bound, the texture's own parameters apply.
            glBindSampler(i, 0);
            continue;
        }
        const auto& ss = m_state.samplerStates[i];
        const GLuint sampler = m_samplers[i];
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, ToGLMinFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER]));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, ToGLAddress(ss[D3DSAMP_ADDRESSU]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, ToGLAddress(ss[D3DSAMP_ADDRESSV]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, ToGLAddress(ss[D3DSAMP_ADDRESSW]));
        glBindSampler(i, sampler);
    }
}

// Rebuilds the device's vertex array from stream 0, the indices and the layout. It is bound here
// and not on an unchanged draw, so code that binds another vertex array must set
// m_vertexInputDirty.
void CGLRenderDevice::ApplyVertexInput()
{
    if (!m_vertexInputDirty)
        return;
    m_vertexInputDirty = false;
    auto* buffer = static_cast<CGLBuffer*>(m_state.streams[0]);
    auto* indices = static_cast<CGLBuffer*>(m_state.indices);
    glBindVertexArray(m_vertexArray);
    // The index buffer binding is part of the vertex array, so it has to follow the bind above.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices != nullptr ? indices->Name() : 0);
    // Attributes left over from the previous format would still read from their old buffer,
    // perhaps beyond its end.
    for (GLuint i = 0; i < kAttribCount; ++i)
        glDisableVertexAttribArray(i);
    if (buffer == nullptr)
        return;
    // glVertexAttribPointer remembers the buffer bound at the time of the call, so this comes
    // before the loop.
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
    const GLsizei stride = static_cast<GLsizei>(m_state.streamStrides[0]);
    for (int i = 0; i < m_layout.count; ++i) {
        const SVertexAttribute& attribute = m_layout.attributes[i];
        glEnableVertexAttribArray(attribute.location);
        glVertexAttribPointer(attribute.location, attribute.size, attribute.type, attribute.normalized, stride,
                              reinterpret_cast<const void*>(attribute.offset));
    }
}

// Collects the state that selects shader code. States without effect are left at their defaults,
// so two settings that draw alike share one program instead of compiling a second.
SShaderKey CGLRenderDevice::BuildKey() const
{
    SShaderKey key;
    key.fvf = m_state.fvf;
    const auto& rs = m_state.renderStates;
    key.lighting = rs[D3DRS_LIGHTING] ? 1 : 0;
    // A disabled alpha test is the same as one that always passes, so a leftover comparison does
    // not change the key.
    key.alphaFunc = static_cast<uint8_t>(rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS);
    for (int i = 0; i < SShaderKey::kStages; ++i) {
        const auto& ts = m_state.stageStates[i];
        // The first disabled stage ends the chain, as in Direct3D, even if later stages are set.
        // stageCount then equals the number of stages before it.
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        SStageKey& stage = key.stages[i];
        stage.colorOp = static_cast<uint8_t>(ts[D3DTSS_COLOROP]);
        stage.colorArg1 = static_cast<uint8_t>(ts[D3DTSS_COLORARG1]);
        stage.colorArg2 = static_cast<uint8_t>(ts[D3DTSS_COLORARG2]);
        stage.alphaOp = static_cast<uint8_t>(ts[D3DTSS_ALPHAOP]);
        stage.alphaArg1 = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG1]);
        stage.alphaArg2 = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG2]);
        // The low three bits are the set number, 0 to 7; Direct3D keeps the coordinate generation
        // mode in higher bits of the same state.
        stage.texCoordSet = static_cast<uint8_t>(ts[D3DTSS_TEXCOORDINDEX] & 7);
        const auto* texture = static_cast<const CGLTexture*>(m_state.textures[i]);
        if (texture == nullptr)
            stage.sampler = EStageSampler::kNone;
        else if (texture->Kind() == EDeviceTextureKind::kCube)
            stage.sampler = EStageSampler::kCube;
        else if (texture->Kind() == EDeviceTextureKind::kVolume)
            stage.sampler = EStageSampler::kVolume;
        else
            stage.sampler = texture->IsPalettized() ? EStageSampler::kPalettized : EStageSampler::k2D;
        key.stageCount = static_cast<uint8_t>(i + 1);
    }
    FillFixedFunctionKey(m_state, &key);
    return key;
}

// A program receives only what changed since it last drew: a uniform call
// costs the driver more than the draw of a small quad.
void CGLRenderDevice::SetUniforms(const SShaderProgram& program, const SShaderKey& key)
{
    // Due records the group as sent, so the values must follow at once and program must be the one
    // in use.
    if (m_generations.Due(program, kUniformPipeline)) {
        const D3DVIEWPORT9& v = m_state.viewport;
        // Clip space is 2 wide, so 1 / width is half a pixel: 1/640 for a viewport of 640. The
        // lower bound of 1 keeps an empty viewport from dividing by zero.
        glUniform2f(program.pixelOffset, 1.0f / static_cast<float>(std::max(1u, v.width)),
                    1.0f / static_cast<float>(std::max(1u, v.height)));
        const auto& rs = m_state.renderStates;
        SetColorUniform(program.textureFactor, rs[D3DRS_TEXTUREFACTOR]);
        // Sent on the scale from 0 to 255, not from 0 to 1.
        glUniform1f(program.alphaReference, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
        glUniform1i(program.paletteRow, static_cast<GLint>(m_state.currentPalette));
    }
    SendFixedFunctionUniforms(program, key, m_state, m_generations, m_worldMatrices);
}

// Brings OpenGL in line with m_state before a draw. False means that nothing may be drawn: there
// is no colour target, or the key has no working program.
bool CGLRenderDevice::PrepareDraw()
{
    if (m_colorTarget == nullptr)
        return false;
    MakeCurrent();
    const SShaderKey key = BuildKey();
    const SShaderProgram& program = m_shaders.Get(key);
    if (program.program == 0)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    ApplyRenderStates();
    ApplySamplers();
    ApplyVertexInput();
    // The program has to be in use before SetUniforms, since uniform calls write to the current
    // one.
    glUseProgram(program.program);
    SetUniforms(program, key);
    // Bound again for each draw that reads it: uploads bind their textures to
    // whichever unit is active.
    const bool readsPalette = std::any_of(key.stages, key.stages + key.stageCount, [](const SStageKey& stage) {
        return stage.sampler == EStageSampler::kPalettized;
    });
    if (readsPalette) {
        glActiveTexture(GL_TEXTURE0 + CGLShaderCache::kPaletteUnit);
        glBindTexture(GL_TEXTURE_2D, m_paletteTexture);
    }
    return true;
}

// For lists and strips alike the vertices are checked by their number: a strip of 2 triangles
// starting at 8 needs vertices 8 to 11. The check comes before PrepareDraw, so a refused call does
// not touch OpenGL.
int32_t CGLRenderDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount)
{
    const SGLPrimitive primitive = ToGLPrimitive(type, primitiveCount);
    if (primitive.count <= 0 || !HoldsVertices(startVertex, static_cast<uint64_t>(primitive.count)))
        return D3DERR_INVALIDCALL;
    if (!PrepareDraw())
        return D3DERR_INVALIDCALL;
    glDrawArrays(primitive.mode, static_cast<GLint>(startVertex), primitive.count);
    MarkTargetsDrawn();
    return D3D_OK;
}

int32_t CGLRenderDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex,
                                              uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    const SGLPrimitive primitive = ToGLPrimitive(type, primitiveCount);
    const auto* indices = static_cast<const CGLBuffer*>(m_state.indices);
    if (primitive.count <= 0 || indices == nullptr)
        return D3DERR_INVALIDCALL;
    // Indices are 16 bits wide, hence 2 bytes each: 4 triangles of a list starting at index 6 end
    // at 18 and need 36 bytes. The range must be confirmed before MaxIndex looks through it.
    const uint64_t endIndex = uint64_t(startIndex) + static_cast<uint64_t>(primitive.count);
    if (endIndex * 2 > indices->Length())
        return D3DERR_INVALIDCALL;
    // Every index must name a vertex of the bound buffer.
    const int64_t largest = int64_t(indices->MaxIndex(startIndex, static_cast<uint32_t>(primitive.count))) + baseVertex;
    // A negative base is refused before the sum is cast to unsigned. Index 99 with base 100
    // reaches vertex 199, so 200 vertices must be there.
    if (baseVertex < 0 || !HoldsVertices(0, static_cast<uint64_t>(largest) + 1))
        return D3DERR_INVALIDCALL;
    if (!PrepareDraw())
        return D3DERR_INVALIDCALL;
    glDrawElementsBaseVertex(primitive.mode, primitive.count, GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(startIndex) * 2), baseVertex);
    MarkTargetsDrawn();
    return D3D_OK;
}

int32_t CGLRenderDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                            std::unique_ptr<CDeviceBuffer>* buffer)
{
    if (length == 0)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    *buffer = std::make_unique<CGLBuffer>(m_context, length);
    return D3D_OK;
}

int32_t CGLRenderDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DPOOL pool,
                                           std::unique_ptr<CDeviceBuffer>* buffer)
{
    // Both kinds are the same CGLBuffer; ApplyVertexInput decides by the binding point what the
    // buffer serves as.
    return CreateVertexBuffer(length, usage, 0, pool, buffer);
}

// Checks the request step by step, from format and size to usage, and creates the texture last.
// *texture is written on success alone, so the caller keeps what it had after an error.
int32_t CGLRenderDevice::CreateTexture(const D3DTEXTURE_DESC& requested, std::unique_ptr<CDeviceTexture>* texture)
{
    SGLFormat format;
    if (requested.width == 0 || requested.height == 0 || requested.depth == 0 ||
        !FindGLFormat(requested.format, &format))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    // Sizes beyond what OpenGL holds are refused before any memory is taken.
    GLint largest = 0;
    glGetIntegerv(requested.kind == EDeviceTextureKind::kVolume ? GL_MAX_3D_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE,
                  &largest);
    const uint32_t limit = static_cast<uint32_t>(std::max(1, largest));
    if (requested.width > limit || requested.height > limit || requested.depth > limit)
        return D3DERR_INVALIDCALL;
    // Level count 0 asks for the whole chain, and no chain is longer.
    D3DTEXTURE_DESC desc = requested;
    // A full chain halves the largest side down to 1: for 256 x 64 that is bit_width(256) = 9
    // levels, and for 100 it is 7 (100, 50, 25, 12, 6, 3, 1).
    const uint32_t chain = static_cast<uint32_t>(std::bit_width(std::max({desc.width, desc.height, desc.depth})));
    desc.levels = desc.levels == 0 ? chain : std::min(desc.levels, chain);
    const bool target = (desc.usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    if (target && (!format.renderable || desc.kind == EDeviceTextureKind::kVolume))
        return D3DERR_INVALIDCALL;
    // Depth formats are accepted as depth buffers and not as ordinary textures.
    if (format.depth && !(desc.usage & D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_INVALIDCALL;
    auto created = std::make_unique<CGLTexture>(m_context, desc, format);
    if (!created->Created())
        return D3DERR_OUTOFVIDEOMEMORY;
    *texture = std::move(created);
    // Creating a texture can change what the active unit has bound, so the units are all bound
    // again at the next draw.
    m_samplerDirty.fill(true);
    return D3D_OK;
}

void CGLRenderDevice::GetDeviceCaps(D3DCAPS9* caps) const
{
    *caps = D3DCAPS9{};
    caps->devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps->caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps->stencilCaps = D3DSTENCILCAPS_TWOSIDED;
    caps->maxTextureBlendStages = CDeviceState::kMaxStages;
    caps->maxSimultaneousTextures = CDeviceState::kMaxStages;
    // The generated pipeline writes one colour.
    caps->numSimultaneousRTs = 1;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    caps->maxTextureWidth = caps->maxTextureHeight = static_cast<uint32_t>(size);
    caps->pixelShaderVersion = 0xFFFF0104;
    caps->vertexShaderVersion = 0xFFFE0104;
}

// A surface of its own is made as a texture and handed over with it: the CGLOwnedSurface receives
// the texture's ownership. An unknown format gets no usage and is refused by CreateTexture.
int32_t CGLRenderDevice::CreateSurface(const D3DSURFACE_DESC& desc, std::unique_ptr<CDeviceSurface>* surface)
{
    D3DTEXTURE_DESC texture;
    texture.width = desc.width;
    texture.height = desc.height;
    texture.format = desc.format;
    texture.pool = desc.pool;
    SGLFormat format;
    const bool known = FindGLFormat(desc.format, &format);
    // Depth surfaces are depth buffers; colour surfaces that OpenGL can draw
    // into can take part in device copies.
    texture.usage = 0;
    if (known && format.depth)
        texture.usage = D3DUSAGE_DEPTHSTENCIL;
    else if (known && format.renderable)
        texture.usage = D3DUSAGE_RENDERTARGET;
    std::unique_ptr<CDeviceTexture> created;
    const int32_t result = CreateTexture(texture, &created);
    if (result != D3D_OK)
        return result;
    *surface = std::make_unique<CGLOwnedSurface>(std::unique_ptr<CGLTexture>(static_cast<CGLTexture*>(created.release())));
    return D3D_OK;
}

// Needs an existing back buffer, which a failed creation in the constructor does not leave behind.
CDeviceSurface* CGLRenderDevice::GetBackBuffer() { return m_backBuffer->GetSurfaceLevel(0, 0); }

CDeviceSurface* CGLRenderDevice::GetDepthStencilSurface()
{
    return m_depthBuffer ? m_depthBuffer->GetSurfaceLevel(0, 0) : nullptr;
}

// There is one target, so a higher index may be cleared but not set. For index 0 a null surface
// means the back buffer.
int32_t CGLRenderDevice::SetRenderTarget(uint32_t index, CDeviceSurface* surface)
{
    if (index != 0)
        return surface == nullptr ? D3D_OK : D3DERR_INVALIDCALL;
    CGLSurface* target = surface != nullptr ? AsGLSurface(surface) : static_cast<CGLSurface*>(GetBackBuffer());
    if (target == nullptr || !(target->Desc().usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    // Attached before the viewport is set, because SetViewport measures against the new target. As
    // in Direct3D, a change of target resets the viewport to the whole surface.
    AttachColor(target);
    D3DVIEWPORT9 viewport;
    viewport.width = target->Desc().width;
    viewport.height = target->Desc().height;
    return SetViewport(viewport);
}

CDeviceSurface* CGLRenderDevice::GetRenderTarget(uint32_t index) { return index == 0 ? m_colorTarget : nullptr; }

// Null detaches the depth buffer, and the depth and stencil tests are then off until another is
// set.
int32_t CGLRenderDevice::SetDepthStencilSurface(CDeviceSurface* surface)
{
    CGLSurface* target = surface != nullptr ? AsGLSurface(surface) : nullptr;
    if (surface != nullptr && (target == nullptr || !target->Texture().Format().depth))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    AttachDepth(target);
    // ApplyRenderStates enables the depth and stencil tests only with a depth surface, so it has
    // to decide again.
    m_renderStatesDirty = true;
    return D3D_OK;
}

// Copies use two framebuffers of their own, one for reading and one for writing, so the
// attachments of m_drawFramebuffer survive. The caller has to bind that framebuffer again
// afterwards.
void CGLRenderDevice::BindBlitTarget(GLenum binding, CGLSurface& surface)
{
    const GLuint framebuffer = binding == GL_READ_FRAMEBUFFER ? m_readFramebuffer : m_blitFramebuffer;
    glBindFramebuffer(binding, framebuffer);
    CGLTexture& texture = surface.Texture();
    glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, texture.FaceTarget(surface.Face()), texture.Name(),
                           static_cast<GLint>(surface.Level()));
}

int32_t CGLRenderDevice::StretchRect(CDeviceSurface* source, const RECT* sourceRect, CDeviceSurface* target,
                                     const RECT* targetRect, D3DTEXTUREFILTERTYPE filter)
{
    CGLSurface* from = AsGLSurface(source);
    CGLSurface* to = AsGLSurface(target);
    // A copy inside one surface is refused: OpenGL leaves the result undefined where the two areas
    // overlap.
    if (from == nullptr || to == nullptr || from == to)
        return D3DERR_INVALIDCALL;
    const RECT fromRect = sourceRect != nullptr ? *sourceRect : Whole(from->Desc());
    const RECT toRect = targetRect != nullptr ? *targetRect : Whole(to->Desc());
    if (!Inside(fromRect, from->Desc()) || !Inside(toRect, to->Desc()))
        return D3DERR_INVALIDCALL;
    const SGLFormat& fromFormat = from->Texture().Format();
    const SGLFormat& toFormat = to->Texture().Format();
    if (fromFormat.depth || toFormat.depth)
        return D3DERR_INVALIDCALL;
    // A blit needs both textures attached to framebuffers, which formats that cannot be rendered
    // to do not allow.
    if (!fromFormat.renderable || !toFormat.renderable)
        return CopyOnProcessor(*from, fromRect, *to, toRect);
    MakeCurrent();
    // A copy of what the processor last wrote: the GPU copy is current already.
    BindBlitTarget(GL_READ_FRAMEBUFFER, *from);
    BindBlitTarget(GL_DRAW_FRAMEBUFFER, *to);
    // No turning over here: both surfaces store their top row first, so equal coordinates mean
    // equal rows.
    glBlitFramebuffer(fromRect.left, fromRect.top, fromRect.right, fromRect.bottom, toRect.left, toRect.top,
                      toRect.right, toRect.bottom, GL_COLOR_BUFFER_BIT,
                      filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    to->Texture().MarkDrawn(to->Level());
    return D3D_OK;
}

// Copies pixel by pixel through locked memory, taking the nearest source pixel when the sizes
// differ. Pixels move as raw bytes, so both formats must be the same, and a compressed format has
// no single pixels to move.
int32_t CGLRenderDevice::CopyOnProcessor(CGLSurface& source, const RECT& sourceRect, CGLSurface& target,
                                         const RECT& targetRect)
{
    const CPixelFormat format = source.Desc().format;
    if (target.Desc().format != format || format.Has(kPixelCompressed))
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT from;
    D3DLOCKED_RECT to;
    if (source.LockRect(&from, &sourceRect, D3DLOCK_READONLY) != D3D_OK)
        return D3DERR_INVALIDCALL;
    // The source is locked by now and has to be released before leaving.
    if (target.LockRect(&to, &targetRect, 0) != D3D_OK) {
        source.UnlockRect();
        return D3DERR_INVALIDCALL;
    }
    const size_t pixel = static_cast<size_t>(std::max(1, format.BytesPerPixel()));
    const int32_t sw = sourceRect.right - sourceRect.left;
    const int32_t sh = sourceRect.bottom - sourceRect.top;
    const int32_t tw = targetRect.right - targetRect.left;
    const int32_t th = targetRect.bottom - targetRect.top;
    for (int32_t y = 0; y < th; ++y) {
        // Maps a target row to a source row: from 2 rows to 4, y = 0, 1, 2, 3 read rows 0, 0, 1,
        // 1. As y stays below th, the result stays below sh; the 64-bit product cannot overflow.
        // Columns work the same way.
        const auto* row = static_cast<const uint8_t*>(from.bits) + size_t(int64_t(y) * sh / th) * size_t(from.pitch);
        auto* out = static_cast<uint8_t*>(to.bits) + size_t(y) * size_t(to.pitch);
        for (int32_t x = 0; x < tw; ++x)
            std::memcpy(out + size_t(x) * pixel, row + size_t(int64_t(x) * sw / tw) * pixel, pixel);
    }
    source.UnlockRect();
    target.UnlockRect();
    return D3D_OK;
}

// Fills a rectangle by a clear limited with the scissor test, as Clear does, but on the blit
// framebuffer, so the current render target is not replaced. Depth formats and formats that cannot
// be rendered to are refused.
int32_t CGLRenderDevice::ColorFill(CDeviceSurface* surface, const RECT* rect, uint32_t color)
{
    CGLSurface* target = AsGLSurface(surface);
    if (target == nullptr)
        return D3DERR_INVALIDCALL;
    const RECT area = rect != nullptr ? *rect : Whole(target->Desc());
    if (!Inside(area, target->Desc()) || !target->Texture().Format().renderable || target->Texture().Format().depth)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    BindBlitTarget(GL_DRAW_FRAMEBUFFER, *target);
    const CColor c = CColor::FromARGB(color);
    glClearColor(c.r, c.g, c.b, c.a);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    target->Texture().MarkDrawn(target->Level());
    // The colour mask was opened for the clear and may differ from the render state.
    m_renderStatesDirty = true;
    return D3D_OK;
}

// Puts the back buffer onto the window's framebuffer without swapping, so Present and
// ReadPresentedPicture can share it. States a game may have left on would spoil the picture, so
// they are switched off first.
void CGLRenderDevice::DrawPresentPass()
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // The present shader writes no clip distances, and with a plane still enabled the result would
    // be undefined.
    for (uint32_t i = 0; i < CDeviceState::kMaxClipPlanes; ++i)
        glDisable(GL_CLIP_DISTANCE0 + i);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // With an identity ramp and no window alpha the shader would change nothing, so a plain copy
    // is enough.
    if (m_rampIsIdentity && !m_windowHasAlpha) {
        CopyBackBufferToWindow(width, height);
    } else {
        glUseProgram(m_presentProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_backBuffer->Name());
        glBindSampler(0, m_presentSampler);
        glBindVertexArray(m_presentArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    // Everything the pass changed is sent again at the next draw.
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    // Sets the viewport and depth range again; the values in m_state have not changed, but
    // glViewport above replaced them in OpenGL.
    SetViewport(m_state.viewport);
    m_renderStatesDirty = m_vertexInputDirty = true;
    m_samplerDirty.fill(true);
}

// The back buffer's top row first, onto the window's top row, filtered
// when the window's size differs.
void CGLRenderDevice::CopyBackBufferToWindow(int width, int height)
{
    BindBlitTarget(GL_READ_FRAMEBUFFER, *static_cast<CGLSurface*>(m_backBuffer->GetSurfaceLevel(0, 0)));
    const auto sourceWidth = static_cast<GLint>(m_parameters.backBufferWidth);
    const auto sourceHeight = static_cast<GLint>(m_parameters.backBufferHeight);
    const bool scaled = sourceWidth != width || sourceHeight != height;
    // The target runs from height down to 0, since the window's first row is its lowest. Equal
    // sizes copy pixel for pixel.
    glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                      scaled ? GL_LINEAR : GL_NEAREST);
}

// Immediate presentation uses neither swap waiting nor a pacer. Otherwise the swap is asked to
// wait for the display, and the pacer is told the refresh rate, or 0 when it is unknown, and
// whether the driver refused to wait.
void CGLRenderDevice::SetUpFramePacing()
{
    if (m_parameters.presentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE) {
        SDL_GL_SetSwapInterval(0);
        m_pacer.reset();
        return;
    }
    const bool swapWaits = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode mode{};
    m_pacer.emplace(SDL_GetWindowDisplayMode(m_window, &mode) == 0 ? mode.refresh_rate : 0);
    if (!swapWaits)
        m_pacer->SetSwapCannotWait();
}

int32_t CGLRenderDevice::Present()
{
    MakeCurrent();
    DrawPresentPass();
    SDL_GL_SwapWindow(m_window);
    if (m_pacer) {
        // The pacer measures after the swap, so time already spent waiting in it is taken into
        // account before any further sleep.
        const auto wait = m_pacer->AfterSwap(Platform::FramePacer::Clock::now());
        if (wait > Platform::FramePacer::Clock::duration::zero())
            std::this_thread::sleep_for(wait);
    }
    return D3D_OK;
}

// Draws the present pass and reads the window's back buffer before any swap, because its content
// is undefined after one. The pixels come back as 0xAARRGGBB words, top row first, with the gamma
// ramp applied.
std::vector<uint32_t> CGLRenderDevice::ReadPresentedPicture(int32_t* width, int32_t* height)
{
    MakeCurrent();
    DrawPresentPass();
    SDL_GL_GetDrawableSize(m_window, width, height);
    std::vector<uint32_t> pixels(size_t(*width) * size_t(*height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Four-byte pixels fill their rows without padding at this alignment, so the vector needs
    // exactly width * height entries.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, *width, *height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    // The window's rows run bottom first.
    for (int32_t y = 0; y < *height / 2; ++y)
        std::swap_ranges(pixels.begin() + y * *width, pixels.begin() + (y + 1) * *width,
                         pixels.end() - (y + 1) * *width);
    return pixels;
}

// Stores 256 red, green and blue triples in the present program and notes whether the ramp changes
// anything in eight bits, which decides between shader and copy in DrawPresentPass.
void CGLRenderDevice::SetGammaRamp(const D3DGAMMARAMP& ramp)
{
    MakeCurrent();
    std::vector<float> values;
    m_rampIsIdentity = true;
    // The channels alternate within each step because uRamp is an array of vec3. For an identity
    // entry, i = 128 holds 32896, and 32896 * 255 / 65535 is 128 again.
    for (int i = 0; i < 256; ++i)
        for (const uint16_t* channel : {ramp.red, ramp.green, ramp.blue}) {
            values.push_back(static_cast<float>(channel[i]) / 65535.0f);
            // What the window's eight bits receive.
            m_rampIsIdentity = m_rampIsIdentity && std::lround(channel[i] * 255.0 / 65535.0) == i;
        }
    // The program stays selected afterwards; PrepareDraw and DrawPresentPass each choose their own
    // before drawing with one.
    glUseProgram(m_presentProgram);
    glUniform3fv(glGetUniformLocation(m_presentProgram, "uRamp"), 256, values.data());
}

// Rebuilds the back buffer, the depth buffer and the frame pacing. Textures, buffers and recorded
// states live on, apart from the viewport.
int32_t CGLRenderDevice::Reset(const D3DPRESENT_PARAMETERS& parameters)
{
    MakeCurrent();
    return CreateBackBuffer(parameters) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

uint32_t CGLRenderDevice::GetAvailableTextureMem() const
{
    // OpenGL does not tell; the figure a 256 MB card of the time reported.
    return 256u << 20;
}

}  // namespace Platform
