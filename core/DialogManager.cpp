/*
 * Keeps a list of subjects and steps the current one through its retorts, telling the dialogue
 * script as it goes. StartSubject makes the first retort pending, ContinueRetort turns it from
 * pending to running, and EndRetort moves on to the next pending retort or marks the subject as
 * ended; EndSubject then drops it. The flags m_pending and m_running with the index
 * m_currentRetort carry this state, and GetCurrentRetort reads them to decide whether there is a
 * line at all. StartDial and StopDial bound the life of the script.
 */
#include "core/DialogManager.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "core/level/Scene.h"

#include <algorithm>

// The class name before the call fixes it to this version, as no subclass part exists yet here or
// still exists in the destructor.
CDialogManager::CDialogManager() { CDialogManager::ResetSubjects(); }

CDialogManager::~CDialogManager() { CDialogManager::ResetSubjects(); }

void CDialogManager::ResetSubjects()
{
    m_speakers.clear();
    ClearSubjects();
}

// Speakers and the dialogue script stay. m_currentRetort needs no reset, since StartSubject sets
// it to 0.
void CDialogManager::ClearSubjects()
{
    m_subjects.clear();
    m_currentSubject = kNoSubject;
    m_running = false;
    m_pending = false;
    m_subjectEnded = false;
    m_lastSpeaker = "NoDial";
}

CDialogManager::Subject* CDialogManager::FindSubject(const char* name)
{
    // The first match wins when names repeat. The pointer holds until m_subjects grows or shrinks.
    const auto found = std::find_if(m_subjects.begin(), m_subjects.end(),
                                    [name](const Subject& subject) { return subject.name == name; });
    return found == m_subjects.end() ? nullptr : &*found;
}

void CDialogManager::AddSubject(const char* name, int32_t id, bool enabled)
{
    Subject subject;
    subject.name = name;
    subject.data.id = id;
    // Bit 0 of the flags marks an enabled subject; SetDialogFlag can change it later with mask 1.
    subject.data.flags = enabled ? 1 : 0;
    m_subjects.push_back(std::move(subject));
}

void CDialogManager::AddSpeaker(const char* name, uint32_t colour)
{
    Speaker& speaker = m_speakers[name];
    speaker.name = name;
    speaker.colour = colour;
}

void CDialogManager::AddSubjectRetort(const char* subject, const char* speaker, int32_t textId)
{
    if (Subject* found = FindSubject(subject)) {
        Retort retort;
        retort.speaker = speaker;
        retort.textId = textId;
        found->data.retorts.push_back(std::move(retort));
    }
}

void CDialogManager::SetDialogFlag(const char* subject, int32_t mask, bool set)
{
    Subject* found = FindSubject(subject);
    if (!found)
        return;
    if (set)
        found->data.flags |= mask;
    else
        found->data.flags &= ~mask;
}

bool CDialogManager::GetDialogFlag(const char* subject, int32_t mask)
{
    const Subject* found = FindSubject(subject);
    // One shared bit is enough: flags 1 with mask 3 gives true. An unknown subject gives false.
    return found && (found->data.flags & mask) != 0;
}

void CDialogManager::RemoveSubject(const char* name)
{
    const auto found = std::find_if(m_subjects.begin(), m_subjects.end(),
                                    [name](const Subject& subject) { return subject.name == name; });
    if (found == m_subjects.end())
        return;
    m_subjects.erase(found);
    // The current subject stays a position in the list.
    if (m_currentSubject >= m_subjects.size())
        m_currentSubject = kNoSubject;
}

bool CDialogManager::StartSubject(const char* name)
{
    // Cleared before the search, so an unknown name leaves no current subject.
    m_currentSubject = kNoSubject;
    const Subject* found = FindSubject(name);
    if (!found)
        return false;
    // Kept as an index because AddSubject may move the vector's elements, which would leave a
    // pointer dangling.
    m_currentSubject = static_cast<size_t>(found - m_subjects.data());
    m_currentRetort = 0;
    // A subject without retorts counts as ended at once: the script is still told, but the result
    // is false.
    m_pending = !found->data.retorts.empty();
    m_subjectEnded = !m_pending;
    NotifyScript("StartSubject", 0);
    return m_pending;
}

bool CDialogManager::PlaySubjectId(int32_t id, const SubjectFilter& filter)
{
    const auto found = std::find_if(m_subjects.begin(), m_subjects.end(), [&](const Subject& subject) {
        return subject.data.id == id && (!filter || filter(subject.data));
    });
    if (found == m_subjects.end())
        return false;
    // Copied because StartSubject notifies the script; the name stays valid even if m_subjects
    // changes during the call.
    const std::string name = found->name;
    return StartSubject(name.c_str());
}

