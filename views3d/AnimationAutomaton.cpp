/*
 * Reads a text state file into an automaton. An entry gives a state name, an animation file,
 * options up to "{" and pairs of event and target up to "}". The animation's tracks are converted
 * into stateTracks, and the two track lists then point at them. Event names become numbers on the
 * way while targets stay names, so a state can lead to one defined further down.
 * ListAutomatonStates walks the same grammar without opening the animations, and FindTransition
 * and PickTransition choose where an event number leads.
 */
#include "views3d/AnimationAutomaton.h"

#include "engine3d/3DScene.h"
#include "engine3d/SceneDatabase.h"
#include "files/LoaderStream.h"
#include "framework/Exception.h"
#include "framework/Log.h"
#include "platform/MessageBox.h"
#include "platform/PathResolver.h"
#include "platform/Random.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr float kRandomScale = 3.0518509e-5f;  // 1 / 32767

// The comma counts as a blank, so pairs may be written "event, target" or without it.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }
bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

// Also true right after a token that the end of the stream cut off. Callers therefore test for an
// empty token as well before they give up, or the last word would be lost.
bool Ended(const std::istream& stream) { return !stream.good(); }

// Where the animation files named by a state file are found.
class CAnimationFolder {
public:
    CAnimationFolder(const std::string& stateFile, CLoader* loader) : m_loader(loader)
    {
        // Names for the loader are cut at either slash by hand; host paths are left to the
        // platform's own path rules.
        if (loader) {
            const size_t cut = stateFile.find_last_of("\\/");
            if (cut != std::string::npos)
                m_directory = stateFile.substr(0, cut);
        } else {
            m_directory = std::filesystem::path(stateFile).parent_path().string();
        }
    }

    // The name the loader is asked for: the state file's directory, one
    // backslash, the name; the bare name beside a bare state file.
    std::string LoaderName(const std::string& name) const
    {
        // "chars/hero.txt" and "walk.db" give "chars\walk.db".
        return m_directory.empty() ? name : m_directory + '\\' + name;
    }
    // A host path under the state file's folder; empty when the name
    // leaves it.
    std::string HostPath(const std::string& name) const
    {
        if (m_loader)
            return {};
        return Platform::ResolvePath(m_directory.empty() ? "." : m_directory, name).value_or("");
    }

private:
    CLoader* m_loader;
    std::string m_directory;
};

// Reads an animation file; false when it cannot be opened or is not a
// readable scene database (logged).
bool ReadAnimationFile(const CAnimationFolder& folder, CLoader* loader, const std::string& name,
                       CSceneDatabase& database)
{
    CLoaderStream stream(loader, folder.LoaderName(name), folder.HostPath(name));
    if (!stream.Get())
        return false;
    // A damaged database is turned into the same false as one that does not open, so the caller
    // handles both alike.
    try {
        CSceneDatabase::Load(*stream.Get(), database);
    } catch (const Ondrel::CException& error) {
        LogMessage("Erreur( CAnimationAutomaton \\ Load ) : %s : %s !\n", name.c_str(), error.what());
        return false;
    }
    return true;
}

void ShowMessage(const std::string& text, const std::string& fileName)
{
    Platform::MessageBoxA(text.c_str(), fileName.c_str(), Platform::MB_OK);
}

// Reads up to and including "{", which leaves the stream at the first transition. Words it does
// not know are passed over.
int32_t ReadOptions(std::istream& stream, bool& relative)
{
    int32_t flags = 0;
    relative = false;
    std::string token;
    while (!Ended(stream)) {
        ReadStateToken(stream, token);
        if (token == "{")
            break;
        if (token == "relative")
            relative = true;
        else if (token == "norot")
            flags |= kStateNoRotation;
        else if (token == "break")
            flags |= kStateBreak;
    }
    return flags;
}

