/*
 * Keeps a set of named sounds, makes them as loaded sounds or streams, and runs their playback,
 * fades, volumes and end notices. Most calls look a name up and forward to its CSound. Update,
 * given a clock in milliseconds, restarts or ends the sounds the library has finished, then
 * advances the fades and moves the 3D listener to the camera. The sounds, a serial number per name
 * and the fades, which point at sounds without owning them, must stay in step. Notified scripts
 * may change them, so notifying code works on copied names and compares serials before deleting.
 */
#include "sound/SoundManagerEx.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "core/level/Scene.h"
#include "framework/Frame.h"
#include "framework/Log.h"
#include "script/ScriptManager.h"
#include "sound/StaticSoundManager.h"

#include <cmath>
#include <limits>
#include <new>

namespace {

// Valid categories run from 0 to 3; IsCategory uses this to guard the factor lookup.
constexpr int32_t kCategories = 4;

bool IsCategory(int32_t category) { return category >= 0 && category < kCategories; }

void LogInvalid(const char* operation) { LogMessage("Erreur( CSoundManagerEx \\ %s ) : Argument invalide !\n", operation); }

}  // namespace

// Takes the library from GetStaticSoundManager and has no file manager, so Make hands a null one
// to the sounds of such a manager.
CSoundManagerEx::CSoundManagerEx() : CSoundManagerEx(GetStaticSoundManager(), nullptr) {}

// Both pointers are borrowed and nothing here frees them, so the library has to outlive the
// manager's use of it.
CSoundManagerEx::CSoundManagerEx(CSoundManager* library, CFileManager* files) : m_library(library), m_files(files) {}

CSoundManagerEx::~CSoundManagerEx() { DestroyAllSounds(); }

// A category outside 0 to 3 gets the neutral factor 1.0, so its sounds are left unscaled instead
// of reading past the table.
float CSoundManagerEx::GetCategoryFactor(int32_t category)
{
    return IsCategory(category) ? s_factor[category] : 1.0f;
}

// ---- Making and finding ------------------------------------------------------

bool CSoundManagerEx::Make(const std::string& name, const std::string& file, int32_t category, bool autoDestroy,
                           bool preload, bool streamed, const char* operation)
{
    // A taken name fails without a log line and leaves the existing sound as it was.
    if (m_sounds.contains(name))
        return false;
    // A stream can't do without a file. A plain sound with an empty file name goes on to Create,
    // whose result decides.
    if (streamed && file.empty()) {
        LogInvalid(operation);
        return false;
    }
    auto sound = std::unique_ptr<CSound>(new (std::nothrow) CSound());
    if (!sound) {
        LogMessage("Erreur( CSoundManagerEx \\ %s ) : Erreur d'allocation mémoire !\n", operation);
        return false;
    }
    // Set before creation, so that the file manager is in place when Create or CreateStream
    // receives the path.
    sound->SetFileManager(m_files);
    const bool made = streamed ? sound->CreateStream(file.c_str(), category, autoDestroy, m_library)
                               : sound->Create(file.c_str(), category, autoDestroy, preload, m_library);
    // The sound joins the map only once it has been made. On failure the unique_ptr frees it and
    // the name stays available.
    if (!made)
        return false;
    m_sounds.emplace(name, std::move(sound));
    // Each sound made gets a new serial, even under a reused name, which lets Delete tell a
    // replacement from the sound it was asked to remove.
    m_serials[name] = ++m_nextSerial;
    return true;
}

bool CSoundManagerEx::CreateSound(const std::string& name, const std::string& file, int32_t category,
                                  bool autoDestroy, bool preload)
{
    return Make(name, file, category, autoDestroy, preload, false, "CreateSound");
}

bool CSoundManagerEx::CreateStream(const std::string& name, const std::string& file, int32_t category,
                                   bool autoDestroy)
{
    // A stream has no preload choice, so the flag is passed as false and Make doesn't use it.
    return Make(name, file, category, autoDestroy, false, true, "CreateStream");
}

bool CSoundManagerEx::DestroySound(const std::string& name)
{
    if (name.empty()) {
        LogMessage("Erreur( CSoundManagerEx \\ DestroySound ) : Argument invalide( vide ) !\n");
        return false;
    }
    const auto found = m_sounds.find(name);
    if (found == m_sounds.end())
        return false;
    // The fades hold raw pointers. One left behind after the erase would make AdvanceFades use a
    // freed sound.
    RemoveFade(found->second.get());
    m_sounds.erase(found);
    m_serials.erase(name);
    return true;
}

