#pragma once
#include <cstdint>
#include <functional>

// Processor identification, made once per process.

// Feature bits of GetCpuFeatures.
enum : uint32_t {
    kCpuTimeStampCounter = 1u << 4,
    kCpuMmx = 1u << 23,
    kCpuSseCopy = 1u << 22,
    kCpuSse = 1u << 25,
    kCpuSse2 = 1u << 26,
};

// Vendors of GetCpuVendor.
enum : int { kVendorUnknown = -1, kVendorIntel = 0, kVendorCyrix = 1, kVendorAmd = 2 };

bool IsCpuidSupported();
int GetCpuVendor();
uint32_t GetCpuSignature();
// The vendor's feature word, SSE copied to bit 22; 1 without CPUID or for an unknown vendor.
uint32_t GetCpuFeatures();

// The processor index (0..25, see CProcessor::GetName) of a vendor, signature
// and feature word; clears the SSE bits from features where SSE is not used.
int IdentifyProcessor(int vendor, uint32_t signature, uint32_t& features, bool systemRunsSse);

// One reading of the clock measurement: time-stamp ticks over microseconds.
struct SClockReading {
    uint64_t ticks;
    uint64_t microseconds;
};

// Readings until the last three agree within 1 MHz (at least 3, at most 20),
// then the rounded megahertz of their totals.
uint32_t MeasureClockSpeed(const std::function<SClockReading()>& read);
// The rounded megahertz of totals, from their tenths and hundredths digits.
uint32_t RoundedMegahertz(uint64_t ticks, uint64_t microseconds);

class CProcessor {
public:
    // Identifies the processor; later calls do nothing.
    static void Initialize();
    static int GetIndex();
    static uint32_t GetFeatures();
    // "Unknown" without CPUID or for an index outside the table.
    static const char* GetName();
    static const char* GetName(int index);
    // The measured megahertz; 0 without CPUID or time-stamp counter.
    static uint32_t GetClockSpeed();
};
