/*
 * Declares a strategy that holds no state of its own between calls, so it has nothing to prepare.
 */
#pragma once
#include "files/text/TextStrategy.h"

// Text extents of the device, justification by the device.
class CTextExtentStrategy : public CTextStrategy {
public:
    using CTextStrategy::CTextStrategy;
    void Prepare(Platform::CDeviceContext&) override {}
    int Measure(Platform::CDeviceContext& dc, const char* text, int length, int& width, int& height, int extra,
                int firstByte, int count) override;
    // Leaves the vector as it was passed in, so callers get no per-byte advances from this
    // strategy.
    void ComputeAdvances(Platform::CDeviceContext&, const char*, int, int, bool, std::vector<int>&) override {}
    int Draw(Platform::CDeviceContext& dc, const char* text, int length, Platform::POINT point, bool rightToLeft,
             int extra) override;
};
