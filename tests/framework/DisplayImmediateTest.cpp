/*
 * Drives the immediate mode of CDisplay (Begin, attribute and vertex calls, End) against a
 * recording device, and checks which draws come out and which vertices they read. DrawNumbered
 * gives each vertex its number as x, the device keeps the bytes of each draw, and DrawnNumbers
 * unpacks them into one list of numbers per draw. The expected lists show how a run longer than
 * the vertex buffer is split and which vertices are repeated so that no primitive is lost.
 */
#include "DisplayFixture.h"

#include "framework/RenderStates.h"

using Texts = std::vector<std::string>;

namespace {

// Must match the layout immediate mode writes, because the raw bytes of the draws are decoded with
// it. One vertex takes 36 bytes.
const CVertexFormat kImmediateFormat(0x2011, 2);

class ImmediateTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        m_device.SetKeepDrawnVertices(true);
    }
    // Emits vertices numbered first..first+count-1 (x = number) of one kind.
    void DrawNumbered(int32_t kind, int count)
    {
        CDisplay::Begin(kind);
        for (int i = 1; i <= count; ++i) {
            const float position[3] = {static_cast<float>(i), 0.0f, 0.0f};
            CDisplay::Vertex3(position);
        }
        CDisplay::End();
    }
    // The x of every vertex each draw read.
    std::vector<std::vector<int>> DrawnNumbers() const
    {
        std::vector<std::vector<int>> batches;
        for (const std::vector<uint8_t>& bytes : m_device.DrawnVertices()) {
            // One inner list per draw, in draw order. Small whole numbers are exact in a float, so
            // the cast back to int loses nothing.
            std::vector<int>& numbers = batches.emplace_back();
            for (size_t offset = 0; offset < bytes.size(); offset += kImmediateFormat.VertexSize())
                numbers.push_back(static_cast<int>(kImmediateFormat.Unpack(bytes.data() + offset).position[0]));
        }
        return batches;
    }
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> numbers;
        for (int i = first; i <= last; ++i)
            numbers.push_back(i);
        return numbers;
    }
};

}  // namespace

TEST_F(ImmediateTest, TrianglesFlushWholePrimitives)
{
    DrawNumbered(CDisplay::kTriangles, 40);
    // The texts read primitive type, start vertex, primitive count. 30 is the largest multiple of
    // three within the 32 vertices that a line strip gets into one draw.
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 4 0 10", "DrawPrimitive 4 0 3"}));
    const auto batches = DrawnNumbers();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0], Range(1, 30));
    EXPECT_EQ(batches[1], Range(31, 39));  // the fortieth vertex makes no triangle
}

TEST_F(ImmediateTest, LineStripCarriesItsLastVertex)
{
    DrawNumbered(CDisplay::kLineStrip, 40);
    // 31 lines use vertices 1 to 32. The second draw starts with 32 again, or the line from 32 to
    // 33 would be missing; its 9 vertices give 8 lines, 39 in all.
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 3 0 31", "DrawPrimitive 3 0 8"}));
    const auto batches = DrawnNumbers();
    EXPECT_EQ(batches[1], Range(32, 40));
}

TEST_F(ImmediateTest, TriangleStripCarriesTwoVertices)
{
    DrawNumbered(CDisplay::kTriangleStrip, 40);
    // 28 triangles use vertices 1 to 30. The next draw repeats 29 and 30, so its 12 vertices give
    // the other 10 triangles. As 28 is even, the alternating winding of the strip goes on
    // unbroken.
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 5 0 28", "DrawPrimitive 5 0 10"}));
    EXPECT_EQ(DrawnNumbers()[1], Range(29, 40));
}

TEST_F(ImmediateTest, LongFanKeepsItsCentre)
{
    DrawNumbered(CDisplay::kTriangleFan, 40);
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 6 0 30", "DrawPrimitive 6 0 8"}));
    // A fan triangle needs the centre and the previous rim vertex, so the second draw starts with
    // 1 and 32: 10 vertices, 8 triangles.
    std::vector<int> second = {1};
    for (int i = 32; i <= 40; ++i)
        second.push_back(i);
    EXPECT_EQ(DrawnNumbers()[1], second);
}

