/*
 * Runs a body on a std::thread and signals its end through an event, which gives Join the timeout
 * that std::thread::join lacks.
 */
#include "platform/Thread.h"

#include <system_error>

namespace Platform {

CThread::~CThread()
{
    Join(kInfinite);
}

bool CThread::Start(Body body)
{
    if (m_thread.joinable() || !body)
        return false;
    // Reset before the thread starts, or a quick body's end could be wiped out.
    m_ended = false;
    m_done.Reset();
    try {
        m_thread = std::thread([this, body = std::move(body)] {
            // Stored before m_ended, so whoever sees the end also sees the code.
            m_exitCode = body();
            m_ended = true;
            m_done.Set();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CThread::Join(uint32_t timeoutMs)
{
    if (!m_thread.joinable())
        return true;
    if (m_thread.get_id() == std::this_thread::get_id())
        return false;
    if (!m_done.Wait(timeoutMs))
        return false;
    m_thread.join();
    return true;
}

}  // namespace Platform
