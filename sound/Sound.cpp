/*
 * Plays one sound through a sound manager, either from a wave held in memory or as a stream read
 * while it plays. Create or CreateStream records the file and the manager; Start then loads or
 * opens the data as needed, and Stop and Release undo this. The file's extension selects the
 * reader callbacks, and a missing .wav is replaced by an .ogg of the same name. Volume, pan and
 * frequency are remembered while nothing plays and passed on at the next start. Most operations
 * branch on m_streamed: streams are addressed by m_handle, loaded sounds by m_wave or the index of
 * the instance last started.
 */
#include "sound/Sound.h"

#include <cmath>
#include <iterator>
#include <cstring>

#include "core/Core.h"
#include "files/FileManager.h"
#include "framework/Log.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundReaderFormat.h"
#include "sound/SoundTrace.h"

namespace {

// The name without its folder and extension.
std::string BaseName(const std::string& file)
{
    // The colon counts as a separator too, so a bare drive prefix is removed. A path such as
    // "a\\b\\door.wav" gives "door".
    const size_t folder = file.find_last_of("\\/:");
    const size_t start = folder == std::string::npos ? 0 : folder + 1;
    const size_t dot = FindExtension(file);
    const size_t end = dot == std::string::npos ? file.size() : dot;
    return file.substr(start, end - start);
}

// False when there is no core, so a true result also tells callers that FindInstance returns an
// object.
bool CaptureToolActive()
{
    CCore* core = CCore::FindInstance();
    return core && core->IsCaptureToolActive();
}

// Indexed by the core's language index, so the order matters. Each entry ends in a backslash
// because MakeTraceName appends the rest directly.
constexpr const char* kLanguageFolders[] = {"FR\\", "UK\\", "US\\", "RU\\", "JP\\", "GE\\", "IT\\",
                                            "SP\\", "HU\\", "TW\\", "GK\\", "PL\\", "CZ\\", "cd1\\"};

}  // namespace

// InstallFastIOProc is matched by RemoveFastIOProc in the destructor, one pair for each sound
// object.
CSound::CSound()
{
    InstallFastIOProc();
    SetVoiceAnalysis(4, 1000, 800);
}

CSound::~CSound()
{
    // Playback has to end first: a running stream reads through reader state that is a member of
    // this object.
    Release();
    ForgetTracedSound(this);
    RemoveFastIOProc();
}

void CSound::Store(const char* file, int32_t category, bool autoDestroy, bool streamed, CSoundManager* manager)
{
    m_file = file;
    // The manager is borrowed, not owned. It has to outlive this sound or its Release, which still
    // calls into it.
    m_library = manager;
    m_category = category;
    m_autoDestroy = autoDestroy;
    m_streamed = streamed;
    // The trace name is built only if something will use it. Tracing switched on later does not
    // give this sound a name.
    if (CaptureToolActive() || IsSoundTraceOn()) {
        const CCore* core = CCore::FindInstance();
        m_traceName = MakeTraceName(m_file, category, streamed, core ? core->GetLanguageIndex() : 0);
    }
}

bool CSound::Create(const char* file, int32_t category, bool autoDestroy, bool preload, CSoundManager* manager)
{
    // A null name has to be refused before Store assigns it to a string.
    if (!file)
        return false;
    Store(file, category, autoDestroy, false, manager);
    // Without preload the file is not touched here, so a missing file shows up only when the sound
    // is started. If preloading fails, the file and manager stay recorded.
    return preload ? Load() : true;
}

bool CSound::CreateStream(const char* file, int32_t category, bool autoDestroy, CSoundManager* manager)
{
    if (!file)
        return false;
    // Nothing is opened yet; OpenStream does that at each start, so success here says nothing
    // about the file.
    Store(file, category, autoDestroy, true, manager);
    return true;
}

// Builds a name for tracing, not one that is opened. The folder depends on category and streaming,
// and the extension is always .wav: a non-voice "x\\door.ogg" becomes "cmn\\cmn\\wav\\door.wav".
std::string CSound::MakeTraceName(const std::string& file, int32_t category, bool streamed, int32_t languageIndex)
{
    std::string folder = "cmn\\cmn\\wav";
    if (SoundCategory(category) == SoundCategory::Voice) {
        if (streamed) {
            folder = "loc\\fr\\cmn\\wav";
        } else {
            // An index outside the table is read as the first language.
            const bool known = languageIndex >= 0 && languageIndex < int32_t(std::size(kLanguageFolders));
            folder = std::string("\\loc\\") + kLanguageFolders[known ? languageIndex : 0] + "cmn\\wav";
        }
    }
    return folder + "\\" + BaseName(file) + ".wav";
}

