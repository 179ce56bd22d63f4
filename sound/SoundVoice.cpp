// Voice analysis for lip sync: a voice sound is split into voiced and quiet
// stretches of sample frames once it is loaded; while it plays, the stretch
// under the play cursor says whether the speaker's mouth rests.
#include "sound/Sound.h"

#include <algorithm>

namespace {

// 8-bit PCM is unsigned with silence at 128; 16-bit is signed little-endian.
bool QuietSample(const uint8_t* sample, uint32_t bytesPerSample, int32_t threshold8, int32_t threshold16)
{
    if (bytesPerSample == 1) {
        const int32_t value = int32_t(sample[0]) - 128;
        return value >= -threshold8 && value <= threshold8;
    }
    const int32_t value = int16_t(uint16_t(sample[0] | (sample[1] << 8)));
    return value >= -threshold16 && value <= threshold16;
}

}  // namespace

void CSound::SetVoiceAnalysis(int8_t threshold8, int16_t threshold16, int32_t silenceRun)
{
    s_threshold8 = threshold8;
    s_threshold16 = threshold16;
    s_silenceRun = silenceRun;
}

void CSound::AnalyseVoice()
{
    m_segments.clear();
    m_segments.push_back({0, false});
    m_segmentIndex = 0;
    m_segmentStart = 0;
    const uint32_t bits = m_wave.format.wBitsPerSample;
    const uint32_t channels = m_wave.format.nChannels;
    if ((bits != 8 && bits != 16) || channels == 0)
        return;
    const uint32_t bytesPerSample = bits / 8;
    const uint32_t frameBytes = channels * bytesPerSample;
    const uint64_t dataBytes = std::min<uint64_t>(m_wave.desc.dwBufferBytes, m_wave.data.size());
    const uint32_t frames = uint32_t(dataBytes / frameBytes);
    if (frames == 0)
        return;
    const int32_t threshold8 = s_threshold8;
    const int32_t threshold16 = s_threshold16;
    const int32_t silenceRun = s_silenceRun;
    // Stereo tests both channels; any other layout its first sample.
    const bool stereo = channels == 2;
    const uint8_t* frame = m_wave.data.data();
    bool loudRun = false;
    for (uint32_t i = 0; i < frames; ++i, frame += frameBytes) {
        const bool quiet = QuietSample(frame, bytesPerSample, threshold8, threshold16) &&
                           (!stereo || QuietSample(frame + bytesPerSample, bytesPerSample, threshold8, threshold16));
        VoiceSegment& current = m_segments.back();
        if (quiet) {
            if (loudRun)
                m_segments.push_back({1, false});
            else
                ++current.frames;
            loudRun = false;
            continue;
        }
        if (loudRun) {
            ++current.frames;
            continue;
        }
        loudRun = true;
        const int32_t quietFrames = current.frames;
        if (quietFrames >= silenceRun) {
            m_segments.push_back({1, true});
        } else if (m_segments.size() > 1 && m_segments[m_segments.size() - 2].voiced) {
            m_segments[m_segments.size() - 2].frames += quietFrames + 1;
            m_segments.pop_back();
        } else {
            current.frames = quietFrames + 1;
            current.voiced = true;
        }
    }
}

void CSound::UpdateVoiceLevel()
{
    if (SoundCategory(m_category) != SoundCategory::Voice || m_segments.empty() || m_streamed || !m_playing ||
        !m_library)
        return;
    const uint32_t frameBytes = uint32_t(m_wave.format.nChannels) * (m_wave.format.wBitsPerSample / 8u);
    if (frameBytes == 0)
        return;
    uint32_t cursor = 0;
    if (!m_library->GetPositionByIndex(m_instanceIndex, &cursor))
        return;
    if (m_segmentIndex < 0 || size_t(m_segmentIndex) + 1 >= m_segments.size())
        return;
    const int64_t end = int64_t(m_segmentStart) + m_segments[size_t(m_segmentIndex)].frames;
    if (end < int64_t(cursor / frameBytes)) {
        ++m_segmentIndex;
        m_segmentStart = int32_t(end);
    }
}

bool CSound::IsSilent() const
{
    if (SoundCategory(m_category) != SoundCategory::Voice)
        return true;
    if (m_segmentIndex < 0 || size_t(m_segmentIndex) >= m_segments.size())
        return true;
    return !m_segments[size_t(m_segmentIndex)].voiced;
}
