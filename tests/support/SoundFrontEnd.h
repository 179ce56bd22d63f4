#pragma once
// Engine sound managers over a sound library opened on the null device (its
// clock virtual) and a data folder of short test tones.
#include <memory>
#include <string>
#include <vector>

#include "sound/SoundManagerEx.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/SoundLibraryFixture.h"

namespace TestSupport {

class CSoundFrontEnd {
public:
    // waves: data file names ("wav\\Door.wav"), each a 16-bit mono 22050 Hz
    // tone of milliseconds.
    explicit CSoundFrontEnd(const std::vector<std::string>& waves, uint32_t milliseconds = 200);

    CSoundManagerEx& Sounds() { return *m_sounds; }
    // Another manager over the same library and files.
    std::unique_ptr<CSoundManagerEx> MakeManager();
    CSoundLibraryFixture& Library() { return m_library; }
    CFileManager& Files() { return m_files.Loose(); }
    // A sound of the first manager; it must exist.
    CSound& Sound(const std::string& name) { return *m_sounds->GetSounds().at(name); }

private:
    CSoundLibraryFixture m_library;
    CSoundFiles m_files;
    std::unique_ptr<CSoundManagerEx> m_sounds;
};

}  // namespace TestSupport