// Despite its name it returns a kind, not a yes or no. The extension is compared without regard to
// case; a name without one counts as unknown and is logged.
int32_t CSound::IsADPCM() const
{
    const size_t dot = FindExtension(m_file);
    const char* extension = dot == std::string::npos ? "" : m_file.c_str() + dot;
    if (strcasecmp(extension, ".wav") == 0)
        return SoundKind::kWav;
    if (strcasecmp(extension, ".apc") == 0)
        return SoundKind::kApc;
    if (strcasecmp(extension, ".ogg") == 0)
        return SoundKind::kOgg;
    LogMessage(" Erreur ( CSound \\ IsADPCM ) : extension de son invalide (ni .wav ni .apc ni.ogg)!");
    return SoundKind::kNone;
}

// Only .wav names are checked on disk. If the file cannot be opened, "snd\\door.wav" turns into
// "ogg\\door.ogg" for good, so later calls see an .ogg and skip the check. The new file is not
// checked here; if it is absent, the load or open fails.
int32_t CSound::ResolveFile()
{
    m_kind = IsADPCM();
    if (m_kind != SoundKind::kWav)
        return m_kind;
    CFileManager* files = ReaderFiles(m_files);
    uint32_t handle = 0;
    // Opened just to see whether it exists. The reader callbacks open it again for the data.
    if (files && files->Open(handle, m_file.c_str(), "rb")) {
        files->Close(handle);
        return m_kind;
    }
    m_file = "ogg\\" + BaseName(m_file) + ".ogg";
    m_kind = SoundKind::kOgg;
    return m_kind;
}

bool CSound::Load()
{
    if (!m_library)
        return false;
    if (ResolveFile() == SoundKind::kNone)
        return false;
    // A repeated load reuses m_wave, so the earlier data is freed before it is overwritten. An
    // unknown extension returns above and leaves the old wave intact.
    if (m_loaded)
        m_library->FreeWave(&m_wave);
    m_loaded = false;
    int32_t loaded = 0;
    switch (m_kind) {
    case SoundKind::kWav: {
        // The reader context can be local because reading is finished when LoadSound returns.
        // Streams keep theirs in members instead.
        WavReaderContext state;
        state.files = m_files;
        loaded = m_library->LoadSound(m_file.c_str(), &m_wave, WavOpen, WavRead, WavClose, &state, 0);
        break;
    }
    case SoundKind::kApc: {
        ApcReaderContext state;
        state.files = m_files;
        loaded = m_library->LoadSound(m_file.c_str(), &m_wave, ApcOpen, ApcRead, ApcClose, &state, 0);
        break;
    }
    default: {
        OggReaderContext state;
        state.files = m_files;
        loaded = m_library->LoadSound(m_file.c_str(), &m_wave, OggOpen, OggRead, OggClose, &state, 0);
        break;
    }
    }
    // The reader state lived only for the load: the wave keeps no pointer to it.
    m_wave.user = nullptr;
    if (!loaded)
        return false;
    m_loaded = true;
    // Only voices are analysed, and only after loading, since the analysis needs the wave's data.
    if (SoundCategory(m_category) == SoundCategory::Voice)
        AnalyseVoice();
    return true;
}

