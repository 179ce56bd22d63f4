/*
 * An in-memory device that draws nothing: it checks arguments, stores accepted settings in m_state
 * and logs the calls through Record. Refused calls return D3DERR_INVALIDCALL before they touch the
 * state or the log. Buffers and textures are plain byte arrays that can be locked and written.
 * Draws need an open scene and a buffer on stream 0, indexed draws an index buffer too;
 * non-indexed draws can also keep a copy of the vertex bytes they used. State is stored even while
 * recording is off, so the log can be switched without losing settings.
 */
#include "framework/RecordingDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The bytes start as zeros and never change size, so a locked pointer stays valid as long as the
// buffer lives. One lock may be open at a time.
class CMemoryBuffer : public CDeviceBuffer {
public:
    explicit CMemoryBuffer(uint32_t length) : m_bytes(length) {}

    int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override
    {
        // The offset is tested first so that the subtraction cannot wrap. With 100 bytes, offset
        // 90 and size 20 fails because 20 exceeds the remaining 10. A size of 0 passes and does
        // not mean the whole buffer.
        if (m_locked || offset > m_bytes.size() || size > m_bytes.size() - offset)
            return D3DERR_INVALIDCALL;
        m_locked = true;
        *data = m_bytes.data() + offset;
        return D3D_OK;
    }
    int32_t Unlock() override
    {
        if (!m_locked)
            return D3DERR_INVALIDCALL;
        m_locked = false;
        return D3D_OK;
    }
    uint32_t Length() const override { return static_cast<uint32_t>(m_bytes.size()); }
    const uint8_t* Bytes() const { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

// Halves per level but stops at 1: size 64 gives 8 at level 3 and 1 at level 7.
uint32_t LevelSize(uint32_t size, uint32_t level) { return std::max(1u, size >> level); }

// Keeps one tightly packed block of bytes per mip level; depth slices and cube faces lie in the
// same block as further rows.
class CMemoryTexture : public CDeviceTexture {
public:
    explicit CMemoryTexture(const D3DTEXTURE_DESC& desc) : m_desc(desc)
    {
        // Formats below 8 bits per pixel give 0 from the integer division; at least one byte keeps
        // their levels from being empty.
        const uint32_t bytesPerPixel = std::max(1, desc.format.BytesPerPixel());
        const uint32_t faces = desc.kind == EDeviceTextureKind::kCube ? 6 : 1;
        for (uint32_t level = 0; level < desc.levels; ++level) {
            const uint32_t pitch = LevelSize(desc.width, level) * bytesPerPixel;
            // An 8x8 cube with 4 bytes per pixel has at level 1 a pitch of 16 and 4 * 1 * 6 = 24
            // rows, 384 bytes together.
            const uint32_t rows = LevelSize(desc.height, level) * LevelSize(desc.depth, level) * faces;
            m_pitches.push_back(pitch);
            m_levels.emplace_back(size_t{pitch} * rows);
        }
    }
    EDeviceTextureKind Kind() const override { return m_desc.kind; }
    uint32_t LevelCount() const override { return m_desc.levels; }
    // Hands out the start of the level with no lock tracking, so a level can be locked again
    // before it is unlocked.
    int32_t LockRect(uint32_t level, D3DLOCKED_RECT* locked, uint32_t flags) override
    {
        if (level >= m_levels.size())
            return D3DERR_INVALIDCALL;
        locked->bits = m_levels[level].data();
        locked->pitch = static_cast<int32_t>(m_pitches[level]);
        return D3D_OK;
    }
    int32_t UnlockRect(uint32_t level) override { return level < m_levels.size() ? D3D_OK : D3DERR_INVALIDCALL; }

private:
    D3DTEXTURE_DESC m_desc;
    std::vector<uint32_t> m_pitches;
    std::vector<std::vector<uint8_t>> m_levels;
};

// Lists use separate vertices, strips and fans share them: 4 triangles take 12 vertices as a list
// and 6 as a strip.
uint32_t VerticesOf(D3DPRIMITIVETYPE type, uint32_t primitives)
{
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    }
    return 0;
}

const char* CallName(EDeviceCall call)
{
    // Indexed by the enum value, so the order must follow EDeviceCall.
    static const char* const kNames[] = {
        "BeginScene", "EndScene", "Clear", "SetRenderState", "SetSamplerState", "SetTextureStageState",
        "SetTransform", "SetViewport", "SetLight", "LightEnable", "SetMaterial", "SetClipPlane", "SetTexture",
        "SetPaletteEntries", "SetCurrentTexturePalette", "SetStreamSource", "SetFVF", "SetIndices",
        "DrawPrimitive", "DrawIndexedPrimitive",
    };
    return kNames[static_cast<int>(call)];
}

// How many entries of args ToString prints. Keep it in step with the lists passed to Record;
// floats and the object pointer are not part of the text.
int ArgCount(EDeviceCall call)
{
    switch (call) {
    case EDeviceCall::BeginScene:
    case EDeviceCall::EndScene:
    case EDeviceCall::SetMaterial:
    case EDeviceCall::SetIndices: return 0;
    case EDeviceCall::SetTransform:
    case EDeviceCall::SetLight:
    case EDeviceCall::SetClipPlane:
    case EDeviceCall::SetTexture:
    case EDeviceCall::SetPaletteEntries:
    case EDeviceCall::SetCurrentTexturePalette:
    case EDeviceCall::SetFVF: return 1;
    case EDeviceCall::SetRenderState:
    case EDeviceCall::LightEnable: return 2;
    case EDeviceCall::Clear:
    case EDeviceCall::SetSamplerState:
    case EDeviceCall::SetTextureStageState:
    case EDeviceCall::SetStreamSource:
    case EDeviceCall::DrawPrimitive: return 3;
    case EDeviceCall::SetViewport: return 4;
    case EDeviceCall::DrawIndexedPrimitive: return 6;
    }
    return 0;
}

}  // namespace

