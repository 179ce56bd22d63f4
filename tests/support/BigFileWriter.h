#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Builds ".bf" archives: the 32-byte header, the directory tree, then the data.
// Entries keep the order they were added in (the reader sorts them). Paths use
// '\' or '/'; their directories are made as needed.
class CBigFileWriter {
public:
    enum class Storage { Stored, Compressed };
    static constexpr uint32_t kDirectoryFlag = 1;
    static constexpr uint32_t kFileFlag = 2;
    static constexpr size_t kHeaderSize = 32;

    CBigFileWriter();
    ~CBigFileWriter();

    void AddFile(const std::string& path, std::span<const uint8_t> data, Storage storage = Storage::Stored);
    void AddFile(const std::string& path, const std::string& text, Storage storage = Storage::Stored);
    // An entry exactly as given: payload placed in the data area, size and
    // compressed flag written to the record, flags as they are.
    void AddRaw(const std::string& path, std::vector<uint8_t> payload, uint32_t size, uint32_t compressed,
                uint32_t flags = kFileFlag);
    void AddDirectory(const std::string& path);
    // The 16-byte magic; "RivaRE - 2.02.0" and 0x1A unless changed.
    void SetMagic(const std::string& magic16) { m_magic = magic16; }

    std::vector<uint8_t> Build() const;
    bool WriteTo(const std::string& path) const;

private:
    struct Node;
    Node& DirectoryAt(const std::vector<std::string>& parts, size_t count);

    std::unique_ptr<Node> m_root;
    std::string m_magic;
};
