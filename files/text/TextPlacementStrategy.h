/*
 * Declares the strategy that lets the device choose glyphs, their order and their advances,
 * keeping the last placement in members that the measuring and drawing calls share.
 */
#pragma once
#include "files/text/TextStrategy.h"

// Character placement: glyphs, order and advances from the device.
class CTextPlacementStrategy : public CTextStrategy {
public:
    using CTextStrategy::CTextStrategy;
    void Prepare(Platform::CDeviceContext& dc) override;
    int Measure(Platform::CDeviceContext& dc, const char* text, int length, int& width, int& height, int extra,
                int firstByte, int count) override;
    void ComputeAdvances(Platform::CDeviceContext& dc, const char* text, int length, int extra, bool rightToLeft,
                         std::vector<int>& advances) override;
    int Draw(Platform::CDeviceContext& dc, const char* text, int length, Platform::POINT point, bool rightToLeft,
             int extra) override;

private:
    // Refills m_results for this text; whatever an earlier call left there is gone.
    void Place(Platform::CDeviceContext& dc, const char* text, int length, int extra, bool rightToLeft);

    // Set by Prepare for the selected font and passed with each placement.
    uint32_t m_gcpFlags = 0;
    bool m_glyphShaping = false;
    Platform::GCP_RESULTS m_results;
    // Measure's working copy of the advances, partly zeroed once it returns.
    std::vector<int> m_advances;
};