bool CDialogManager::ProposeSubjects(bool propose)
{
    if (propose) {
        m_currentSubject = kNoSubject;
        if (CInterface* page = GetCore()->GetMainInterface())
            page->ProposeSubjects();
    }
    return true;
}

bool CDialogManager::EndRetort(int32_t textId)
{
    const Retort* retort = GetCurrentRetort();
    if (!m_running || !retort || retort->textId != textId)
        return false;
    m_lastSpeaker = retort->speaker;
    m_running = false;
    ++m_currentRetort;
    // With two retorts, ending the first gives index 1 and a new pending line; ending the second
    // gives 2, the list size, and the subject has ended.
    if (m_currentRetort >= m_subjects[m_currentSubject].data.retorts.size())
        m_subjectEnded = true;
    else
        m_pending = true;
    NotifyScript("EndRetort", textId);
    return true;
}

bool CDialogManager::EndSubject()
{
    // Without a current subject GetCurrentRetort gives null, so EndRetort and ContinueRetort
    // change nothing until another subject starts. The script is not notified.
    m_currentSubject = kNoSubject;
    m_subjectEnded = false;
    m_lastSpeaker = "NoDial";
    if (CInterface* page = GetCore()->GetMainInterface())
        page->StopDialog();
    return true;
}

// Without a pending retort there is no line to start: nothing changes.
bool CDialogManager::ContinueRetort()
{
    if (!m_pending || !GetCurrentRetort())
        return true;
    m_pending = false;
    // One flag must be set before GetCurrentRetort is called again below, as it returns null when
    // both are off.
    m_running = true;
    NotifyScript("StartRetort", GetCurrentRetort()->textId);
    if (CInterface* page = GetCore()->GetMainInterface())
        page->ContinueRetort();
    return true;
}

std::string CDialogManager::WhoHasToTalk()
{
    if (m_pending) {
        const Retort* retort = GetCurrentRetort();
        return retort ? retort->speaker : std::string();
    }
    if (m_running)
        return "Running";
    if (m_subjectEnded)
        return "SubjectEnd";
    return "NoDial";
}

const CDialogManager::Speaker* CDialogManager::FindSpeaker(const char* name)
{
    if (!GetCurrentRetort())
        return nullptr;
    const auto found = m_speakers.find(name);
    return found == m_speakers.end() ? nullptr : &found->second;
}

void CDialogManager::Update(int32_t time)
{
    if (m_scriptHandle != -1)
        GetCore()->GetScriptManager().ScriptUpdate(m_scriptHandle, time);
}

bool CDialogManager::StartDial(const char* scriptFile)
{
    // The old script must go first: StopDial reports its end under the old m_scriptFile, which the
    // next line overwrites.
    StopDial();
    m_scriptFile = scriptFile ? scriptFile : "";
    m_scriptHandle = CScriptManager::NewScriptId();
    CScene* scene = GetCore()->GetCurScene();
    if (!scene)
        return false;
    CScriptManager& scripts = GetCore()->GetScriptManager();
    if (!scripts.CreateScript(scene, m_scriptHandle, m_scriptFile.c_str()))
        return false;
    scripts.InitializeScript(m_scriptHandle);
    return true;
}

// Without a current scene nobody hears "EndOfDial"; the script still goes.
void CDialogManager::StopDial()
{
    if (m_scriptHandle == -1)
        return;
    CScriptManager& scripts = GetCore()->GetScriptManager();
    if (const CScene* scene = GetCore()->GetCurScene())
        scripts.ActionNotifyScript(scene->GetScriptId(), m_scriptFile.c_str(), "EndOfDial", 0, 0);
    scripts.DestroyScript(m_scriptHandle);
    m_scriptHandle = -1;
    m_scriptFile.clear();
}

const CDialogManager::Subject* CDialogManager::GetCurrentSubject() const
{
    // kNoSubject is the largest size_t, so the range test covers it too.
    return m_currentSubject < m_subjects.size() ? &m_subjects[m_currentSubject] : nullptr;
}

const CDialogManager::Retort* CDialogManager::GetCurrentRetort() const
{
    const Subject* subject = GetCurrentSubject();
    if (!subject || !(m_pending || m_running) || m_currentRetort >= subject->data.retorts.size())
        return nullptr;
    return &subject->data.retorts[m_currentRetort];
}

void CDialogManager::NotifyScript(const char* action, int32_t value)
{
    if (m_scriptHandle == -1)
        return;
    const Subject* subject = GetCurrentSubject();
    GetCore()->GetScriptManager().ActionNotifyScript(m_scriptHandle, subject ? subject->name.c_str() : "", action,
                                                    0, value);
}
