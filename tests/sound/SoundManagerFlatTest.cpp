/*
 * Checks that the plain functions around the sound manager and the device objects only pass calls
 * on. For the manager, a table of steps runs on two equal scenes, one through the functions and
 * one through the methods; after each step the answers, last errors and error texts must agree.
 * For the device objects, both forms of a call go to the same object and the result codes are
 * compared. No expected values are written down except for null objects and the creation calls, so
 * a change in the manager's answers doesn't break these tests as long as both routes change
 * together.
 */
#include "sound/SoundManagerFlat.h"

#include "platform/DirectSound.h"
#include "sound/SoundManagerDeviceCalls.h"
#include "tests/support/NullAudio.h"
#include "tests/support/SoundLibraryFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Platform;
using TestSupport::CMemorySoundReader;
using TestSupport::CSoundLibraryFixture;

namespace {

// One library with a loaded wave playing on index 0 and a 3D block.
struct Scene {
    // Comes first because members are initialized in the order of declaration and manager below is
    // taken from it.
    CSoundLibraryFixture library;
    // 4410 mono frames at 22050 Hz, 200 ms.
    CMemorySoundReader reader{TestSupport::ConstantBytes(1, 4410, 500), 22050, 16, 1};
    SoundWave wave;
    Sound3DParams params;
    int32_t index = -1;
    CSoundManager* manager = &library.Manager();

    // Results aren't checked here. A failed play would leave index at -1 in both scenes alike.
    Scene()
    {
        library.Load(wave, reader);
        manager->GetDefault3DParams(&params);
        // Looped, so that the steps on a playing index don't depend on how far the 200 ms have
        // run.
        manager->PlaySound3DIndexed(&wave, &params, InstanceFlag::kLoop, &index);
    }
    // The body runs before the members are destroyed, so manager and wave are both still there.
    // The steps have closed the manager by then, but freeing a wave needs no open device.
    ~Scene() { manager->FreeWave(&wave); }
};

struct Step {
    const char* name;
    // Answers are widened to int64_t so that one type holds them all. Pointers are reduced to
    // whether they are null, because the two scenes have devices of their own and the addresses
    // would differ.
    std::function<int64_t(Scene&)> flat;
    std::function<int64_t(Scene&)> direct;
};

}  // namespace

