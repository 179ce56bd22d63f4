/*
 * Passes stream opening and closing to the file manager, treating a null name as empty.
 */
#include "files/BFLoader.h"

#include "files/FileManager.h"

std::istream* CBFLoader::Open(const char* name, int mode)
{
    return m_files.OpenStream((m_prefix + (name ? name : "")).c_str(), mode);
}

bool CBFLoader::Close(std::istream* stream)
{
    return m_files.CloseStream(stream);
}
