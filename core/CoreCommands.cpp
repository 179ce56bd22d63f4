// Engine text commands: scripts drive the dialogue manager, the music, the
// screen clear and the gamma through SendCommand.
#include "core/Core.h"
#include "core/CommandArguments.h"
#include "core/DialogManager.h"
#include "core/Interface.h"
#include "sound/MusicManager.h"
#include "tools/CaptureTool.h"
#include "views3d/3DSceneManager.h"

#include <strings.h>

#include <span>

namespace {

using Answer = std::optional<std::string>;

// Turns a text command and its argument string into calls on the engine. Two tables pair command
// names, compared without regard to case, with small functions that read their arguments one after
// another from a shared reader. ExecuteCommand handles ClearScreen itself and hands the rest to
// RunEngineCommand when a dialogue manager exists, so the music and gamma commands depend on that
// manager too. A command that answers ends the search there, while one that only does work goes on
// to the capture tool if that is running, and otherwise gives an empty answer.
Answer Flag(bool value) { return std::string(value ? "1" : "0"); }

const Answer kDone = std::string("1");

// A value outside 0 to 255 becomes 255 and is not clamped to the nearer end: 300 gives 255, but so
// does -1, while 128 stays 128.
uint8_t ColourComponent(int32_t value) { return value >= 0 && value <= 255 ? static_cast<uint8_t>(value) : 255; }

struct DialogCommand {
    const char* name;
    // Takes its arguments from the reader in the order the script wrote them. The answer reaches
    // the caller only when goesOn is false.
    Answer (*run)(CDialogManager& dialog, CCommandArguments& in);
    // The command does its work and then goes on to the fallback.
    bool goesOn = false;
};

// Searched from the top with the first match winning, so a second entry of the same name would
// never run. An entry with several arguments reads all but the last into locals, because C++ does
// not fix the order in which the arguments of one call are evaluated and two reads in the same
// call could change places.
const DialogCommand kDialogCommands[] = {
    {"ResetSubjects", [](CDialogManager& d, CCommandArguments&) { return d.ClearSubjects(), kDone; }},
    {"AddSubject",
     [](CDialogManager& d, CCommandArguments& in) {
         const std::string name = in.Word();
         const int32_t id = in.Number();
         // Only an exact 1 counts as true here, so 2 gives false, whereas SetDialogFlag below
         // takes any nonzero number as true.
         d.AddSubject(name.c_str(), id, in.Number() == 1);
         return kDone;
     }},
    {"AddSpeaker",
     [](CDialogManager& d, CCommandArguments& in) {
         const std::string name = in.Word();
         const uint8_t red = ColourComponent(in.Number());
         const uint8_t green = ColourComponent(in.Number());
         const uint8_t blue = ColourComponent(in.Number());
         // Alpha is fixed at 255, followed by red, green and blue from the high byte down: 255,
         // 128, 0 becomes 0xFFFF8000.
         d.AddSpeaker(name.c_str(), 0xFF000000u | red << 16 | green << 8 | blue);
         return kDone;
     }},
    {"AddSubjectRetort",
     [](CDialogManager& d, CCommandArguments& in) {
         const std::string subject = in.Word();
         const std::string speaker = in.Word();
         d.AddSubjectRetort(subject.c_str(), speaker.c_str(), in.Number());
         return kDone;
     }},
    {"ProposeSubjects", [](CDialogManager& d, CCommandArguments&) { return d.ProposeSubjects(true), kDone; }},
    {"CloseSubjects",
     [](CDialogManager& d, CCommandArguments&) {
         // The interface may be absent; the subjects are withdrawn either way.
         if (CInterface* page = GetCore()->GetInterface())
             page->StopDialog();
         d.ProposeSubjects(false);
         return Answer();
     },
     true},
    {"ContinueRetort", [](CDialogManager& d, CCommandArguments&) { return d.ContinueRetort(), kDone; }},
    {"WhoHasToTalk", [](CDialogManager& d, CCommandArguments&) { return Answer(d.WhoHasToTalk()); }},
    {"PlaySubject", [](CDialogManager& d, CCommandArguments& in) { return d.StartSubject(in.Word().c_str()), kDone; }},
    {"PlaySubjectId", [](CDialogManager& d, CCommandArguments& in) { return d.PlaySubjectId(in.Number(), {}), kDone; }},
    {"EndCurrentRetort", [](CDialogManager& d, CCommandArguments& in) { return Flag(d.EndRetort(in.Number())); }},
    {"EndSubject", [](CDialogManager& d, CCommandArguments&) { return Flag(d.EndSubject()); }},
    {"CurrentSubject",
     [](CDialogManager& d, CCommandArguments&) {
         // With no subject running the script still gets text to compare, "NoDial", and not an
         // empty answer. CurrentSpeaker does the same for a missing retort.
         const CDialogManager::Subject* subject = d.GetCurrentSubject();
         return Answer(subject ? subject->name : "NoDial");
     }},
    {"CurrentSpeaker",
     [](CDialogManager& d, CCommandArguments&) {
         const CDialogManager::Retort* retort = d.GetCurrentRetort();
         return Answer(retort ? retort->speaker : "NoDial");
     }},
    {"LastSpeaker", [](CDialogManager& d, CCommandArguments&) { return Answer(d.GetLastSpeaker()); }},
    {"SetDialogFlag",
     [](CDialogManager& d, CCommandArguments& in) {
         const std::string subject = in.Word();
         const int32_t mask = in.Number();
         d.SetDialogFlag(subject.c_str(), mask, in.Number() != 0);
         return kDone;
     }},
    {"GetDialogFlag",
     [](CDialogManager& d, CCommandArguments& in) {
         const std::string subject = in.Word();
         return Flag(d.GetDialogFlag(subject.c_str(), in.Number()));
     }},
    {"CurrentRetort",
     [](CDialogManager& d, CCommandArguments&) {
         const CDialogManager::Retort* retort = d.GetCurrentRetort();
         // -1 tells the script that no retort is current.
         return Answer(std::to_string(retort ? retort->textId : -1));
     }},
    {"StartDial", [](CDialogManager& d, CCommandArguments& in) { return Flag(d.StartDial(in.Whole().c_str())); }},
    {"StopDial", [](CDialogManager& d, CCommandArguments&) { return d.StopDial(), kDone; }},
};

// Work only: every one of them goes on to the fallback.
struct MusicCommand {
    const char* name;
    // The manager comes as a reference, so the caller has to rule out null first.
    void (*run)(CMusicManager& music, CCommandArguments& in);
};

const MusicCommand kMusicCommands[] = {
    {"PlayAmbientMusic",
     [](CMusicManager& m, CCommandArguments& in) {
         // Scripts write the volume before the name, but the manager takes it second; the local
         // keeps the reading order right.
         const int32_t volume = in.Number();
         m.Playmusic(in.Word().c_str(), volume);
     }},
    {"PlayOverrideMusic",
     [](CMusicManager& m, CCommandArguments& in) {
         const int32_t volume = in.Number();
         m.PlayOverride(in.Word().c_str(), volume);
     }},
    {"StopAmbientMusic", [](CMusicManager& m, CCommandArguments&) { m.Playmusic("", 0); }},
    {"SetMusicFadeOut", [](CMusicManager& m, CCommandArguments& in) { m.SetMusicFadeOut(in.Number()); }},
    {"SetMusicFadeIn", [](CMusicManager& m, CCommandArguments& in) { m.SetMusicFadeIn(in.Number()); }},
    {"ChangeMusicVolume", [](CMusicManager& m, CCommandArguments& in) { m.ChangeMusicVolume(in.Number()); }},
    {"SetMusicLoopDelay", [](CMusicManager& m, CCommandArguments& in) { m.SetMusicLoopDelay(in.Number()); }},
    {"PauseMusic", [](CMusicManager& m, CCommandArguments&) { m.PauseMusic(); }},
    {"ResumeMusic", [](CMusicManager& m, CCommandArguments&) { m.ResumeMusic(); }},
};

// Gives null when no name matches. Callers must spell out the template argument, since the
// compiler does not deduce a span's element type from a plain array.
template <typename Command>
const Command* FindCommand(std::span<const Command> commands, const char* name)
{
    for (const Command& command : commands)
        if (strcasecmp(command.name, name) == 0)
            return &command;
    return nullptr;
}

// The commands that need the dialogue manager. False when the command goes
// on to the fallback (unknown, or work only).
bool RunEngineCommand(const char* command, CCommandArguments& in, CDialogManager& dialog, CMusicManager* music,
                      C3DSceneManager* scene, Answer& answer)
{
    if (const DialogCommand* found = FindCommand<DialogCommand>(kDialogCommands, command)) {
        answer = found->run(dialog, in);
        // For a command that goes on, the answer just stored is ignored by ExecuteCommand, which
        // reads it only after true.
        return !found->goesOn;
    }
    if (strcasecmp(command, "IsMusicPlaying") == 0) {
        // A missing music manager is answered with "0" and does not go on to the fallback.
        answer = Flag(music && music->IsMusicPlaying());
        return true;
    }
    if (strcasecmp(command, "SetGamma") == 0) {
        if (scene)
            scene->SetGamma(static_cast<float>(in.Number()) * 0.01f);
        return false;
    }
    // With no music manager a known music command does nothing here, yet it still goes on to the
    // fallback like the others.
    if (const MusicCommand* found = FindCommand<MusicCommand>(kMusicCommands, command); found && music)
        found->run(*music, in);
    return false;
}

} // namespace

std::optional<std::string> CCore::ExecuteCommand(const char* command, const char* arguments)
{
    if (!command)
        return std::nullopt;
    if (strcasecmp(command, "ClearScreen") == 0) {
        ClearScreen();
        return kDone;
    }
    CCommandArguments in(arguments);
    Answer answer;
    if (m_dialogManager &&
        RunEngineCommand(command, in, *m_dialogManager, m_musicManager.get(), m_sceneManager3D.get(), answer))
        return answer;
    // The tool gets the original argument text and not the reader, so whatever a work-only command
    // has already read is still there for it.
    if (m_captureToolRunning && m_captureTool)
        return m_captureTool->SendCommand(command, arguments);
    return std::nullopt;
}

