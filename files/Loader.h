#pragma once
#include <istream>

// How the sprite and 3D libraries open their input streams without knowing
// the file manager. mode: kStreamInput, kStreamBinary (files/FileManager.h).
class CLoader {
public:
    virtual std::istream* Open(const char* name, int mode) = 0;
    virtual bool Close(std::istream* stream) = 0;

protected:
    ~CLoader() = default;
};