// Pairs of event and target up to "}" or the end of the stream; an event
// left without its target is dropped.
template <class AddPair>
void ReadTransitions(std::istream& stream, AddPair addPair)
{
    std::string event, target;
    while (!Ended(stream)) {
        ReadStateToken(stream, event);
        if (event == "}" || (event.empty() && Ended(stream)))
            break;
        ReadStateToken(stream, target);
        if (target.empty() && Ended(stream))
            break;
        addPair(event, target);
    }
}

void FillTracks(CAnimationAutomaton& automaton, const std::string& state, const CSceneDatabase& database,
                bool relative)
{
    // The lists filled below hold pointers to the tracks in this map. Map nodes stay in place when
    // others are added, but erasing a track would leave its pointers dangling.
    std::map<std::string, CAnimationTrack>& tracks = automaton.stateTracks[state];
    for (const auto& [key, record] : database.animations) {
        // A track already present under this key is kept and not converted again.
        const auto [entry, added] = tracks.try_emplace(key);
        if (added)
            CAnimationTrack::FromDb(record, entry->second, relative);
    }
    CAnimationAutomaton::TrackList& mainList = automaton.mainTrackLists[state];
    CAnimationAutomaton::TrackList& skinList = automaton.skinTrackLists[state];
    mainList.clear();
    skinList.clear();
    C3DScene::CollectTrackLists(database, tracks, mainList, skinList);
}

// Runs once the whole file is read, since a target may be defined after the state that names it.
// It stops at the first missing target, going by state name and not by file order.
bool CheckTargets(const CAnimationAutomaton& automaton, const std::string& fileName)
{
    for (const auto& [name, state] : automaton.states)
        for (const auto& [id, target] : state.transitions)
            if (!automaton.states.count(target)) {
                ShowMessage("State \"" + name + "\": Transition towards animation \"" + target + "\" does not exist",
                            fileName);
                return false;
            }
    return true;
}

}  // namespace

void CAnimationAutomaton::Clear()
{
    // The track lists point into stateTracks and initialState into states, so they are emptied
    // together.
    stateTracks.clear();
    mainTrackLists.clear();
    skinTrackLists.clear();
    states.clear();
    eventIds.clear();
    initialState = nullptr;
    initialStateName.clear();
}

void ReadStateToken(std::istream& stream, std::string& token)
{
    token.clear();
    // Kept as an int so that EOF stays distinct from every character.
    int c = stream.get();
    while (c != EOF) {
        if (IsBlank(c)) {
            // A comment stops on its line end, which this branch then skips, so blanks and
            // comments may follow each other in any number.
            c = stream.get();
        } else if (c == ';') {
            while (c != EOF && !IsLineEnd(c))
                c = stream.get();
        } else {
            break;
        }
    }
    if (c == EOF)
        return;
    // Quotes let a name contain blanks or be empty, so an empty token alone does not mean the end
    // of the stream.
    if (c == '"') {
        for (c = stream.get(); c != EOF && c != '"' && !IsLineEnd(c); c = stream.get())
            token.push_back(char(c));
        return;
    }
    // Only a blank ends a plain token: "idle}" is one word, and a brace needs a blank before it to
    // be seen as a brace.
    for (; c != EOF && !IsBlank(c); c = stream.get())
        token.push_back(char(c));
}

