/*
 * Logs sound plays in memory and writes them out as text. A play adds a record plus a link from
 * the sound to it, and a later stop uses the link to find the record. Plays and stops are ignored
 * unless the trace is on and the capture tool is active. Times are seconds since g_origin, so the
 * records must be written before the origin is reset.
 */
#include "sound/SoundTrace.h"

#include "core/Core.h"
#include "sound/Sound.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

float g_origin = -1.0f;
bool g_on = false;
std::vector<std::unique_ptr<SoundTraceRecord>> g_records;
std::vector<std::pair<const CSound*, SoundTraceRecord*>> g_links;
double (*g_clockForTests)() = nullptr;
bool (*g_capturingForTests)() = nullptr;

constexpr const char* kTypeNames[] = {"standard", "loop", "dialog"};

double GameSeconds()
{
    if (g_clockForTests)
        return g_clockForTests();
    CCore* core = CCore::FindInstance();
    return core ? double(core->GetPlayTimeMilliseconds()) / 1000.0 : 0.0;
}

bool Recording()
{
    if (!g_on)
        return false;
    if (g_capturingForTests)
        return g_capturingForTests();
    CCore* core = CCore::FindInstance();
    return core && core->IsCaptureToolActive();
}

float Now() { return float(GameSeconds()) - g_origin; }

}  // namespace

std::string FormatTraceNumber(float value)
{
    const auto whole = int32_t(value);
    const auto fraction = int32_t((value - float(whole)) * 1000000.0f);
    char text[32];
    std::snprintf(text, sizeof(text), "%d.%06d", whole, fraction);
    return text;
}

void StartSoundTrace()
{
    g_origin = float(GameSeconds());
    g_on = true;
}

void StopSoundTrace(const char* path, double end)
{
    WriteSoundTrace(path, end);
    g_origin = -1.0f;
    g_on = false;
}

bool IsSoundTraceOn() { return g_on; }

void WriteSoundTrace(const char* path, double end)
{
    FILE* file = path ? std::fopen(path, "w") : nullptr;
    if (file) {
        for (const auto& record : g_records) {
            // The sound's own length is printed even for a loop, whose stored length is replaced
            // below by the time since it started.
            const float printedLength = record->length;
            const auto type = SoundTraceType(record->type);
            if (type == SoundTraceType::Loop)
                record->length = Now() - record->start;
            float endTime = record->start + record->length;
            if (end != 0.0) {
                // The earlier of the given end and the sound's own end is printed. With an end of
                // 10, a loop stopped at 8 prints 8, and a sound that starts at 9 and lasts 3
                // prints 10, not 12.
                const float own = type == SoundTraceType::Loop && record->end != 0.0f ? record->end : endTime;
                endTime = float(end) < own ? float(end) : own;
            } else {
                endTime = record->start + record->length;
            }
            const std::string line = FormatTraceNumber(record->start) + " <" + kTypeNames[record->type] + "> \"" +
                                     record->traceName + "\" <length> " + FormatTraceNumber(printedLength) +
                                     " <offset> " + FormatTraceNumber(0.0f) + " <endtime> " +
                                     FormatTraceNumber(endTime) + " <volume> " + FormatTraceNumber(record->volume) +
                                     "\r\n";
            std::fputs(line.c_str(), file);
        }
        std::fclose(file);
    }
    g_records.clear();
    // The links point into the records, so both lists are emptied together.
    g_links.clear();
}

void TraceSoundPlay(CSound* sound, bool loopedByLibrary)
{
    if (!sound || !Recording())
        return;
    auto record = std::make_unique<SoundTraceRecord>();
    record->start = Now();
    record->volume = sound->GetVolume() * 0.01f;
    // A voice counts as dialog even when the library loops it.
    record->type = SoundCategory(sound->GetCategory()) == SoundCategory::Voice ? int32_t(SoundTraceType::Dialog)
                   : loopedByLibrary                                           ? int32_t(SoundTraceType::Loop)
                                                                               : int32_t(SoundTraceType::Standard);
    record->length = float(sound->GetLength());
    record->traceName = sound->GetTraceName();
    g_links.emplace_back(sound, record.get());
    g_records.push_back(std::move(record));
}

void TraceSoundStop(const CSound* sound)
{
    if (!sound || !Recording())
        return;
    // Searched from the newest link, so a sound played several times has its latest play stopped.
    // A loop alone needs the time, as other types end at start plus length.
    for (auto link = g_links.rbegin(); link != g_links.rend(); ++link) {
        if (link->first != sound)
            continue;
        if (SoundTraceType(link->second->type) == SoundTraceType::Loop)
            link->second->end = Now();
        return;
    }
}

void ForgetTracedSound(const CSound* sound)
{
    // A nulled link no longer matches, so a later sound created at the same address cannot change
    // this record.
    for (auto& link : g_links)
        if (link.first == sound)
            link.first = nullptr;
}

size_t GetSoundTraceRecordCount() { return g_records.size(); }

void SetSoundTraceSourceForTests(double (*clock)(), bool (*capturing)())
{
    g_clockForTests = clock;
    g_capturingForTests = capturing;
}
