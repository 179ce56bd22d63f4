#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "framework/VertexBuffer.h"
#include "tests/support/RecordingTexture.h"

// The display attached to a recording device with two texture stages, inside
// a scene, with the start-up calls forgotten.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&m_device, 640, 480);
        m_device.BeginScene();
        m_device.ClearCalls();
    }
    void TearDown() override { CDisplay::AttachDevice(nullptr, 0, 0); }

    // A buffer held for the test's duration.
    CVertexBuffer* Buffer(uint32_t vertices, const CVertexFormat& format, uint32_t flags = 0)
    {
        CVertexBuffer* buffer = CDisplay::CreateVertexBuffer(vertices, format, flags);
        m_buffers.emplace_back(buffer);
        return buffer;
    }
    // Binds a three-vertex triangle list of the immediate-mode format.
    void BindTriangle()
    {
        CDisplay::SetStreamSource(0, Buffer(3, CVertexFormat(0x2011, 2)));
        CDisplay::SetPrimitive(CDisplay::kTriangles, 3);
    }
    std::vector<std::string> Draw()
    {
        m_device.ClearCalls();
        CDisplay::DrawPrimitive();
        return m_device.CallTexts();
    }

    struct SRelease {
        void operator()(CVertexBuffer* buffer) const { buffer->Release(); }
    };
    struct SHeld : std::unique_ptr<CVertexBuffer, SRelease> {
        explicit SHeld(CVertexBuffer* buffer) : std::unique_ptr<CVertexBuffer, SRelease>(buffer) { buffer->AddRef(); }
    };

    CRecordingDevice m_device{2};
    std::vector<SHeld> m_buffers;
};
