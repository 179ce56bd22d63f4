/*
 * Holds an encyclopedia of chapters, sub-chapters and cards, identified by integer handles and
 * titled by string table ids. Create empties the tables, runs a script once and then marks the
 * cards linked. Parents must be added before children, since adding a sub-chapter or an ordinary
 * card looks up its parent. Maps find entries by handle, while separate lists keep the order of
 * adding for access by index and stepping. A current chapter, sub-chapter and card form a shared
 * position that the setters move and the stepping functions read.
 */
#include "core/DataBase.h"

#include "core/Core.h"
#include "framework/Log.h"

#include <algorithm>

namespace {

// Answers a reference, not a copy: the character pointers that the name functions take from it
// last only as long as the string behind it.
const std::string& Text(int32_t id) { return GetCore()->GetStringManager().GetString(static_cast<uint32_t>(id)); }

// Titles are kept whole, however long: each line is built at its own length.
void AppendLink(std::string& text, int32_t handle, int32_t title)
{
    // Handle 12 with the title "Harbour" becomes "@12[Harbour]" followed by a line break.
    text += '@' + std::to_string(handle) + '[' + Text(title) + "]\r\n";
}

int32_t IndexOf(const std::vector<int32_t>& handles, int32_t handle)
{
    // Answers the first position, or -1 if the handle is not listed.
    const auto found = std::find(handles.begin(), handles.end(), handle);
    return found == handles.end() ? -1 : static_cast<int32_t>(found - handles.begin());
}

// The sign is tested before the cast to an unsigned type. A list of 3 accepts 0 to 2, and an empty
// one accepts nothing.
bool InRange(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

} // namespace

bool CDataBase::Create(const char* scriptFile)
{
    // Old contents go first, so a script that cannot be created leaves an empty base, not the
    // previous one.
    Clear();
    CScriptManager& scripts = GetCore()->GetScriptManager();
    const int32_t id = CScriptManager::NewScriptId();
    if (!scripts.CreateScript(nullptr, id, scriptFile)) {
        LogMessage("Erreur ( CDataBase \\ Create ) : Erreur création script !");
        return false;
    }
    scripts.InitializeScript(id);
    if (!scripts.DestroyScript(id)) {
        LogMessage("Erreur ( CDataBase \\ Create ) : Erreur destruction script !");
        return false;
    }
    // Runs after the script, so it overrides the linked state that cards were added with. If the
    // script fails to be destroyed, this step is not reached.
    for (auto& [handle, card] : m_cards)
        card.linked = true;
    return true;
}

void CDataBase::Clear()
{
    m_cards.clear();
    m_chapters.clear();
    m_chapterOrder.clear();
    // The stored handle may stay, because CurrentChapter ignores it while this flag is false.
    m_currentChapterValid = false;
}

CDataBase::Chapter* CDataBase::FindChapter(int32_t chapter)
{
    // Uses find because the square brackets would insert an empty chapter for an unknown handle.
    const auto found = m_chapters.find(chapter);
    return found == m_chapters.end() ? nullptr : &found->second;
}

const CDataBase::Chapter* CDataBase::FindChapter(int32_t chapter) const
{
    const auto found = m_chapters.find(chapter);
    return found == m_chapters.end() ? nullptr : &found->second;
}

CDataBase::SubChapter* CDataBase::FindSubChapter(int32_t chapter, int32_t subChapter)
{
    // Null does not say which of the two levels was missing.
    Chapter* entry = FindChapter(chapter);
    if (!entry)
        return nullptr;
    const auto found = entry->subChapters.find(subChapter);
    return found == entry->subChapters.end() ? nullptr : &found->second;
}

CDataBase::Chapter* CDataBase::CurrentChapter()
{
    // Looks the chapter up afresh each time, so no pointer is kept that Clear could leave
    // dangling.
    return m_currentChapterValid ? FindChapter(m_currentChapter) : nullptr;
}

// ---- Chapters ----------------------------------------------------------------

bool CDataBase::AddChapter(int32_t chapter, int32_t title)
{
    // Expects a new handle. A repeated one empties the existing chapter and is listed a second
    // time in the order.
    Chapter& entry = m_chapters[chapter];
    entry.title = title;
    entry.subChapters.clear();
    entry.order.clear();
    entry.currentValid = false;
    m_chapterOrder.push_back(chapter);
    // The first chapter added becomes current, so there is a position without any explicit choice.
    if (m_chapterOrder.size() == 1) {
        m_currentChapter = chapter;
        m_currentChapterValid = true;
    }
    return true;
}

const CDataBase::Chapter* CDataBase::GetChapterByHandle(int32_t chapter)
{
    const Chapter* entry = FindChapter(chapter);
    // A chapter without a current sub-chapter is refused too, so one that was added but never
    // filled counts as not found.
    if (!entry || !entry->currentValid) {
        LogMessage("Erreur ( CDataBase \\ GetChapterByHandle ) : Erreur chapitre introuvable !");
        return nullptr;
    }
    return entry;
}

bool CDataBase::SetCurChapterByHandle(int32_t chapter)
{
    m_currentChapter = chapter;
    // An unknown handle leaves no current chapter at all; the previous one is not restored.
    // SetCurChapterByIndex, by contrast, keeps the old position on failure.
    m_currentChapterValid = FindChapter(chapter) != nullptr;
    if (!m_currentChapterValid)
        LogMessage("Erreur ( CDataBase \\ SetCurChapterByHandle ) : Erreur chapitre introuvable !");
    return m_currentChapterValid;
}

int32_t CDataBase::SetCurChapterByIndex(int32_t index)
{
    if (!InRange(index, m_chapterOrder.size())) {
        LogMessage("Erreur ( CDataBase \\ SetCurChapterByIndex ) : Erreur chapitre introuvable !");
        return -1;
    }
    m_currentChapter = m_chapterOrder[index];
    // Needs no lookup: handles enter the order only in AddChapter, which also creates the map
    // entry, and Clear empties both.
    m_currentChapterValid = true;
    return m_currentChapter;
}

int32_t CDataBase::GetChapterIndex(int32_t chapter) const { return IndexOf(m_chapterOrder, chapter); }

const char* CDataBase::GetChapterName(int32_t chapter)
{
    const Chapter* entry = FindChapter(chapter);
    if (!entry) {
        LogMessage("Erreur ( CDataBase \\ GetChapterName ) : Erreur chapitre introuvable !");
        return nullptr;
    }
    return Text(entry->title).c_str();
}

// ---- Sub-chapters ------------------------------------------------------------

bool CDataBase::AddSubChapter(int32_t chapter, int32_t subChapter, int32_t title)
{
    Chapter* entry = FindChapter(chapter);
    if (!entry) {
        LogMessage("Erreur ( CDataBase \\ AddSubChapter ) : Erreur chapitre introuvable !");
        return false;
    }
    // As with chapters, the handle should be new: a repeated one loses its card list and appears
    // twice in the order.
    SubChapter& sub = entry->subChapters[subChapter];
    sub.title = title;
    sub.cards.clear();
    entry->order.push_back(subChapter);
    // The first sub-chapter becomes the chapter's current one, which also makes the chapter
    // acceptable to GetChapterByHandle.
    if (entry->order.size() == 1) {
        entry->current = subChapter;
        entry->currentValid = true;
    }
    return true;
}

// The first argument is ignored and the current chapter is used, so select the chapter before
// calling this.
bool CDataBase::SetCurSubChapterByHandle(int32_t, int32_t subChapter)
{
    Chapter* entry = CurrentChapter();
    if (!entry) {
        LogMessage("Erreur ( CDataBase \\ SetCurSubChapterByHandle ) : Erreur iterateur de chapitre invalide !");
        return false;
    }
    if (!entry->subChapters.contains(subChapter)) {
        LogMessage("Erreur ( CDataBase \\ SetCurSubChapterByHandle ) : Erreur sous-chapitre invalide !");
        return false;
    }
    entry->current = subChapter;
    entry->currentValid = true;
    return true;
}

int32_t CDataBase::GetSubChapterIndex(int32_t chapter, int32_t subChapter) const
{
    const Chapter* entry = FindChapter(chapter);
    // An unknown chapter and an unknown sub-chapter both give -1, without a log message.
    return entry ? IndexOf(entry->order, subChapter) : -1;
}

int32_t CDataBase::GetCurSubChapterHandle()
{
    const Chapter* entry = CurrentChapter();
    if (!entry) {
        LogMessage("Erreur ( CDataBase \\ GetCurSubChapterHandle ) : Erreur iterateur de chapitre invalide !");
        // Failure is 0 here, not -1 as in GetSubChapterHandle, so callers must compare with the
        // right value.
        return 0;
    }
    if (!entry->currentValid) {
        LogMessage("Erreur ( CDataBase \\ GetCurSubChapterHandle ) : Erreur sous-chapitre invalide !");
        return 0;
    }
    return entry->current;
}

int32_t CDataBase::GetSubChapterHandle(int32_t chapterIndex, int32_t subChapterIndex)
{
    if (!InRange(chapterIndex, m_chapterOrder.size())) {
        LogMessage("Erreur ( CDataBase \\ GetSubChapterHandle ) : Erreur chapitre introuvable !");
        return -1;
    }
    // The lookup cannot give null, because every listed chapter has a map entry.
    const Chapter& entry = *FindChapter(m_chapterOrder[chapterIndex]);
    if (!InRange(subChapterIndex, entry.order.size())) {
        LogMessage("Erreur ( CDataBase \\ GetSubChapterHandle ) : Erreur sous-chapitre introuvable !");
        return -1;
    }
    return entry.order[subChapterIndex];
}

const char* CDataBase::GetSubChapterName(int32_t chapter, int32_t subChapter)
{
    const Chapter* entry = FindChapter(chapter);
    if (!entry) {
        LogMessage("Erreur ( CDataBase \\ GetSubChapterName ) : Erreur chapitre introuvable !");
        return nullptr;
    }
    const auto sub = entry->subChapters.find(subChapter);
    if (sub == entry->subChapters.end()) {
        LogMessage("Erreur ( CDataBase \\ GetSubChapterName ) : Erreur sous-chapitre introuvable !");
        return nullptr;
    }
    return Text(sub->second.title).c_str();
}

// ---- Cards -------------------------------------------------------------------

bool CDataBase::AddCard(int32_t handle, const Card* card)
{
    if (!card) {
        LogMessage("Erreur ( CDataBase \\ AddCard ) : Erreur pointeur de fiche invalide !");
        return false;
    }
    // Card 0 belongs to no sub-chapter list: its chapter is not checked, and stepping or link
    // texts never reach it.
    if (handle == 0) {
        m_cards[0] = *card;
        return true;
    }
    SubChapter* sub = FindSubChapter(card->chapter, card->subChapter);
    if (!sub) {
        LogMessage("Erreur ( CDataBase \\ AddCard ) : Erreur chapitre introuvable !");
        return false;
    }
    // The card is copied, so the caller keeps its own. Reusing a handle replaces the card but also
    // lists it again.
    m_cards[handle] = *card;
    sub->cards.push_back(handle);
    return true;
}

const CDataBase::Card* CDataBase::GetCardByHandle(int32_t handle)
{
    const auto found = m_cards.find(handle);
    if (found == m_cards.end()) {
        LogMessage("Erreur ( CDataBase \\ GetCardByHandle ) : Erreur card introuvable !");
        return nullptr;
    }
    return &found->second;
}

const CDataBase::Card* CDataBase::SetCardLinked(int32_t handle, bool linked)
{
    const auto found = m_cards.find(handle);
    // An unknown handle is answered with null and no log message, unlike in GetCardByHandle.
    if (found == m_cards.end())
        return nullptr;
    found->second.linked = linked;
    return &found->second;
}

bool CDataBase::IsCardLinked(int32_t handle) const
{
    const auto found = m_cards.find(handle);
    return found != m_cards.end() && found->second.linked;
}

bool CDataBase::SetCurCardByHandle(int32_t handle)
{
    const auto found = m_cards.find(handle);
    if (found == m_cards.end()) {
        LogMessage("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur Card introuvable !");
        return false;
    }
    // The card becomes current before its chapter is checked, so a false answer below can still
    // leave it as the current card.
    m_currentCard = handle;
    m_currentChapter = found->second.chapter;
    m_currentChapterValid = FindChapter(m_currentChapter) != nullptr;
    if (!m_currentChapterValid) {
        LogMessage("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur chapitre introuvable !");
        return false;
    }
    Chapter& chapter = *CurrentChapter();
    if (!chapter.subChapters.contains(found->second.subChapter)) {
        LogMessage("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur souschapitre introuvable !");
        return false;
    }
    // Moves the sub-chapter along with the card, so StepCard walks the list that the card is in.
    chapter.current = found->second.subChapter;
    chapter.currentValid = true;
    return true;
}

const std::vector<int32_t>* CDataBase::CurrentCardList(const char* prefix)
{
    Chapter* chapter = CurrentChapter();
    if (!chapter) {
        LogMessage("%sErreur iterateur de chapitre invalide !", prefix);
        return nullptr;
    }
    if (!chapter->currentValid) {
        LogMessage("%sErreur sous-chapitre invalide !", prefix);
        return nullptr;
    }
    // The brackets insert nothing here: currentValid is set only for a sub-chapter that exists.
    return &chapter->subChapters[chapter->current].cards;
}

int32_t CDataBase::StepCard(const char* prefix, int direction)
{
    // -1 means that no card was chosen yet, which is not logged as an error.
    if (m_currentCard == -1)
        return -1;
    const std::vector<int32_t>* cards = CurrentCardList(prefix);
    if (!cards)
        return -1;
    // Fails if the current chapter or sub-chapter was changed after the card was chosen, since the
    // card is then not in this list.
    const int32_t index = IndexOf(*cards, m_currentCard);
    if (index == -1) {
        LogMessage("%sErreur sous-chapitre suivant introuvable !", prefix);
        return -1;
    }
    const int32_t count = static_cast<int32_t>(cards->size());
    // Wraps at both ends; adding count keeps the left side from going negative. With 3 cards,
    // stepping back from 0 gives (0 - 1 + 3) % 3 = 2, and forward from 2 gives 6 % 3 = 0. A single
    // card leads to itself.
    return (*cards)[(index + direction + count) % count];
}

// Only answers the handle; the position moves when the caller passes it to SetCurCardByHandle.
int32_t CDataBase::GetNextCardByHandle() { return StepCard("Erreur ( CDataBase \\ GetNextCardByHandle ) : ", 1); }

int32_t CDataBase::GetPrevCardByHandle() { return StepCard("Erreur ( CDataBase \\ GetPrevCardByHandle ) : ", -1); }

// ---- Link texts --------------------------------------------------------------

void CDataBase::AppendSubChapterLines(const Chapter& chapter, std::string& text) const
{
    for (const int32_t handle : chapter.order)
        AppendLink(text, handle, chapter.subChapters.at(handle).title);
}

bool CDataBase::BuildSubChapterLinkText(int32_t chapterIndex, std::string& text)
{
    // The text is emptied before any check, so a failed call does not leave old lines in it.
    text.clear();
    if (!InRange(chapterIndex, m_chapterOrder.size())) {
        LogMessage("Erreur ( CDataBase \\ BuildSubChapterLinkText ) : Erreur chapitre introuvable !");
        return false;
    }
    AppendSubChapterLines(*FindChapter(m_chapterOrder[chapterIndex]), text);
    return true;
}

bool CDataBase::BuildSubChapterLinkTextByHandle(int32_t chapter, std::string& text)
{
    text.clear();
    // Takes a handle, where the function above takes a position: a chapter added first under
    // handle 40 is index 0 there and 40 here.
    const Chapter* entry = FindChapter(chapter);
    if (!entry) {
        LogMessage("Erreur ( CDataBase \\ BuildSubChapterLinkTextByHandle ) : Le chapitre %d n'existe pas !", chapter);
        return false;
    }
    AppendSubChapterLines(*entry, text);
    return true;
}

bool CDataBase::BuildCardLinkText(int32_t chapter, int32_t subChapter, std::string& text)
{
    text.clear();
    const Chapter* entry = FindChapter(chapter);
    if (!entry) {
        LogMessage("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur chapitre introuvable !");
        return false;
    }
    const auto sub = entry->subChapters.find(subChapter);
    if (sub == entry->subChapters.end()) {
        LogMessage("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur sous-chapitre introuvable !");
        return false;
    }
    for (const int32_t handle : sub->second.cards) {
        const Card& card = m_cards.at(handle);
        // An unlinked card still gets its line, but as a bare title without handle or brackets, so
        // the reader sees it and cannot follow it.
        if (card.linked)
            AppendLink(text, handle, card.title);
        else
            text += Text(card.title) + "\r\n";
    }
    return true;
}
