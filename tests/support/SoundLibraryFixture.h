#pragma once
// A sound library opened on the null device under a virtual clock, with the
// device's mixed output kept.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/VirtualClock.h"
#include "sound/SoundManager.h"
#include "tests/support/MemorySoundReader.h"

namespace TestSupport {

class CSoundLibraryFixture {
public:
    // Opens with flags unless they are 0 (then it stays closed); record false
    // keeps nothing of what is mixed.
    explicit CSoundLibraryFixture(uint32_t flags = 0x4000C1, bool record = true);
    // The same over a manager of the engine's (the static one): opened on the
    // null device here and closed at the end.
    CSoundLibraryFixture(CSoundManager& manager, uint32_t flags = 0x4000C1);
    ~CSoundLibraryFixture();

    CSoundManager& Manager() { return *m_manager; }
    Platform::CVirtualClock& Clock() { return m_clock; }
    // The device record of the null device.
    SoundDevice* NullDevice();
    bool Open(uint32_t flags);
    // Advances the clock; answers the stereo samples mixed meanwhile.
    std::vector<int16_t> Run(uint32_t milliseconds);
    // A wave loaded from reader.
    bool Load(SoundWave& wave, CMemorySoundReader& reader, uint32_t flags = 0);

private:
    Platform::CVirtualClock m_clock;
    std::unique_ptr<CSoundManager> m_owned;
    CSoundManager* m_manager;
    std::shared_ptr<std::vector<int16_t>> m_output = std::make_shared<std::vector<int16_t>>();
    bool m_record = true;
};

}  // namespace TestSupport
