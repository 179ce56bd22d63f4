// Voice analysis for lip sync: a voice sound is split into voiced and quiet
// stretches of sample frames once it is loaded; while it plays, the stretch
// under the play cursor says whether the speaker's mouth rests.
#include "sound/Sound.h"

#include <algorithm>
#include <bit>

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
    // Stereo tests both channels; any other layout its first sample. The
    // quiet frames are marked first, one bit each, so the runs can be found a
    // word at a time.
    const bool stereo = channels == 2;
    const uint8_t* frame = m_wave.data.data();
    std::vector<uint64_t> quietBits((size_t(frames) + 63) / 64, 0);
    uint32_t marked = 0;
    if (bytesPerSample == 2 && channels == 1 && threshold16 >= 0) {
        // The common voice format, in whole words the compiler can widen.
        const uint32_t span = uint32_t(2 * threshold16);
        for (; marked + 64 <= frames; marked += 64, frame += 128) {
            uint64_t bits = 0;
            for (uint32_t b = 0; b < 64; ++b) {
                const int32_t value = int16_t(uint16_t(frame[2 * b] | (frame[2 * b + 1] << 8)));
                bits |= uint64_t(uint32_t(value + threshold16) <= span) << b;
            }
            quietBits[marked >> 6] = bits;
        }
    }
    for (uint32_t i = marked; i < frames; ++i, frame += frameBytes) {
        const bool quiet = QuietSample(frame, bytesPerSample, threshold8, threshold16) &&
                           (!stereo || QuietSample(frame + bytesPerSample, bytesPerSample, threshold8, threshold16));
        quietBits[i >> 6] |= uint64_t(quiet) << (i & 63);
    }
    // The first frame from start on whose quietness differs from quiet.
    const auto runEnd = [&](uint32_t start, bool quiet) {
        size_t word = start >> 6;
        uint64_t differing = (quietBits[word] ^ (quiet ? ~uint64_t(0) : 0)) & (~uint64_t(0) << (start & 63));
        while (differing == 0 && ++word < quietBits.size())
            differing = quietBits[word] ^ (quiet ? ~uint64_t(0) : 0);
        if (differing == 0)
            return frames;
        return std::min(frames, uint32_t(word * 64 + size_t(std::countr_zero(differing))));
    };
    // Frame by frame, a quiet run after speech opens a quiet segment, and the
    // first loud frame after a quiet run decides where that run belongs; the
    // runs are taken whole, which gives the same segments.
    bool loudRun = false;
    uint32_t i = 0;
    while (i < frames) {
        const bool quiet = (quietBits[i >> 6] >> (i & 63)) & 1;
        const uint32_t next = runEnd(i, quiet);
        const int32_t length = int32_t(next - i);
        i = next;
        VoiceSegment& current = m_segments.back();
        if (quiet) {
            if (loudRun)
                m_segments.push_back({length, false});
            else
                current.frames += length;
            loudRun = false;
            continue;
        }
        loudRun = true;
        const int32_t quietFrames = current.frames;
        if (quietFrames >= silenceRun) {
            m_segments.push_back({length, true});
        } else if (m_segments.size() > 1 && m_segments[m_segments.size() - 2].voiced) {
            m_segments[m_segments.size() - 2].frames += quietFrames + length;
            m_segments.pop_back();
        } else {
            current.frames = quietFrames + length;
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
