/*
 * When an item ends a pass of an endless loop, one of its due tics is drawn at random and played
 * by an item of the same family in the scene, and the loop it came from is noted. When the tic's
 * animation ends, the item that played it is given the noted animation. Start, end and update
 * check meet through a map keyed by state key plus animation name, so all three have to build the
 * same key.
 */
#include "items/TicTable.h"

#include "core/Core.h"
#include "items/ItemScene.h"
#include "items/SpwItem.h"
#include "platform/Random.h"

#include <vector>

namespace {

// The first item of the scene of the family with the code that has the
// animation.
CSpwItem* FindTicPlayer(const CItemScene& scene, const std::string& family, char code, const std::string& animation)
{
    for (CSpwItem* item : scene.GetSpwItems()) {
        std::string itemFamily, itemCode;
        item->GetStateKey(itemFamily, itemCode);
        if (itemFamily == family && itemCode.size() == 1 && itemCode[0] == code && item->HasAnimation(animation))
            return item;
    }
    return nullptr;
}

}  // namespace

CTicTable& CTicTable::Get()
{
    static CTicTable table;
    return table;
}

std::string CTicTable::RunningKey(const CSpwItem& item, const std::string& animation)
{
    return item.GetStateKey() + animation;
}

bool CTicTable::TryStartTic(CSpwItem& item, int32_t now)
{
    CItemScene* scene = item.GetScene();
    if (!m_startAllowed || !item.GetTics() || !item.GetCurrentAnimation() || !scene)
        return false;
    std::vector<SpwTic*> candidates;
    for (SpwTic& tic : *item.GetTics()) {
        if (tic.owner != item.GetCurrentAnim())
            continue;
        // The first look at a tic only starts its clock: with a minInterval of 5000 first seen at
        // 20000, it comes due at 25000.
        if (tic.lastStart == -1)
            tic.lastStart = now;
        // The unsigned difference stays right when the clock passes the largest signed value.
        const bool due = uint32_t(now) - uint32_t(tic.lastStart) >= uint32_t(tic.minInterval);
        // The remainder never exceeds 100, so a chance of 100 always passes. No random number is
        // drawn for a tic that is not due.
        if (due && Platform::Random() % 101 <= tic.chance)
            candidates.push_back(&tic);
    }
    if (candidates.empty())
        return false;
    SpwTic* picked = candidates[size_t(Platform::Random()) % candidates.size()];
    std::string family, code;
    item.GetStateKey(family, code);
    const std::string animation = picked->Animation();
    CSpwItem* player = FindTicPlayer(*scene, family, picked->Code(), animation);
    if (!player)
        return false;
    // This has to equal what RunningKey gives for the player, or EndTic will not find the entry.
    const std::string key = family + picked->Code() + animation;
    // Noted before the player is stopped, because the player may be the item itself and its
    // current animation is the one to resume.
    m_running[key] = RunningTic{picked, item.GetCurrentAnim()};
    player->StopAnimSilently();
    player->PlayAnimNoTimeReset(animation.c_str(), -1, true);
    if (scene->GetScriptId() != -1 && GetCore())
        GetCore()->GetScriptManager().ActionNotifyScript(scene->GetScriptId(),
                                                         (family + picked->Code() + " " + animation).c_str(),
                                                         "StartTic", 0, 0);
    return true;
}

bool CTicTable::EndTic(CSpwItem& item, int32_t now)
{
    if (!item.GetCurrentAnimation())
        return false;
    const auto found = m_running.find(RunningKey(item, item.GetCurrentAnim()));
    if (found == m_running.end())
        return false;
    // The interval to the next start counts from the end of the tic, not from its start.
    found->second.tic->lastStart = now;
    // Copied out first, since erasing the entry destroys the string.
    const std::string resume = found->second.resumeAnimation;
    m_running.erase(found);
    item.StopAnimSilently();
    item.PlayAnimNoTimeReset(resume.c_str(), -1, false);
    return true;
}

bool CTicTable::MayUpdate(const CSpwItem& item) const
{
    if (!item.GetCurrentAnimation())
        return true;
    const auto found = m_running.find(RunningKey(item, item.GetCurrentAnim()));
    return found == m_running.end() || found->second.resumeAnimation != item.GetCurrentAnim();
}

void CTicTable::Forget(const std::vector<SpwTic>& tics)
{
    std::erase_if(m_running, [&tics](const auto& entry) {
        // Tics are recognised by their address inside the vector's storage, so this must run
        // before the vector is freed or reallocated. The empty test comes first because front and
        // back need an element.
        return !tics.empty() && entry.second.tic >= &tics.front() && entry.second.tic <= &tics.back();
    });
}
