#pragma once
#include <cstdint>

#include "framework/DisplaySettings.h"
#include "framework/RenderStates.h"
#include "framework/VertexFormat.h"

class CRenderDevice;
class CVertexBuffer;
class CDirect3DDevice;

// The static state behind CDisplay, shared by its source files.
struct SDisplayData {
    CRenderDevice* device = nullptr;
    // The device object whose reset lists take the default-pool buffers;
    // null when the device was attached directly (tests).
    CDirect3DDevice* lists = nullptr;
    CDisplaySettings settings;
    CRenderStates states;

    // Immediate mode.
    CVertexBuffer* defaultBuffer = nullptr;
    CVertexBuffer* currentBuffer = nullptr;
    CVertex current;
    CVertex firstVertex;
    CVertex carried[2];
    int32_t kind = 1;
    bool lineLoop = false;
    uint32_t batchCount = 0;
    uint32_t carriedSaved = 0;
    uint32_t batchLimit = 0;  // 0 while no primitive is open
    uint32_t saveThreshold = 0;
    uint32_t carryCount = 0;
};

SDisplayData& DisplayData();

// Index arguments of the setters: a value outside 0..count-1 is logged and the call ignored.
bool CheckDisplayIndex(int32_t index, int32_t count, const char* method);
