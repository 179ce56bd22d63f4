/*
 * Turns the text of an automaton file into states, event ids, chances and animation entries, and
 * walks an item through those states. Parse stores the frame range and flags of a block in the
 * item's animation table and its transitions in the automaton, both under the same name, so a
 * state's name is also the key of an animation. A walker is bound by Init; SetEvent then leaves an
 * event pending and Step picks a target for it. The walker keeps plain pointers to the automaton
 * and to a state inside its map, so the automaton has to outlive it.
 */
#include "items/SpwAnimationAutomata.h"

#include "platform/Random.h"

#include <cstdio>

namespace {

// Target names are read into a field of this many characters.
constexpr size_t kTargetNameLimit = 259;

// A comma separates just as a blank does, so a token that holds either, such as a frame range, has
// to stand in quotes.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// One token per call; an empty token at the end of the text.
class CAutomatonTokens {
public:
    explicit CAutomatonTokens(std::string_view text) : m_text(text) {}

    // An empty pair of quotes also gives an empty token, which is why callers test AtEnd as well
    // before they take it for the end of the text.
    std::string Next()
    {
        SkipSeparatorsAndComments();
        if (AtEnd())
            return {};
        if (m_text[m_position] == '"')
            return Quoted();
        const size_t start = m_position;
        while (!AtEnd() && !IsSeparator(m_text[m_position]))
            ++m_position;
        return std::string(m_text.substr(start, m_position - start));
    }

    bool AtEnd() const { return m_position >= m_text.size(); }

private:
    void SkipSeparatorsAndComments()
    {
        while (!AtEnd()) {
            const char c = m_text[m_position];
            if (IsSeparator(c)) {
                ++m_position;
            } else if (c == ';') {
                while (!AtEnd() && m_text[m_position] != '\r' && m_text[m_position] != '\n')
                    ++m_position;
            } else {
                return;
            }
        }
    }

    // The end of the line closes the token too, so a forgotten quote cannot swallow the lines that
    // follow.
    std::string Quoted()
    {
        const size_t start = ++m_position;
        while (!AtEnd() && m_text[m_position] != '"' && m_text[m_position] != '\r' && m_text[m_position] != '\n')
            ++m_position;
        std::string token(m_text.substr(start, m_position - start));
        if (!AtEnd() && m_text[m_position] == '"')
            ++m_position;
        return token;
    }

    // Only a view: the text has to stay alive while tokens are read.
    std::string_view m_text;
    size_t m_position = 0;
};

// Frame ranges carry over: a range token with one number keeps the previous
// block's last frame (the first frame for the first block).
struct RangeReader {
    int32_t first = 0;
    int32_t last = 0;
    bool seen = false;

    void Read(const std::string& token, int32_t version)
    {
        int32_t a = 0;
        int32_t b = 0;
        // The token "5 12" gives frames 4 to 11 when frames count from 1; a following "9" then
        // gives 8 to 11. A token without a number changes neither end.
        const int read = std::sscanf(token.c_str(), "%d %d", &a, &b);
        const int32_t shift = version == CSpwAnimationAutomata::kVersionFromOne ? 1 : 0;
        if (read >= 1)
            first = a - shift;
        if (read >= 2)
            last = b - shift;
        else if (read == 1 && !seen)
            last = first;
        seen = seen || read >= 1;
    }
};

// Everything of a described animation starts afresh except its sound set, which comes from the
// item's record and has no counterpart in the automaton's text.
void ResetEntry(SpwAnim& entry)
{
    std::unique_ptr<CItemSoundSet> sounds = std::move(entry.soundSet);
    entry = SpwAnim{};
    entry.loopCount = SpwAnim::kEndless;
    entry.soundSet = std::move(sounds);
}

}  // namespace

int32_t CSpwAnimationAutomata::EventId(const std::string& name)
{
    // The map's size is taken before the insertion, and "default" already holds id 0, so the first
    // new event gets 1. A known name keeps the id it has.
    const auto [entry, added] = m_eventIds.emplace(name, int32_t(m_eventIds.size()));
    return entry->second;
}

