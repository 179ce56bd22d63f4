/*
 * Draws textured squares with plain OpenGL into an off-screen framebuffer and copies that to the
 * window. The constructor creates the context and leaves the vertex array and the square's texture
 * bound; DrawFrame relies on both bindings and on that context being current. SState holds the GL
 * names, and its context pointer tells whether construction got that far: IsValid reports it, and
 * the destructor has nothing to release without it.
 */
#include "platform/GLReferenceQuads.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <vector>

#include "platform/GLShaderCache.h"
#include "platform/NativeWindow.h"

namespace Platform {

namespace {

// uPlace holds a quad's corner in xy and its size in zw, both in clip space, so one unit square
// serves every quad. The corner doubles as the texture coordinate.
const char* const kVertex =
    "#version 330 core\n"
    "uniform vec4 uPlace;\n"
    "layout(location = 0) in vec2 aCorner;\n"
    "out vec2 vUv;\n"
    "void main() {\n"
    "    vUv = aCorner;\n"
    "    gl_Position = vec4(uPlace.xy + aCorner * uPlace.zw, 0.5, 1.0);\n"
    "}\n";

const char* const kFragment =
    "#version 330 core\n"
    "uniform sampler2D uTexture;\n"
    "in vec2 vUv;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = texture(uTexture, vUv); }\n";

}  // namespace

struct CGLReferenceQuads::SState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    GLuint program = 0;
    GLint place = -1;
    GLuint buffer = 0;
    GLuint vertexArray = 0;
    GLuint texture = 0;
    GLuint color = 0;
    GLuint depth = 0;
    GLuint framebuffer = 0;
};

CGLReferenceQuads::CGLReferenceQuads(WindowHandle window, int32_t width, int32_t height)
    : m_state(std::make_unique<SState>())
{
    SState& s = *m_state;
    s.window = window != nullptr ? window->sdl : nullptr;
    s.width = width;
    s.height = height;
    // The context stays null and IsValid answers false; DrawFrame must not be called then.
    if (s.window == nullptr)
        return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    s.context = SDL_GL_CreateContext(s.window);
    if (s.context == nullptr)
        return;
    SDL_GL_MakeCurrent(s.window, s.context);
    // Swaps do not wait for the display, whose refresh rate would otherwise cap the measured frame
    // rate.
    SDL_GL_SetSwapInterval(0);

    s.program = LinkProgram(kVertex, kFragment);
    s.place = glGetUniformLocation(s.program, "uPlace");

    const float corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &s.vertexArray);
    glBindVertexArray(s.vertexArray);
    glGenBuffers(1, &s.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, s.buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    std::vector<uint32_t> pixels(64 * 64);
    // i / 8 changes parity every 8 texels along a row and i / 512 every 8 rows, which gives a
    // checkerboard: texel 8 yields 1 ^ 0, odd and white; texel 520 yields 65 ^ 1 = 64, even and
    // blue.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = ((i / 8) ^ (i / 512)) & 1 ? 0xFFFFFFFF : 0xFF3060C0;
    glGenTextures(1, &s.texture);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    // The default minifying filter reads mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());

    glGenTextures(1, &s.color);
    glBindTexture(GL_TEXTURE_2D, s.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &s.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &s.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    // The colour texture was bound last; without this line the quads would sample the buffer they
    // are drawn into.
    glBindTexture(GL_TEXTURE_2D, s.texture);
}

CGLReferenceQuads::~CGLReferenceQuads()
{
    SState& s = *m_state;
    if (s.context == nullptr)
        return;
    SDL_GL_MakeCurrent(s.window, s.context);
    glDeleteFramebuffers(1, &s.framebuffer);
    glDeleteRenderbuffers(1, &s.depth);
    glDeleteTextures(1, &s.color);
    glDeleteTextures(1, &s.texture);
    glDeleteBuffers(1, &s.buffer);
    glDeleteVertexArrays(1, &s.vertexArray);
    glDeleteProgram(s.program);
    SDL_GL_DeleteContext(s.context);
}

bool CGLReferenceQuads::IsValid() const { return m_state->context != nullptr; }

void CGLReferenceQuads::DrawFrame(const float* positions, int32_t quads, float size)
{
    SState& s = *m_state;
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glViewport(0, 0, s.width, s.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(s.program);
    // Pixels become clip coordinates from -1 to 1: in a buffer 640 wide, x = 160 gives 160 * 2 /
    // 640 - 1 = -0.5.
    const float scaleX = 2.0f / static_cast<float>(s.width);
    const float scaleY = 2.0f / static_cast<float>(s.height);
    for (int32_t i = 0; i < quads; ++i) {
        glUniform4f(s.place, positions[2 * i] * scaleX - 1, positions[2 * i + 1] * scaleY - 1, size * scaleX,
                    size * scaleY);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(s.window, &width, &height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The target's vertical range runs from height down to 0, so the buffer's row 0, where y = 0
    // was drawn, lands at the top of the window.
    glBlitFramebuffer(0, 0, s.width, s.height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(s.window);
}

}  // namespace Platform
