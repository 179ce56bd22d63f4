/*
 * Reads vendor, signature and feature word through CPUID, turns them into an index into a table of
 * names, and measures the clock by counting time-stamp ticks against a steady clock. Initialize
 * keeps index and features in g_state on its first run; the index and feature getters call it
 * themselves, so callers need no set order. The clock speed is not kept: GetClockSpeed measures
 * again on each call that passes its checks.
 */
#include "framework/Processor.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define ONDREL_X86 1
#endif

namespace {

// Positions are the indices that the tables below and IdentifyIntel return, so inserting a name
// shifts the later ones.
const char* const kNames[] = {
    "Unknown", "Intel 8086", "Intel 80286", "Intel 80386", "Intel 80486", "Intel Pentium", "Intel Pentium MMX",
    "Intel Pentium Pro", "Intel Pentium II", "Intel Pentium III", "Intel Pentium IV", "Intel Pentium Pro+",
    "AMD 486/5X86", "AMD K5 Model 0", "AMD K5 Model 1", "AMD K5 Model 2", "AMD K5 Model 3", "AMD K6 Model 6",
    "AMD K6 Model 7", "AMD K6-2 Model 8", "AMD K6-III Model 9", "AMD K7 Model 1", "Cyrix 6x86", "Cyrix MediaGX",
    "Cyrix 6x86MX / M II", "Cyrix GXm",
};

struct SignatureIndex {
    uint32_t signature;
    int index;
};

const SignatureIndex kCyrix[] = {{0x520, 22}, {0x440, 23}, {0x600, 24}, {0x540, 25}};
const SignatureIndex kAmd[] = {{0x400, 12}, {0x500, 13}, {0x510, 14}, {0x520, 15}, {0x530, 16},
                               {0x560, 17}, {0x570, 18}, {0x580, 19}, {0x590, 20}, {0x610, 21}};

// Drops the stepping, the low four bits: signature 0x58C becomes 0x580 and gives 19 in kAmd. No
// match gives 0, the unknown entry.
template <size_t N>
int FindIndex(const SignatureIndex (&table)[N], uint32_t signature)
{
    for (const SignatureIndex& entry : table)
        if (entry.signature == (signature & 0xFF0))
            return entry.index;
    return 0;
}

template <size_t N>
int AtFamily(const int (&table)[N], uint32_t family)
{
    return family < N ? table[family] : 0;
}

int IdentifyIntel(uint32_t signature, uint32_t& features, bool systemRunsSse)
{
    // Indexed by family; the MMX bit picks the table, so family 5 gives 5 without it and 6 with
    // it.
    static const int kWithoutMmx[] = {1, 1, 2, 3, 4, 5, 7, 11};
    static const int kWithMmx[] = {1, 1, 2, 3, 4, 6, 8, 9, 10};
    const uint32_t family = (signature >> 8) & 0xFF;
    if (!(features & kCpuMmx))
        return AtFamily(kWithoutMmx, family);
    if (!(features & kCpuSse))
        return AtFamily(kWithMmx, family);
    // Family 6, model 7, stepping 0 or 1: signature 0x671 matches, 0x672 goes on to the tests
    // below.
    if (((signature >> 4) & 0xFF) == 0x67 && (signature & 0xF) <= 1) {
        features &= ~(kCpuSse | kCpuSseCopy);  // SSE is not used on those steppings
        return 8;
    }
    if (!systemRunsSse) {
        features &= ~(kCpuSse2 | kCpuSse | kCpuSseCopy);
        return 8;
    }
    return (features & kCpuSse2) ? 10 : 9;
}

struct ProcessorState {
    bool identified = false;
    int index = 0;
    uint32_t features = 1;
};

// Set up from constants, so it is ready even when another file's start-up code calls a getter
// before g_initialized runs.
ProcessorState g_state;

uint32_t TimeStampLow()
{
#ifdef ONDREL_X86
    return uint32_t(__rdtsc());
#else
    return 0;
#endif
}

// Waits until at least milliseconds have passed since from; returns the time.
std::chrono::steady_clock::time_point WaitSince(std::chrono::steady_clock::time_point from, int milliseconds)
{
    auto now = std::chrono::steady_clock::now();
    while (now - from < std::chrono::milliseconds(milliseconds))
        now = std::chrono::steady_clock::now();
    return now;
}

SClockReading ReadClock()
{
    const auto t0 = std::chrono::steady_clock::now();
    const auto t1 = WaitSince(t0, 3);
    // Each stamp is read right after a wait returns, so the ticks span about the same time as t1
    // to t2.
    const uint32_t first = TimeStampLow();
    const auto t2 = WaitSince(t1, 60);
    const uint32_t second = TimeStampLow();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(t2 - t1).count();
    // Unsigned 32-bit subtraction gives the right count across one wrap of the counter: 0x10 -
    // 0xFFFFFFF0 is 0x20.
    return {uint64_t(uint32_t(second - first)), uint64_t(elapsed) * 1000};
}

// [[maybe_unused]] keeps the object file's start-up work even when unused.
[[maybe_unused]] const bool g_initialized = (CProcessor::Initialize(), true);

}  // namespace