// A block reads as name, range, options, then event and target pairs in braces. With frames from
// 1, walk "1 8" "loop 2" { default "idle 50" } loops frames 0 to 7 twice and goes on to idle with
// a chance of 50.
void CSpwAnimationAutomata::Parse(std::string_view text, int32_t version, SpwItemBlock& block)
{
    CAutomatonTokens tokens(text);
    RangeReader range;
    // The initial animation of the record is dropped; the last block marked default names the new
    // one.
    block.initialAnimation.clear();
    while (true) {
        const std::string name = tokens.Next();
        if (name == "end" || (name.empty() && tokens.AtEnd()))
            return;
        range.Read(tokens.Next(), version);
        SpwAnim fresh;
        const auto existing = block.animations.find(name);
        SpwAnim& entry = existing != block.animations.end() ? existing->second : fresh;
        ResetEntry(entry);
        if (!entry.soundSet)
            entry.soundSet = std::make_unique<CItemSoundSet>();
        bool hasLoopOption = false;
        bool breakable = false;
        bool isDefault = false;
        std::string option;
        while (!(option = tokens.Next()).empty() && option != "{") {
            if (option.rfind("loop", 0) == 0) {
                hasLoopOption = true;
                entry.loopCount = 1;
                // A bare "loop" leaves the count at 1, "loop 3" sets 3 and "loop -1" loops
                // endlessly.
                std::sscanf(option.c_str(), "loop %d", &entry.loopCount);
            } else if (option == "break") {
                breakable = true;
            } else if (option == "default") {
                isDefault = true;
            } else if (option == "notifystart") {
                entry.notifyStart = true;
            } else if (option == "notifyloop") {
                entry.notifyLoop = true;
            } else if (option == "notifyend") {
                entry.notifyEnd = true;
            }
        }
        if (hasLoopOption) {
            entry.hasLoop = true;
            entry.loopFirst = range.first;
            entry.loopLast = range.last;
        } else {
            entry.hasEnd = true;
            entry.endFirst = range.first;
            entry.endLast = range.last;
        }
        entry.isDefault = isDefault;
        // A new entry is moved into the table here, so entry must not be read after this line.
        if (&entry == &fresh)
            block.animations.emplace(name, std::move(fresh));
        // A repeated name keeps its first breakable flag and adds its transitions to the ones
        // already there.
        State& state = m_states.try_emplace(name, State{breakable, {}}).first->second;
        if (isDefault) {
            m_defaultStateName = name;
            m_hasDefault = true;
            block.initialAnimation = name;
        }
        if (option != "{")
            return;
        while (true) {
            const std::string event = tokens.Next();
            if (event == "}" || (event.empty() && tokens.AtEnd()))
                break;
            const std::string target = tokens.Next();
            if (target.empty() && tokens.AtEnd())
                return;
            char targetName[kTargetNameLimit + 1] = {};
            int32_t chance = 100;
            // The width in the format leaves room for the terminating zero in the buffer. Without
            // a number the chance stays 100.
            std::sscanf(target.c_str(), "%259s %d", targetName, &chance);
            // The chance belongs to the pair of states, not to the event: two events leading to
            // the same target share the value read last.
            m_chances[name + targetName] = chance;
            state.transitions.emplace(EventId(event), targetName);
        }
        if (tokens.AtEnd())
            return;
    }
}

const CSpwAnimationAutomata::State* CSpwAnimationAutomata::FindState(const std::string& name) const
{
    const auto found = m_states.find(name);
    return found == m_states.end() ? nullptr : &found->second;
}

int32_t CSpwAnimationAutomata::GetEventId(const std::string& name) const
{
    const auto found = m_eventIds.find(name);
    return found == m_eventIds.end() ? kDefaultEvent : found->second;
}

int32_t CSpwAnimationAutomata::GetChance(const std::string& source, const std::string& target) const
{
    const auto found = m_chances.find(source + target);
    return found == m_chances.end() ? 0 : found->second;
}

void CSpwAnimationAutomataState::Init(const CSpwAnimationAutomata& automaton)
{
    m_automaton = &automaton;
    m_state = automaton.FindState(automaton.GetDefaultStateName());
    // Without a default block the name is empty, and a state could still carry an empty name, so
    // the flag decides.
    if (!automaton.HasDefaultState())
        m_state = nullptr;
    m_stateName = m_state ? automaton.GetDefaultStateName() : std::string();
}

void CSpwAnimationAutomataState::SetState(const std::string& name)
{
    const CSpwAnimationAutomata::State* state = m_automaton ? m_automaton->FindState(name) : nullptr;
    if (!state)
        return;
    m_state = state;
    m_stateName = name;
    m_pendingEvent = CSpwAnimationAutomata::kDefaultEvent;
}

void CSpwAnimationAutomataState::SetEvent(const std::string& name)
{
    m_pendingEvent = m_automaton ? m_automaton->GetEventId(name) : CSpwAnimationAutomata::kDefaultEvent;
}

// Rolls run 0..99: the scale is the single-precision step nearest 1/32767,
// applied in double precision so that the largest draw stays below 100.
std::string CSpwAnimationAutomataState::Choose(int32_t event) const
{
    if (!m_state)
        return {};
    const auto [first, last] = m_state->transitions.equal_range(event);
    if (first == last)
        return {};
    // A single target is taken without a roll, whatever its chance.
    if (std::next(first) == last)
        return first->second;
    constexpr double kScale = double(1.0f / 32767.0f);
    // Each target gets its own roll in file order. With even draws, chances of 30 and 50 give the
    // first 30 percent, the second 35, and nothing in the remaining 35.
    for (auto transition = first; transition != last; ++transition) {
        const int32_t roll = int32_t(double(Platform::Random()) * kScale * 100.0);
        if (roll < m_automaton->GetChance(m_stateName, transition->second))
            return transition->second;
    }
    return {};
}

bool CSpwAnimationAutomataState::Step()
{
    if (!m_automaton)
        return false;
    std::string target = Choose(m_pendingEvent);
    // This also catches a target that names no state. If the default event was pending already,
    // its targets are rolled a second time.
    if (!m_automaton->FindState(target)) {
        target = Choose(CSpwAnimationAutomata::kDefaultEvent);
        m_pendingEvent = CSpwAnimationAutomata::kDefaultEvent;
    }
    const CSpwAnimationAutomata::State* state = m_automaton->FindState(target);
    if (!state) {
        m_state = nullptr;
        m_stateName.clear();
        m_pendingEvent = CSpwAnimationAutomata::kDefaultEvent;
        return false;
    }
    // Called before the members change, so an override still sees the old state through GetState.
    OnStateChange(target);
    m_state = state;
    m_stateName = target;
    return true;
}
