/*
 * Checks how a processor is identified from its vendor, signature and feature bits, and how its
 * clock speed is measured. Identification gives an index into the name table and also trims the
 * feature bits to those that may be used. Measurement takes a callable that returns ticks and
 * microseconds, so the tests feed it fixed readings and count the calls instead of timing real
 * hardware.
 */
#include "framework/Processor.h"

#include <gtest/gtest.h>

TEST(Processor, IdentifiesFromVendorSignatureAndFeatures)
{
    // Each set contains the one before it, so losing SSE means falling back to exactly the mmx
    // set.
    const uint32_t mmx = kCpuMmx, sse = kCpuMmx | kCpuSse | kCpuSseCopy, sse2 = sse | kCpuSse2;
    // The expected index depends on the features as well as the signature: Intel 0x0800 is 10 with
    // MMX but 0 without it. Where SSE is refused, the index drops too, from 9 to 8 for 0x0672.
    struct Case { int vendor; uint32_t signature; uint32_t features; bool systemSse; int index; uint32_t featuresAfter; };
    const Case kCases[] = {
        {kVendorIntel, 0x0500, 0, true, 5, 0},
        {kVendorIntel, 0x0600, 0, true, 7, 0},
        {kVendorIntel, 0x0700, 0, true, 11, 0},
        {kVendorIntel, 0x0800, 0, true, 0, 0},          // past the table
        {kVendorIntel, 0x0543, mmx, true, 6, mmx},
        {kVendorIntel, 0x0633, mmx, true, 8, mmx},
        {kVendorIntel, 0x0800, mmx, true, 10, mmx},
        {kVendorIntel, 0x0671, sse, true, 8, mmx},      // model 7 stepping 1: SSE not used
        {kVendorIntel, 0x0672, sse, true, 9, sse},
        {kVendorIntel, 0x0F24, sse2, true, 10, sse2},
        {kVendorIntel, 0x0672, sse2, false, 8, mmx},    // the system does not run SSE
        {kVendorCyrix, 0x0524, 0, true, 22, 0},
        {kVendorCyrix, 0x0700, 0, true, 0, 0},
        {kVendorAmd, 0x0612, 0, true, 21, 0},
        {kVendorAmd, 0x0591, 0, true, 20, 0},
        {kVendorAmd, 0x0F10, 0, true, 0, 0},
        {kVendorUnknown, 0x0672, sse2, true, 0, 1},
    };
    for (const Case& c : kCases) {
        // A copy is needed because IdentifyProcessor changes the feature bits through its
        // argument, while the case itself is const.
        uint32_t features = c.features;
        EXPECT_EQ(IdentifyProcessor(c.vendor, c.signature, features, c.systemSse), c.index) << std::hex << c.signature;
        EXPECT_EQ(features, c.featuresAfter) << std::hex << c.signature;
    }
}

TEST(Processor, Names)
{
    EXPECT_STREQ(CProcessor::GetName(0), "Unknown");
    EXPECT_STREQ(CProcessor::GetName(8), "Intel Pentium II");
    EXPECT_STREQ(CProcessor::GetName(24), "Cyrix 6x86MX / M II");
    EXPECT_STREQ(CProcessor::GetName(25), "Cyrix GXm");
    EXPECT_STREQ(CProcessor::GetName(26), "Unknown");
    EXPECT_STREQ(CProcessor::GetName(-1), "Unknown");
    // Without an index there is no fixed name to expect, so only a non-null result is checked.
    EXPECT_NE(CProcessor::GetName(), nullptr);
}

TEST(Processor, MeasurementStopsWhenThreeReadingsAgree)
{
    int readings = 0;
    const uint32_t mhz = MeasureClockSpeed([&] {
        ++readings;
        return SClockReading{120'000'000, 60'000};  // 2000 MHz
    });
    EXPECT_EQ(readings, 3);
    EXPECT_EQ(mhz, 2000u);
}

TEST(Processor, MeasurementGivesUpAfterTwentyReadings)
{
    int readings = 0;
    MeasureClockSpeed([&] {
        ++readings;
        // The readings alternate between 1000 and 2000 MHz, so three in a row never agree and only
        // the limit of 20 ends the loop. The cast is needed because braces do not allow narrowing
        // from int.
        return SClockReading{uint64_t(readings % 2 ? 60'000'000 : 120'000'000), 60'000};
    });
    EXPECT_EQ(readings, 20);
}

TEST(Processor, RoundingFromTenthsAndHundredths)
{
    struct Case { uint64_t ticks; uint64_t microseconds; uint32_t mhz; };
    // Ticks per microsecond are megahertz. A digit of 5 does not round up but 6 does, for the
    // tenths and for the hundredths that carry into them. Zero microseconds gives 0 instead of a
    // division by zero.
    const Case kCases[] = {
        {1000'500, 1000, 1000},  // 1000.50
        {1000'600, 1000, 1001},  // 1000.60
        {1000'560, 1000, 1001},  // 1000.56: tenths 5 + 1 for hundredths 6
        {1000'550, 1000, 1000},  // 1000.55
        {1000'960, 1000, 1000},  // 1000.96: tenths 9 + 1 wraps to 0
        {0, 0, 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(RoundedMegahertz(c.ticks, c.microseconds), c.mhz) << c.ticks;
}
