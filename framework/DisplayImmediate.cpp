/*
 * Collects vertices one at a time and draws them through CDisplay's ordinary stream path. The
 * attribute setters only change the current vertex in SDisplayData; a position call stores the
 * position and emits a copy of the whole vertex, so attributes must be set before it and persist
 * until changed. Begin computes the batch limits, Emit fills and flushes batches, and End draws
 * what is left. A nonzero batchLimit marks an open primitive, and without one emitted vertices are
 * dropped.
 */
#include "framework/Display.h"
#include "framework/DisplayData.h"
#include "framework/Log.h"
#include "framework/VertexBuffer.h"

// Begin / vertex / end drawing: vertices go into the immediate-mode buffer in
// batches of whole primitives; a full batch is drawn at once, and the vertices
// a strip or fan needs to go on are carried into the next batch.

namespace {

struct SKindLayout {
    uint32_t divisor;
    uint32_t carry;
};

// Kinds 1 to 7: points, lines, line strip, line loop, triangles, triangle strip, fan.
constexpr SKindLayout kLayouts[] = {{1, 0}, {2, 0}, {2, 1}, {2, 1}, {3, 0}, {3, 2}, {1, 1}};

bool IsOpen(const SDisplayData& data) { return data.batchLimit != 0; }

void WriteVertex(SDisplayData& data, const CVertex& vertex) { data.currentBuffer->SetVertex(data.batchCount++, vertex); }

void Flush(SDisplayData& data)
{
    // The buffer must be unlocked before the device draws from it. The setters replace stream 0,
    // the indices and the primitive in the caller's draw state.
    data.currentBuffer->Unlock();
    CDisplay::SetStreamSource(0, data.currentBuffer);
    CDisplay::SetIndices(nullptr, 0);
    CDisplay::SetPrimitive(data.kind, static_cast<int32_t>(data.batchCount));
    CDisplay::DrawPrimitive();
}

// A fan goes on around its centre: the first vertex of the primitive, then
// the last one drawn.
void StartNextBatch(SDisplayData& data)
{
    data.currentBuffer->Lock(0, 0, 0);
    data.batchCount = 0;
    data.carriedSaved = 0;
    if (data.kind == CDisplay::kTriangleFan)
        WriteVertex(data, data.firstVertex);
    for (uint32_t i = 0; i < data.carryCount; ++i)
        WriteVertex(data, data.carried[i]);
}

void Emit(SDisplayData& data)
{
    if (!IsOpen(data))
        return;
    // Later batches start with carried vertices, so the count is 0 only at the primitive's very
    // first vertex, which is the one kept.
    const bool keepsFirst = data.lineLoop || data.kind == CDisplay::kTriangleFan;
    if (keepsFirst && data.batchCount == 0)
        data.firstVertex = data.current;
    WriteVertex(data, data.current);
    // The count already includes this vertex. For a triangle strip with a limit of 99 the
    // threshold is 98, so vertices 98 and 99 are saved; with nothing to carry the threshold lies
    // past the limit.
    if (data.batchCount >= data.saveThreshold && data.carriedSaved < data.carryCount)
        data.carried[data.carriedSaved++] = data.current;
    if (data.batchCount == data.batchLimit) {
        Flush(data);
        StartNextBatch(data);
    }
}

uint32_t PackedConstantColor(const SDisplayData& data) { return data.states.constantColor.Current().color.ToARGB(); }

bool ConstantColorEnabled(const SDisplayData& data) { return data.states.constantColor.Current().enable; }

void SetTexCoords(int32_t set, float s, float t, float r)
{
    if (!CheckDisplayIndex(set, CVertexFormat::kMaxTextureSets, "TexCoord"))
        return;
    float* coords = DisplayData().current.texCoords[set];
    coords[0] = s;
    coords[1] = t;
    coords[2] = r;
    coords[3] = 1.0f;
}

void SetPosition(float x, float y, float z, float w)
{
    SDisplayData& data = DisplayData();
    float* position = data.current.position;
    position[0] = x;
    position[1] = y;
    position[2] = z;
    position[3] = w;
    Emit(data);
}

}  // namespace

void CDisplay::SetImmediateBuffer(CVertexBuffer* buffer)
{
    SDisplayData& data = DisplayData();
    data.currentBuffer = buffer != nullptr ? buffer : data.defaultBuffer;
}

