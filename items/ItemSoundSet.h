#pragma once
#include "framework/3DVector.h"

#include <cstdint>
#include <set>
#include <string>

class CByteReader;
class CSoundManagerEx;

// Where and how far an item's 3D sounds are heard.
struct ItemSound3DParams {
    C3DVector position;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float insideConeAngle = 0.0f;
    float outsideConeAngle = 0.0f;
    C3DVector coneOrientation;
    int32_t coneOutsideVolume = 100;
};

// The sounds of one animation of an item: now and then one of them, picked at
// random, plays at the item's position while the animation runs.
class CItemSoundSet {
public:
    CItemSoundSet() = default;
    virtual ~CItemSoundSet() = default;

    // The set's record inside an item's class data; the reader fails on a
    // short record.
    bool Load(CByteReader& in);
    // The scene learns every name; the manager gets the sounds it lacks.
    // The sounds stay with the manager.
    bool CreateSounds(CSoundManagerEx& manager);
    void InitParams();
    void StopAll(CSoundManagerEx& manager);
    // The item lets go of the set: its playing sounds stop. The sounds stay
    // in the manager, which the scene keeps in step with its items' names.
    void ReleaseSounds(CSoundManagerEx& manager);
    // The next update makes an attempt.
    void RestartDelay() { m_lastStart = kAttemptNow; }
    bool Update(CSoundManagerEx& manager, const C3DVector& position, int32_t now);

    bool IsOneShot() const { return m_oneShot; }
    const std::set<std::string>& GetSounds() const { return m_sounds; }
    void AddSound(const std::string& name) { m_sounds.insert(name); }
    ItemSound3DParams& GetParams() { return m_params; }
    int32_t GetDelay() const { return m_delay; }
    int32_t GetLastStart() const { return m_lastStart; }

private:
    static constexpr int32_t kAttemptNow = -2;
    static constexpr int32_t kJustEnded = -1;

    // The first sound of the set that plays; null when none does.
    const std::string* PlayingSound(const CSoundManagerEx& manager) const;
    void PlaceParams(const C3DVector& position);
    void TryStart(CSoundManagerEx& manager, const C3DVector& position);

    std::set<std::string> m_sounds;
    ItemSound3DParams m_params;
    int32_t m_volume = 100;
    int32_t m_pitch = 0;
    int32_t m_chance = 100;
    float m_minDistance = 1000.0f;
    float m_maxDistance = 5000.0f;
    int32_t m_delay = -1;
    int32_t m_lastStart = kAttemptNow;
    bool m_oneShot = true;
    bool m_endlessAllowed = false;
};