std::string SDeviceCall::ToString() const
{
    std::string text = CallName(call);
    // First argument still to be printed as a number. The cases below raise it past those already
    // written, so a sampler state reads as sampler, state name, value.
    int first = 0;
    switch (call) {
    case EDeviceCall::SetRenderState:
        text += std::string(" ") + RenderStateName(static_cast<D3DRENDERSTATETYPE>(args[0]));
        first = 1;
        break;
    case EDeviceCall::SetSamplerState:
        text += " " + std::to_string(args[0]) + " " + SamplerStateName(static_cast<D3DSAMPLERSTATETYPE>(args[1]));
        first = 2;
        break;
    case EDeviceCall::SetTextureStageState:
        text += " " + std::to_string(args[0]) + " " +
                TextureStageStateName(static_cast<D3DTEXTURESTAGESTATETYPE>(args[1]));
        first = 2;
        break;
    default: break;
    }
    // The longest texts, a space with ten digits or with 0x and eight hex digits, take 12 bytes
    // with the terminator.
    char number[16];
    for (int i = first; i < ArgCount(call); ++i) {
        // Arguments are printed unsigned, so a base vertex of -1 appears as 4294967295.
        std::snprintf(number, sizeof number, call == EDeviceCall::SetFVF ? " 0x%X" : " %u", args[i]);
        text += number;
    }
    return text;
}

// A stage count above kMaxStages is cut to it, which keeps the stage checks within the state
// arrays.
CRecordingDevice::CRecordingDevice(uint32_t stageCount, uint32_t width, uint32_t height)
    : m_state(width, height), m_stageCount(std::min(stageCount, CDeviceState::kMaxStages)), m_palettes(kPaletteCount)
{
}

// Returns the new entry so that callers can add float values. Use the reference at once: the next
// recorded call may move the entries.
SDeviceCall& CRecordingDevice::Record(EDeviceCall call, std::initializer_list<uint32_t> args, const void* object)
{
    // Takes the writes while recording is off, so callers need no second path.
    static SDeviceCall scratch;
    SDeviceCall& entry = m_recording ? m_calls.emplace_back() : scratch;
    entry.call = call;
    // Clears what an earlier call left in scratch and zeroes the arguments this call does not
    // pass. The copy below has no bound check, so args must hold the longest list, the six of
    // DrawIndexedPrimitive.
    std::fill(std::begin(entry.args), std::end(entry.args), 0u);
    std::copy(args.begin(), args.end(), entry.args);
    entry.object = object;
    return entry;
}

std::vector<std::string> CRecordingDevice::CallTexts() const
{
    std::vector<std::string> texts;
    for (const SDeviceCall& call : m_calls)
        texts.push_back(call.ToString());
    return texts;
}

std::vector<std::string> CRecordingDevice::CallTexts(EDeviceCall only) const
{
    std::vector<std::string> texts;
    for (const SDeviceCall& call : m_calls)
        if (call.call == only)
            texts.push_back(call.ToString());
    return texts;
}

size_t CRecordingDevice::CountCalls(EDeviceCall call) const
{
    return std::count_if(m_calls.begin(), m_calls.end(), [call](const SDeviceCall& c) { return c.call == call; });
}

