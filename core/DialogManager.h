#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The conversations of the game: subjects the player can talk about, each an
// ordered list of retorts said by named speakers, the speakers' colours, and
// the dialogue script told when subjects and retorts start and end. It shows
// nothing itself: the main interface proposes the subjects and shows the
// lines. The game supplies a subclass; the core updates it every frame and
// scripts drive it through the core's text commands.
class CDialogManager {
public:
    struct Retort {
        virtual ~Retort() = default;
        std::string speaker;
        int32_t textId = 0;
    };
    struct SubjectData {
        virtual ~SubjectData() = default;
        int32_t flags = 0;
        int32_t id = 0;
        std::vector<Retort> retorts;
    };
    struct Subject {
        std::string name;
        SubjectData data;
    };
    struct Speaker {
        virtual ~Speaker() = default;
        std::string name;
        uint32_t colour = 0;
    };
    // Chooses among the subjects of one id in PlaySubjectId.
    using SubjectFilter = std::function<bool(const SubjectData&)>;

    CDialogManager();
    virtual ~CDialogManager();
    CDialogManager(const CDialogManager&) = delete;
    CDialogManager& operator=(const CDialogManager&) = delete;

    // Forgets the speakers and the subjects.
    virtual void ResetSubjects();
    virtual void ClearSubjects();
    virtual void AddSubject(const char* name, int32_t id, bool enabled);
    virtual void AddSpeaker(const char* name, uint32_t colour);
    virtual void AddSubjectRetort(const char* subject, const char* speaker, int32_t textId);
    virtual void SetDialogFlag(const char* subject, int32_t mask, bool set);
    virtual bool GetDialogFlag(const char* subject, int32_t mask);
    virtual void RemoveSubject(const char* name);
    // True when the subject has a retort to say.
    virtual bool StartSubject(const char* name);
    virtual bool PlaySubjectId(int32_t id, const SubjectFilter& filter);
    virtual bool ProposeSubjects(bool propose);
    // False unless a retort runs and textId is its text id.
    virtual bool EndRetort(int32_t textId);
    virtual bool EndSubject();
    virtual bool ContinueRetort();
    // The pending speaker's name, "Running", "SubjectEnd" or "NoDial".
    virtual std::string WhoHasToTalk();
    virtual const Speaker* FindSpeaker(const char* name);
    // time: the core's play time in whole seconds, passed to the script.
    virtual void Update(int32_t time);
    virtual bool StartDial(const char* scriptFile);
    virtual void StopDial();

    // The current subject, null when there is none.
    const Subject* GetCurrentSubject() const;
    // The current retort while one is pending or running, else null.
    const Retort* GetCurrentRetort() const;
    const std::string& GetLastSpeaker() const { return m_lastSpeaker; }
    const std::vector<Subject>& GetSubjects() const { return m_subjects; }
    const std::map<std::string, Speaker>& GetSpeakers() const { return m_speakers; }
    int32_t GetScriptHandle() const { return m_scriptHandle; }

protected:
    Subject* FindSubject(const char* name);
    // An action for the dialogue script, while there is one.
    void NotifyScript(const char* action, int32_t value);

    std::string m_scriptFile;
    std::vector<Subject> m_subjects;
    std::map<std::string, Speaker> m_speakers;
    static constexpr size_t kNoSubject = SIZE_MAX;
    // Index into m_subjects.
    size_t m_currentSubject = kNoSubject;
    size_t m_currentRetort = 0;
    bool m_running = false;
    bool m_pending = false;
    bool m_subjectEnded = false;
    std::string m_lastSpeaker = "NoDial";
    int32_t m_scriptHandle = -1;
};
