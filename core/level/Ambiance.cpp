/*
 * Plays lists of background sounds through a sound manager that the caller passes in. Start files
 * the list under each of its sound names in a table shared by all lists and makes the sounds the
 * manager lacks; Update waits out each record's delay, then draws whether to play; Stop takes the
 * list out again. Only the list started last under a name plays it, and once that one stops, the
 * list before it takes over.
 */
#include "core/level/Ambiance.h"

#include "core/level/LevelReader.h"
#include "platform/Random.h"
#include "sound/SoundManagerEx.h"

#include <algorithm>

namespace {

// The smallest ambience record: an empty name and five numbers.
constexpr uint32_t kMinRecordSize = 24;
// Names are lower-cased in a buffer of this size.
constexpr size_t kMaxNameLength = 255;

// Every started list, by the sound names it lists, in start order.
std::map<std::string, std::deque<const CAmbiance*>>& Owners()
{
    static std::map<std::string, std::deque<const CAmbiance*>> owners;
    return owners;
}

CAmbiance::RandomSource s_random = &Platform::Random;

// Changes only A to Z, whatever the locale; other bytes pass unchanged.
std::string LowerCase(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name;
}

}  // namespace

// A list deleted while started must not be left driving its sounds.
CAmbiance::~CAmbiance()
{
    for (auto position = Owners().begin(); position != Owners().end();) {
        // An emptied entry goes at once, since GetOwner takes back() of whatever entry it finds.
        std::erase(position->second, this);
        position = position->second.empty() ? Owners().erase(position) : std::next(position);
    }
}

void CAmbiance::SetRandomSource(RandomSource source) { s_random = source ? source : &Platform::Random; }

// The lookup folds no case and the records are filed in lower case, so the name must come in lower
// case.
const CAmbiance* CAmbiance::GetOwner(const std::string& name)
{
    const auto found = Owners().find(name);
    return found == Owners().end() ? nullptr : found->second.back();
}

bool CAmbiance::IsOwner(const std::string& name) const { return GetOwner(name) == this; }

// Names longer than the original's buffer are cut to it.
bool CAmbiance::Read(CLevelReader& in)
{
    // Stop finds its table entries through the records, so a started list has to be stopped before
    // it is read again.
    m_records.clear();
    uint32_t count = 0;
    if (!in.ReadCount(kMinRecordSize, "CAmbiance \\ Read", count))
        return false;
    for (uint32_t index = 0; index < count; ++index) {
        AmbianceRecord record;
        if (!in.ReadString(record.name))
            return false;
        record.name = LowerCase(record.name.substr(0, kMaxNameLength));
        for (int32_t* field : {&record.volume, &record.panning, &record.pitch, &record.probability, &record.delay}) {
            const int32_t value = in.ReadI32();
            // A field past the end of the data keeps its default, such as volume 100.
            if (!in.HasEnded())
                *field = value;
        }
        m_records[int32_t(index)] = record;
    }
    return true;
}

void CAmbiance::Start(CSoundManagerEx* sounds)
{
    if (!sounds)
        return;
    for (auto& [index, record] : m_records) {
        Owners()[record.name].push_back(this);
        // A sound the manager already had leaves created false, and Stop then does not destroy it.
        record.created = !sounds->HasSound(record.name) && sounds->CreateSound(record.name, record.name, 0, false, true);
        sounds->SetSoundVolume(record.name, record.volume);
        sounds->SetSoundPanning(record.name, record.panning);
        sounds->SetSoundPitch(record.name, record.pitch);
        record.lastTime = -1;
    }
}

void CAmbiance::Update(CSoundManagerEx* sounds, int32_t milliseconds)
{
    if (!sounds)
        return;
    for (auto& [index, record] : m_records) {
        if (!IsOwner(record.name) || sounds->IsSndPlaying(record.name))
            continue;
        // The wait begins at the first update that finds the sound silent. With a delay of 3 begun
        // at 10000 ms, an update at 12000 waits on and one at 13000 draws.
        if (record.lastTime == -1)
            record.lastTime = milliseconds;
        const uint32_t waited = uint32_t(milliseconds) - uint32_t(record.lastTime);
        if (waited < uint32_t(record.delay) * 1000u)
            continue;
        // The remainder runs from 0 to 100, so a probability of 100 passes every draw.
        if (s_random() % 101 <= record.probability) {
            const bool endless = record.probability == 100 && record.delay == 0;
            sounds->PlaySound(record.name, endless ? -1 : 1, endless);
        }
        // A lost draw also starts a new full wait.
        record.lastTime = -1;
    }
}

void CAmbiance::Stop(CSoundManagerEx* sounds)
{
    if (!sounds)
        return;
    for (auto& [index, record] : m_records) {
        const auto found = Owners().find(record.name);
        if (found != Owners().end()) {
            auto& stack = found->second;
            // Searches from the end for this list's latest entry; next and base turn the reverse
            // iterator into the forward one erase needs. With A, B, A started, stopping A leaves
            // A, B, and B drives the sound.
            const auto mine = std::find(stack.rbegin(), stack.rend(), this);
            if (mine != stack.rend())
                stack.erase(std::next(mine).base());
            if (stack.empty())
                Owners().erase(found);
        }
        if (record.created)
            sounds->DestroySound(record.name);
    }
}