int32_t CRecordingDevice::BeginScene()
{
    // Scenes do not nest; a second BeginScene is refused until EndScene.
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    Record(EDeviceCall::BeginScene);
    return D3D_OK;
}

int32_t CRecordingDevice::EndScene()
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    Record(EDeviceCall::EndScene);
    return D3D_OK;
}

int32_t CRecordingDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    // The arguments are integers, so the float z travels in values and is left out of the text.
    Record(EDeviceCall::Clear, {flags, color, stencil}).values[0] = z;
    return D3D_OK;
}

int32_t CRecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    if (state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    // Setting the value already stored is still logged, so redundant calls show up in the counts.
    m_state.renderStates[state] = value;
    Record(EDeviceCall::SetRenderState, {state, value});
    return D3D_OK;
}

int32_t CRecordingDevice::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE state, uint32_t value)
{
    if (sampler >= SamplerCount() || state >= D3DSAMP_COUNT)
        return D3DERR_INVALIDCALL;
    m_state.samplerStates[sampler][state] = value;
    Record(EDeviceCall::SetSamplerState, {sampler, state, value});
    return D3D_OK;
}

int32_t CRecordingDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value)
{
    // Stages are limited by the count given at construction, samplers by SamplerCount.
    if (stage >= m_stageCount || state >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    m_state.stageStates[stage][state] = value;
    Record(EDeviceCall::SetTextureStageState, {stage, state, value});
    return D3D_OK;
}

int32_t CRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE transform, const float* matrix)
{
    if (transform >= CDeviceState::kTransformSlots)
        return D3DERR_INVALIDCALL;
    // Reads 16 floats and copies them into both state and log, so the caller's matrix may change
    // afterwards.
    std::copy(matrix, matrix + 16, m_state.transforms[transform].begin());
    std::copy(matrix, matrix + 16, Record(EDeviceCall::SetTransform, {transform}).values);
    return D3D_OK;
}

int32_t CRecordingDevice::SetViewport(const D3DVIEWPORT9& viewport)
{
    m_state.viewport = viewport;
    SDeviceCall& entry = Record(EDeviceCall::SetViewport, {viewport.x, viewport.y, viewport.width, viewport.height});
    entry.values[0] = viewport.minZ;
    entry.values[1] = viewport.maxZ;
    return D3D_OK;
}

int32_t CRecordingDevice::SetLight(uint32_t index, const D3DLIGHT9& light)
{
    if (index >= CDeviceState::kMaxLights)
        return D3DERR_INVALIDCALL;
    m_state.lights[index] = light;
    // The log gets just the index; the light's contents are found in m_state, where a later
    // SetLight replaces them.
    Record(EDeviceCall::SetLight, {index});
    return D3D_OK;
}

int32_t CRecordingDevice::LightEnable(uint32_t index, bool enable)
{
    if (index >= CDeviceState::kMaxLights)
        return D3DERR_INVALIDCALL;
    m_state.lightEnabled[index] = enable;
    // The flag is logged as 1 or 0.
    Record(EDeviceCall::LightEnable, {index, enable});
    return D3D_OK;
}

int32_t CRecordingDevice::SetMaterial(const D3DMATERIAL9& material)
{
    m_state.material = material;
    Record(EDeviceCall::SetMaterial);
    return D3D_OK;
}

int32_t CRecordingDevice::SetClipPlane(uint32_t index, const float* plane)
{
    if (index >= CDeviceState::kMaxClipPlanes)
        return D3DERR_INVALIDCALL;
    // Reads four floats, the plane's coefficients.
    std::copy(plane, plane + 4, m_state.clipPlanes[index].begin());
    std::copy(plane, plane + 4, Record(EDeviceCall::SetClipPlane, {index}).values);
    return D3D_OK;
}

int32_t CRecordingDevice::SetTexture(uint32_t sampler, CDeviceTexture* texture)
{
    if (sampler >= SamplerCount())
        return D3DERR_INVALIDCALL;
    m_state.textures[sampler] = texture;
    Record(EDeviceCall::SetTexture, {sampler}, texture);
    return D3D_OK;
}

int32_t CRecordingDevice::SetPaletteEntries(uint32_t number, const uint32_t* entries)
{
    if (number >= kPaletteCount)
        return D3DERR_INVALIDCALL;
    // Reads 256 entries whatever the texture uses. The colours stay in m_palettes; the state holds
    // just the number of the current palette.
    std::copy(entries, entries + 256, m_palettes[number].begin());
    Record(EDeviceCall::SetPaletteEntries, {number});
    return D3D_OK;
}

