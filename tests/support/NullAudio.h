#pragma once
// The null audio device on a virtual clock, with everything it mixes kept for
// the test to read. Also makes PCM test sounds.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/DirectSoundBuffer.h"
#include "platform/DirectSoundDevice.h"
#include "platform/VirtualClock.h"

namespace TestSupport {

class CNullAudio {
public:
    // Installs a virtual clock, then opens the null device and its primary
    // buffer; record false keeps nothing of what is mixed.
    explicit CNullAudio(bool record = true);
    ~CNullAudio();

    Platform::CVirtualClock& Clock() { return *m_clock; }
    Platform::CDirectSoundDevice* Device() { return m_device; }
    Platform::CDirectSoundBuffer* Primary() { return m_primary; }

    // A secondary buffer with pcm written from its start; released by the caller.
    Platform::CDirectSoundBuffer* CreateBuffer(const std::vector<uint8_t>& pcm, uint32_t rate, uint16_t bits,
                                               uint16_t channels, uint32_t flags);
    // Advances the clock; answers the stereo samples mixed meanwhile.
    std::vector<int16_t> Run(uint32_t milliseconds);
    // Everything mixed since the device opened.
    const std::vector<int16_t>& Output() const { return *m_output; }

private:
    std::unique_ptr<Platform::CVirtualClock> m_clock;
    std::shared_ptr<std::vector<int16_t>> m_output = std::make_shared<std::vector<int16_t>>();
    Platform::CDirectSoundDevice* m_device = nullptr;
    Platform::CDirectSoundBuffer* m_primary = nullptr;
};

// Connects a device's output to a growing sample list.
void RecordDeviceOutput(Platform::CDirectSoundDevice* device, std::shared_ptr<std::vector<int16_t>> output);

// 16-bit little-endian PCM: a sine of frequency Hz, the same in every channel.
std::vector<uint8_t> ToneBytes(double frequency, uint32_t rate, uint16_t channels, uint32_t frames,
                               int16_t amplitude);
// 16-bit PCM of one constant value per channel.
std::vector<uint8_t> ConstantBytes(uint16_t channels, uint32_t frames, int16_t value);
// Sample values of 16-bit little-endian PCM.
std::vector<int16_t> Samples16(const std::vector<uint8_t>& pcm);

}  // namespace TestSupport
