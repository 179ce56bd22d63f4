// Script functions of named sounds, category volumes and the menu screen's
// sounds.
#include "script/ScriptFunction.h"

#include "script/ScriptCore.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/Screen.h"

#include <string>

namespace {

// Looked up afresh at each script call, with nothing kept between calls, so a released manager or
// a changed core is seen at once. Null when either the manager or its core is absent.
CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

// One null test on this answer covers three absences: no manager, no core, no sound manager.
CSoundManagerEx* Sounds()
{
    CScriptCore* core = Core();
    return core ? core->GetSoundManager() : nullptr;
}

// 0 to 100, read as unsigned: a negative value is out of range too.
bool IsPercent(int32_t value) { return uint32_t(value) <= 100; }
// The same unsigned reading: 0 and 1 pass, while -1 becomes 4294967295 and is refused.
bool IsFlag(int32_t value) { return uint32_t(value) <= 1; }
// -1 is the lowest count let through, and there is no upper limit here. What -1 or 0 does is left
// to the sound manager.
bool IsLoopCount(int32_t loops) { return loops >= -1; }

// A script sees the same -1 for a refused argument as for an operation the sound manager answered
// false to, so it cannot tell the two apart.
int32_t Answer(bool done) { return done ? 0 : -1; }

// The manager's operation on a named sound; -1 for a nil name, a value out of
// range or no sound manager.
template <typename Operation>
int32_t OnSound(const char* name, bool valuesInRange, Operation operation)
{
    // The name is tested before the std::string below is built from it, because a string cannot be
    // built from a null pointer.
    CSoundManagerEx* sounds = name && valuesInRange ? Sounds() : nullptr;
    // The operation runs before this returns, which is why the callers' lambdas may capture their
    // parameters by reference.
    return sounds ? Answer(operation(*sounds, std::string(name))) : -1;
}

// Named sounds go straight to the sound manager, but a category volume goes through the core,
// whose setter is passed as a member pointer.
int32_t SetCategory(int32_t volume, void (CScriptCore::*set)(int32_t))
{
    // Sounds() is called only as a test. A non-null answer also means there is a core, so the call
    // below needs no check of its own.
    if (!IsPercent(volume) || !Sounds())
        return -1;
    (Core()->*set)(volume);
    // The setter returns nothing: 0 means that it was called, not that the volume is known to have
    // changed.
    return 0;
}

// The getters are static members, hence the plain function pointer. They need no object, yet are
// called only while a sound manager exists; without one the answer is -1.0.
double CategoryVolume(float (*get)())
{
    return Sounds() ? double(get()) : -1.0;
}

// Counterpart of OnSound for the menu screen. It needs a core with a menu but no sound manager,
// and the operation's result is not reported: 0 says only that there was a menu to act on.
template <typename Operation>
int32_t OnMenu(Operation operation)
{
    CScriptCore* core = Core();
    CScreen* menu = core ? core->GetMenuScreen() : nullptr;
    if (!menu)
        return -1;
    operation(*menu);
    return 0;
}

}  // namespace

int32_t CScriptFunction::CreateSnd(const char* name, const char* file, int32_t autoDestroy, int32_t category)
{
    // The file is part of the range test, so a nil file gives -1 before the lambda can use it. The
    // category is not checked at this level.
    return OnSound(name, file && IsFlag(autoDestroy), [&](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.CreateSound(sound, file, category, autoDestroy == 1, true);
    });
}

// Positional sounds cannot be streamed: categories 0 to 2 only.
int32_t CScriptFunction::CreateStream(const char* name, const char* file, int32_t autoDestroy, int32_t category)
{
    const bool inRange = IsFlag(autoDestroy) && uint32_t(category) <= 2;
    return OnSound(name, inRange, [&](CSoundManagerEx& sounds, const std::string& sound) {
        // A nil file does not fail here as it does in CreateSnd: it is passed on as an empty
        // string.
        return sounds.CreateStream(sound, file ? file : "", category, autoDestroy == 1);
    });
}

int32_t CScriptFunction::DestroySnd(const char* name)
{
    return OnSound(name, true, [](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.DestroySound(sound);
    });
}

int32_t CScriptFunction::PlaySnd(const char* name, int32_t loops)
{
    return OnSound(name, IsLoopCount(loops), [&](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.PlaySound(sound, loops, false);
    });
}

