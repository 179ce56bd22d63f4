#pragma once
#include "framework/VertexBuffer.h"

// The device implementations of vertex buffers share this base.
class CDirect3DVertexBuffer : public CVertexBuffer {
    ONDREL_DECLARE_CLASS()

public:
    ~CDirect3DVertexBuffer() override = 0;

protected:
    using CVertexBuffer::CVertexBuffer;
};

// The device's flexible vertex format for a vertex format.
uint32_t ToFVF(const CVertexFormat& format);
