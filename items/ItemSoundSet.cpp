/*
 * Decides when an item's animation plays one of its sounds, and with which settings. Load fills
 * the set from class data, CreateSounds gives the manager the sounds, and Update is then called
 * repeatedly with position and time. m_lastStart carries the state between updates: attempt now,
 * just ended, or the time from which the delay counts. Every attempt, whether it plays or not,
 * leaves it at just ended, so the delay runs from the next update that finds nothing playing.
 */
#include "items/ItemSoundSet.h"

#include "core/Core.h"
#include "core/level/Scene.h"
#include "framework/ByteReader.h"
#include "items/Item.h"
#include "platform/Random.h"
#include "sound/SoundManagerEx.h"

#include <iterator>

namespace {

constexpr int32_t k3DEffects = 3;
// A stored delay of -2 plays sounds back to back; -1 plays one per start of
// the animation.
constexpr int32_t kBackToBack = -2;
constexpr int32_t kOncePerStart = -1;
// Even an empty name takes the four bytes of its length.
constexpr int32_t kSmallestName = 4;

}  // namespace

bool CItemSoundSet::Load(CByteReader& in)
{
    m_volume = in.ReadI32();
    m_pitch = in.ReadI32();
    m_chance = in.ReadI32();
    m_minDistance = in.ReadF32();
    m_maxDistance = in.ReadF32();
    m_delay = in.ReadI32();
    const uint32_t count = in.ReadU32();
    // Refuses an impossible count before the loop: 1000 names need at least 4000 remaining bytes.
    if (!in.CanHold(count, kSmallestName)) {
        in.Fail();
        return false;
    }
    m_oneShot = false;
    m_endlessAllowed = true;
    if (m_delay == kBackToBack) {
        m_delay = 0;
        m_endlessAllowed = false;
    } else if (m_delay == kOncePerStart) {
        m_delay = 0;
        m_oneShot = true;
    }
    // The set drops repeated names, so listing a sound twice does not raise its odds.
    for (uint32_t i = 0; i < count && in.Ok(); ++i)
        m_sounds.insert(CItem::ReadString(in));
    return in.Ok();
}

bool CItemSoundSet::CreateSounds(CSoundManagerEx& manager)
{
    CScene* scene = GetCore() ? GetCore()->GetCurScene() : nullptr;
    for (const std::string& name : m_sounds) {
        if (scene)
            scene->AddSoundName(name);
        if (!manager.HasSound(name))
            manager.CreateSound(name, name, k3DEffects, false, true);
    }
    return true;
}

void CItemSoundSet::InitParams()
{
    m_params = ItemSound3DParams{};
    m_params.coneOrientation = {0.0f, 0.0f, -m_maxDistance};
    m_params.coneOutsideVolume = 100;
    m_params.maxDistance = m_maxDistance;
    m_params.minDistance = m_minDistance;
}

void CItemSoundSet::StopAll(CSoundManagerEx& manager)
{
    ReleaseSounds(manager);
    RestartDelay();
}

void CItemSoundSet::ReleaseSounds(CSoundManagerEx& manager)
{
    for (const std::string& name : m_sounds)
        if (manager.IsSndPlaying(name))
            manager.StopSound(name);
}

const std::string* CItemSoundSet::PlayingSound(const CSoundManagerEx& manager) const
{
    for (const std::string& name : m_sounds)
        if (manager.IsSndPlaying(name))
            return &name;
    return nullptr;
}

void CItemSoundSet::PlaceParams(const C3DVector& position)
{
    m_params.position = position;
    m_params.maxDistance = m_maxDistance;
    m_params.minDistance = m_minDistance;
}

bool CItemSoundSet::Update(CSoundManagerEx& manager, const C3DVector& position, int32_t now)
{
    if (PlayingSound(manager)) {
        PlaceParams(position);
        return true;
    }
    if (m_lastStart == kAttemptNow) {
        // Dated back one millisecond more than the delay, so the check below passes at once: at
        // 10000 with a delay of 3 seconds it becomes 6999, and 3001 >= 3000. This branch skips the
        // one-shot return, which gives a one-shot set its single attempt.
        m_lastStart = int32_t(uint32_t(now) - uint32_t(m_delay) * 1000u - 1u);
    } else {
        if (m_lastStart == kJustEnded)
            m_lastStart = now;
        // After that attempt a one-shot set starts nothing more until RestartDelay.
        if (m_oneShot)
            return true;
    }
    if (uint32_t(now) - uint32_t(m_lastStart) >= uint32_t(m_delay) * 1000u)
        TryStart(manager, position);
    return true;
}

// An empty set draws its chance like any other and then plays nothing.
void CItemSoundSet::TryStart(CSoundManagerEx& manager, const C3DVector& position)
{
    m_lastStart = kJustEnded;
    // A remainder of 101 is at most 100, so a chance of 100 always passes. Leaving on an empty set
    // also keeps the next line from dividing by zero.
    if (Platform::Random() % 101 > m_chance || m_sounds.empty())
        return;
    const auto picked = std::next(m_sounds.begin(), Platform::Random() % int(m_sounds.size()));
    PlaceParams(position);
    manager.SetSoundVolume(*picked, m_volume);
    manager.SetSoundPitch(*picked, m_pitch);
    // A stored delay of 0 with chance 100 repeats the picked sound endlessly. A stored -2 also
    // ends up as delay 0 but plays it once, so the next idle update picks anew.
    const bool endless = m_delay == 0 && m_chance == 100 && !m_oneShot && m_endlessAllowed;
    Sound3DParams params;
    if (manager.MakeLibraryParams(m_params, params))
        manager.PlaySound(*picked, &params, endless ? -1 : 1, endless);
    else
        manager.PlaySound(*picked, endless ? -1 : 1, endless);
}
