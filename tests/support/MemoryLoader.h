#pragma once
#include "files/Loader.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A loader over files held in memory by name (exact bytes of the name). It
// counts the streams it has open and remembers every name asked for.
class CMemoryLoader : public CLoader {
public:
    void Add(const std::string& name, std::string bytes) { m_files[name] = std::move(bytes); }
    void Add(const std::string& name, const std::vector<uint8_t>& bytes) { Add(name, std::string(bytes.begin(), bytes.end())); }

    std::istream* Open(const char* name, int mode) override;
    bool Close(std::istream* stream) override;

    int OpenStreams() const { return m_open; }
    const std::vector<std::string>& Requests() const { return m_requests; }

private:
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_requests;
    int m_open = 0;
};