TEST(SoundManagerFlat, EachWrapperAnswersWhatTheManagerAnswers)
{
    // Both this and info are filled through the lambdas that capture them by reference, so they
    // have to outlive the table.
    uint32_t u = 0;
    SoundBufferInfo info;
    // The order matters, as each step works on what the earlier ones left. Opening again must meet
    // an open manager; GetLastErrorDetail follows the refused volume of 101; resuming needs the
    // pause before it; IsPlayingByIndex is asked after the stop; and GetLastInstanceIndex reads
    // the index PlaySound2D has just used. Close comes at the end because the steps above need the
    // device, and the second Close checks the refusal. A new step belongs where the state it needs
    // exists, and must do the same thing in both columns.
    const Step kSteps[] = {
        {"GetDeviceCount", [](Scene& s) { return Snd_GetDeviceCount(s.manager); },
         [](Scene& s) { return s.manager->GetDeviceCount(); }},
        {"GetDevice", [](Scene& s) { return int64_t(Snd_GetDevice(s.manager, 99) != nullptr); },
         [](Scene& s) { return int64_t(s.manager->GetDevice(99) != nullptr); }},
        {"SetCooperativeLevel", [](Scene& s) { return Snd_SetCooperativeLevel(s.manager, nullptr, 3); },
         [](Scene& s) { return s.manager->SetCooperativeLevel(nullptr, 3); }},
        {"GetSpeakerConfig", [&](Scene& s) { return Snd_GetSpeakerConfig(s.manager, &u) * 1000 + u; },
         [&](Scene& s) { return s.manager->GetSpeakerConfig(&u) * 1000 + u; }},
        {"Open twice", [](Scene& s) { return Snd_Open(s.manager, nullptr, s.library.NullDevice(), 0x2); },
         [](Scene& s) { return s.manager->Open(nullptr, s.library.NullDevice(), 0x2); }},
        {"GetLastError", [](Scene& s) { return Snd_GetLastError(s.manager); },
         [](Scene& s) { return s.manager->GetLastError(); }},
        {"SetPlayDefaults", [](Scene& s) { return Snd_SetPlayDefaults(s.manager, 10, 90, 0, 0); },
         [](Scene& s) { return s.manager->SetPlayDefaults(10, 90, 0, 0); }},
        {"SetStreamSegments", [](Scene& s) { return Snd_SetStreamSegments(s.manager, 16, 4096); },
         [](Scene& s) { return s.manager->SetStreamSegments(16, 4096); }},
        {"IsWavePlaying", [](Scene& s) { return Snd_IsWavePlaying(s.manager, &s.wave); },
         [](Scene& s) { return s.manager->IsWavePlaying(&s.wave); }},
        {"SetInstancesVolume 101", [](Scene& s) { return Snd_SetInstancesVolume(s.manager, &s.wave, 101); },
         [](Scene& s) { return s.manager->SetInstancesVolume(&s.wave, 101); }},
        {"GetLastErrorDetail", [](Scene& s) { return Snd_GetLastErrorDetail(s.manager); },
         [](Scene& s) { return s.manager->GetLastErrorDetail(); }},
        {"SetVolumeByIndex", [](Scene& s) { return Snd_SetVolumeByIndex(s.manager, s.index, 40); },
         [](Scene& s) { return s.manager->SetVolumeByIndex(s.index, 40); }},
        {"GetPositionByIndex", [&](Scene& s) { return Snd_GetPositionByIndex(s.manager, s.index, &u) * 100000 + u; },
         [&](Scene& s) { return s.manager->GetPositionByIndex(s.index, &u) * 100000 + u; }},
        {"GetBufferInfoByIndex",
         [&](Scene& s) { return Snd_GetBufferInfoByIndex(s.manager, s.index, &info) * 100000 + info.caps.dwBufferBytes; },
         [&](Scene& s) { return s.manager->GetBufferInfoByIndex(s.index, &info) * 100000 + info.caps.dwBufferBytes; }},
        {"PauseByIndex", [](Scene& s) { return Snd_PauseByIndex(s.manager, s.index); },
         [](Scene& s) { return s.manager->PauseByIndex(s.index); }},
        {"ResumeByIndex", [](Scene& s) { return Snd_ResumeByIndex(s.manager, s.index); },
         [](Scene& s) { return s.manager->ResumeByIndex(s.index); }},
        {"Set3DPosition", [](Scene& s) { return Snd_Set3DPosition(s.manager, &s.params, 1, 2, 3); },
         [](Scene& s) { return s.manager->Set3DPosition(&s.params, 1, 2, 3); }},
        {"Apply3DParamsByIndex", [](Scene& s) { return Snd_Apply3DParamsByIndex(s.manager, s.index, &s.params); },
         [](Scene& s) { return s.manager->Apply3DParamsByIndex(s.index, &s.params); }},
        {"SetListenerPositionV", [](Scene& s) { return Snd_SetListenerPositionV(s.manager, D3DVECTOR{0, 0, 1}); },
         [](Scene& s) { return s.manager->SetListenerPosition(D3DVECTOR{0, 0, 1}); }},
        {"Commit3D", [](Scene& s) { return Snd_Commit3D(s.manager); }, [](Scene& s) { return s.manager->Commit3D(); }},
        {"GetEAXLevel", [](Scene& s) { return Snd_GetEAXLevel(s.manager); },
         [](Scene& s) { return s.manager->GetEAXLevel(); }},
        {"SetReverbMixByIndex", [](Scene& s) { return Snd_SetReverbMixByIndex(s.manager, s.index, 0.5f); },
         [](Scene& s) { return s.manager->SetReverbMixByIndex(s.index, 0.5f); }},
        {"StopByIndex", [](Scene& s) { return Snd_StopByIndex(s.manager, s.index); },
         [](Scene& s) { return s.manager->StopByIndex(s.index); }},
        {"IsPlayingByIndex after the stop", [](Scene& s) { return Snd_IsPlayingByIndex(s.manager, s.index); },
         [](Scene& s) { return s.manager->IsPlayingByIndex(s.index); }},
        {"PlaySound2D", [](Scene& s) { return Snd_PlaySound2D(s.manager, &s.wave, 0); },
         [](Scene& s) { return s.manager->PlaySound2D(&s.wave, 0); }},
        {"GetLastInstanceIndex", [](Scene& s) { return Snd_GetLastInstanceIndex(s.manager); },
         [](Scene& s) { return s.manager->GetLastInstanceIndex(); }},
        {"UpdateNotifications", [](Scene& s) { return Snd_UpdateNotifications(s.manager); },
         [](Scene& s) { return s.manager->UpdateNotifications(); }},
        {"ReleaseSound of nothing", [](Scene& s) { return Snd_ReleaseSound(s.manager, nullptr); },
         [](Scene& s) { return s.manager->ReleaseSound(nullptr); }},
        {"GetBufferBytes", [](Scene& s) { return Snd_GetBufferBytes(s.manager); },
         [](Scene& s) { return s.manager->GetBufferBytes(); }},
        {"Close", [](Scene& s) { return Snd_Close(s.manager); }, [](Scene& s) { return s.manager->Close(); }},
        {"Close again", [](Scene& s) { return Snd_Close(s.manager); }, [](Scene& s) { return s.manager->Close(); }},
    };
    // The lambdas take the scene as a parameter, so one table serves both. The two must start
    // equal and go through the same steps, or a difference would say nothing about the wrappers.
    Scene flat, direct;
    for (const Step& step : kSteps) {
        EXPECT_EQ(step.flat(flat), step.direct(direct)) << step.name;
        // Compared after each step and not just at the end, so the name printed is that of the
        // step where the two routes part.
        EXPECT_EQ(Snd_GetLastError(flat.manager), direct.manager->GetLastError()) << step.name;
        EXPECT_STREQ(Snd_GetLastErrorString(flat.manager), direct.manager->GetLastErrorString()) << step.name;
    }
    // A null manager answers 0 instead of being used.
    EXPECT_EQ(Snd_Close(nullptr), 0);
    // The caller owns what Snd_Create returns and gives it back with Snd_Destroy, which also takes
    // null.
    CSoundManager* made = Snd_Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Snd_InitializeVersion(made, CSoundManager::kVersion), 1);
    Snd_Destroy(made);
    Snd_Destroy(nullptr);
}

