#pragma once
// The entry points of the audio stand-in: the device list, device creation,
// capture, and the audio module's version. The list holds the system's
// default output (through SDL), SDL's named outputs, and always, last, the
// null device, so a machine without sound still has a device.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DirectSoundTypes.h"

namespace Platform {

class CDirectSoundDevice;
class CDirectSoundCapture;

// The null device: plays into nothing on the clock (a virtual clock when one
// is installed).
constexpr GUID kNullAudioDevice{0x4E554C4C, 0x4155, 0x4449, {'O', 'D', 'E', 'V', 'I', 'C', 'E', 0}};
constexpr const char* kNullAudioDeviceDescription = "Null audio device";

// guid is null for the primary (default) device. Answer false to stop.
using DSENUMCALLBACKA = bool (*)(const GUID* guid, const char* description, const char* module, void* context);
HRESULT DirectSoundEnumerateA(DSENUMCALLBACKA callback, void* context);
// guid null: the default device (SDL's default output, else the null device;
// the null device while a virtual clock is installed).
HRESULT DirectSoundCreate(const GUID* guid, CDirectSoundDevice** device, void* outer);

// guid null: SDL's default capture device when there is one, else the null
// capture device, which records the injected samples, then silence.
HRESULT DirectSoundCaptureCreate(const GUID* guid, CDirectSoundCapture** capture, void* outer);
void InjectCaptureSamples(const void* bytes, size_t count);
void ClearCaptureSamples();

// The SDL audio driver the devices play through; empty when SDL has none
// (SDL_AUDIODRIVER names a driver SDL lacks, or no driver starts), and then
// the null device plays.
std::string GetAudioDriverName();
// Whether SDL has an audio driver of that name (any case).
bool HasAudioDriver(const std::string& name);

// The audio module's file version ("major.minor.build.revision"); empty when
// no audio module is installed.
std::string GetDirectSoundFileVersion();

// Tests: extra devices listed after the real ones that cannot be created, and
// another module version (a null text restores the real one).
void SetFailingAudioDevicesForTests(std::vector<std::string> descriptions);
void SetDirectSoundFileVersionForTests(const char* version);

}  // namespace Platform