int32_t CRecordingDevice::SetCurrentTexturePalette(uint32_t number)
{
    if (number >= kPaletteCount)
        return D3DERR_INVALIDCALL;
    m_state.currentPalette = number;
    Record(EDeviceCall::SetCurrentTexturePalette, {number});
    return D3D_OK;
}

int32_t CRecordingDevice::SetStreamSource(uint32_t stream, CDeviceBuffer* buffer, uint32_t offset, uint32_t stride)
{
    // Offsets other than 0 are refused, which lets KeepDrawnVertices count vertices from the start
    // of the buffer.
    if (stream >= CDeviceState::kMaxStreams || offset != 0)
        return D3DERR_INVALIDCALL;
    // Null is accepted and unbinds the stream; on stream 0 this makes draws fail. A bound buffer
    // must outlive the draws whose vertices are kept, as they read its bytes.
    m_state.streams[stream] = buffer;
    m_state.streamStrides[stream] = stride;
    Record(EDeviceCall::SetStreamSource, {stream, offset, stride}, buffer);
    return D3D_OK;
}

int32_t CRecordingDevice::SetFVF(uint32_t fvf)
{
    m_state.fvf = fvf;
    Record(EDeviceCall::SetFVF, {fvf});
    return D3D_OK;
}

int32_t CRecordingDevice::SetIndices(CDeviceBuffer* buffer)
{
    // Null unbinds the indices, after which DrawIndexedPrimitive is refused.
    m_state.indices = buffer;
    Record(EDeviceCall::SetIndices, {}, buffer);
    return D3D_OK;
}

void CRecordingDevice::KeepDrawnVertices(uint32_t first, uint32_t count)
{
    // Relies on the bound buffer being one this device created.
    const auto* buffer = static_cast<const CMemoryBuffer*>(m_state.streams[0]);
    const uint32_t stride = m_state.streamStrides[0];
    // The entry is added before the range check, so a draw beyond the buffer leaves an empty one
    // and the entries stay in step with the draws.
    std::vector<uint8_t>& kept = m_drawnVertices.emplace_back();
    if (buffer == nullptr || size_t{first + count} * stride > buffer->Length())
        return;
    // With first 2, count 3 and stride 20 this copies bytes 40 up to 100, so the buffer needs at
    // least 100.
    kept.assign(buffer->Bytes() + size_t{first} * stride, buffer->Bytes() + size_t{first + count} * stride);
}

int32_t CRecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (!m_inScene || m_state.streams[0] == nullptr)
        return D3DERR_INVALIDCALL;
    // Logged before the vertices are kept, and the draw succeeds even when its range lies outside
    // the buffer.
    Record(EDeviceCall::DrawPrimitive, {type, startVertex, primitiveCount});
    if (m_keepDrawnVertices)
        KeepDrawnVertices(startVertex, VerticesOf(type, primitiveCount));
    return D3D_OK;
}

int32_t CRecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex,
                                               uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    if (!m_inScene || m_state.streams[0] == nullptr || m_state.indices == nullptr)
        return D3DERR_INVALIDCALL;
    // Indexed draws add no entry to m_drawnVertices, so positions there count DrawPrimitive calls
    // alone.
    Record(EDeviceCall::DrawIndexedPrimitive,
           {type, static_cast<uint32_t>(baseVertex), minIndex, vertexCount, startIndex, primitiveCount});
    return D3D_OK;
}

int32_t CRecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                             std::unique_ptr<CDeviceBuffer>* buffer)
{
    // On refusal the caller's pointer is left as it was. Usage, vertex format and pool have no
    // effect on the memory buffer.
    if (length == 0)
        return D3DERR_INVALIDCALL;
    *buffer = std::make_unique<CMemoryBuffer>(length);
    return D3D_OK;
}

int32_t CRecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DPOOL pool,
                                            std::unique_ptr<CDeviceBuffer>* buffer)
{
    // Index buffers are the same kind of memory, so the zero-length check is shared too.
    return CreateVertexBuffer(length, usage, 0, pool, buffer);
}

int32_t CRecordingDevice::CreateTexture(const D3DTEXTURE_DESC& desc, std::unique_ptr<CDeviceTexture>* texture)
{
    // Depth counts for flat textures as well: they must pass 1, not 0.
    if (desc.width == 0 || desc.height == 0 || desc.depth == 0 || desc.levels == 0)
        return D3DERR_INVALIDCALL;
    *texture = std::make_unique<CMemoryTexture>(desc);
    return D3D_OK;
}

void CRecordingDevice::SetGammaRamp(const D3DGAMMARAMP& ramp)
{
    // Kept outside the call log; the counter tells how often a ramp was set, even if it was the
    // same one.
    m_gammaRamp = ramp;
    ++m_gammaRampCount;
}