// Answers 0 for a name without a sound.
uint64_t CSoundManagerEx::SerialOf(const std::string& name) const
{
    const auto found = m_serials.find(name);
    return found == m_serials.end() ? 0 : found->second;
}

// Deletes the sound only if it is still the one whose serial the caller read. If that was 7 and a
// script has since remade the name as 8, the new sound stays. The name must not be a reference to
// the map's own key, since it is read again after the map entry is gone.
void CSoundManagerEx::Delete(const std::string& name, uint64_t serial)
{
    const auto found = m_sounds.find(name);
    if (found == m_sounds.end() || SerialOf(name) != serial)
        return;  // a script already replaced or removed it
    RemoveFade(found->second.get());
    m_sounds.erase(found);
    m_serials.erase(name);
}

bool CSoundManagerEx::HasSound(const std::string& name) const { return m_sounds.contains(name); }

// The quiet lookup. The map keeps ownership, so the pointer is good only until the sound is
// erased.
CSound* CSoundManagerEx::Find(const std::string& name) const
{
    const auto found = m_sounds.find(name);
    return found == m_sounds.end() ? nullptr : found->second.get();
}

// Like Find, but an unknown name is logged, so use HasSound or Find where a missing sound is
// normal.
CSound* CSoundManagerEx::GetNameSnd(const std::string& name) const
{
    CSound* sound = Find(name);
    if (!sound)
        LogMessage("Erreur( CSoundManagerEx \\ GetNameSnd ) : Son introuvable : <%s> !\n", name.c_str());
    return sound;
}

bool CSoundManagerEx::IsSndPlaying(const std::string& name) const
{
    const CSound* sound = GetNameSnd(name);
    return sound && sound->IsPlaying();
}

template <typename Action>
bool CSoundManagerEx::OnSound(const std::string& name, Action action)
{
    // An unknown name is logged by GetNameSnd and gives false; otherwise the result is the
    // action's own.
    CSound* sound = GetNameSnd(name);
    return sound && action(*sound);
}

// ---- Playing -----------------------------------------------------------------

bool CSoundManagerEx::Play(const std::string& name, Sound3DParams* params, int32_t loops, bool libraryLoop,
                           const char*)
{
    CSound* sound = GetNameSnd(name);
    if (!sound)
        return false;
    // Without this a sound started again during a fade out would go on fading and be stopped by
    // AdvanceFades.
    CancelFade(sound);
    // -1 means endless, and lower counts are brought to it: -5 plays as -1.
    if (loops < -1)
        loops = -1;
    return params ? sound->Play3D(params, loops, libraryLoop) : sound->Play(loops, libraryLoop);
}

bool CSoundManagerEx::PlaySound(const std::string& name, int32_t loops, bool libraryLoop)
{
    return Play(name, nullptr, loops, libraryLoop, "PlaySound");
}

bool CSoundManagerEx::PlaySound(const std::string& name, Sound3DParams* params, int32_t loops, bool libraryLoop)
{
    // In Play a null pointer selects the flat, non-3D path, so the 3D form has to refuse it here.
    if (!params)
        return false;
    return Play(name, params, loops, libraryLoop, "PlaySound");
}

bool CSoundManagerEx::StopSound(const std::string& name)
{
    CSound* sound = GetNameSnd(name);
    if (!sound)
        return false;
    // Gives back the volume a fade down had taken, so the next play doesn't start half faded.
    CancelFade(sound);
    const bool stopped = sound->Stop();
    // The flag and the serial are read before the notice, because the script may destroy the sound
    // and leave the pointer dangling.
    const bool autoDestroy = sound->IsAutoDestroy();
    const uint64_t serial = SerialOf(name);
    NotifySoundStopped(name);
    if (autoDestroy)
        Delete(name, serial);  // unless the notified script removed or replaced it
    return stopped;
}

bool CSoundManagerEx::Update3DInfo(const std::string& name, Sound3DParams* params)
{
    return OnSound(name, [&](CSound& sound) { return sound.Update3D(params); });
}

bool CSoundManagerEx::PauseSound(const std::string& name)
{
    return OnSound(name, [](CSound& sound) { return sound.Pause(); });
}

bool CSoundManagerEx::ResumeSound(const std::string& name)
{
    return OnSound(name, [](CSound& sound) { return sound.Resume(); });
}

bool CSoundManagerEx::SetSoundPitch(const std::string& name, int32_t semitones)
{
    return OnSound(name, [&](CSound& sound) { return sound.SetPitch(semitones); });
}

