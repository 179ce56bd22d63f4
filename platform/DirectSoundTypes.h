/*
 * Plain data passed between callers and the audio classes: a caller fills a description or
 * parameter record, and the sign of a result code tells failure from success. The size fields are
 * preset to fixed record sizes, and the buffer descriptions and the 3D records each take their
 * leading fields from a common base. Capability and status flags are single bits to be combined,
 * while cooperative levels and 3D modes are plain choices. The records own nothing: their pointers
 * are raw and free nothing.
 */
#pragma once
// The records, flags and result codes of the DirectSound-shaped audio
// stand-in, with DirectSound's own values and layouts.
#include <cstdint>

namespace Platform {

using HRESULT = int32_t;

// The fields take 4 + 2 + 2 + 8 = 16 bytes, with no padding between them.
struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
};
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

constexpr HRESULT DS_OK = 0;
constexpr HRESULT S_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = HRESULT(0x8878000A);
constexpr HRESULT DSERR_CONTROLUNAVAIL = HRESULT(0x8878001E);
constexpr HRESULT DSERR_INVALIDPARAM = HRESULT(0x80070057);
constexpr HRESULT DSERR_INVALIDCALL = HRESULT(0x88780032);
constexpr HRESULT DSERR_GENERIC = HRESULT(0x80004005);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = HRESULT(0x88780046);
constexpr HRESULT DSERR_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT DSERR_BADFORMAT = HRESULT(0x88780064);
constexpr HRESULT DSERR_UNSUPPORTED = HRESULT(0x80004001);
constexpr HRESULT DSERR_NODRIVER = HRESULT(0x88780078);
constexpr HRESULT DSERR_ALREADYINITIALIZED = HRESULT(0x88780082);
constexpr HRESULT DSERR_BUFFERLOST = HRESULT(0x88780096);
constexpr HRESULT DSERR_NOINTERFACE = HRESULT(0x80004002);
// The same value as DSERR_UNSUPPORTED, so a caller cannot tell the two apart and one switch cannot
// have a case for both.
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
constexpr HRESULT E_PROP_ID_UNSUPPORTED = HRESULT(0x80070490);

// Failure codes have the top bit set, which the signed 32-bit type turns negative: 0x80004005
// becomes -2147467259. Zero and positive codes count as success.
inline bool Failed(HRESULT result) { return result < 0; }

constexpr uint16_t WAVE_FORMAT_PCM = 1;

