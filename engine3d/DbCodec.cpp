/*
 * Translates between the bytes of a scene database and the engine's values. The readers take
 * fields from a CByteReader in file order and the CDbOutput methods append them in the same order,
 * so a change to one side needs the same change on the other. Composite values are built from the
 * smaller ones. Most readers return a value even from short input, so the caller must ask the
 * reader whether it failed.
 */
#include "engine3d/DbCodec.h"

#include <bit>

static_assert(std::endian::native == std::endian::little, "block lists are copied as stored");
// Block lists are copied over whole arrays, so padding inside an element would shift all that
// follows.
static_assert(sizeof(C3DVector) == 12 && sizeof(DbUV) == 8 && sizeof(CPlane) == 16);

// The marker's value is not checked; the writer puts 255 there.
void DbSkipMarker(CByteReader& in) { in.Skip(4); }

void DbReadString(CByteReader& in, std::string& text)
{
    const int32_t length = in.ReadI32();
    // Refused before the cast to size_t, which would turn -1 into a huge length.
    if (length < 0) {
        in.Fail();
        text.clear();
        return;
    }
    const auto bytes = in.ReadBytes(size_t(length));
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    // An empty range may have a null pointer, which memchr must not be given.
    const void* nul = bytes.empty() ? nullptr : std::memchr(begin, 0, bytes.size());
    // Five stored bytes a, b, NUL, c, d give "ab", yet all five are consumed.
    text.assign(begin, nul ? static_cast<const char*>(nul) : begin + bytes.size());
}

C3DVector DbReadVector(CByteReader& in)
{
    // One read per statement fixes the order x, y, z; function arguments could be evaluated in
    // another order.
    C3DVector v;
    v.x = in.ReadF32();
    v.y = in.ReadF32();
    v.z = in.ReadF32();
    return v;
}

CQuaternion DbReadQuaternion(CByteReader& in)
{
    CQuaternion q;
    q.x = in.ReadF32();
    q.y = in.ReadF32();
    q.z = in.ReadF32();
    q.w = in.ReadF32();
    return q;
}

DbUV DbReadUV(CByteReader& in)
{
    DbUV uv;
    uv.u = in.ReadF32();
    uv.v = in.ReadF32();
    return uv;
}

CPlane DbReadPlane(CByteReader& in)
{
    CPlane plane;
    plane.normal = DbReadVector(in);
    plane.distance = in.ReadF32();
    return plane;
}

CMatrix4 DbReadMatrix(CByteReader& in)
{
    CMatrix4 matrix;
    for (auto& row : matrix.m)
        for (float& value : row)
            value = in.ReadF32();
    return matrix;
}

void DbReadBox(CByteReader& in, COrientedBox& box)
{
    // All 15 floats are read first, because Set needs the whole box at once.
    const C3DVector centre = DbReadVector(in);
    C3DVector axes[3];
    float halves[3];
    for (int i = 0; i < 3; ++i) {
        axes[i] = DbReadVector(in);
        halves[i] = in.ReadF32();
    }
    box.Set(centre, axes[0], axes[1], axes[2], halves[0], halves[1], halves[2]);
}

CVertex DbReadVertex(CByteReader& in)
{
    CVertex vertex;
    for (float& value : vertex.position)
        value = in.ReadF32();
    for (float& value : vertex.normal)
        value = in.ReadF32();
    for (float& value : vertex.binormal)
        value = in.ReadF32();
    for (float& value : vertex.tangent)
        value = in.ReadF32();
    vertex.diffuse = in.ReadU32();
    vertex.specular = in.ReadU32();
    for (auto& slot : vertex.texCoords)
        for (float& value : slot)
            value = in.ReadF32();
    // Skipped, not left out, so that the weights and palette indices are read from their proper
    // offset, 192.
    in.Skip(4);  // the word at 188, unused by the engine's vertex
    for (float& value : vertex.blendWeights)
        value = in.ReadF32();
    for (uint8_t& index : vertex.paletteIndices)
        index = in.ReadU8();
    return vertex;
}

int32_t DbReadCount(CByteReader& in, size_t minSize)
{
    const int32_t count = in.ReadI32();
    // Stops a false count before a caller allocates for it: 1000 elements of 12 bytes need 12000
    // bytes left. A count of 0 is valid, which is why failure is -1.
    if (!in.Ok() || count < 0 || !in.CanHold(uint64_t(count), minSize)) {
        in.Fail();
        return -1;
    }
    return count;
}

void DbReadStringList(CByteReader& in, std::vector<std::string>& list)
{
    // The shortest string is a bare length of 4 bytes.
    DbReadEachList(in, list, 4, [](CByteReader& reader, std::string& text) { DbReadString(reader, text); });
}

// Stores the bit pattern, so no precision is lost.
void CDbOutput::WriteF32(float value) { WriteU32(std::bit_cast<uint32_t>(value)); }

void CDbOutput::WriteString(const std::string& text)
{
    // "abc" is written as 4 and four bytes, an empty text as 1 and a NUL. Text with a NUL inside
    // is written whole but read back only up to it.
    WriteI32(int32_t(text.size() + 1));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
}

void CDbOutput::WriteVector(const C3DVector& v)
{
    WriteF32(v.x);
    WriteF32(v.y);
    WriteF32(v.z);
}

void CDbOutput::WriteQuaternion(const CQuaternion& q)
{
    WriteF32(q.x);
    WriteF32(q.y);
    WriteF32(q.z);
    WriteF32(q.w);
}

void CDbOutput::WriteUV(const DbUV& uv)
{
    WriteF32(uv.u);
    WriteF32(uv.v);
}

void CDbOutput::WritePlane(const CPlane& plane)
{
    WriteVector(plane.normal);
    WriteF32(plane.distance);
}

void CDbOutput::WriteMatrix(const CMatrix4& matrix)
{
    for (const auto& row : matrix.m)
        for (float value : row)
            WriteF32(value);
}

// Same order as DbReadBox: 3 floats, then three times 3 + 1, making 15.
void CDbOutput::WriteBox(const COrientedBox& box)
{
    WriteVector(box.centre);
    for (int i = 0; i < 3; ++i) {
        WriteVector(box.axis[i]);
        WriteF32(box.halfExtent[i]);
    }
}

void CDbOutput::WriteVertex(const CVertex& vertex)
{
    for (float value : vertex.position)
        WriteF32(value);
    for (float value : vertex.normal)
        WriteF32(value);
    for (float value : vertex.binormal)
        WriteF32(value);
    for (float value : vertex.tangent)
        WriteF32(value);
    WriteU32(vertex.diffuse);
    WriteU32(vertex.specular);
    for (const auto& slot : vertex.texCoords)
        for (float value : slot)
            WriteF32(value);
    // Keeps the place of the word DbReadVertex skips; whatever the source held there is not
    // carried over.
    WriteU32(0);  // the word at 188
    for (float value : vertex.blendWeights)
        WriteF32(value);
    for (uint8_t index : vertex.paletteIndices)
        WriteU8(index);
}

void CDbOutput::WriteStringList(const std::vector<std::string>& list)
{
    WriteList(list, [](CDbOutput& out, const std::string& text) { out.WriteString(text); });
}