// Needs a non-null m_library, which Start has checked. The reader contexts are members because the
// stream goes on reading through them after this returns, so they must not be reset while a stream
// is open.
bool CSound::OpenStream(Sound3DParams* params, uint32_t flags)
{
    if (ResolveFile() == SoundKind::kNone)
        return false;
    SoundOpenProc open = nullptr;
    SoundReadProc read = nullptr;
    SoundSeekProc seek = nullptr;
    SoundCloseProc close = nullptr;
    void* state = nullptr;
    switch (m_kind) {
    case SoundKind::kWav:
        // A fresh context drops whatever position or handle an earlier stream left behind.
        m_wavState = WavReaderContext();
        m_wavState.files = m_files;
        open = WavStreamOpen, read = WavStreamRead, seek = WavStreamSeek, close = WavClose, state = &m_wavState;
        break;
    case SoundKind::kApc:
        m_apcState = ApcReaderContext();
        m_apcState.files = m_files;
        open = ApcStreamOpen, read = ApcStreamRead, seek = ApcStreamSeek, close = ApcClose, state = &m_apcState;
        break;
    default:
        m_oggState = OggReaderContext();
        m_oggState.files = m_files;
        open = OggStreamOpen, read = OggStreamRead, seek = OggStreamSeek, close = OggClose, state = &m_oggState;
        break;
    }
    m_handle = nullptr;
    // The presence of params alone chooses between 3D and 2D; the callbacks are the same for both.
    const int32_t opened =
        params ? m_library->OpenStream3D(m_file.c_str(), params, flags, &m_handle, open, read, seek, close, state)
               : m_library->OpenStream2D(m_file.c_str(), flags, &m_handle, open, read, seek, close, state);
    if (!opened)
        m_handle = nullptr;
    return opened != 0;
}

bool CSound::Start(Sound3DParams* params, int32_t loops, bool libraryLoop)
{
    // A stream that could not be stopped still reads through this sound's reader state.
    if (m_playing && !Stop())
        return false;
    // Stores the repeats still to come after this one: 1 becomes 0 and 3 becomes 2. Zero and
    // negative counts are kept, and -1 is the value that allows looping by the library.
    m_remainingLoops = loops > 0 ? loops - 1 : loops;
    const bool loopInLibrary = m_remainingLoops == -1 && libraryLoop;
    if (!m_library)
        return false;
    // Set before playing so that the sound begins with its own pan and frequency. The volume given
    // here lacks the category factor, which SetVolume applies below.
    if (!m_library->SetPlayDefaults(m_pan, int32_t(m_volume), m_frequency, 0))
        return false;
    if (m_streamed) {
        // The low bit is added only when the library itself is to loop.
        if (!OpenStream(params, 2u | (loopInLibrary ? 1u : 0u)))
            return false;
    } else {
        // A sound created without preload is loaded at its first start and kept for later ones.
        if (!m_loaded)
            Load();
        const uint32_t mode = loopInLibrary ? 3u : 2u;
        m_instanceIndex = 0;
        const int32_t played = params ? m_library->PlaySound3DIndexed(&m_wave, params, mode, &m_instanceIndex)
                                      : m_library->PlaySoundIndexed(&m_wave, mode, &m_instanceIndex);
        if (!played)
            return false;
        if (SoundCategory(m_category) == SoundCategory::Voice)
            m_segmentIndex = 0, m_segmentStart = 0;
    }
    // Must precede SetVolume, which only stores the value while the sound is not marked as
    // playing.
    m_playing = true;
    SetVolume(m_volume);
    if (CaptureToolActive())
        m_startTime = CCore::FindInstance()->GetPlayTimeMilliseconds();
    TraceSoundPlay(this, loopInLibrary);
    return true;
}

bool CSound::Play(int32_t loops, bool libraryLoop) { return Start(nullptr, loops, libraryLoop); }

bool CSound::Play3D(Sound3DParams* params, int32_t loops, bool libraryLoop)
{
    // Start reads null params as a request for 2D, so a 3D call without them has to be refused
    // here.
    if (!params)
        return false;
    return Start(params, loops, libraryLoop);
}

// A sound that is not playing counts as stopped. If the library fails to stop it, the flags and
// the handle stay as they are, so the call can be repeated and Start refuses to reopen the stream.
bool CSound::Stop()
{
    if (!m_playing)
        return true;
    if (!m_library)
        return false;
    if (m_streamed) {
        if (!m_library->StopSound(m_handle))
            return false;
        m_library->ReleaseSound(m_handle);
        m_handle = nullptr;
    } else {
        // Stops every instance of the wave, not just the last one started.
        if (!m_library->StopInstances(&m_wave))
            return false;
        m_library->ReleaseInstanceIndex(m_instanceIndex);
    }
    m_playing = false;
    m_paused = false;
    TraceSoundStop(this);
    return true;
}

