/*
 * Serves a byte vector front to back through Fetch; Rewind puts the shared read position back to
 * 0, so the same bytes can be read again.
 */
#pragma once
#include "files/bigfile/BigFileCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

// A codec's compressed input held in memory.
class CMemoryCodecInput : public CBigFileCodecInput {
public:
    explicit CMemoryCodecInput(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    size_t Fetch(uint8_t* block, size_t count) override
    {
        // m_at never passes the size, so the subtraction cannot wrap; at the end n is 0.
        const size_t n = std::min(count, m_bytes.size() - m_at);
        if (n)
            std::memcpy(block, m_bytes.data() + m_at, n);
        m_at += n;
        return n;
    }
    bool Rewind() override
    {
        m_at = 0;
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
};
