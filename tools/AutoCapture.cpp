/*
 * Advances an unattended capture by one small step a frame, with m_phase, m_cursor and m_step
 * carrying the position between calls. While the host is idle, phase 1 starts single recordings
 * and phase 2 starts pair recordings. A pair recording is watched until the camera has rested long
 * enough, then stopped here; a single one is only marked as timed, so the host has to end it
 * before the list moves on.
 */
#include "tools/AutoCapture.h"

#include <algorithm>

void CAutoCapture::Start(std::vector<int32_t> presets)
{
    m_active = true;
    m_list = std::move(presets);
    m_cursor = 0;
    m_phase = 1;
    m_step = 0;
    m_transitionStarted = false;
    m_transitionEnd = -1.0;
}

void CAutoCapture::Step(CAutoCaptureHost& host, double startDelay, double endDelay)
{
    if (!m_active)
        return;
    if (!host.IsRecording()) {
        if (m_phase == 1)
            SingleShot(host);
        else if (m_phase == 2)
            StartPair(host);
    } else if (m_phase == 2) {
        FollowTransition(host, startDelay, endDelay);
    }
}

void CAutoCapture::SingleShot(CAutoCaptureHost& host)
{
    if (m_cursor >= m_list.size()) {
        m_phase = 2;
        m_step = 0;
        m_cursor = 0;
        host.SetTimed(false);
        return;
    }
    const auto current = m_list.begin() + std::ptrdiff_t(m_cursor);
    // Searches only the entries before the cursor, so repeats are skipped: 3, 5, 3 records 3 and 5
    // once each.
    if (std::find(m_list.begin(), current, *current) == current) {
        host.RecallPreset(*current);
        host.SetHistory({*current});
        host.SetTimed(true);
        host.StartRecording();
    }
    ++m_cursor;
}

void CAutoCapture::StartPair(CAutoCaptureHost& host)
{
    // An empty or one-entry list ends here. The cursor moves on only while two entries remain, so
    // the unsigned subtraction cannot wrap.
    if (m_list.size() - m_cursor < 2)
        return End(host);
    const int32_t a = m_list[m_cursor];
    const int32_t b = m_list[m_cursor + 1];
    if (m_step == 2) {
        ++m_cursor;
        m_step = 0;
        return;
    }
    const int32_t from = m_step == 0 ? a : b;
    const int32_t to = m_step == 0 ? b : a;
    host.RecallPreset(from);
    host.SetHistory({from, to});
    m_transitionStarted = false;
    host.StartRecording();
}

void CAutoCapture::FollowTransition(CAutoCaptureHost& host, double startDelay, double endDelay)
{
    const double t = host.RecordedTime();
    if (m_step < 2 && !m_transitionStarted && t > startDelay) {
        // m_step counts the moves already begun for this pair: 0 aims at b, 1 back at a, and 2
        // makes StartPair go to the next pair.
        const size_t target = m_cursor + (m_step == 0 ? 1 : 0);
        host.TransitionToPreset(m_list[target]);
        m_transitionStarted = true;
        ++m_step;
        m_transitionEnd = -1.0;
    }
    if (!host.HasScene() || !m_transitionStarted || !host.IsCameraSettled())
        return;
    if (m_transitionEnd < 0.0) {
        m_transitionEnd = t;
    } else if (t - m_transitionEnd > endDelay) {
        m_transitionEnd = -1.0;
        m_transitionStarted = false;
        host.StopRecording();
    }
}

void CAutoCapture::End(CAutoCaptureHost& host)
{
    m_phase = 0;
    m_active = false;
    host.SetTimed(false);
}