// For PCM, nBlockAlign is nChannels * wBitsPerSample / 8 and nAvgBytesPerSec is nSamplesPerSec *
// nBlockAlign: 16-bit stereo at 44100 Hz gives 4 and 176400. The fields end at byte 18, and
// alignment rounds sizeof up to 20.
struct WAVEFORMATEX {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

// Buffer capabilities and creation flags.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr uint32_t DSBCAPS_STATIC = 0x00000002;
constexpr uint32_t DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr uint32_t DSBCAPS_CTRL3D = 0x00000010;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x00000040;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr uint32_t DSBCAPS_STICKYFOCUS = 0x00004000;
constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr uint32_t DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;

// What playback and capture buffer descriptions share.
struct BufferDescription {
    // 36 counts four 32-bit fields, a four-byte pointer and the 16-byte GUID of DSBUFFERDESC. It
    // is a constant, not sizeof, which comes out larger where pointers take eight bytes.
    uint32_t dwSize = 36;
    uint32_t dwFlags = 0;
    uint32_t dwBufferBytes = 0;
    uint32_t dwReserved = 0;
    WAVEFORMATEX* lpwfxFormat = nullptr;
};

struct DSBUFFERDESC : BufferDescription {
    GUID guid3DAlgorithm;
};

struct DSBCAPS {
    // Five 32-bit fields make 20 bytes; a field added here must change the number too.
    uint32_t dwSize = 20;
    uint32_t dwFlags = 0;
    uint32_t dwBufferBytes = 0;
    uint32_t dwUnlockTransferRate = 0;
    uint32_t dwPlayCpuOverhead = 0;
};

struct DSCAPS {
    // 24 fields of four bytes: 24 * 4 = 96.
    uint32_t dwSize = 96;
    uint32_t dwFlags = 0;
    uint32_t dwMinSecondarySampleRate = 0;
    uint32_t dwMaxSecondarySampleRate = 0;
    uint32_t dwPrimaryBuffers = 0;
    uint32_t dwMaxHwMixingAllBuffers = 0;
    uint32_t dwMaxHwMixingStaticBuffers = 0;
    uint32_t dwMaxHwMixingStreamingBuffers = 0;
    uint32_t dwFreeHwMixingAllBuffers = 0;
    uint32_t dwFreeHwMixingStaticBuffers = 0;
    uint32_t dwFreeHwMixingStreamingBuffers = 0;
    uint32_t dwMaxHw3DAllBuffers = 0;
    uint32_t dwMaxHw3DStaticBuffers = 0;
    uint32_t dwMaxHw3DStreamingBuffers = 0;
    uint32_t dwFreeHw3DAllBuffers = 0;
    uint32_t dwFreeHw3DStaticBuffers = 0;
    uint32_t dwFreeHw3DStreamingBuffers = 0;
    uint32_t dwTotalHwMemBytes = 0;
    uint32_t dwFreeHwMemBytes = 0;
    uint32_t dwMaxContigFreeHwMemBytes = 0;
    uint32_t dwUnlockTransferRateHwBuffers = 0;
    uint32_t dwPlayCpuOverheadSwBuffers = 0;
    uint32_t dwReserved1 = 0;
    uint32_t dwReserved2 = 0;
};
constexpr uint32_t DSCAPS_PRIMARYMONO = 0x1;
constexpr uint32_t DSCAPS_PRIMARYSTEREO = 0x2;
constexpr uint32_t DSCAPS_PRIMARY8BIT = 0x4;
constexpr uint32_t DSCAPS_PRIMARY16BIT = 0x8;
constexpr uint32_t DSCAPS_CONTINUOUSRATE = 0x10;
constexpr uint32_t DSCAPS_EMULDRIVER = 0x20;
constexpr uint32_t DSCAPS_SECONDARYMONO = 0x100;
constexpr uint32_t DSCAPS_SECONDARYSTEREO = 0x200;
constexpr uint32_t DSCAPS_SECONDARY8BIT = 0x400;
constexpr uint32_t DSCAPS_SECONDARY16BIT = 0x800;

// Levels, not bits: DSSCL_EXCLUSIVE is 3, which is also 1 | 2, so test them by comparison and
// never with a mask.
constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;
constexpr uint32_t DSSCL_EXCLUSIVE = 3;
constexpr uint32_t DSSCL_WRITEPRIMARY = 4;

constexpr uint32_t DSSPEAKER_STEREO = 4;
constexpr uint32_t DSSPEAKER_GEOMETRY_WIDE = 20;
// The speaker word: configuration in the low byte, geometry in the next.
constexpr uint32_t DSSPEAKER_COMBINED(uint32_t config, uint32_t geometry) { return (config & 0xFF) | ((geometry & 0xFF) << 16); }

constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x2;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr uint32_t DSBSTATUS_LOCSOFTWARE = 0x10;
constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

// Volume and pan count hundredths of a decibel, so -10000 is -100 dB. The volume maximum is 0
// because a buffer can only be attenuated, not amplified.
constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;
// Asks for the rate of the buffer's own format. It lies below DSBFREQUENCY_MIN, so a range check
// must let it through first.
constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 100000;
constexpr uint32_t DSBSIZE_MIN = 4;
constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

// 3D.
struct D3DVECTOR {
    float x = 0, y = 0, z = 0;
};

constexpr uint32_t DS3DMODE_NORMAL = 0;
constexpr uint32_t DS3DMODE_HEADRELATIVE = 1;
constexpr uint32_t DS3DMODE_DISABLE = 2;
// Deferred 3D changes wait until the listener commits them, which lets several take effect
// together.
constexpr uint32_t DS3D_IMMEDIATE = 0;
constexpr uint32_t DS3D_DEFERRED = 1;
constexpr uint32_t DS3D_DEFAULTCONEANGLE = 360;
constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;

// What the 3D records of a sound and of the listener begin with.
struct Moving3D {
    // One size serves both derived records: the 28 bytes here are followed by 36 more in
    // DS3DBUFFER and by 36 in DS3DLISTENER.
    uint32_t dwSize = 64;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
};

struct DS3DBUFFER : Moving3D {
    // With both cones at the full circle no listener is ever outside them, so a sound is not
    // directional until these are narrowed.
    uint32_t dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    uint32_t dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    D3DVECTOR vConeOrientation{0, 0, 1};
    int32_t lConeOutsideVolume = 0;
    float flMinDistance = DS3D_DEFAULTMINDISTANCE;
    float flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    uint32_t dwMode = DS3DMODE_NORMAL;
};

struct DS3DLISTENER : Moving3D {
    // Front along +z and top along +y: the two vectors must stay at right angles to describe an
    // orientation.
    D3DVECTOR vOrientFront{0, 0, 1};
    D3DVECTOR vOrientTop{0, 1, 0};
    float flDistanceFactor = 1.0f;
    float flRolloffFactor = 1.0f;
    float flDopplerFactor = 1.0f;
};

// Position notifications.
class CEvent;
struct DSBPOSITIONNOTIFY {
    uint32_t dwOffset = 0;
    // A raw pointer: the record does not keep the event alive.
    CEvent* hEventNotify = nullptr;
};
// Larger than DSBSIZE_MAX, so it cannot be mistaken for a real offset into a buffer.
constexpr uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFF;

// Capture.
struct DSCBUFFERDESC : BufferDescription {};
struct DSCCAPS {
    uint32_t dwSize = 16;
    uint32_t dwFlags = 0;
    uint32_t dwFormats = 0;
    uint32_t dwChannels = 0;
};
struct DSCBCAPS {
    uint32_t dwSize = 16;
    uint32_t dwFlags = 0;
    uint32_t dwBufferBytes = 0;
    uint32_t dwReserved = 0;
};
constexpr uint32_t DSCBSTART_LOOPING = 0x1;
constexpr uint32_t DSCBSTATUS_CAPTURING = 0x1;
// Not the bit that playback uses: there looping is 0x4, and 0x2 means a lost buffer. Test a status
// word only with the constants of its own kind.
constexpr uint32_t DSCBSTATUS_LOOPING = 0x2;
constexpr uint32_t WAVE_FORMAT_2S16 = 0x800;

// Property sets: the reverb sets are known by id; none is supported here.
constexpr uint32_t KSPROPERTY_SUPPORT_GET = 1;
constexpr uint32_t KSPROPERTY_SUPPORT_SET = 2;
// The two reverb ids differ only in the last digit of Data1, so a comparison must take in the
// whole field.
constexpr GUID DSPROPSETID_EAX_ReverbProperties{0x4a4e6fc1, 0xc341, 0x11d1, {0xb7, 0x3a, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID DSPROPSETID_EAXBUFFER_ReverbProperties{0x4a4e6fc0, 0xc341, 0x11d1, {0xb7, 0x3a, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr uint32_t DSPROPERTY_EAX_ALL = 0;
constexpr uint32_t DSPROPERTY_EAXBUFFER_REVERBMIX = 1;

}  // namespace Platform