bool CSoundManagerEx::SetSoundFrequency(const std::string& name, int32_t hertz)
{
    return OnSound(name, [&](CSound& sound) { return sound.SetFrequency(hertz); });
}

bool CSoundManagerEx::SetSoundPanning(const std::string& name, int32_t panning)
{
    return OnSound(name, [&](CSound& sound) { return sound.SetPan(panning); });
}

bool CSoundManagerEx::SetPlayPositionSnd(const std::string& name, int32_t milliseconds)
{
    return OnSound(name, [&](CSound& sound) { return sound.SetPlayPosition(milliseconds); });
}

bool CSoundManagerEx::SetSoundVolume(const std::string& name, uint32_t volume)
{
    return OnSound(name, [&](CSound& sound) { return sound.SetVolume(float(volume)); });
}

int32_t CSoundManagerEx::GetSoundVolume(const std::string& name) const
{
    const CSound* sound = GetNameSnd(name);
    // The fraction is dropped, so 79.6 reads as 79; -1 stands for an unknown name.
    return sound ? int32_t(sound->GetVolume()) : -1;
}

int32_t CSoundManagerEx::GetSoundPitch(const std::string& name) const
{
    const CSound* sound = GetNameSnd(name);
    // An unknown name also gives 0, the same answer as a sound whose pitch is 0.
    return sound ? sound->GetPitch() : 0;
}

int32_t CSoundManagerEx::GetSoundPanning(const std::string& name) const
{
    const CSound* sound = GetNameSnd(name);
    return sound ? sound->GetPan() : 0;
}

// ---- Fades ---------------------------------------------------------------------

void CSoundManagerEx::RemoveFade(const CSound* sound)
{
    // Compares addresses without touching the sound.
    std::erase_if(m_fades, [sound](const SoundFade& fade) { return fade.sound == sound; });
}

// A fade up that is cancelled leaves the volume where it had got to; only a falling one is undone.
void CSoundManagerEx::CancelFade(CSound* sound)
{
    for (const SoundFade& fade : m_fades)
        if (fade.sound == sound && fade.rate < 0.0f)
            sound->SetVolume(float(fade.start));  // a fade down gives its start volume back
    RemoveFade(sound);
}

bool CSoundManagerEx::FadeSound(const std::string& name, uint32_t duration, uint32_t start, uint32_t end)
{
    CSound* sound = GetNameSnd(name);
    if (!sound)
        return false;
    // Keeps one fade per sound. The old fade's volume needn't be restored, as the start volume is
    // set next.
    RemoveFade(sound);
    sound->SetVolume(float(start));
    // Widened to signed 64 bits because the unsigned difference would wrap when the end is below
    // the start. The factor 1000 turns the rate into volume units per second: 0 to 100 over 2000
    // ms gives 100000 / 2000 = 50.
    const float change = float((int64_t(end) - int64_t(start)) * 1000);
    float rate = 0.0f;
    // Dividing by a zero duration is avoided. An infinite rate passes the target after any
    // positive elapsed time, and its sign still tells up from down.
    if (duration > 0)
        rate = change / float(duration);
    else if (change != 0.0f)  // no time to fade in: done at the next update
        rate = change > 0.0f ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    m_fades.push_back({sound, end, start, rate});
    return true;
}

bool CSoundManagerEx::FadeInSound(const std::string& name, uint32_t duration, uint32_t start, uint32_t end,
                                  int32_t loops)
{
    if (end < start) {
        LogMessage("Erreur( CSoundManagerEx \\ FadeInSound ) : Le volume initial doit être inférieur au volume "
                   "final !\n");
        return false;
    }
    // Playing has to come first: Play cancels the sound's fades and would remove one set up before
    // it.
    return PlaySound(name, loops, false) && FadeSound(name, duration, start, end);
}

bool CSoundManagerEx::FadeOutSound(const std::string& name, uint32_t duration, uint32_t start, uint32_t end)
{
    if (start < end) {
        LogMessage("Erreur( CSoundManagerEx \\ FadeOutSound ) : Le volume initial doit être supérieur au volume "
                   "final !\n");
        return false;
    }
    // Doesn't start the sound. When the target is reached, AdvanceFades stops it.
    return FadeSound(name, duration, start, end);
}

