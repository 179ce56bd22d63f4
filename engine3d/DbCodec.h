#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine3d/DbUV.h"
#include "engine3d/Matrix4.h"
#include "engine3d/OrientedBox.h"
#include "engine3d/Plane.h"
#include "framework/3DVector.h"
#include "framework/ByteReader.h"
#include "framework/Quaternion.h"
#include "framework/VertexFormat.h"

// The primitives of the .db scene database: little-endian values with no
// padding, strings as an int32 length that counts a final NUL, lists as an
// int32 count and the elements. A read past the end, a negative count or a
// count larger than what remains fails the reader (sticky), and nothing is
// allocated from such a count.

// Bytes of a vertex as the file stores it.
constexpr size_t kDbVertexSize = 212;

void DbSkipMarker(CByteReader& in);
// The bytes up to the first NUL, all of them when there is none.
void DbReadString(CByteReader& in, std::string& text);
C3DVector DbReadVector(CByteReader& in);
CQuaternion DbReadQuaternion(CByteReader& in);
DbUV DbReadUV(CByteReader& in);
CPlane DbReadPlane(CByteReader& in);
CMatrix4 DbReadMatrix(CByteReader& in);
// Centre, then three (axis, half extent) pairs; the radius is derived.
void DbReadBox(CByteReader& in, COrientedBox& box);
// A stored renderer vertex into the engine's vertex.
CVertex DbReadVertex(CByteReader& in);

// A list whose count must be a sane number of elements of at least minSize
// bytes each: the count, or -1 (and failure) when it is not.
int32_t DbReadCount(CByteReader& in, size_t minSize);

// A list of plain little-endian elements (integers, floats and records of
// them), read in one block.
template <class T>
void DbReadBlockList(CByteReader& in, std::vector<T>& list)
{
    static_assert(std::is_trivially_copyable_v<T>);
    const int32_t count = DbReadCount(in, sizeof(T));
    if (count < 0)
        return;
    const auto bytes = in.ReadBytes(size_t(count) * sizeof(T));
    list.resize(size_t(count));
    if (!bytes.empty())
        std::memcpy(list.data(), bytes.data(), bytes.size());
}

// A list read element by element; minSize is the fewest bytes one element
// takes in the file.
template <class T, class ReadOne>
void DbReadEachList(CByteReader& in, std::vector<T>& list, size_t minSize, ReadOne readOne)
{
    const int32_t count = DbReadCount(in, minSize);
    if (count < 0)
        return;
    // Room is made for no more elements than the bytes left could make; past
    // that the list grows with the elements really read, so a count the file
    // cannot back costs nothing.
    list.clear();
    list.reserve(std::min<size_t>(size_t(count), in.Remaining() / sizeof(T)));
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        T element{};
        readOne(in, element);
        list.push_back(std::move(element));
    }
}

void DbReadStringList(CByteReader& in, std::vector<std::string>& list);

// The writing side: appends to a byte vector.
class CDbOutput {
public:
    void WriteMarker() { WriteI32(255); }
    void WriteU8(uint8_t value) { m_bytes.push_back(value); }
    void WriteU16(uint16_t value) { WriteLittle(value, 2); }
    void WriteU32(uint32_t value) { WriteLittle(value, 4); }
    void WriteI32(int32_t value) { WriteLittle(uint32_t(value), 4); }
    void WriteF32(float value);
    // The length + 1, the characters and one NUL.
    void WriteString(const std::string& text);
    void WriteVector(const C3DVector& v);
    void WriteQuaternion(const CQuaternion& q);
    void WriteUV(const DbUV& uv);
    void WritePlane(const CPlane& plane);
    void WriteMatrix(const CMatrix4& matrix);
    // The 60 stored bytes: the radius is not written.
    void WriteBox(const COrientedBox& box);
    void WriteVertex(const CVertex& vertex);
    void WriteCount(size_t count) { WriteI32(int32_t(count)); }

    template <class T, class WriteOne>
    void WriteList(const std::vector<T>& list, WriteOne writeOne)
    {
        WriteCount(list.size());
        for (const T& element : list)
            writeOne(*this, element);
    }
    void WriteStringList(const std::vector<std::string>& list);

    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    void WriteLittle(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            m_bytes.push_back(uint8_t(value >> (8 * i)));
    }

    std::vector<uint8_t> m_bytes;
};
