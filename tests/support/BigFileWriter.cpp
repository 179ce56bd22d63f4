/*
 * Collects an archive as a tree of nodes in memory and serialises it in one go. Adding a path
 * walks or makes its directories below m_root and appends a node. Build goes through the tree
 * depth first, puts records in one buffer and payloads in another, and joins both behind the
 * header. It leaves the tree unchanged, so it can be called again or followed by more additions.
 */
#include "tests/support/BigFileWriter.h"

#include "tests/support/BigFileEncoder.h"

#include <cstdio>

// A directory uses name, flags and children. For a file, size and compressed are written as given
// and need not agree with payload.
struct CBigFileWriter::Node {
    std::string name;
    uint32_t flags = 0;
    std::vector<uint8_t> payload;
    uint32_t size = 0;
    uint32_t compressed = 0;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

std::vector<std::string> SplitPath(const std::string& path)
{
    // Starting with one empty part means the result is never empty, so parts.size() - 1 and
    // parts.back() hold for an empty path too. "a\b/c" gives a, b, c, and a doubled separator
    // gives an empty name.
    std::vector<std::string> parts(1);
    for (char c : path) {
        if (c == '\\' || c == '/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

CBigFileWriter::CBigFileWriter() : m_root(std::make_unique<Node>()), m_magic("RivaRE - 2.02.0\x1A", 16) {}

CBigFileWriter::~CBigFileWriter() = default;

CBigFileWriter::Node& CBigFileWriter::DirectoryAt(const std::vector<std::string>& parts, size_t count)
{
    Node* node = m_root.get();
    for (size_t i = 0; i < count; ++i) {
        Node* next = nullptr;
        // A file of the same name does not match, so a file and a directory can stand side by side
        // under one name.
        for (auto& child : node->children)
            if (child->name == parts[i] && (child->flags & kDirectoryFlag))
                next = child.get();
        if (!next) {
            node->children.push_back(std::make_unique<Node>());
            next = node->children.back().get();
            next->name = parts[i];
            next->flags = kDirectoryFlag;
        }
        node = next;
    }
    return *node;
}

void CBigFileWriter::AddDirectory(const std::string& path)
{
    const auto parts = SplitPath(path);
    DirectoryAt(parts, parts.size());
}

void CBigFileWriter::AddRaw(const std::string& path, std::vector<uint8_t> payload, uint32_t size, uint32_t compressed,
                            uint32_t flags)
{
    const auto parts = SplitPath(path);
    // The last part names the entry. Existing entries are not looked up, so adding the same path
    // twice writes two records.
    Node& directory = DirectoryAt(parts, parts.size() - 1);
    auto node = std::make_unique<Node>();
    node->name = parts.back();
    node->flags = flags;
    node->payload = std::move(payload);
    node->size = size;
    node->compressed = compressed;
    directory.children.push_back(std::move(node));
}

void CBigFileWriter::AddFile(const std::string& path, std::span<const uint8_t> data, Storage storage)
{
    const auto size = static_cast<uint32_t>(data.size());
    // The record holds the unpacked size in both cases. Data too short to compress is still marked
    // 1, because Encode gives it a stream header as well.
    if (storage == Storage::Compressed)
        AddRaw(path, CBigFileEncoder::Encode(data), size, 1);
    else
        AddRaw(path, std::vector<uint8_t>(data.begin(), data.end()), size, 0);
}

void CBigFileWriter::AddFile(const std::string& path, const std::string& text, Storage storage)
{
    AddFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), storage);
}

std::vector<uint8_t> CBigFileWriter::Build() const
{
    std::vector<uint8_t> tree, data;
    uint32_t directories = 0, files = 0;
    // A lambda cannot name itself, so it receives itself as self in order to recurse.
    const auto writeDirectory = [&](const Node& directory, auto& self) -> void {
        PutU32(tree, static_cast<uint32_t>(directory.children.size()));
        for (const auto& child : directory.children) {
            PutU32(tree, static_cast<uint32_t>(child->name.size()));
            tree.insert(tree.end(), child->name.begin(), child->name.end());
            PutU32(tree, child->flags);
            // A directory record ends with its flags and is followed at once by its own child
            // count and children. A payload given to such an entry is not written.
            if (child->flags & kDirectoryFlag) {
                ++directories;
                self(*child, self);
                continue;
            }
            ++files;
            PutU32(tree, child->size);
            PutU32(tree, child->compressed);
            // Taken before the payload is appended, so offsets count from the start of the data
            // area: 0 for the first file, then the first file's payload length for the second.
            PutU32(tree, static_cast<uint32_t>(data.size()));
            data.insert(data.end(), child->payload.begin(), child->payload.end());
        }
    };
    writeDirectory(*m_root, writeDirectory);

    std::vector<uint8_t> out(m_magic.begin(), m_magic.end());
    // Pads a short magic with zeros or cuts a long one, which keeps the header at 16 + 4 * 4 = 32
    // bytes.
    out.resize(16);
    PutU32(out, directories);
    PutU32(out, files);
    PutU32(out, static_cast<uint32_t>(kHeaderSize));
    // Where the data area starts. An empty archive has a tree of one zero count, 4 bytes, so this
    // is 36.
    PutU32(out, static_cast<uint32_t>(kHeaderSize + tree.size()));
    out.insert(out.end(), tree.begin(), tree.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool CBigFileWriter::WriteTo(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. It also reports
    // errors from flushing the buffer.
    return std::fclose(f) == 0 && ok;
}