void CDisplay::ReleaseImmediateBuffer()
{
    SDisplayData& data = DisplayData();
    // Compared before the release, so no pointer to the default buffer remains. A buffer chosen by
    // the caller is kept.
    if (data.currentBuffer == data.defaultBuffer)
        data.currentBuffer = nullptr;
    if (data.defaultBuffer != nullptr)
        data.defaultBuffer->Release();
    data.defaultBuffer = nullptr;
}

void CDisplay::Begin(int32_t kind)
{
    SDisplayData& data = DisplayData();
    if (IsOpen(data)) {
        LogMessage("Erreur( CDisplay \\ Begin ) : primitive precedente non terminee !\n");
        End();
    }
    if (kind < kPoints || kind > kTriangleFan || data.currentBuffer == nullptr) {
        LogMessage("Erreur( CDisplay \\ Begin ) : primitive %d impossible !\n", kind);
        return;
    }
    const SKindLayout layout = kLayouts[kind - 1];
    const uint32_t carried = layout.carry + (kind == kTriangleFan ? 1 : 0);
    // Rounded down to whole primitives: 100 vertices give 99 for triangles and 100 for lines.
    const uint32_t limit = layout.divisor * (data.currentBuffer->VertexCount() / layout.divisor);
    // A batch must hold its carried vertices and one more primitive.
    if (limit < carried + layout.divisor) {
        LogMessage("Erreur( CDisplay \\ Begin ) : tampon de %u sommets trop petit !\n",
                   data.currentBuffer->VertexCount());
        return;
    }
    data.lineLoop = kind == kLineLoop;
    data.kind = data.lineLoop ? kLineStrip : kind;
    data.batchCount = 0;
    data.carriedSaved = 0;
    data.carryCount = layout.carry;
    data.batchLimit = limit;
    data.saveThreshold = limit - layout.carry + 1;
    // While the constant colour is enabled it overrides the vertex colour, here and in Color.
    if (ConstantColorEnabled(data))
        data.current.diffuse = PackedConstantColor(data);
    data.currentBuffer->Lock(0, 0, 0);
}

void CDisplay::Normal(const float* normal)
{
    float* target = DisplayData().current.normal;
    target[0] = normal[0];
    target[1] = normal[1];
    target[2] = normal[2];
}

void CDisplay::Color(const uint32_t* argb)
{
    SDisplayData& data = DisplayData();
    data.current.diffuse = ConstantColorEnabled(data) ? PackedConstantColor(data) : *argb;
}

void CDisplay::Specular(const uint32_t* argb) { DisplayData().current.specular = *argb; }
void CDisplay::TexCoord(int32_t set, float s) { SetTexCoords(set, s, 0.0f, 0.0f); }
void CDisplay::TexCoord2(int32_t set, const float* st) { SetTexCoords(set, st[0], st[1], 0.0f); }
void CDisplay::TexCoord3(int32_t set, const float* str) { SetTexCoords(set, str[0], str[1], str[2]); }

void CDisplay::BlendWeight(int32_t slot, float weight, uint8_t matrixIndex)
{
    if (!CheckDisplayIndex(slot, 4, "BlendWeight"))
        return;
    CVertex& vertex = DisplayData().current;
    vertex.blendWeights[slot] = weight;
    vertex.paletteIndices[slot] = matrixIndex;
}

void CDisplay::Vertex2(const float* xy) { SetPosition(xy[0], xy[1], 0.0f, 1.0f); }
void CDisplay::Vertex3(const float* xyz) { SetPosition(xyz[0], xyz[1], xyz[2], 1.0f); }
void CDisplay::Vertex4(const float* xyzw) { SetPosition(xyzw[0], xyzw[1], xyzw[2], xyzw[3]); }

void CDisplay::End()
{
    SDisplayData& data = DisplayData();
    if (!IsOpen(data))
        return;
    // The loop is drawn as a strip, so the first vertex is emitted again to close it. The current
    // vertex keeps that vertex's attributes afterwards.
    if (data.lineLoop) {
        data.current = data.firstVertex;
        Emit(data);
    }
    // If the last batch was just full, only carried vertices remain. They make no complete
    // primitive, so nothing is drawn twice.
    Flush(data);
    data.batchLimit = 0;
}
