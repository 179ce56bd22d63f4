/*
 * Turns each print call into one line of text and passes it to Record, which appends it to the
 * caller's list and returns the fixed answer. The list is held by reference, so it must outlive
 * this object, and it can be read while the manager is still in use.
 */
#pragma once
#include "tools/PrintManager.h"

#include <iterator>
#include <string>
#include <vector>

// A print manager that prints nothing: it writes each job it is given as a
// line ("PrintCard a|b|(null)|...") and answers every job with answer.
class CRecordingPrintManager : public CPrintManager {
public:
    explicit CRecordingPrintManager(std::vector<std::string>& jobs, bool answer = true)
        : m_jobs(jobs), m_answer(answer)
    {
    }

    bool Reset() override { return Record("Reset"); }
    bool CreatePrinter() override { return Record("CreatePrinter"); }
    bool DestroyPrinter() override { return Record("DestroyPrinter"); }
    bool PrintCard(const char* chapterTitle, const char* subChapterTitle, const char* cardTitle, const char* body,
                   const char* pictureText, const char* caption, const char* pictureFile) override
    {
        std::string line = "PrintCard ";
        const char* const texts[] = {chapterTitle, subChapterTitle, cardTitle, body, pictureText, caption, pictureFile};
        // The bar goes before each text but the first, so there are always six. An empty text
        // leaves nothing between its bars and stays distinct from a null one, written "(null)".
        for (size_t i = 0; i < std::size(texts); ++i)
            line += std::string(i == 0 ? "" : "|") + (texts[i] ? texts[i] : "(null)");
        return Record(line);
    }
    bool PrintChapter(int32_t chapter, bool withPictures) override
    {
        // The brackets are needed because + binds tighter than ?:.
        return Record("PrintChapter " + std::to_string(chapter) + (withPictures ? " true" : " false"));
    }
    bool PrintDatabase(bool withPictures) override
    {
        return Record(std::string("PrintDatabase") + (withPictures ? " true" : " false"));
    }
    // file must not be null, as std::string is built from it directly.
    bool PrintBitmap(const char* file) override { return Record("PrintBitmap " + std::string(file)); }
    bool PrintScreenshot() override { return Record("PrintScreenshot"); }

private:
    bool Record(const std::string& line)
    {
        // The job is listed even when the answer is false, so refused jobs can be checked too.
        m_jobs.push_back(line);
        return m_answer;
    }

    std::vector<std::string>& m_jobs;
    bool m_answer;
};