// Returns the object to an unattached state. Clearing m_library comes last, because stopping and
// freeing need it; afterwards the sound cannot start until Create or CreateStream supplies a
// manager again.
bool CSound::Release()
{
    Stop();
    // A handle is still here only if Stop did not get as far as releasing it.
    if (m_library && m_handle) {
        m_library->ReleaseSound(m_handle);
        m_handle = nullptr;
    }
    if (m_library && m_loaded)
        m_library->FreeWave(&m_wave);
    m_loaded = false;
    // The segments described the freed wave.
    m_segments.clear();
    m_segmentIndex = 0;
    m_segmentStart = 0;
    m_autoDestroy = true;
    m_playing = false;
    m_paused = false;
    m_streamed = false;
    m_pan = 0;
    m_volume = 100.0f;
    m_remainingLoops = 0;
    m_library = nullptr;
    return true;
}

bool CSound::Pause()
{
    // Pausing twice, or pausing a silent sound, reports failure instead of success. The flag
    // follows the library's answer, so a failed pause can be tried again.
    if (m_paused || !m_playing || !m_library)
        return false;
    const int32_t paused = m_streamed ? m_library->PauseSound(m_handle) : m_library->PauseInstances(&m_wave);
    if (paused)
        m_paused = true;
    return paused != 0;
}

bool CSound::Resume()
{
    // Only a paused sound can be resumed, and Stop clears that flag.
    if (!m_paused || !m_library)
        return false;
    const int32_t resumed = m_streamed ? m_library->ResumeSound(m_handle) : m_library->ResumeInstances(&m_wave);
    if (resumed)
        m_paused = false;
    return resumed != 0;
}

bool CSound::SetVolume(float volume)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(volume >= 0.0f && volume <= 100.0f))
        return false;
    m_volume = volume;
    if (!m_playing || !m_library)
        return true;
    // The stored volume stays unscaled, so a changed category factor takes effect at the next
    // call. Volume 80 with a factor of 0.5 is sent as 40.
    float scaled = volume * CSoundManagerEx::GetCategoryFactor(m_category);
    if (!(scaled >= 0.0f))
        scaled = 0.0f;
    // Volume 100 with a factor of 1 is sent as 99.
    if (scaled > 99.0f)
        scaled = 99.0f;
    const int32_t level = int32_t(scaled);
    return (m_streamed ? m_library->SetSoundVolume(m_handle, level) : m_library->SetInstancesVolume(&m_wave, level)) !=
           0;
}

bool CSound::SetPan(int32_t pan)
{
    if (pan < -100 || pan > 100)
        return false;
    // Stored even when nothing plays; Start passes it on through SetPlayDefaults.
    m_pan = pan;
    if (!m_playing || !m_library)
        return true;
    return (m_streamed ? m_library->SetSoundPan(m_handle, pan) : m_library->SetInstancesPan(&m_wave, pan)) != 0;
}

// Affects running instances of a loaded wave only. For a stream or a silent sound it reports
// success and the stored value waits for the next start.
bool CSound::ApplyFrequency()
{
    if (!m_playing || m_streamed || !m_library)
        return true;
    return m_library->SetInstancesFrequency(&m_wave, m_frequency) != 0;
}

bool CSound::SetPitch(int32_t semitones)
{
    if (semitones < -5 || semitones > 5)
        return false;
    m_pitch = semitones;
    uint32_t rate = 0;
    // The pitch is relative to the recorded rate, not to the current frequency, so repeated calls
    // do not add up. A loaded wave knows its rate; a stream has to be asked while it is open.
    if (m_loaded) {
        rate = m_wave.format.nSamplesPerSec;
    } else if (m_streamed && m_playing && m_library) {
        SoundBufferInfo info;
        if (m_library->GetSoundBufferInfo(m_handle, &info))
            rate = info.format.nSamplesPerSec;
    }
    // Without a known rate the frequency stays as it is.
    if (rate == 0)
        return true;
    // One semitone is the twelfth root of two. At 22050 Hz, +5 gives 29433 and -5 gives 16518
    // after truncation.
    const double step = std::pow(2.0, 1.0 / 12.0);
    const double factor = semitones >= 0 ? std::pow(step, semitones) : 1.0 / std::pow(step, -semitones);
    m_frequency = int32_t(double(rate) * factor);
    return ApplyFrequency();
}