TEST_F(ImmediateTest, LineLoopClosesOnItsFirstVertex)
{
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
    CDisplay::Begin(CDisplay::kLineLoop);
    CDisplay::Color(&red);
    const float a[2] = {1, 0}, b[2] = {2, 0}, c[2] = {3, 0};
    CDisplay::Vertex2(a);
    CDisplay::Color(&green);
    CDisplay::Vertex2(b);
    CDisplay::Vertex2(c);
    CDisplay::End();
    // The loop goes out as a line strip with its first vertex repeated at the end: 4 vertices, 3
    // lines.
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 3 0 3"}));
    EXPECT_EQ(DrawnNumbers()[0], (std::vector<int>{1, 2, 3, 1}));
    // Byte 108 starts the fourth vertex. It has the red of the first one, not the green that was
    // current when End was called.
    const CVertex closing = kImmediateFormat.Unpack(m_device.DrawnVertices()[0].data() + 3 * 36);
    EXPECT_EQ(closing.diffuse, red);
    // The current vertex is the first one again.
    CDisplay::Begin(CDisplay::kPoints);
    CDisplay::Vertex2(c);
    CDisplay::End();
    EXPECT_EQ(kImmediateFormat.Unpack(m_device.DrawnVertices()[1].data()).diffuse, red);
}

TEST_F(ImmediateTest, AttributesStayUntilChangedAndOnlyTheFormatReachesTheDevice)
{
    const float normal[3] = {0, 0, 1};
    const float st[2] = {0.25f, 0.75f};
    const uint32_t colour = 0x80402010;
    CDisplay::Normal(normal);
    CDisplay::TexCoord2(0, st);
    CDisplay::TexCoord(1, 9.0f);  // no second set in the format
    CDisplay::Color(&colour);
    DrawNumbered(CDisplay::kPoints, 2);
    // The attributes were set once, before Begin, so it is the second point that shows they last.
    const CVertex second = kImmediateFormat.Unpack(m_device.DrawnVertices()[0].data() + 36);
    EXPECT_EQ(second.normal[2], 1.0f);
    EXPECT_EQ(second.texCoords[0][1], 0.75f);
    EXPECT_EQ(second.texCoords[1][0], 0.0f);
    EXPECT_EQ(second.diffuse, colour);
    EXPECT_EQ(second.position[0], 2.0f);
}

TEST_F(ImmediateTest, ConstantColourOverridesVertexColours)
{
    CDisplay::EnableConstantColor(true);
    CDisplay::SetConstantColor(CColor(0, 0, 1, 1));
    const uint32_t red = 0xFFFF0000;
    CDisplay::Begin(CDisplay::kPoints);
    CDisplay::Color(&red);
    const float p[2] = {0, 0};
    CDisplay::Vertex2(p);
    CDisplay::End();
    EXPECT_EQ(kImmediateFormat.Unpack(m_device.DrawnVertices()[0].data()).diffuse, 0xFF0000FFu);
}

TEST_F(ImmediateTest, ImpossibleKindsAreRefused)
{
    for (int32_t kind : {0, 8, -1}) {
        DrawNumbered(kind, 5);
        // The calls are not cleared inside the loop, so the count covers the kinds tried before
        // this one as well.
        EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u) << kind;
    }
    DrawNumbered(CDisplay::kPoints, 2);  // the mode still works afterwards
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 1 0 2"}));
}

TEST_F(ImmediateTest, ABufferTooSmallForTheKindIsRefused)
{
    CDisplay::SetImmediateBuffer(Buffer(4, kImmediateFormat));
    DrawNumbered(CDisplay::kTriangleStrip, 10);  // two carried vertices and a triangle need 5
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u);
    // Four vertices have room for one triangle, so each draw takes 3 and the seventh vertex is
    // dropped.
    DrawNumbered(CDisplay::kTriangles, 7);
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 4 0 1", "DrawPrimitive 4 0 1"}));
    CDisplay::SetImmediateBuffer(nullptr);
}

TEST_F(ImmediateTest, ASelectedBufferIsFilledInsteadOfTheDefault)
{
    CVertexBuffer* large = Buffer(1024, kImmediateFormat, CDisplay::kDynamicBuffer);
    CDisplay::SetImmediateBuffer(large);
    DrawNumbered(CDisplay::kTriangles, 300);
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 4 0 100"}));
    EXPECT_EQ(CDisplay::States().draw.Current().streams[0], large);
    CDisplay::SetImmediateBuffer(nullptr);
}

TEST_F(ImmediateTest, VerticesOutsideBeginAndEndDrawNothing)
{
    const float p[2] = {0, 0};
    CDisplay::Vertex2(p);
    CDisplay::End();
    EXPECT_TRUE(m_device.Calls().empty());
}