TEST(SoundManagerFlat, EachDeviceCallAnswersWhatTheStandInAnswers)
{
    TestSupport::CNullAudio audio;
    CDirectSoundDevice* device = audio.Device();
    // Mono, as DirectSound requires for a 3D buffer. The flags leave out pan control on purpose:
    // the table has a SetPan call that meets a buffer without it.
    CDirectSoundBuffer* buffer = audio.CreateBuffer(TestSupport::ConstantBytes(1, 441, 100), 22050, 16, 1,
                                                    DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D | DSBCAPS_CTRLPOSITIONNOTIFY);
    CDirectSound3DBuffer* buffer3D = nullptr;
    buffer->Query3DBuffer(&buffer3D);
    CDirectSound3DListener* listener = nullptr;
    audio.Primary()->QueryListener(&listener);
    CDirectSoundNotify* notify = nullptr;
    buffer->QueryNotify(&notify);
    CKsPropertySet* properties = nullptr;
    buffer->QueryPropertySet(&properties);
    uint32_t u = 0;
    int32_t i = 0;
    float f = 0;
    D3DVECTOR v;
    DSCAPS caps;
    // The result codes are stored when the table is built. Inside braces the initializers run from
    // left to right, so the forwarded call comes before the direct one.
    struct Call {
        const char* name;
        HRESULT forwarded, direct;
    };
    // Both calls of a row hit the same object, so a row may only hold a call that answers the same
    // when repeated. Several rows pass values outside DirectSound's ranges, such as volume 1 where
    // the maximum is 0 or rolloff 11 where it is 10, so that error codes are compared too. The
    // manager argument is null throughout; the answer depends on the object alone. The last row
    // has no direct side and names the code for a null object itself.
    const Call kCalls[] = {
        {"GetCaps", DS_GetCaps(nullptr, device, &caps), device->GetCaps(&caps)},
        {"Compact", DS_Compact(nullptr, device), device->Compact()},
        {"Initialize", DS_Initialize(nullptr, device, nullptr), device->Initialize(nullptr)},
        {"SetCooperativeLevel 9", DS_SetCooperativeLevel(nullptr, device, nullptr, 9),
         device->SetCooperativeLevel(nullptr, 9)},
        {"Buffer SetVolume", DSBuffer_SetVolume(nullptr, buffer, -600), buffer->SetVolume(-600)},
        {"Buffer SetVolume out of range", DSBuffer_SetVolume(nullptr, buffer, 1), buffer->SetVolume(1)},
        {"Buffer SetPan without the control", DSBuffer_SetPan(nullptr, buffer, 0), buffer->SetPan(0)},
        {"Buffer GetVolume", DSBuffer_GetVolume(nullptr, buffer, &i), buffer->GetVolume(&i)},
        {"Buffer SetFormat", DSBuffer_SetFormat(nullptr, buffer, nullptr), buffer->SetFormat(nullptr)},
        {"Buffer Restore", DSBuffer_Restore(nullptr, buffer), buffer->Restore()},
        {"3D SetMode 7", DS3DBuffer_SetMode(nullptr, buffer3D, 7, 0), buffer3D->SetMode(7, 0)},
        {"3D GetMaxDistance", DS3DBuffer_GetMaxDistance(nullptr, buffer3D, &f), buffer3D->GetMaxDistance(&f)},
        {"3D SetPosition deferred", DS3DBuffer_SetPosition(nullptr, buffer3D, 1, 2, 3, 1),
         buffer3D->SetPosition(1, 2, 3, 1)},
        {"Listener GetPosition", DSListener_GetPosition(nullptr, listener, &v), listener->GetPosition(&v)},
        {"Listener SetRolloffFactor 11", DSListener_SetRolloffFactor(nullptr, listener, 11, 0),
         listener->SetRolloffFactor(11, 0)},
        {"Listener Commit", DSListener_CommitDeferredSettings(nullptr, listener), listener->CommitDeferredSettings()},
        {"Notify none", DSNotify_SetNotificationPositions(nullptr, notify, 1, nullptr),
         notify->SetNotificationPositions(1, nullptr)},
        {"Property QuerySupport", KsPropertySet_QuerySupport(nullptr, properties, DSPROPSETID_EAX_ReverbProperties, 0, &u),
         properties->QuerySupport(DSPROPSETID_EAX_ReverbProperties, 0, &u)},
        {"Property Set", KsPropertySet_Set(nullptr, properties, DSPROPSETID_EAX_ReverbProperties, 0, nullptr, 0, &f, 4),
         properties->Set(DSPROPSETID_EAX_ReverbProperties, 0, nullptr, 0, &f, 4)},
        {"null object", DSBuffer_Stop(nullptr, nullptr), DSERR_INVALIDPARAM},
    };
    for (const Call& call : kCalls)
        EXPECT_EQ(call.forwarded, call.direct) << call.name;

    CDirectSoundCapture* capture = nullptr;
    // Stops the test on failure, since the calls below go through the pointer.
    ASSERT_EQ(DirectSoundCaptureCreate(&kNullAudioDevice, &capture, nullptr), DS_OK);
    DSCCAPS captureCaps;
    EXPECT_EQ(DSCapture_GetCaps(nullptr, capture, &captureCaps), capture->GetCaps(&captureCaps));
    // Without a description no buffer can be made; what is compared is the code of the refusal.
    EXPECT_EQ(DSCapture_CreateCaptureBuffer(nullptr, capture, nullptr, nullptr, nullptr),
              capture->CreateCaptureBuffer(nullptr, nullptr, nullptr));
    capture->Release();
    // Each interface asked from the buffer or the primary buffer holds its own reference and is
    // released separately, the buffer itself last.
    properties->Release();
    notify->Release();
    listener->Release();
    buffer3D->Release();
    buffer->Release();
}