int32_t CScriptFunction::PlaySnd3dEntity(const char* name, int32_t loops, const char* itemKey, const char* animation)
{
    // Neither the item key nor the animation may be left out: nil for one of them gives -1 and
    // nothing is played.
    const bool inRange = IsLoopCount(loops) && itemKey && animation;
    return OnSound(name, inRange, [&](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.PlaySound3DEntity(sound, loops, itemKey, animation);
    });
}

int32_t CScriptFunction::StopSnd(const char* name)
{
    return OnSound(name, true, [](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.StopSound(sound);
    });
}

int32_t CScriptFunction::PauseSound(const char* name)
{
    return OnSound(name, true, [](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.PauseSound(sound);
    });
}

int32_t CScriptFunction::ResumeSnd(const char* name)
{
    return OnSound(name, true, [](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.ResumeSound(sound);
    });
}

int32_t CScriptFunction::FadeInSnd(const char* name, int32_t time, int32_t from, int32_t to, int32_t loops)
{
    // Each end of the fade is checked alone and the two are not compared, so 20 to 80 and 80 to 20
    // both pass.
    const bool inRange = IsPercent(from) && IsPercent(to) && IsLoopCount(loops);
    return OnSound(name, inRange, [&](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.FadeInSound(sound, uint32_t(time), uint32_t(from), uint32_t(to), loops);
    });
}

int32_t CScriptFunction::FadeOutSnd(const char* name, int32_t time, int32_t from, int32_t to)
{
    return OnSound(name, IsPercent(from) && IsPercent(to), [&](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.FadeOutSound(sound, uint32_t(time), uint32_t(from), uint32_t(to));
    });
}

int32_t CScriptFunction::SetVolumeSnd(const char* name, int32_t volume)
{
    return OnSound(name, IsPercent(volume), [&](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.SetSoundVolume(sound, uint32_t(volume));
    });
}

int32_t CScriptFunction::SetFrequencySnd(const char* name, int32_t frequency)
{
    // Both ends are included: 1 and 44100 pass, 0 and 44101 give -1.
    const bool inRange = frequency >= 1 && frequency <= 44100;
    return OnSound(name, inRange, [&](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.SetSoundFrequency(sound, frequency);
    });
}

int32_t CScriptFunction::SetPanSnd(const char* name, int32_t panning)
{
    // Panning shares the 0 to 100 scale of the volumes, so scripts have no negative side to pass.
    return OnSound(name, IsPercent(panning), [&](CSoundManagerEx& sounds, const std::string& sound) {
        return sounds.SetSoundPanning(sound, panning);
    });
}

int32_t CScriptFunction::SetVolumeSfx3d(int32_t volume) { return SetCategory(volume, &CScriptCore::SetVolumeSfx3d); }

int32_t CScriptFunction::SetVolumeSfx(int32_t volume) { return SetCategory(volume, &CScriptCore::SetVolumeSfx); }

int32_t CScriptFunction::SetVolumeVoice(int32_t volume) { return SetCategory(volume, &CScriptCore::SetVolumeVoice); }

int32_t CScriptFunction::SetVolumeAmbient(int32_t volume)
{
    return SetCategory(volume, &CScriptCore::SetVolumeAmbient);
}

double CScriptFunction::GetVolumeSfx() { return CategoryVolume(&CSoundManagerEx::GetSfxVolume); }

double CScriptFunction::GetVolumeSfx3d() { return CategoryVolume(&CSoundManagerEx::GetSfx3dVolume); }

double CScriptFunction::GetVolumeVoice() { return CategoryVolume(&CSoundManagerEx::GetVoiceVolume); }

double CScriptFunction::GetVolumeAmbient() { return CategoryVolume(&CSoundManagerEx::GetAmbientVolume); }

int32_t CScriptFunction::GetVolumeSnd(const char* name)
{
    // OnSound cannot serve here, as it reduces the result to 0 or -1 and the level itself must
    // come back. The null test on the name is therefore repeated by hand.
    CSoundManagerEx* sounds = name ? Sounds() : nullptr;
    return sounds ? sounds->GetSoundVolume(name) : -1;
}

int32_t CScriptFunction::GetPanSnd(const char* name)
{
    CSoundManagerEx* sounds = name ? Sounds() : nullptr;
    return sounds ? sounds->GetSoundPanning(name) : -1;
}

int32_t CScriptFunction::PauseSoundMenu(const char* name)
{
    return OnMenu([name](CScreen& menu) { menu.PauseSound(name); });
}

int32_t CScriptFunction::ResumeSoundMenu(const char* name)
{
    return OnMenu([name](CScreen& menu) { menu.ResumeSound(name); });
}
