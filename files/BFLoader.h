#pragma once
#include "files/Loader.h"

#include <string>

class CFileManager;

// A loader over the file manager: names are opened as prefix + name.
class CBFLoader : public CLoader {
public:
    CBFLoader(CFileManager& files, std::string prefix) : m_files(files), m_prefix(std::move(prefix)) {}

    std::istream* Open(const char* name, int mode) override;
    bool Close(std::istream* stream) override;

private:
    CFileManager& m_files;
    std::string m_prefix;
};
