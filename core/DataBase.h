#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The encyclopedia: chapters, each divided into sub-chapters, each listing
// cards. Every text is a string-table id, turned into text only when asked.
// A script fills it (Create); the encyclopedia pages browse it through a
// current chapter, sub-chapter and card; the print manager reads it.
class CDataBase {
public:
    struct Card {
        bool linked = true;
        int32_t chapter = 0;
        int32_t subChapter = 0;
        int32_t title = 0;
        int32_t text2 = 0;
        int32_t text3 = 0;
        int32_t text4 = 0;
        std::string picture;
    };
    struct SubChapter {
        int32_t title = 0;
        // Card handles in the order of AddCard.
        std::vector<int32_t> cards;
    };
    struct Chapter {
        int32_t title = 0;
        std::map<int32_t, SubChapter> subChapters;
        // Sub-chapter handles in the order of AddSubChapter.
        std::vector<int32_t> order;
        int32_t current = 0;
        bool currentValid = false;
    };

    virtual ~CDataBase() = default;

    // Empties the database and runs the script that fills it.
    bool Create(const char* scriptFile);
    // Forgets every chapter and card; the current card handle is kept.
    void Clear();

    bool AddChapter(int32_t chapter, int32_t title);
    // Null for an unknown chapter or one without a current sub-chapter.
    const Chapter* GetChapterByHandle(int32_t chapter);
    bool SetCurChapterByHandle(int32_t chapter);
    // The chapter handle at index of the chapter order, -1 when out of range.
    int32_t SetCurChapterByIndex(int32_t index);
    int32_t GetChapterIndex(int32_t chapter) const;

    bool AddSubChapter(int32_t chapter, int32_t subChapter, int32_t title);
    // The chapter argument is not used: the sub-chapter of the current chapter.
    bool SetCurSubChapterByHandle(int32_t chapter, int32_t subChapter);
    int32_t GetSubChapterIndex(int32_t chapter, int32_t subChapter) const;
    // 0 when there is no current chapter or sub-chapter.
    int32_t GetCurSubChapterHandle();
    int32_t GetSubChapterHandle(int32_t chapterIndex, int32_t subChapterIndex);

    // Handle 0 stores the card without attaching it to a sub-chapter.
    bool AddCard(int32_t handle, const Card* card);
    const Card* GetCardByHandle(int32_t handle);
    // Null when there is no such card.
    const Card* SetCardLinked(int32_t handle, bool linked);
    bool IsCardLinked(int32_t handle) const;
    bool SetCurCardByHandle(int32_t handle);
    int32_t GetCurCardHandle() const { return m_currentCard; }
    // The card after (before) the current one in its sub-chapter, wrapping
    // round; -1 without a current card or on a navigation error.
    int32_t GetNextCardByHandle();
    int32_t GetPrevCardByHandle();

    // Link texts: one line "@handle[title]" + CR LF per entry, in order.
    bool BuildSubChapterLinkText(int32_t chapterIndex, std::string& text);
    bool BuildSubChapterLinkTextByHandle(int32_t chapter, std::string& text);
    bool BuildCardLinkText(int32_t chapter, int32_t subChapter, std::string& text);

    // String-table titles; null when the chapter or sub-chapter is unknown.
    const char* GetChapterName(int32_t chapter);
    const char* GetSubChapterName(int32_t chapter, int32_t subChapter);

    size_t GetChapterCount() const { return m_chapterOrder.size(); }
    // The handle of the chapter at index of the chapter order; -1 out of range.
    int32_t GetChapterHandle(size_t index) const { return index < m_chapterOrder.size() ? m_chapterOrder[index] : -1; }
    // Null for an unknown chapter; nothing is logged.
    const Chapter* FindChapterByHandle(int32_t chapter) const { return FindChapter(chapter); }
    size_t GetCardCount() const { return m_cards.size(); }

private:
    Chapter* FindChapter(int32_t chapter);
    const Chapter* FindChapter(int32_t chapter) const;
    SubChapter* FindSubChapter(int32_t chapter, int32_t subChapter);
    Chapter* CurrentChapter();
    // The current chapter's current sub-chapter's cards, logging with prefix.
    const std::vector<int32_t>* CurrentCardList(const char* prefix);
    int32_t StepCard(const char* prefix, int direction);
    void AppendSubChapterLines(const Chapter& chapter, std::string& text) const;

    std::vector<int32_t> m_chapterOrder;
    std::map<int32_t, Card> m_cards;
    std::map<int32_t, Chapter> m_chapters;
    int32_t m_currentChapter = 0;
    bool m_currentChapterValid = false;
    int32_t m_currentCard = -1;
};
