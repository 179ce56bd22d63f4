// The debugger link's frames, cut from arbitrary bytes and served by the
// script debugger as a connected client's messages.
#include "platform/DebuggerLink.h"
#include "platform/MessageBox.h"
#include "script/LuaDebuggerServer.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Attach and the messages below must use the same client value.
constexpr uintptr_t kClient = 1;
// 64 << 20 is 67,108,864 bytes.
constexpr size_t kMemoryLimit = 64 << 20;

// Set requests run Lua text: memory and time are bounded.
size_t g_used = 0;

// Lua's allocator: a new size of 0 frees, and a null result leaves the old block valid, so g_used
// then stays unchanged.
void* Allocate(void*, void* block, size_t oldSize, size_t newSize)
{
    if (newSize == 0) {
        g_used -= block ? oldSize : 0;
        std::free(block);
        return nullptr;
    }
    const size_t before = block ? oldSize : 0;
    // With 60 MiB in use, growing a block from 2 to 8 MiB would give 66 and is refused.
    if (g_used - before + newSize > kMemoryLimit)
        return nullptr;
    void* moved = std::realloc(block, newSize);
    if (moved)
        g_used = g_used - before + newSize;
    return moved;
}

// Raised from the count hook, the error unwinds the running Lua code, which ends endless loops.
void Budget(lua_State* L, lua_Debug*) { luaL_error(L, "out of budget"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        Platform::SetMessageBoxHandler([](const char*, const char*, unsigned) {});
        return true;
    }();
    (void)quiet;
    lua_State* L = lua_newstate(Allocate, nullptr);
    lua_sethook(L, Budget, LUA_MASKCOUNT, 100000);
    {
        CLuaDebuggerServer server(nullptr);
        // Messages with these codes are acknowledged at once, re-entering the server from inside
        // its own send callback.
        server.Attach(L, kClient, [&server](uint32_t code, const void*, uint32_t) {
            if (code == 2 || code == 3 || code == 4 || code == 6)
                server.OnCopyData({CLuaDebuggerServer::kAcknowledge, 0, nullptr}, kClient);
            return true;
        });
        Platform::CDebuggerFrameReader reader;
        reader.Append(data, size);
        // Stops when no further frame can be cut from the input.
        while (std::optional<Platform::CDebuggerFrameReader::Frame> frame = reader.Next())
            server.OnCopyData({frame->code, uint32_t(frame->data.size()), frame->data.data()}, kClient);
    }
    // The server is already destroyed. Closing frees the state's blocks through Allocate, bringing
    // g_used back to 0 for the next input.
    lua_close(L);
    return 0;
}
