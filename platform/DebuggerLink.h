#pragma once
// The script debugger's channel: a Unix-domain stream socket on which the
// debugger client listens, in a folder only the user can enter. Each message
// is a frame {code, size, data} (docs/formats/debugger-link.md); frames from
// the client reach the main window's procedure as WM_COPYDATA messages.
#include "platform/WindowMessages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// WM_COPYDATA's record: the message code, the byte count and the bytes. The
// bytes stay valid for the time of the window procedure's call.
struct CopyDataBlock {
    uintptr_t code = 0;
    uint32_t size = 0;
    const void* data = nullptr;
};

// The code a link delivers when the client has gone away.
constexpr uintptr_t kDebuggerLinkLost = 2;
// The largest frame a link accepts; a longer one breaks the link.
constexpr uint32_t kDebuggerFrameLimit = 64 * 1024;

// Cuts a byte stream into frames: 4 bytes code, 4 bytes size (little-endian)
// and size bytes of data.
class CDebuggerFrameReader {
public:
    struct Frame {
        uint32_t code = 0;
        std::vector<uint8_t> data;
    };
    void Append(const uint8_t* bytes, size_t count);
    // The next whole frame, or nothing until more bytes arrive.
    std::optional<Frame> Next();
    // A frame announced more than kDebuggerFrameLimit bytes.
    bool Broken() const { return m_broken; }

private:
    std::vector<uint8_t> m_pending;
    bool m_broken = false;
};

// The bytes of one frame.
std::vector<uint8_t> EncodeDebuggerFrame(uint32_t code, const void* data, uint32_t size);

// The folder the client listens in: $XDG_RUNTIME_DIR/lua-debugger, or
// /tmp/lua-debugger-<uid> without a runtime folder.
std::string DebuggerLinkFolder();
// The client's socket in that folder.
std::string DebuggerLinkSocket();

// Connects to the listening client. Nothing when no client listens, when the
// folder is not the user's own (a real folder, owned by the user, closed to
// everyone else) or when the peer runs as another user. The link's number
// stands for the client's window: it is the sender (wParam) of the
// WM_COPYDATA messages its frames become, sent to mainWindow.
std::optional<uintptr_t> OpenDebuggerLink(WindowHandle mainWindow);
void CloseDebuggerLink(uintptr_t link);
// Sends one frame; false when the link is closed or broken.
bool SendDebuggerFrame(uintptr_t link, uint32_t code, const void* data, uint32_t size);
// Reads what the client sent, without blocking, and hands each whole frame to
// the main window's procedure; a client gone or a broken stream becomes one
// kDebuggerLinkLost message and closes the link. CollectEvents calls it.
void PollDebuggerLinks();

}  // namespace Platform