void CSoundManagerEx::AdvanceFades(int32_t milliseconds)
{
    // Subtracted in 64 bits so that clocks far apart can't overflow.
    const int64_t difference = int64_t(milliseconds) - int64_t(m_lastUpdate);
    if (difference <= 0)
        return;  // the same clock, or one that stepped back: nothing elapsed
    const auto elapsed = float(difference);
    m_lastUpdate = milliseconds;
    // The index moves on only when the entry stays; after an erase the next fade has slid into the
    // same place.
    for (size_t i = 0; i < m_fades.size();) {
        // A copy, since the entry is erased below while its fields are still needed.
        const SoundFade fade = m_fades[i];
        // A paused sound's fade is held. The clock above moves on regardless, so the time spent
        // paused isn't made up on resume.
        if (fade.sound->IsPaused()) {
            ++i;
            continue;
        }
        // With a rate of 50 and 16 ms elapsed the volume rises by 16 * 50 * 0.001 = 0.8. The
        // target, not the overshoot, is set at the end.
        const float volume = elapsed * fade.rate * 0.001f + fade.sound->GetVolume();
        const auto target = float(fade.target);
        const bool done = (fade.rate > 0.0f && volume >= target) || (fade.rate < 0.0f && volume <= target);
        if (!done) {
            fade.sound->SetVolume(volume);
            ++i;
            continue;
        }
        fade.sound->SetVolume(target);
        m_fades.erase(m_fades.begin() + std::ptrdiff_t(i));
        // A finished fade up leaves the sound playing; a fade down goes on to stop it.
        if (fade.rate > 0.0f)
            continue;
        fade.sound->Stop();
        if (fade.sound->IsAutoDestroy()) {
            for (const auto& [name, sound] : m_sounds) {
                if (sound.get() == fade.sound) {
                    // Delete erases the map entry that holds this key and then reads the name
                    // again, so it needs its own string.
                    const std::string copy = name;
                    Delete(copy, SerialOf(copy));
                    // Leaving the loop is required, as its iterator pointed at the erased entry.
                    break;
                }
            }
        }
    }
}

// ---- Notifications and the frame -------------------------------------------------

// The notify script hears it, and the current interface's script as well:
// a manager without a notify script (the core's own) tells only the interface.
void CSoundManagerEx::SendSoundNotify(const std::string& name, bool looped, bool ended, int32_t category)
{
    // A sink, when set, takes the place of the script manager: it hears only of the notify script,
    // and the core isn't consulted.
    if (s_notifySink) {
        if (m_notifyScript != -1)
            s_notifySink(m_notifyScript, name, looped, ended, category);
        return;
    }
    CCore* core = CCore::FindInstance();
    if (!core)
        return;
    CScriptManager& scripts = core->GetScriptManager();
    if (m_notifyScript != -1)
        scripts.SoundNotifyScript(m_notifyScript, name.c_str(), looped, ended, uint8_t(category));
    CInterface* interface = core->GetInterface();
    // The comparison keeps one script from hearing the same notice twice when it serves both
    // roles.
    if (interface && interface->GetScriptId() != m_notifyScript)
        scripts.SoundNotifyScript(interface->GetScriptId(), name.c_str(), looped, ended, uint8_t(category));
}

// Needs the sound to be still in the map, as its category goes into the notice; a missing one
// sends nothing.
void CSoundManagerEx::NotifySoundStopped(const std::string& name)
{
    if (const CSound* sound = Find(name))
        SendSoundNotify(name, false, true, sound->GetCategory());
}

// Handles a sound that the library has finished. No loops left ends it with an "ended" notice; a
// positive count or a negative, endless one starts it again and sends a "looped" notice.
void CSoundManagerEx::RunOut(const std::string& name, CSound* sound)
{
    // Everything needed after the notice is read now, since the script may free the sound.
    const int32_t loops = sound->GetRemainingLoops();
    const int32_t category = sound->GetCategory();
    const bool autoDestroy = sound->IsAutoDestroy();
    const uint64_t serial = SerialOf(name);
    if (loops == 0) {
        sound->Stop();
        SendSoundNotify(name, false, true, category);
        if (autoDestroy)
            Delete(name, serial);  // unless the notified script removed or replaced it
        return;
    }
    if (loops > 0) {
        sound->Stop();
        sound->Play(loops, false);
    } else {
        sound->Play(-1, false);
    }
    SendSoundNotify(name, true, false, category);
}

