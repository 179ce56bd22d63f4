#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSpwItem;
struct SpwTic;

// The idle animations running in the whole engine: a sprite-world item that
// loops endlessly now and then hands over to a short animation of its own or
// of a sibling of its family, and takes the loop up again when it ends.
class CTicTable {
public:
    struct RunningTic {
        SpwTic* tic = nullptr;
        std::string resumeAnimation;
    };

    static CTicTable& Get();

    // At the end of an endless loop pass of the item's current animation.
    bool TryStartTic(CSpwItem& item, int32_t now);
    // At the end of a part without follow-up of the item's current animation.
    bool EndTic(CSpwItem& item, int32_t now);
    // False while the item plays a tic over the animation it resumes.
    bool MayUpdate(const CSpwItem& item) const;
    void Clear() { m_running.clear(); }
    // Removes the running tics of records that are about to be freed.
    void Forget(const std::vector<SpwTic>& tics);

    // Every animation step tells whether its frame clock caught up.
    void SetStartAllowed(bool allowed) { m_startAllowed = allowed; }
    bool IsStartAllowed() const { return m_startAllowed; }
    const std::map<std::string, RunningTic>& GetRunning() const { return m_running; }

private:
    static std::string RunningKey(const CSpwItem& item, const std::string& animation);

    std::map<std::string, RunningTic> m_running;
    bool m_startAllowed = true;
};
