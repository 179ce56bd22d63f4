/*
 * Holds a manually advanced time, installs itself as the time source and keeps a global pointer to
 * the installed clock. Advancing hands the target time and MoveTo to RunVirtualTimers; each MoveTo
 * call raises the time and then calls the followers with it, in order of their ids.
 */
#include "platform/VirtualClock.h"

#include "platform/Clock.h"
#include "platform/MultimediaTimer.h"

namespace Platform {
namespace {

std::atomic<CVirtualClock*> g_installed{nullptr};

}  // namespace

CVirtualClock::CVirtualClock(uint64_t startNanoseconds) : m_now(startNanoseconds)
{
    g_installed = this;
    SetTimeSource([this] { return m_now.load(); });
}

CVirtualClock::~CVirtualClock()
{
    SetTimeSource({});
    // Clears the pointer only if it still names this clock.
    CVirtualClock* self = this;
    g_installed.compare_exchange_strong(self, nullptr);
}

CVirtualClock* CVirtualClock::Installed()
{
    return g_installed.load();
}

void CVirtualClock::Advance(uint32_t milliseconds)
{
    AdvanceNanoseconds(uint64_t(milliseconds) * 1'000'000);
}

void CVirtualClock::AdvanceNanoseconds(uint64_t nanoseconds)
{
    RunVirtualTimers(m_now.load() + nanoseconds, &CVirtualClock::MoveTo, this);
}

void CVirtualClock::MoveTo(uint64_t nanoseconds, void* context)
{
    auto* self = static_cast<CVirtualClock*>(context);
    // Time never runs backwards: an earlier target leaves it as it is, though the followers are
    // still called.
    if (nanoseconds > self->m_now.load())
        self->m_now = nanoseconds;
    // Held through the callbacks, so once RemoveFollower returns on another thread, that follower
    // is no longer running.
    std::lock_guard<std::recursive_mutex> guard(self->m_followersLock);
    for (auto& [id, follower] : self->m_followers)
        follower(self->m_now.load());
}

uint32_t CVirtualClock::AddFollower(Follower follower)
{
    std::lock_guard<std::recursive_mutex> guard(m_followersLock);
    const uint32_t id = m_nextFollower++;
    m_followers.emplace(id, std::move(follower));
    return id;
}

void CVirtualClock::RemoveFollower(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(m_followersLock);
    m_followers.erase(id);
}

}  // namespace Platform
