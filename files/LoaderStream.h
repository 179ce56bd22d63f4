#pragma once
#include "files/FileManager.h"
#include "files/Loader.h"

#include <fstream>
#include <string>

// An input stream opened through a loader (name), or without one from a host
// file (path; nothing for an empty path), closed when it goes out of scope.
class CLoaderStream {
public:
    static constexpr int kOpenMode = kStreamInput | kStreamBinary;

    CLoaderStream(CLoader* loader, const std::string& name, const std::string& path) : m_loader(loader)
    {
        if (loader) {
            m_stream = loader->Open(name.c_str(), kOpenMode);
        } else if (!path.empty()) {
            m_file.open(path, std::ios::in | std::ios::binary);
            if (m_file)
                m_stream = &m_file;
        }
    }
    ~CLoaderStream()
    {
        if (m_loader && m_stream)
            m_loader->Close(m_stream);
    }
    CLoaderStream(const CLoaderStream&) = delete;
    CLoaderStream& operator=(const CLoaderStream&) = delete;

    std::istream* Get() const { return m_stream; }

private:
    CLoader* m_loader;
    std::ifstream m_file;
    std::istream* m_stream = nullptr;
};
