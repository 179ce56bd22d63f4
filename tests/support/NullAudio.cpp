/*
 * Runs a null sound device on a virtual clock, so time passes only when a test advances it. The
 * device's output tap appends mixed samples to a shared list, and Run cuts out the part added
 * during its own advance. The free functions make PCM bytes to feed into CreateBuffer and turn
 * such bytes back into sample values.
 */
#include "tests/support/NullAudio.h"

#include "platform/DirectSound.h"

#include <cmath>
#include <stdexcept>

namespace TestSupport {

using namespace Platform;

void RecordDeviceOutput(CDirectSoundDevice* device, std::shared_ptr<std::vector<int16_t>> output)
{
    // The lambda holds its own shared_ptr, so the list lives as long as the tap does. A frame is
    // one left and one right sample, hence frames * 2.
    device->SetOutputTap([output](const int16_t* samples, uint32_t frames) {
        output->insert(output->end(), samples, samples + frames * 2);
    });
}

CNullAudio::CNullAudio(bool record) : m_clock(std::make_unique<CVirtualClock>())
{
    if (Failed(DirectSoundCreate(&kNullAudioDevice, &m_device, nullptr)))
        throw std::runtime_error("no null audio device");
    m_device->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE);
    if (record)
        RecordDeviceOutput(m_device, m_output);
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    m_device->CreateSoundBuffer(&desc, &m_primary, nullptr);
}

CNullAudio::~CNullAudio()
{
    // m_primary is null if no primary buffer was created. It is released before the device that
    // made it.
    if (m_primary)
        m_primary->Release();
    m_device->Release();
}

CDirectSoundBuffer* CNullAudio::CreateBuffer(const std::vector<uint8_t>& pcm, uint32_t rate, uint16_t bits,
                                             uint16_t channels, uint32_t flags)
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    // Bytes per frame: 2 channels of 16 bits give 4, and at 22050 frames a second the next line
    // gives 88200.
    format.nBlockAlign = uint16_t(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    DSBUFFERDESC desc;
    desc.dwFlags = flags;
    desc.dwBufferBytes = uint32_t(pcm.size());
    desc.lpwfxFormat = &format;
    CDirectSoundBuffer* buffer = nullptr;
    if (Failed(m_device->CreateSoundBuffer(&desc, &buffer, nullptr)))
        return nullptr;
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    // Locking from offset 0 for the full length cannot wrap round, so the second part's pointers
    // are left null. Empty pcm has nothing to lock.
    if (!pcm.empty() && !Failed(buffer->Lock(0, uint32_t(pcm.size()), &part1, &bytes1, nullptr, nullptr, 0))) {
        std::copy(pcm.begin(), pcm.end(), static_cast<uint8_t*>(part1));
        buffer->Unlock(part1, bytes1, nullptr, 0);
    }
    return buffer;
}

std::vector<int16_t> CNullAudio::Run(uint32_t milliseconds)
{
    // An index is kept because growth of the vector during Advance would invalidate an iterator.
    // Without recording the list stays empty, and so does the answer.
    const size_t before = m_output->size();
    m_clock->Advance(milliseconds);
    return std::vector<int16_t>(m_output->begin() + std::ptrdiff_t(before), m_output->end());
}

std::vector<uint8_t> ToneBytes(double frequency, uint32_t rate, uint16_t channels, uint32_t frames,
                               int16_t amplitude)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(frames) * channels * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        // With frequency 1, rate 4 and amplitude 1000 the frames are 0, 1000, 0, -1000.
        const auto value = int16_t(std::lround(amplitude * std::sin(2.0 * M_PI * frequency * i / rate)));
        for (uint16_t c = 0; c < channels; ++c) {
            // Low byte first: -1000 is 0xFC18 and is stored as 18 FC.
            bytes.push_back(uint8_t(uint16_t(value) & 0xFF));
            bytes.push_back(uint8_t(uint16_t(value) >> 8));
        }
    }
    return bytes;
}

std::vector<uint8_t> ConstantBytes(uint16_t channels, uint32_t frames, int16_t value)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(frames) * channels * 2);
    for (uint32_t i = 0; i < frames * channels; ++i) {
        bytes.push_back(uint8_t(uint16_t(value) & 0xFF));
        bytes.push_back(uint8_t(uint16_t(value) >> 8));
    }
    return bytes;
}

std::vector<int16_t> Samples16(const std::vector<uint8_t>& pcm)
{
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<int16_t> samples(pcm.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(pcm[i * 2]) | uint16_t(pcm[i * 2 + 1]) << 8);
    return samples;
}

}  // namespace TestSupport
