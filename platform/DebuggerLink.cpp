/*
 * Connects to a debugger client over a local stream socket and turns what it sends into window
 * messages. OpenDebuggerLink checks folder and peer, then files the socket in g_links under a
 * fresh number; sending, closing and polling look the link up by that number, so a closed one is
 * simply not found. PollDebuggerLinks moves waiting bytes into the link's frame reader, takes
 * whole frames out and dispatches them one by one. The table has no lock, so the calls belong on
 * one thread.
 */
#include "platform/DebuggerLink.h"

#include "platform/Window.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {
namespace {

struct Link {
    int socket = -1;
    WindowHandle window = nullptr;
    CDebuggerFrameReader reader;
};

std::map<uintptr_t, Link> g_links;
// Counts up and is not wound back on closing, so a number still held for a closed link does not
// reach a newer one.
uintptr_t g_nextLink = 1;

uint32_t ReadU32(const uint8_t* bytes)
{
    // Lowest byte first, whatever the host's byte order or the pointer's alignment: the bytes 2C
    // 01 00 00 give 300.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A folder someone else could enter or replace would let another user pose
// as the client.
bool IsPrivateFolder(const std::string& folder)
{
    struct stat info {};
    // lstat judges the path itself, so a symbolic link to a folder fails S_ISDIR. The mask 077
    // picks the group and other bits: mode 0700 passes, 0750 leaves 050 and fails.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

bool PeerIsThisUser(int socket)
{
    struct ucred peer {};
    socklen_t length = sizeof peer;
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

bool WriteAll(int socket, const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a vanished client an error result; without it the write would raise
        // SIGPIPE, which by default ends the process.
        const ssize_t count = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        // A stream socket may take only part of the bytes, so the next round goes on behind them.
        sent += size_t(count);
    }
    return true;
}

void Deliver(WindowHandle window, uintptr_t link, uintptr_t code, const std::vector<uint8_t>& data)
{
    // The block lives on the stack and points into data, so a handler that needs the bytes later
    // has to copy them.
    const CopyDataBlock block{code, uint32_t(data.size()), data.data()};
    DispatchMessage({window, WM_COPYDATA, link, reinterpret_cast<intptr_t>(&block)});
}

// Reads what is waiting; false when the client has gone.
bool ReadWaiting(Link& link)
{
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t count = recv(link.socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0) {
            link.reader.Append(buffer, size_t(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // An empty socket reports EAGAIN and counts as open. A result of 0 is the client's orderly
        // end, and it gives false like a real error.
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

}  // namespace

void CDebuggerFrameReader::Append(const uint8_t* bytes, size_t count)
{
    m_pending.insert(m_pending.end(), bytes, bytes + count);
}

std::optional<CDebuggerFrameReader::Frame> CDebuggerFrameReader::Next()
{
    // The header takes 8 bytes. Once broken, the reader stays so, because without a believable
    // size the start of the next frame cannot be found.
    if (m_broken || m_pending.size() < 8)
        return std::nullopt;
    const uint32_t size = ReadU32(m_pending.data() + 4);
    // Checked as soon as the header is in, before waiting for the data: 65536 is accepted, 65537
    // breaks the stream without its bytes being collected.
    if (size > kDebuggerFrameLimit) {
        m_broken = true;
        return std::nullopt;
    }
    // At least 8 bytes are pending here, so the subtraction cannot wrap. With 20 pending a size of
    // 12 is complete, a size of 13 waits.
    if (m_pending.size() - 8 < size)
        return std::nullopt;
    Frame frame{ReadU32(m_pending.data()), {m_pending.begin() + 8, m_pending.begin() + 8 + size}};
    m_pending.erase(m_pending.begin(), m_pending.begin() + 8 + size);
    return frame;
}

std::vector<uint8_t> EncodeDebuggerFrame(uint32_t code, const void* data, uint32_t size)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(8 + size);
    PutU32(bytes, code);
    PutU32(bytes, size);
    const auto* first = static_cast<const uint8_t*>(data);
    // An empty frame is the header alone, and data may then be null.
    if (size)
        bytes.insert(bytes.end(), first, first + size);
    return bytes;
}

std::string DebuggerLinkFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/lua-debugger";
    return "/tmp/lua-debugger-" + std::to_string(getuid());
}

std::string DebuggerLinkSocket() { return DebuggerLinkFolder() + "/client.sock"; }

std::optional<uintptr_t> OpenDebuggerLink(WindowHandle mainWindow)
{
    const std::string path = DebuggerLinkSocket();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path has to fit with its closing zero, so a length equal to the array's size is already
    // too long.
    if (!IsPrivateFolder(DebuggerLinkFolder()) || path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    // The peer's identity exists only once connected, so it is checked afterwards, and a refused
    // peer costs the socket too.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !PeerIsThisUser(fd)) {
        close(fd);
        return std::nullopt;
    }
    const uintptr_t id = g_nextLink++;
    g_links[id].socket = fd;
    g_links[id].window = mainWindow;
    return id;
}

void CloseDebuggerLink(uintptr_t link)
{
    const auto it = g_links.find(link);
    if (it == g_links.end())
        return;
    close(it->second.socket);
    g_links.erase(it);
}

bool SendDebuggerFrame(uintptr_t link, uint32_t code, const void* data, uint32_t size)
{
    const auto it = g_links.find(link);
    // A failed send leaves the link in the table; removing it is up to CloseDebuggerLink or a
    // later poll.
    return it != g_links.end() && WriteAll(it->second.socket, EncodeDebuggerFrame(code, data, size));
}

// A frame's handler may wait for an answer and poll again (re-entrantly):
// links are looked up afresh after every delivery.
void PollDebuggerLinks()
{
    // The numbers are copied first because a handler may open or close links while the loop runs.
    // A link opened meanwhile waits for the next poll.
    std::vector<uintptr_t> ids;
    for (const auto& entry : g_links)
        ids.push_back(entry.first);
    for (const uintptr_t id : ids) {
        auto it = g_links.find(id);
        if (it == g_links.end())
            continue;
        const WindowHandle window = it->second.window;
        // The result is kept until the reader runs dry, so frames that arrived before the client
        // hung up are delivered ahead of the loss message.
        const bool open = ReadWaiting(it->second);
        for (;;) {
            it = g_links.find(id);
            if (it == g_links.end())
                break;
            std::optional<CDebuggerFrameReader::Frame> frame = it->second.reader.Next();
            if (!frame) {
                if (!open || it->second.reader.Broken()) {
                    // Closed before the message goes out: the handler finds the link gone, and a
                    // nested poll cannot report the loss again. The window was copied earlier
                    // because the entry no longer exists here.
                    CloseDebuggerLink(id);
                    Deliver(window, id, kDebuggerLinkLost, {});
                }
                break;
            }
            Deliver(window, id, frame->code, frame->data);
        }
    }
}

}  // namespace Platform
