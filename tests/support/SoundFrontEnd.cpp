/*
 * Sets up engine sound managers that share one sound library and one folder of generated tones.
 */
#include "tests/support/SoundFrontEnd.h"

#include "tests/support/RiffWriter.h"
#include "tests/support/SoundSamples.h"

namespace TestSupport {

CSoundFrontEnd::CSoundFrontEnd(const std::vector<std::string>& waves, uint32_t milliseconds)
{
    const uint32_t frames = 22050 * milliseconds / 1000;
    // The default 200 ms gives 4,410 frames, and 441 Hz at this rate repeats every 50 frames.
    const std::vector<uint8_t> wav = MakeWav(1, 22050, 16, PcmBytes(MakeSquare(frames, 1, 22050, 441, 6000)));
    for (const std::string& name : waves)
        m_files.Add(name, wav);
    // Made last, because the loose files are written only once, on first use.
    m_sounds = MakeManager();
}

std::unique_ptr<CSoundManagerEx> CSoundFrontEnd::MakeManager()
{
    return std::make_unique<CSoundManagerEx>(&m_library.Manager(), &m_files.Loose());
}

}  // namespace TestSupport
