#pragma once
// Vectors of four and eight 32-bit lanes (and of eight and sixteen 16-bit
// ones) in the compiler's vector extension: loops written on them become
// whatever vector code the function is compiled for.
#include <cstdint>

using U32x4 = uint32_t __attribute__((vector_size(16)));
using U32x8 = uint32_t __attribute__((vector_size(32)));
using I32x4 = int32_t __attribute__((vector_size(16)));
using I32x8 = int32_t __attribute__((vector_size(32)));
using F32x4 = float __attribute__((vector_size(16)));
using F32x8 = float __attribute__((vector_size(32)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U16x16 = uint16_t __attribute__((vector_size(32)));

// The signed and floating lanes that go with four or eight unsigned ones.
template <class U>
struct TLanes;
template <>
struct TLanes<U32x4> {
    using Int = I32x4;
    using Float = F32x4;
};
template <>
struct TLanes<U32x8> {
    using Int = I32x8;
    using Float = F32x8;
};
