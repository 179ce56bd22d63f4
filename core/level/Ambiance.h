#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>

class CLevelReader;
class CSoundManagerEx;

// One sound of an ambience list, as the level file gives it, with its run state.
struct AmbianceRecord {
    std::string name;  // sound name and file name, lower case
    int32_t volume = 100;
    int32_t panning = 0;
    int32_t pitch = 0;
    int32_t probability = 100;  // percent
    int32_t delay = 0;          // seconds of silence before each attempt
    int32_t lastTime = -1;      // ms at which the current wait began; -1 none
    bool created = false;       // this list made the sound when it started
};

// The ambience of a decor or a scene: background sounds that loop or come
// back now and then. When two started lists name one sound, the one started
// last drives it.
class CAmbiance {
public:
    // The draw behind each attempt: 0..32767.
    using RandomSource = int (*)();

    CAmbiance() = default;
    virtual ~CAmbiance();
    CAmbiance(const CAmbiance&) = delete;
    CAmbiance& operator=(const CAmbiance&) = delete;

    // Reads an ambience block; false when the reader refuses its count or a name.
    bool Read(CLevelReader& in);
    // Each does nothing without a sound manager.
    void Start(CSoundManagerEx* sounds);
    void Update(CSoundManagerEx* sounds, int32_t milliseconds);
    void Stop(CSoundManagerEx* sounds);

    const std::map<int32_t, AmbianceRecord>& GetRecords() const { return m_records; }
    // The list that drives the sound of that name; none when no started list names it.
    static const CAmbiance* GetOwner(const std::string& name);
    // The engine's generator unless a test installs its own; null restores it.
    static void SetRandomSource(RandomSource source);

private:
    bool IsOwner(const std::string& name) const;

    std::map<int32_t, AmbianceRecord> m_records;
};
