#pragma once
#include <memory>

struct SDL_Window;

namespace Platform {

class CGLRenderDevice;
class CGLTexture;
class CGLBuffer;

// The OpenGL context a device's resources live in. Resources keep it to make
// it current before touching OpenGL, and to let the device forget them when
// they go; once the device is gone (device null) its objects went with the
// context and nothing is deleted.
struct SGLContext {
    SDL_Window* window = nullptr;
    void* context = nullptr;
    CGLRenderDevice* device = nullptr;

    // False once the device or its window is gone.
    bool MakeCurrent() const;
    void Forget(const CGLTexture* texture) const;
    void Forget(const CGLBuffer* buffer) const;
};

using CGLContextPtr = std::shared_ptr<SGLContext>;

}  // namespace Platform
