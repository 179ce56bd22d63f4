// Sprite-world automaton files from any bytes, read both ways (frames from 1
// and from 0), then stepped by every event the text names.
#include "items/SpwAnimationAutomata.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int32_t version : {CSpwAnimationAutomata::kVersionFromZero, CSpwAnimationAutomata::kVersionFromOne}) {
        SpwItemBlock block;
        CSpwAnimationAutomata automaton;
        automaton.Parse(text, version, block);
        CSpwAnimationAutomataState state;
        state.Init(automaton);
        for (const auto& [name, record] : automaton.GetStates()) {
            state.SetState(name);
            for (const auto& [event, target] : record.transitions) {
                state.SetEvent(target);
                state.Step();
            }
        }
    }
    return 0;
}
