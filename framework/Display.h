#pragma once
#include <cstdint>

#include "engine3d/Matrix4.h"
#include "framework/3DVector.h"
#include "framework/Color.h"
#include "framework/DeviceTypes.h"
#include "framework/DisplaySettings.h"
#include "framework/PixelFormat.h"
#include "framework/Vector4.h"
#include "framework/Viewport.h"
#include "platform/WindowMessages.h"

class CRenderDevice;
class CRenderStates;
class CTexture;
class CVertexBuffer;
class CIndexBuffer;
class CVertexShader;
class CPixelShader;
class CEffect;
struct CVertexFormat;
class C2DTexture;
class C3DTexture;
class CCubeTexture;
class CPalette;
class CDirect3DDevice;
class CDirect3DSurface;
struct SRenderTargetBinding;

// The renderer's facade, static members only. Render states go into
// copy-on-write stacks (callers bracket their drawing with PushStates and
// PopStates); only the blocks that changed reach the device, at the next draw
// or clear.
class CDisplay {
public:
    // Primitive kinds of the draw block and of the immediate mode.
    enum : int32_t {
        kPoints = 1, kLines, kLineStrip, kLineLoop, kTriangles, kTriangleStrip, kTriangleFan,
    };
    // CreateVertexBuffer flag: a ring of device buffers, a fresh one at each lock.
    static constexpr uint32_t kDynamicBuffer = 0x100;

    // --- Display start-up and mode -----------------------------------------
    // Opens the window and its device for the settings (caption "Q7 - D3D")
    // and attaches the device. Device failures raise Ondrel::CDirectXException.
    static void Initialize(const CDisplaySettings& settings);
    // A new resolution or screen mode: the device's resources are released,
    // the window and device re-created, the resources restored. The
    // immediate-mode buffer and the viewport stay.
    static void SetMode(const CDisplaySettings& settings);
    // Releases the immediate-mode buffer, the device and the window.
    static void Shutdown();
    static const CDisplaySettings& GetSettings();
    static bool IsActive();
    static CDirect3DDevice* GetDevice();
    static Platform::WindowHandle GetWindowHandle();
    static uint32_t GetAvailableTextureMemory();
    // The clip-space convention callers pass to the projection builders.
    static int32_t GetProjectionFlags() { return 8; }
    static void Present();
    static void SetGammaRamp(const D3DGAMMARAMP& ramp);

