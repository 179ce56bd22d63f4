/*
 * Runs a sound library on the null audio device, so tests can advance a virtual clock and read
 * what was mixed. The library is either owned by the fixture or borrowed from the caller, and both
 * are used through the same pointer.
 */
#include "tests/support/SoundLibraryFixture.h"

#include "platform/DirectSound.h"
#include "platform/DirectSoundDevice.h"
#include "tests/support/NullAudio.h"

#include <string>

namespace TestSupport {

CSoundLibraryFixture::CSoundLibraryFixture(uint32_t flags, bool record)
    : m_owned(std::make_unique<CSoundManager>()), m_manager(m_owned.get()), m_record(record)
{
    m_manager->Initialize(CSoundManager::kVersion, 0);
    if (flags)
        Open(flags);
}

CSoundLibraryFixture::CSoundLibraryFixture(CSoundManager& manager, uint32_t flags) : m_manager(&manager)
{
    // A borrowed manager may still be open from earlier use, so it is closed before being
    // initialised and opened again.
    if (m_manager->IsOpened())
        m_manager->Close();
    m_manager->Initialize(CSoundManager::kVersion, 0);
    if (flags)
        Open(flags);
}

CSoundLibraryFixture::~CSoundLibraryFixture()
{
    // An empty m_owned marks a borrowed manager, which outlives the fixture and so must be closed
    // here.
    if (!m_owned && m_manager->IsOpened())
        m_manager->Close();
}

SoundDevice* CSoundLibraryFixture::NullDevice()
{
    for (int32_t i = 0; i < m_manager->GetDeviceCount(); ++i)
        if (m_manager->GetDevice(i)->description == Platform::kNullAudioDeviceDescription)
            return m_manager->GetDevice(i);
    return nullptr;
}

bool CSoundLibraryFixture::Open(uint32_t flags)
{
    if (!m_manager->Open(nullptr, NullDevice(), flags))
        return false;
    // Recording is attached only after a successful open, when the manager has its DirectSound
    // object.
    if (m_record)
        RecordDeviceOutput(m_manager->GetDirectSound(), m_output);
    return true;
}

std::vector<int16_t> CSoundLibraryFixture::Run(uint32_t milliseconds)
{
    // Remembering the old length returns just the samples this advance added; without recording
    // the answer is empty.
    const size_t before = m_output->size();
    m_clock.Advance(milliseconds);
    return std::vector<int16_t>(m_output->begin() + std::ptrdiff_t(before), m_output->end());
}

bool CSoundLibraryFixture::Load(SoundWave& wave, CMemorySoundReader& reader, uint32_t flags)
{
    return m_manager->LoadSound("memory", &wave, &CMemorySoundReader::Open, &CMemorySoundReader::Read,
                                &CMemorySoundReader::Close, &reader, flags) == 1;
}

}  // namespace TestSupport
