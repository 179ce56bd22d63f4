// Input sequence files from any bytes, read and replayed to their end.
#include "core/InputRecorder.h"
#include "framework/KeyNames.h"
#include "framework/Keyboard.h"
#include "platform/Clock.h"

#include <string>

namespace {

uint64_t g_nanoseconds = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        Platform::SetTimeSource([] { return g_nanoseconds; });
        GetKeyboard().InstallKeyTable(DirectInputKeyTable(), nullptr);
        return true;
    }();
    (void)ready;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CInputRecorder recorder;
    recorder.SetFileReader([&bytes](const std::string&, std::string& out) {
        out = bytes;
        return true;
    });
    recorder.PlaySequence("sequence.rec");
    // Every event is due at once; each update applies at least one.
    g_nanoseconds += uint64_t{0xFFFFFFFF} * 1000000;
    for (size_t i = 0; i <= size / SequenceEvent::kRecordSize && recorder.IsReplaying(); ++i)
        recorder.Update(0);
    return 0;
}
