/*
 * Runs the static, dynamic and index buffers against a recording device, so no graphics hardware
 * is involved. Vertices and indices go in through the set calls and are read back to see which
 * slots changed, while bad ranges and a refused creation must be reported. The conversion of
 * vertex formats to Direct3D FVF codes is checked from a table.
 */
#include "framework/Direct3DDynamicVertexBuffer.h"
#include "framework/Direct3DIndexBuffer.h"
#include "framework/Direct3DStaticVertexBuffer.h"
#include "framework/Exception.h"
#include "framework/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The number appears both in the position and in the low bits of the diffuse colour, so a vertex
// can be recognised by either. It should be a small whole number, since the colour keeps only its
// integer part. The normal is set to show whether a format drops it.
CVertex Numbered(float x)
{
    CVertex v;
    v.position[0] = x;
    v.normal[1] = 1.0f;
    v.diffuse = 0xFF000000u | static_cast<uint32_t>(x);
    return v;
}

// Holds one reference for the length of a scope. Declare it after the device, so that the buffer
// is released before the device goes away.
template <class T>
struct SHeld {
    explicit SHeld(T* object) : p(object) { p->AddRef(); }
    ~SHeld() { p->Release(); }
    T* operator->() const { return p; }
    T* p;
};

}  // namespace

TEST(VertexBuffer, WritesFromAFirstVertexLandWhereAsked)
{
    CRecordingDevice device;
    SHeld<CVertexBuffer> buffer(new CDirect3DStaticVertexBuffer(8, CVertexFormat(0x2001, 0), 0, device));
    const CVertex two[2] = {Numbered(5), Numbered(6)};
    // Two vertices from index 6 fill slots 6 and 7, the last of eight. The read starts at 5, so
    // its first result is a slot that was never written.
    ASSERT_EQ(buffer->SetVertices(two, 2, 6), D3D_OK);
    CVertex back[3];
    ASSERT_EQ(buffer->GetVertices(back, 3, 5), D3D_OK);
    EXPECT_EQ(back[0].position[0], 0.0f);
    EXPECT_EQ(back[1].position[0], 5.0f);
    EXPECT_EQ(back[2].diffuse, 0xFF000006u);
    EXPECT_EQ(back[2].normal[1], 0.0f);  // the format has no normal
}

TEST(VertexBuffer, RangesPastTheEndAreRefusedWhole)
{
    CRecordingDevice device;
    SHeld<CVertexBuffer> buffer(new CDirect3DStaticVertexBuffer(8, CVertexFormat(0x1, 0), 0, device));
    const CVertex three[3] = {Numbered(1), Numbered(2), Numbered(3)};
    // 6 + 3 = 9 exceeds the eight vertices.
    EXPECT_EQ(buffer->SetVertices(three, 3, 6), D3DERR_INVALIDCALL);
    // In 32 bits 0xFFFFFFFE + 3 wraps round to 1, so a check on the plain sum would let this
    // through.
    EXPECT_EQ(buffer->SetVertices(three, 3, 0xFFFFFFFE), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->SetVertices(three, 0, 8), D3D_OK);  // nothing to write: locks and unlocks
    CVertex back[3];
    EXPECT_EQ(buffer->GetVertices(back, 3, 7), D3DERR_INVALIDCALL);
}

TEST(VertexBuffer, DynamicBufferMovesOnAtEveryLock)
{
    CRecordingDevice device;
    SHeld<CVertexBuffer> buffer(new CDirect3DDynamicVertexBuffer(3, 4, CVertexFormat(0x1, 0), 0x100, device));
    CDeviceBuffer* seen[4];
    // The device buffer is noted while locked. The fourth lock must come back to the buffer of the
    // first, a cycle of three.
    for (CDeviceBuffer*& device_buffer : seen) {
        buffer->Lock(0, 0, 0);
        device_buffer = buffer->DeviceBuffer();
        buffer->Unlock();
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_EQ(seen[0], seen[3]);
}

TEST(VertexBuffer, FlexibleFormatCodes)
{
    // The sizes word holds three bits per texture set, the first set lowest. FVF uses two bits per
    // set from bit 16, coded 0 for two coordinates, 1 for three, 2 for four and 3 for one.
    struct Case { uint32_t flags, sizes, fvf; };
    const Case kCases[] = {
        {0x2011, 2, 0x152},                      // xyz, normal, diffuse, one set of 2
        {0x2, 0, 0x4002},                        // xyzw
        {0x301, 0, 0xA | 0x1000},                // three blend values, last as four bytes
        {0x701, 0, 0x2 | 0x1000},                // more blend values than the device names
        {0x6001, 1 | 3 << 3, 0xC2 | 2 << 8 | 3 << 16 | 1 << 18},
        {0x61, 2, 0x2 | 3 << 8 | 1 << 18 | 1 << 20},  // binormal then tangent as sets 1 and 2
        {0x1001, 4, 0x22 | 1 << 8 | 2 << 16},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ToFVF(CVertexFormat(c.flags, c.sizes)), c.fvf) << std::hex << c.flags << " " << c.sizes;
}

TEST(IndexBuffer, CopiesExactlyTheIndicesGiven)
{
    CRecordingDevice device;
    SHeld<CIndexBuffer> buffer(new CDirect3DIndexBuffer(4, 0, device));
    const uint16_t first[4] = {9, 9, 9, 9};
    ASSERT_EQ(buffer->SetIndices(first, 4), D3D_OK);
    // An odd count shows whether the copy rounds up to whole pairs: the fourth index must keep its
    // earlier 9.
    const uint16_t odd[3] = {1, 2, 3};
    ASSERT_EQ(buffer->SetIndices(odd, 3), D3D_OK);
    buffer->Lock(0);
    uint16_t back[4];
    std::memcpy(back, buffer->GetData(), sizeof back);
    buffer->Unlock();
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(back[3], 9);
    const uint16_t tooMany[5] = {};
    EXPECT_EQ(buffer->SetIndices(tooMany, 5), D3DERR_INVALIDCALL);
}

TEST(VertexBuffer, ADeviceRefusalRaisesTheFrameworkException)
{
    CRecordingDevice device;
    // The device refuses a buffer of zero vertices. The constructor throws, so there is no object
    // to hold or release.
    EXPECT_THROW(CDirect3DStaticVertexBuffer(0, CVertexFormat(0x1, 0), 0, device), Ondrel::CDirectXException);
}
