// Frames per second of a 1024x768 frame of 2,000 textured quads drawn
// through the display and the OpenGL device, against the same frame drawn by
// a minimal hand-written OpenGL program. Runs on SDL's offscreen driver
// unless another video driver is chosen.
#include "framework/BufferSurface.h"
#include "framework/Display.h"
#include "framework/VertexBuffer.h"
#include "framework/2DTexture.h"
#include "platform/GLReferenceQuads.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/WindowFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <vector>

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kQuads = 2000;
constexpr float kQuadSize = 32.0f;

// Quad corners spread over the frame, the same for both programs.
std::vector<float> QuadPositions()
{
    // Holds x and y in turn, two floats per quad. The remainders stay below 992 and 736, so a
    // 32-pixel quad never leaves the frame. Quad 27, for example, lies at 999 % 992 = 7 and 1431 %
    // 736 = 695.
    std::vector<float> positions;
    for (int32_t i = 0; i < kQuads; ++i) {
        positions.push_back(static_cast<float>((i * 37) % (kWidth - 32)));
        positions.push_back(static_cast<float>((i * 53) % (kHeight - 32)));
    }
    return positions;
}

CMatrix4 PixelProjection()
{
    CMatrix4 projection;
    // Maps pixels to clip space with the translation in the last row: x = 512 gives 512 * 2 / 1024
    // - 1 = 0, and y = 768 gives -2 + 1 = -1, the bottom edge. The negative y scale makes y grow
    // downwards.
    projection(0, 0) = 2.0f / kWidth;
    projection(1, 1) = -2.0f / kHeight;
    projection(3, 0) = -1;
    projection(3, 1) = 1;
    return projection;
}

C2DTexture* CheckerTexture()
{
    C2DTexture* texture = CDisplay::Create2DTexture(64, 64, CPixelFormat::kA8R8G8B8, 1, 0, nullptr);
    // This reference belongs to the caller and is given back by the Release at the end of
    // BM_DeviceQuadFrame.
    texture->AddRef();
    CBufferSurface checker(64, 64, CPixelFormat::kA8R8G8B8);
    Ondrel::CSurface::FillCheckerboard(checker, 8);
    texture->UpdateLevel(0, checker);
    return texture;
}

CVertexBuffer* QuadBuffer()
{
    CVertexBuffer* quad = CDisplay::CreateVertexBuffer(4, CVertexFormat(kVertexPosition | kVertexDiffuse, 2), 0);
    quad->AddRef();
    CVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the column and bit 1 the row, so the corners run (0,0), (32,0), (0,32),
        // (32,32), the order in which a four-vertex strip covers a square.
        vertices[i].position[0] = (i & 1) * kQuadSize;
        vertices[i].position[1] = (i >> 1) * kQuadSize;
        vertices[i].position[2] = 0.5f;
        vertices[i].diffuse = 0xFFFFFFFF;
        vertices[i].texCoords[0][0] = static_cast<float>(i & 1);
        vertices[i].texCoords[0][1] = static_cast<float>(i >> 1);
    }
    quad->SetVertices(vertices, 4, 0);
    return quad;
}

void BM_DeviceQuadFrame(benchmark::State& state)
{
    // The last argument 0 leaves a driver already set in the environment alone. The call must come
    // before the display starts, as the variable is read when the video driver is chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CDisplaySettings settings = WindowSettings(kWidth, kHeight);
    // With vertical sync on, the display's refresh would limit the frame rate being measured.
    settings.verticalSync = 0;
    CDisplay::ResetStates();
    try {
        CDisplay::Initialize(settings);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    C2DTexture* texture = CheckerTexture();
    CVertexBuffer* quad = QuadBuffer();
    CDisplay::SetTransform(1, PixelProjection());
    CDisplay::SetTexture(0, texture);
    CDisplay::SetStageMode(0, 3);
    CDisplay::SetTextureFilter(0, 2, 2, 0);
    CDisplay::SetCullMode(0);
    CDisplay::SetDepthTest(0);
    const std::vector<float> positions = QuadPositions();
    const uint32_t black = 0xFF000000;
    // One matrix serves all quads, because only the two translation elements differ and both are
    // rewritten for each draw.
    CMatrix4 model;
    for (auto _ : state) {
        CDisplay::Clear(3, &black, 1.0f, 0);
        CDisplay::BeginScene();
        for (int32_t i = 0; i < kQuads; ++i) {
            // Transform, stream and primitive are set again for each quad inside its own push and
            // pop, so the state handling is part of the measured cost, 2,000 times a frame.
            CDisplay::PushStates(false);
            model(3, 0) = positions[2 * i];
            model(3, 1) = positions[2 * i + 1];
            CDisplay::SetTransform(0, model);
            CDisplay::SetStreamSource(0, quad);
            CDisplay::SetPrimitive(CDisplay::kTriangleStrip, 4);
            CDisplay::DrawPrimitive();
            CDisplay::PopStates();
        }
        CDisplay::EndScene();
        CDisplay::Present();
    }
    // A rate counter is divided by the elapsed time, which UseRealTime makes wall-clock time: 500
    // passes in 2 seconds show as 250.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The texture and the buffer are taken out of the display's states before their references are
    // released, and both releases come before Shutdown.
    CDisplay::SetTexture(0, nullptr);
    CDisplay::SetStreamSource(0, nullptr);
    CDisplay::ApplyStates();
    quad->Release();
    texture->Release();
    CDisplay::Shutdown();
    ForgetWindowLeftovers();
}
BENCHMARK(BM_DeviceQuadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HandWrittenQuadFrame(benchmark::State& state)
{
    CGLTestWindow window(kWidth, kHeight);
    // Declared after the window, so it is destroyed first, while the window it draws to still
    // exists.
    Platform::CGLReferenceQuads reference(window.Handle(), kWidth, kHeight);
    if (!reference.IsValid()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const std::vector<float> positions = QuadPositions();
    for (auto _ : state)
        reference.DrawFrame(positions.data(), kQuads, kQuadSize);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HandWrittenQuadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