void CSoundManagerEx::Update(int32_t milliseconds)
{
    // The names are copied because RunOut can delete sounds and run scripts that change the map,
    // which would break a direct walk over it.
    std::vector<std::string> names;
    names.reserve(m_sounds.size());
    for (const auto& [name, sound] : m_sounds)
        names.push_back(name);
    for (const std::string& name : names) {
        const auto found = m_sounds.find(name);
        if (found == m_sounds.end())
            continue;  // a notified script removed it
        CSound* sound = found->second.get();
        if (!sound) {
            LogMessage("Erreur ( CSoundManagerEx \\ Update ) : Le son scanné est NULL !\n");
            continue;
        }
        if (!sound->IsPlaying() || sound->IsPaused())
            continue;
        // IsPlaying above is the sound's own state. If the library says its voice is silent while
        // that state still says playing, the sound has run out.
        const bool playing = sound->IsStreamed() ? m_library->IsSoundPlaying(sound->GetSoundHandle()) != 0
                                                 : m_library->IsWavePlaying(&sound->GetWave()) != 0;
        if (playing) {
            sound->UpdateVoiceLevel();
            continue;
        }
        RunOut(name, sound);
    }
    // The first call only records the clock, as there is no earlier time to measure fades from.
    if (m_lastUpdate < 0) {
        m_lastUpdate = milliseconds;
        return;
    }
    AdvanceFades(milliseconds);
    PlaceListener();
}

void CSoundManagerEx::PlaceListener()
{
    CCore* core = CCore::FindInstance();
    CScene* scene = core ? core->GetCurScene() : nullptr;
    if (!scene || !m_library)
        return;
    CFrame& camera = scene->GetCameraFrame();
    if (&camera == &CScene::DefaultFrame())
        return;  // no camera
    // Position and rotation are taken relative to the root frame, so they are in world space.
    const C3DVector position = camera.GetPosition(CFrame::Root());
    const C3DVector front = camera.GetRotation(CFrame::Root()).Rotate(C3DVector{0.0f, 0.0f, 1.0f});
    m_library->SetListenerPosition(position.x, position.y, position.z);
    // The front is the camera's turned Z axis, while the top stays at (0, 1, 0): camera roll
    // doesn't reach the listener.
    m_library->SetListenerOrientation(front.x, front.y, front.z, 0.0f, 1.0f, 0.0f);
    m_library->Commit3D();
}

// ---- Every sound -------------------------------------------------------------------

template <typename Action>
void CSoundManagerEx::ForEachSound(Action action)
{
    // Names are copied and looked up again one by one, so an action may delete its own sound or
    // others.
    std::vector<std::string> names;
    for (const auto& [name, sound] : m_sounds)
        names.push_back(name);
    for (const std::string& name : names)
        if (CSound* sound = Find(name))
            action(name, *sound);
}

void CSoundManagerEx::StopAllSounds()
{
    ForEachSound([this](const std::string& name, CSound&) { StopSound(name); });
}

// Sends no notices. It also forgets the notify script, which must be set again before further
// notices can reach it.
void CSoundManagerEx::DestroyAllSounds()
{
    m_fades.clear();
    m_sounds.clear();
    m_serials.clear();
    m_notifyScript = -1;
}

void CSoundManagerEx::PauseAllSounds()
{
    ForEachSound([this](const std::string& name, CSound&) { PauseSound(name); });
}

void CSoundManagerEx::ResumeAllSounds()
{
    ForEachSound([this](const std::string& name, CSound&) { ResumeSound(name); });
}

void CSoundManagerEx::UpdateAllSounds(int32_t milliseconds)
{
    ForEachSound([milliseconds](const std::string& name, CSound& sound) {
        LogMessage("UpdateAllSounds: %s\n", name.c_str());
        // The clock minus the sound's start time: at 5000 with a start of 3500 it goes to 1500.
        sound.SetPlayPosition(int32_t(int64_t(milliseconds) - int64_t(sound.GetStartTime())));
    });
}

void CSoundManagerEx::ScaleAllFrequencies(float factor)
{
    ForEachSound([factor](const std::string&, CSound& sound) {
        // Scales the current frequency, so calls build on each other, and the fraction is cut:
        // 11025 * 0.5 gives 5512.
        sound.SetFrequency(int32_t(factor * float(sound.GetFrequency())));
    });
}

void CSoundManagerEx::DestroyVoiceSounds()
{
    ForEachSound([this](const std::string& name, CSound& sound) {
        if (SoundCategory(sound.GetCategory()) != SoundCategory::Voice)
            return;
        sound.Release();
        // The sound reference is dead from here on, so the notice uses the constant category. The
        // name is already free when the script hears of it.
        Delete(name, SerialOf(name));
        if (m_notifyScript != -1)
            SendSoundNotify(name, false, true, int32_t(SoundCategory::Voice));
    });
}

