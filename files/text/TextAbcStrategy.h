/*
 * Declares a strategy whose Prepare fills two tables indexed by character code, which measuring
 * and drawing then read without asking the device again.
 */
#pragma once
#include "files/text/TextStrategy.h"

#include <cstddef>

// Per-character ABC widths read once per font; measures are table look-ups.
class CTextAbcStrategy : public CTextStrategy {
public:
    using CTextStrategy::CTextStrategy;
    void Prepare(Platform::CDeviceContext& dc) override;
    int Measure(Platform::CDeviceContext& dc, const char* text, int length, int& width, int& height, int extra,
                int firstByte, int count) override;
    void ComputeAdvances(Platform::CDeviceContext& dc, const char* text, int length, int extra, bool rightToLeft,
                         std::vector<int>& advances) override;
    int Draw(Platform::CDeviceContext& dc, const char* text, int length, Platform::POINT point, bool rightToLeft,
             int extra) override;

    std::size_t TableSize() const { return m_table.size(); }

private:
    Platform::ABC WidthsOf(unsigned code) const;

    // Empty until Prepare; then 256 entries, or 65536 for a double-byte font.
    std::vector<Platform::ABC> m_table;
    std::vector<int> m_advanceTable;  // A + B + C per code
    // Refilled by each Measure and Draw; a member so that its storage is reused.
    std::vector<int> m_advances;
};