bool IsCpuidSupported()
{
#ifdef ONDREL_X86
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

int GetCpuVendor()
{
#ifdef ONDREL_X86
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
        return kVendorUnknown;
    char vendor[13] = {};
    // CPUID leaf 0 spreads the name over EBX, EDX and ECX in that order; the thirteenth byte stays
    // zero and ends the string.
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    if (!std::strcmp(vendor, "GenuineIntel"))
        return kVendorIntel;
    if (!std::strcmp(vendor, "CyrixInstead"))
        return kVendorCyrix;
    if (!std::strcmp(vendor, "AuthenticAMD"))
        return kVendorAmd;
#endif
    return kVendorUnknown;
}

uint32_t GetCpuSignature()
{
#ifdef ONDREL_X86
    unsigned eax, ebx, ecx, edx;
    // The low 16 bits hold stepping, model and family, four bits each, with the type above them;
    // extended model and family are cut off.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return eax & 0xFFFF;
#endif
    return 0;
}

uint32_t GetCpuFeatures()
{
#ifdef ONDREL_X86
    const int vendor = GetCpuVendor();
    unsigned eax, ebx, ecx, edx;
    if (vendor == kVendorUnknown || !IsCpuidSupported())
        return 1;
    if (vendor == kVendorAmd) {
        if (!__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx))
            return 1;
        return (edx & kCpuSse) ? uint32_t(edx | kCpuSseCopy) : uint32_t(edx);
    }
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return 1;
    edx &= ~(1u << 31);
    // Bit 22 is replaced here, not added to: bit 25 alone decides it, whatever CPUID reported
    // there.
    edx = (edx & ~kCpuSseCopy) | ((edx & kCpuSse) ? uint32_t(kCpuSseCopy) : 0u);
    return edx;
#else
    return 1;
#endif
}

int IdentifyProcessor(int vendor, uint32_t signature, uint32_t& features, bool systemRunsSse)
{
    switch (vendor) {
    case kVendorIntel: return IdentifyIntel(signature, features, systemRunsSse);
    case kVendorCyrix: return FindIndex(kCyrix, signature);
    case kVendorAmd: return FindIndex(kAmd, signature);
    default: features = 1; return 0;
    }
}

uint32_t RoundedMegahertz(uint64_t ticks, uint64_t microseconds)
{
    if (microseconds == 0)
        return 0;
    const uint64_t whole = ticks / microseconds;
    uint64_t tenths = ticks * 10 / microseconds;
    // 2560 ticks over 1000 microseconds: tenths is 25, the hundredths digit 6 lifts it to 26, and
    // its last digit 6 gives 3. With 2550 both digits are 5 and the result stays 2.
    if ((ticks * 100 / microseconds) % 10 >= 6)
        ++tenths;
    return uint32_t(whole + (tenths % 10 >= 6 ? 1 : 0));
}

uint32_t MeasureClockSpeed(const std::function<SClockReading()>& read)
{
    constexpr int kMaxReadings = 20;
    uint64_t ticks = 0, microseconds = 0;
    int64_t last[3] = {};
    for (int reading = 1; reading <= kMaxReadings; ++reading) {
        const SClockReading r = read();
        ticks += r.ticks;
        microseconds += r.microseconds;
        int64_t mhz = 0;
        if (r.microseconds) {
            mhz = int64_t(r.ticks / r.microseconds);
            if (2 * (r.ticks % r.microseconds) > r.microseconds)
                ++mhz;
        }
        last[0] = last[1];
        last[1] = last[2];
        last[2] = mhz;
        const int64_t sum = last[0] + last[1] + last[2];
        auto near = [sum](int64_t m) { return std::abs(3 * m - sum) <= 3; };
        // The zeros that last starts with are no readings, hence the wait for the third. Near
        // means within 1 of the mean: 2999, 3000, 3001 end the loop; 2998, 3000, 3001 do not.
        if (reading >= 3 && near(last[0]) && near(last[1]) && near(last[2]))
            break;
    }
    return RoundedMegahertz(ticks, microseconds);
}

void CProcessor::Initialize()
{
    if (g_state.identified)
        return;
    g_state.identified = true;
    if (!IsCpuidSupported()) {
        g_state.index = 0;
        g_state.features = 1;
        return;
    }
    uint32_t features = GetCpuFeatures();
    // A 64-bit system always runs SSE.
    g_state.index = IdentifyProcessor(GetCpuVendor(), GetCpuSignature(), features, true);
    // Stored after identification, which may have changed the local word.
    g_state.features = features;
}

int CProcessor::GetIndex()
{
    Initialize();
    return g_state.index;
}

uint32_t CProcessor::GetFeatures()
{
    Initialize();
    return g_state.features;
}

const char* CProcessor::GetName(int index)
{
    if (index < 0 || index >= int(std::size(kNames)))
        return kNames[0];
    return kNames[index];
}

const char* CProcessor::GetName() { return IsCpuidSupported() ? GetName(GetIndex()) : kNames[0]; }

uint32_t CProcessor::GetClockSpeed()
{
    if (!IsCpuidSupported() || !(GetFeatures() & kCpuTimeStampCounter))
        return 0;
    // Blocks the caller in a busy loop: three readings take at least 189 ms, twenty at least 1.26
    // s.
    return MeasureClockSpeed(ReadClock);
}