namespace {

// One map for all managers, keyed by name alone, so sounds of the same name in two managers share
// an entry.
std::map<std::string, int32_t>& AmbientMemory()
{
    static std::map<std::string, int32_t> memory;
    return memory;
}

}  // namespace

void CSoundManagerEx::AttenuateAmbientSounds(float factor)
{
    ForEachSound([factor](const std::string& name, CSound& sound) {
        if (SoundCategory(sound.GetCategory()) != SoundCategory::Ambient)
            return;
        // The whole-number volume is remembered before scaling: 80 with a factor of 0.25 stores 80
        // and sets 20, and RestoreAmbientSounds puts back 80.
        const auto remembered = int32_t(sound.GetVolume());
        AmbientMemory()[name] = remembered;
        sound.SetVolume(float(remembered) * factor);
    });
}

void CSoundManagerEx::RestoreAmbientSounds()
{
    ForEachSound([](const std::string& name, CSound& sound) {
        if (SoundCategory(sound.GetCategory()) != SoundCategory::Ambient)
            return;
        // A sound with no remembered volume is left alone.
        const auto found = AmbientMemory().find(name);
        if (found != AmbientMemory().end())
            sound.SetVolume(float(found->second));
    });
}

bool CSoundManagerEx::PlaySound3DEntity(const std::string& name, int32_t loops, const std::string& itemKey,
                                        const std::string& animation)
{
    CCore* core = CCore::FindInstance();
    CScene* scene = core ? core->GetCurScene() : nullptr;
    if (!scene)
        return false;
    const ItemSound3DParams* place = scene->FindItemSound(itemKey, animation);
    Sound3DParams params;
    // The sound isn't started if the scene has no placement for this item and animation, or if the
    // library refuses a value.
    if (!place || !MakeLibraryParams(*place, params))
        return false;
    return PlaySound(name, &params, loops, false);
}

bool CSoundManagerEx::MakeLibraryParams(const ItemSound3DParams& place, Sound3DParams& params) const
{
    if (!m_library)
        return false;
    const C3DVector& at = place.position;
    const C3DVector& cone = place.coneOrientation;
    // The defaults come first, since filling them in later would overwrite the values set. The
    // chain stops at the first failing call and may leave the parameters half filled.
    return m_library->GetDefault3DParams(&params) && m_library->Set3DPosition(&params, at.x, at.y, at.z) &&
           m_library->Set3DMinDistance(&params, place.minDistance) &&
           m_library->Set3DMaxDistance(&params, place.maxDistance) &&
           m_library->Set3DConeAngles(&params, uint32_t(place.insideConeAngle), uint32_t(place.outsideConeAngle)) &&
           m_library->Set3DConeOrientation(&params, cone.x, cone.y, cone.z) &&
           m_library->Set3DConeOutsideVolume(&params, place.coneOutsideVolume);
}

// ---- Category volumes ------------------------------------------------------------------

bool CSoundManagerEx::SetCategoryVolume(int32_t category, float percent, const char* operation)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(percent >= 0.0f && percent <= 100.0f)) {
        LogInvalid(operation);
        return false;
    }
    s_percent[category] = percent;
    // Stored before the loop, so that the volumes set again below can take up the new factor.
    s_factor[category] = percent * 0.01f;
    // Setting a sound's own volume to itself makes it take effect again. Only this manager's
    // sounds are visited.
    ForEachSound([category](const std::string&, CSound& sound) {
        if (sound.GetCategory() == category)
            sound.SetVolume(sound.GetVolume());
    });
    return true;
}

bool CSoundManagerEx::SetSfxVolume(float percent)
{
    return SetCategoryVolume(int32_t(SoundCategory::Sfx), percent, "SetSfxVolume");
}

bool CSoundManagerEx::SetSfx3dVolume(float percent)
{
    return SetCategoryVolume(int32_t(SoundCategory::Sfx3d), percent, "SetSfx3dVolume");
}

bool CSoundManagerEx::SetVoiceVolume(float percent)
{
    return SetCategoryVolume(int32_t(SoundCategory::Voice), percent, "SetVoiceVolume");
}

bool CSoundManagerEx::SetAmbientVolume(float percent)
{
    return SetCategoryVolume(int32_t(SoundCategory::Ambient), percent, "SetAmbientVolume");
}
