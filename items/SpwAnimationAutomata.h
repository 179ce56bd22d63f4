#pragma once
#include "items/SpwAnim.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The state machine of a sprite-world item, read from its companion text
// file: each animation is a state, and named events lead from state to state,
// with a random choice among several targets.
class CSpwAnimationAutomata {
public:
    struct State {
        bool breakable = false;
        // Event id -> target state name, targets of one event in file order.
        std::multimap<int32_t, std::string> transitions;
    };

    static constexpr int32_t kDefaultEvent = 0;
    // Frames numbered from 1 (".au2") or from 0 (".aut").
    static constexpr int32_t kVersionFromOne = 2;
    static constexpr int32_t kVersionFromZero = 1;

    // Reads a whole file's text into the automaton and the item's block;
    // every text parses.
    void Parse(std::string_view text, int32_t version, SpwItemBlock& block);

    const std::map<std::string, State>& GetStates() const { return m_states; }
    const State* FindState(const std::string& name) const;
    // 0 for a name that is not an event of the automaton.
    int32_t GetEventId(const std::string& name) const;
    // 0 for a pair that has none.
    int32_t GetChance(const std::string& source, const std::string& target) const;
    const std::string& GetDefaultStateName() const { return m_defaultStateName; }
    bool HasDefaultState() const { return m_hasDefault; }

private:
    int32_t EventId(const std::string& name);

    std::map<std::string, State> m_states;
    std::map<std::string, int32_t> m_eventIds{{"default", kDefaultEvent}};
    std::map<std::string, int32_t> m_chances;
    std::string m_defaultStateName;
    bool m_hasDefault = false;
};

// Where an item stands in its automaton.
class CSpwAnimationAutomataState {
public:
    virtual ~CSpwAnimationAutomataState() = default;

    void Init(const CSpwAnimationAutomata& automaton);
    // Nothing changes when the automaton has no state of that name.
    void SetState(const std::string& name);
    void SetEvent(const std::string& name);
    // Moves on by the pending event, else by the default event; false when no
    // target was found, which leaves no current state.
    bool Step();

    bool HasState() const { return m_state != nullptr; }
    const CSpwAnimationAutomata::State* GetState() const { return m_state; }
    const std::string& GetStateName() const { return m_stateName; }
    int32_t GetPendingEvent() const { return m_pendingEvent; }

protected:
    // Called with the new state's name before it becomes current.
    virtual void OnStateChange(const std::string&) {}

private:
    // The chosen target's name; empty when none.
    std::string Choose(int32_t event) const;

    const CSpwAnimationAutomata* m_automaton = nullptr;
    const CSpwAnimationAutomata::State* m_state = nullptr;
    int32_t m_pendingEvent = 0;
    std::string m_stateName;
};
