#pragma once
#include <array>
#include <cstdint>

// A copy-on-write stack of one kind of render-state block. Levels share a block
// through its reference count and copy it only when written. The stack also
// remembers which block the device last received, so that only changed blocks
// are sent again.
//
// Entry 0 lies below the base level (entry 1); the stack never moves there.
// Blocks live in a fixed array: a level that would need an entry past the last
// one shares or overwrites its block instead, and the overflow is logged.
void ReportStateStackOverflow();

template <class TBlock>
class CStateStack {
public:
    static constexpr int kEntries = 16;
    static constexpr int kBase = 1;

    CStateStack() { Reset(TBlock()); }

    // Start-up: the base level holds block, nothing is known to be on the device.
    void Reset(const TBlock& block)
    {
        for (SEntry& entry : m_entries)
            entry.count = 0;
        m_current = kBase;
        m_entries[kBase] = {1, block};
        m_applied = kNone;
    }

    const TBlock& Current() const { return m_entries[m_current].block; }

    // The current block, ready to be written: a shared block is copied first,
    // and a block the device holds will be sent again.
    TBlock& Write()
    {
        SEntry& entry = m_entries[m_current];
        if (entry.count > 1) {
            if (m_current + 1 < kEntries) {
                --entry.count;
                m_entries[++m_current] = {1, entry.block};
            } else {
                ReportStateStackOverflow();
            }
        }
        if (m_applied == m_current)
            m_applied = kNone;
        return m_entries[m_current].block;
    }

    // A new level sharing the current block.
    void Push() { ++m_entries[m_current].count; }

    // A new level with its own block (a shared one when there is no room).
    void PushReset(const TBlock& block)
    {
        if (m_current + 1 >= kEntries) {
            ReportStateStackOverflow();
            Push();
            return;
        }
        m_entries[++m_current] = {1, block};
        // The entry may have been sent with other contents before.
        if (m_applied == m_current)
            m_applied = kNone;
    }

    // Leaves the current level; false at the base level, which stays.
    bool Pop()
    {
        SEntry& entry = m_entries[m_current];
        if (m_current == kBase && entry.count <= 1)
            return false;
        if (--entry.count == 0)
            --m_current;
        return true;
    }

    bool IsApplied() const { return m_applied == m_current; }
    void MarkApplied() { m_applied = m_current; }

    // Pass replay: step back over `levels` levels, then Advance once before
    // each pass; after `levels` advances the stack is back where it was.
    void Rewind(int levels)
    {
        int remaining = levels;
        while (m_entries[m_current].count < remaining && m_current > kBase) {
            remaining -= m_entries[m_current].count;
            --m_current;
        }
        m_remaining = remaining;
        m_applied = kNone;
    }
    void Advance()
    {
        if (m_remaining < 1 && m_current + 1 < kEntries) {
            ++m_current;
            m_remaining = m_entries[m_current].count;
        }
        --m_remaining;
    }

    // For tests and diagnostics.
    int CurrentEntry() const { return m_current; }
    int CurrentCount() const { return m_entries[m_current].count; }

private:
    static constexpr int kNone = -1;

    struct SEntry {
        int32_t count = 0;
        TBlock block;
    };

    std::array<SEntry, kEntries> m_entries{};
    int m_current = kBase;
    int m_applied = kNone;
    int m_remaining = 0;
};
