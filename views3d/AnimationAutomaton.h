#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "engine3d/AnimationTrack.h"

class CLoader;

// Flags of a state.
enum : int32_t {
    kStateBreak = 1 << 1,  // left before its end when a new event arrives
    kStateNoRotation = 1 << 2,  // read from the file, used by nothing
};

struct AnimationStateDef {
    // Frames: the frame count of the first of the state's tracks by name.
    int32_t length = 0;
    int32_t flags = 0;
    // Event id -> target state name; one event's targets keep file order.
    std::multimap<int32_t, std::string> transitions;
};

// A character's animation states, read from its state file: per state the
// tracks of its animation file, the tracks laid out like the model's two
// object groups (null where a node has no track), its length and its
// transitions. The lists point into the automaton's own tracks, so an
// automaton is moved, never copied.
class CAnimationAutomaton {
public:
    using TrackList = std::vector<const CAnimationTrack*>;
    using StateEntry = std::map<std::string, AnimationStateDef>::value_type;

    CAnimationAutomaton() = default;
    CAnimationAutomaton(const CAnimationAutomaton&) = delete;
    CAnimationAutomaton& operator=(const CAnimationAutomaton&) = delete;
    CAnimationAutomaton(CAnimationAutomaton&&) = default;
    CAnimationAutomaton& operator=(CAnimationAutomaton&&) = default;

    void Clear();

    std::map<std::string, std::map<std::string, CAnimationTrack>> stateTracks;
    std::map<std::string, TrackList> mainTrackLists;
    std::map<std::string, TrackList> skinTrackLists;
    std::map<std::string, AnimationStateDef> states;
    std::map<std::string, int32_t> eventIds;
    const StateEntry* initialState = nullptr;
    std::string initialStateName;
};

// The next token of a state file: blanks are space, tab, CR, LF and the
// comma; ";" comments to the end of the line; a double quote starts a token
// that runs to the next quote (consumed) or line end. Empty at the end of
// the stream.
void ReadStateToken(std::istream& stream, std::string& token);

// Reads a state file into automaton, emptied first. With a loader the state
// file and the animation files beside it open through it; without one,
// fileName is a host path and the animation names are looked up in its
// folder. In strict mode a missing or empty animation and a transition to a
// state that does not exist end the load with a message box (caption: the
// file name); otherwise such states are skipped or never taken. False when
// the state file cannot be opened or a strict check fails.
bool LoadAnimationAutomaton(CAnimationAutomaton& automaton, const std::string& fileName, CLoader* loader,
                            bool strict);

// The state names of a state file (a host path) in file order.
std::vector<std::string> ListAutomatonStates(const std::string& fileName);

using TransitionIterator = std::multimap<int32_t, std::string>::const_iterator;

// The state that the first transition of event leads to, or null.
const CAnimationAutomaton::StateEntry* FindTransition(const std::map<std::string, AnimationStateDef>& states,
                                                      const CAnimationAutomaton::StateEntry& state, int32_t event);
// One transition of a non-empty range, drawn from the engine's generator.
TransitionIterator PickTransition(TransitionIterator first, TransitionIterator end);