bool CSound::SetFrequency(int32_t hertz)
{
    if (hertz < 1 || hertz > 44100)
        return false;
    m_frequency = hertz;
    return ApplyFrequency();
}

// Reads the format of what is playing now. On success both outputs are nonzero, which GetLength
// and GetPlayPositionMs rely on when dividing. dataBytes may be null if the size is not wanted.
bool CSound::PlayingFormat(uint32_t& blockBytes, uint32_t& rate, uint32_t* dataBytes)
{
    if (!m_library)
        return false;
    SoundBufferInfo info;
    if (m_streamed) {
        if (!m_library->GetSoundBufferInfo(m_handle, &info))
            return false;
        // A stream reports its data size through a separate query; for a loaded wave the size of
        // the instance's buffer is used.
        if (dataBytes && !m_library->GetSoundDataSize(m_handle, dataBytes))
            return false;
    } else {
        if (!m_library->GetBufferInfoByIndex(m_instanceIndex, &info))
            return false;
        if (dataBytes)
            *dataBytes = info.caps.dwBufferBytes;
    }
    // Bytes in one sample frame: 16-bit stereo gives 2 * 2 = 4. Formats under 8 bits a sample give
    // 0 and are refused below.
    blockBytes = uint32_t(info.format.nChannels) * (info.format.wBitsPerSample / 8u);
    rate = info.format.nSamplesPerSec;
    return blockBytes != 0 && rate != 0;
}

bool CSound::SetPlayPosition(int32_t milliseconds)
{
    // Streams are not moved, yet the call reports success.
    if (m_streamed)
        return true;
    if (!m_library || !m_loaded || milliseconds < 0)
        return false;
    const uint32_t blockBytes = uint32_t(m_wave.format.nChannels) * (m_wave.format.wBitsPerSample / 8u);
    const uint32_t rate = m_wave.format.nSamplesPerSec;
    if (blockBytes == 0 || rate == 0)
        return false;
    // Computed in floating point because the product can exceed 32 bits. At 22050 Hz with 4-byte
    // frames, 5 ms is byte 441, which is then lowered to 440.
    const double bytes = double(blockBytes) * double(rate) * double(milliseconds) * 0.001;
    // A position inside a sample frame would swap channels or bytes.
    uint64_t position = uint64_t(bytes);
    position -= position % blockBytes;
    // The library takes a 32-bit offset, so a larger one is refused before the cast could wrap it.
    if (position > UINT32_MAX)
        return false;
    return m_library->SetInstancesPosition(&m_wave, uint32_t(position)) != 0;
}

bool CSound::Update3D(Sound3DParams* params)
{
    // With nothing playing there is nothing to move, so even null params succeed.
    if (!m_playing)
        return true;
    if (!m_library || !params)
        return false;
    return (m_streamed ? m_library->Apply3DParamsToSound(m_handle, params)
                       : m_library->Apply3DParamsToWave(&m_wave, params)) != 0;
}

// In seconds, while GetPlayPositionMs uses milliseconds. It is 0 unless the sound is playing, as
// the size is taken from the live buffer or stream.
double CSound::GetLength()
{
    if (!m_playing)
        return 0.0;
    uint32_t blockBytes = 0, rate = 0, bytes = 0;
    if (!PlayingFormat(blockBytes, rate, &bytes))
        return 0.0;
    // A partial frame at the end is dropped. 176400 bytes in 4-byte frames are 44100 frames, one
    // second at 44100 Hz.
    const uint32_t frames = bytes / blockBytes;
    return double(frames) / double(rate);
}

double CSound::GetPlayPositionMs()
{
    // Streams report 0, the same value as a sound at its start or one that is not playing.
    if (m_streamed || !m_playing || !m_library)
        return 0.0;
    uint32_t blockBytes = 0, rate = 0;
    if (!PlayingFormat(blockBytes, rate, nullptr))
        return 0.0;
    uint32_t cursor = 0;
    if (!m_library->GetPositionByIndex(m_instanceIndex, &cursor))
        return 0.0;
    // The cursor counts bytes: 88200 at 44100 Hz with 4-byte frames is 500 ms.
    return double(cursor) / (double(rate) * double(blockBytes)) * 1000.0;
}