    // --- Resources ----------------------------------------------------------
    // New objects with reference count 0; null without a device or memory.
    // Device refusals raise Ondrel::CDirectXException. A palette that is not
    // the device's is refused (logged).
    static C2DTexture* Create2DTexture(uint32_t width, uint32_t height, CPixelFormat format, uint32_t levels,
                                       uint32_t usage, CPalette* palette);
    static C3DTexture* Create3DTexture(uint32_t width, uint32_t height, uint32_t depth, CPixelFormat format,
                                       uint32_t levels, uint32_t usage);
    static CCubeTexture* CreateCubeTexture(uint32_t edgeSize, CPixelFormat format, uint32_t levels, uint32_t usage);
    static CPalette* CreatePalette(uint32_t entryCount, CPixelFormat format);
    // A device surface owned by the caller; flags 1 puts it in processor memory.
    static CDirect3DSurface* CreateSurface(int32_t width, int32_t height, CPixelFormat format, uint32_t flags);
    static CVertexShader* CreateVertexShader(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    static CPixelShader* CreatePixelShader();
    static CEffect* CreateEffect();

    // --- Render targets and copies ------------------------------------------
    static CDirect3DSurface* GetRenderTarget(int32_t index);
    static CDirect3DSurface* GetDepthStencil();
    static void SetRenderTargets(const SRenderTargetBinding& targets);
    // The whole back buffer into level 0, stretched; failures raise
    // Ondrel::CDirectXException with "CDisplay::CopyFrameBuffer".
    static void CopyFrameBuffer(C2DTexture* texture);
    static void CopyTexture(C2DTexture* source, C2DTexture* target);
    // The format that stands in for a format on the device.
    static CPixelFormat GetCompatibleFormat(CPixelFormat format);

    // --- Device -----------------------------------------------------------
    // The part of display start-up that follows the device's creation: the
    // device is kept, each stage's coordinate set becomes its own number, the
    // default 32-vertex immediate-mode buffer is made, the viewport covers the
    // back buffer, which is cleared. Null detaches the device.
    static void AttachDevice(CRenderDevice* device, int32_t width, int32_t height);
    static CRenderDevice* GetRenderDevice();

    static int32_t BeginScene();
    static int32_t EndScene();
    // Flags: bit 0 or 3 colour, bit 1 depth, bit 2 stencil. Sends the viewport
    // block first when it changed, then clears the viewport.
    static int32_t Clear(uint32_t flags, const uint32_t* color, float depth, uint32_t stencil);

    // New buffers with reference count 0; null without a device or when the
    // device refuses.
    static CVertexBuffer* CreateVertexBuffer(uint32_t vertexCount, const CVertexFormat& format, uint32_t flags);
    static CIndexBuffer* CreateIndexBuffer(uint32_t indexCount, uint32_t flags);

    // --- Render states ----------------------------------------------------
    static void SetDepthTest(int32_t mode);
    static void SetDepthWrite(bool enable);
    static void SetDepthFunc(int32_t func);
    static void SetDepthBias(float bias);
    static void SetCullMode(int32_t mode);
    static void SetFillMode(int32_t mode);
    static void SetShadeMode(int32_t mode);
    static void SetStencilMode(int32_t mode);
    static void SetStencilFunc(int32_t func);
    static void SetStencilOps(int32_t fail, int32_t depthFail, int32_t pass);
    static void SetStencilCcwFunc(int32_t func);
    static void SetStencilCcwOps(int32_t fail, int32_t depthFail, int32_t pass);
    static void SetStencilRef(uint32_t ref, uint32_t readMask, uint32_t writeMask);
    static void SetAlphaTest(bool enable);
    static void SetAlphaFunc(int32_t func, float ref);
    static void SetFogEnable(bool enable);
    static void SetFog(int32_t mode, float start, float end, float density);
    static void SetFogColor(const CColor& color);
    static void SetBlendEnable(bool enable);
    static void SetBlendFunc(int32_t source, int32_t op, int32_t destination);
    // The alpha pair is not kept: the device blends alpha like colour.
    static void SetBlendFuncSeparate(int32_t source, int32_t destination, int32_t alphaSource, int32_t alphaDestination);
    static void EnableConstantColor(bool enable);
    static void SetConstantColor(const CColor& color);
    static void SetColorWriteMask(bool red, bool green, bool blue, bool alpha);
    static void SetMaterial(const CColor& ambient, const CColor& diffuse, const CColor& specular, const CColor& emissive,
                            float shininess);
    static void SetMaterialConstant(int32_t index, const CVector4& value);
    static void SetLighting(bool enable);
    static void SetLightEnable(int32_t light, bool enable);
    static void SetLight(int32_t light, int32_t kind, const CColor& ambient, const CColor& diffuse,
                         const CColor& specular, float attenuation0, float attenuation1, float attenuation2,
                         float range, float falloff, float innerCone, float outerCone);
    static void SetLightPosition(int32_t light, const C3DVector& position);
    static void SetLightDirection(int32_t light, const C3DVector& direction);
    static void SetStageMode(int32_t stage, int32_t combineMode);
    // Explicit operations; the combine mode becomes 0.
    static void SetStageOps(int32_t stage, int32_t colorArg1, int32_t colorOp, int32_t colorArg2, int32_t alphaArg1,
                            int32_t alphaOp, int32_t alphaArg2);
    static void SetTexCoordIndex(int32_t stage, int32_t index);
    static void SetTextureTransformFlags(int32_t stage, int32_t flags);
    static void SetTexGenMode(int32_t stage, int32_t mode);
    static void SetTexture(int32_t sampler, CTexture* texture);
    static void SetTextureFilter(int32_t sampler, int32_t minFilter, int32_t magFilter, int32_t mipFilter);
    static void SetTextureAddress(int32_t sampler, int32_t u, int32_t v, int32_t w);
    static void SetViewport(const CViewport& viewport);
    static const CViewport& GetViewport();
    static void SetStreamSource(int32_t stream, CVertexBuffer* buffer);
    static void SetIndices(CIndexBuffer* buffer, int32_t firstIndex);
    static void SetVertexShader(CVertexShader* shader);
    static void SetPixelShader(CPixelShader* shader);
    static void SetEffect(CEffect* effect);
    static void SetPrimitive(int32_t kind, int32_t vertexCount);
    static void SetClipPlane(bool enable, const CVector4& plane);
    static void SetBlendMatrixCount(int32_t count);
    static void SetEffectTime(float time);
    static void SetUserConstant(int32_t index, const CVector4& value);
    // Matrix 0 model, 1 projection, 2 camera, 3..10 stage texture matrices,
    // 11..18 further matrices, 19..274 palette matrices (never pushed).
    static void SetTransform(int32_t index, const CMatrix4& matrix);
    static const CMatrix4& GetTransform(int32_t index);

    static void PushStates(bool reset);
    // PushStates, and everything set after it draws as one more pass.
    static void PushPass(bool reset);
    // Leaves the bracket: as many levels as the current pass count.
    static void PopStates();
    // Start-up state of every stack (the device keeps what it was sent).
    static void ResetStates();
    // The stacks themselves, read-only, for diagnostics and tests.
    static const CRenderStates& States();

    // --- Drawing ----------------------------------------------------------
    // Draws the geometry of the draw block once per pass.
    static void DrawPrimitive();
    // Sends the changed blocks to the device in their fixed order.
    static void ApplyStates();

    // --- Immediate mode ---------------------------------------------------
    // The buffer later primitives fill; null selects the default buffer.
    static void SetImmediateBuffer(CVertexBuffer* buffer);
    // Destroys the default buffer; at display shutdown.
    static void ReleaseImmediateBuffer();
    // Opens a primitive of kind 1 to 7; any other kind, or a buffer too small
    // for the kind, is refused and the vertices until End are dropped.
    static void Begin(int32_t kind);
    static void Normal(const float* normal);
    static void Color(const uint32_t* argb);
    static void Specular(const uint32_t* argb);
    static void TexCoord(int32_t set, float s);
    static void TexCoord2(int32_t set, const float* st);
    static void TexCoord3(int32_t set, const float* str);
    static void BlendWeight(int32_t slot, float weight, uint8_t matrixIndex);
    // Positions of 2, 3 or 4 floats; each call emits the current vertex.
    static void Vertex2(const float* xy);
    static void Vertex3(const float* xyz);
    static void Vertex4(const float* xyzw);
    static void End();
};