bool LoadAnimationAutomaton(CAnimationAutomaton& automaton, const std::string& fileName, CLoader* loader,
                            bool strict)
{
    automaton.Clear();
    // Fixed at 0 because the runner falls back to event 0 when nothing else matches. The file's
    // other events are numbered from 1.
    automaton.eventIds.emplace("default", 0);
    int32_t lastId = 0;
    const CAnimationFolder folder(fileName, loader);
    CLoaderStream file(loader, fileName, loader ? std::string() : fileName);
    if (!file.Get())
        return false;
    std::istream& stream = *file.Get();
    std::string name, animation;
    while (!Ended(stream)) {
        ReadStateToken(stream, name);
        if (name == "end")
            break;
        ReadStateToken(stream, animation);
        // A fresh database for each entry, so nothing of one animation reaches the next state.
        CSceneDatabase database;
        if (!ReadAnimationFile(folder, loader, animation, database)) {
            if (!strict)
                continue;  // the next token names the next state
            ShowMessage("State \"" + name + "\": File \"" + animation + "\" does not exist", fileName);
            // A failed strict check leaves the states read so far in the automaton; false means
            // that its contents are incomplete.
            return false;
        }
        if (strict && database.animations.empty()) {
            ShowMessage("State \"" + name + "\" : Animation \"" + animation + "\" is empty", fileName);
            return false;
        }
        bool relative = false;
        const int32_t flags = ReadOptions(stream, relative);
        // A state named twice keeps what it was first given and gains the
        // second one's transitions.
        auto state = automaton.states.find(name);
        if (state == automaton.states.end()) {
            FillTracks(automaton, name, database, relative);
            const auto& tracks = automaton.stateTracks[name];
            AnimationStateDef definition;
            // With tracks "arm" of 40 frames and "body" of 60, the state lasts 40. A length of 0
            // makes the runner leave the state as soon as its time passes 0.
            definition.length = tracks.empty() ? 0 : tracks.begin()->second.frameCount;
            definition.flags = flags;
            state = automaton.states.emplace(name, std::move(definition)).first;
            // The first state in the file whose animation could be read becomes the start. The
            // pointer stays valid while more states are added to the map.
            if (!automaton.initialState) {
                automaton.initialState = &*state;
                automaton.initialStateName = name;
            }
        }
        ReadTransitions(stream, [&](const std::string& event, const std::string& target) {
            // Events "default", "hit", "run", "hit" get 0, 1, 2 and 1: a known name keeps its id
            // and does not advance the counter.
            const auto [id, added] = automaton.eventIds.try_emplace(event, lastId + 1);
            if (added)
                lastId = id->second;
            // Equal keys keep their order of insertion, so repeated targets add up as equally
            // weighted choices. A target listed twice beside another listed once is drawn about
            // two times in three.
            state->second.transitions.emplace(id->second, target);
        });
    }
    return !strict || CheckTargets(automaton, fileName);
}

std::vector<std::string> ListAutomatonStates(const std::string& fileName)
{
    std::vector<std::string> names;
    std::ifstream stream(fileName, std::ios::in | std::ios::binary);
    if (!stream)
        return names;
    std::string name, animation;
    while (!Ended(stream)) {
        ReadStateToken(stream, name);
        // An empty name ends the list only when the stream has ended too.
        if (name == "end" || (name.empty() && Ended(stream)))
            break;
        names.push_back(name);
        ReadStateToken(stream, animation);
        bool relative = false;
        ReadOptions(stream, relative);
        // The pairs are read and dropped merely to reach the next state's name.
        ReadTransitions(stream, [](const std::string&, const std::string&) {});
    }
    return names;
}

const CAnimationAutomaton::StateEntry* FindTransition(const std::map<std::string, AnimationStateDef>& states,
                                                      const CAnimationAutomaton::StateEntry& state, int32_t event)
{
    // Null covers two cases: the state has no transition for the event, or its target is not among
    // the states.
    const auto transition = state.second.transitions.find(event);
    if (transition == state.second.transitions.end())
        return nullptr;
    const auto target = states.find(transition->second);
    return target == states.end() ? nullptr : &*target;
}

TransitionIterator PickTransition(TransitionIterator first, TransitionIterator end)
{
    const auto count = std::distance(first, end);
    // An empty range comes back as its own end, which the caller must not dereference.
    if (count < 1)
        return first;
    const float r = float(Platform::Random());
    // With three candidates, a draw of 16384 gives about 1.5 and so the second one. A draw of
    // 32767 scales to about 3, one past the last, which the limit below brings back to 2.
    auto k = static_cast<std::ptrdiff_t>(r * kRandomScale * float(count));
    if (k > count - 1)
        k = count - 1;
    std::advance(first, k);
    return first;
}
