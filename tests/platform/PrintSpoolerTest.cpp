// Printing on the default printer, with a recording spooler in place of the
// print service: the paper, the job's title and options, the PDF stream and
// how the job ends; and the service itself when it has no default printer.
#include "platform/PrintSpooler.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// What the target asked of the spooler, in order.
struct SSpoolerRecord {
    std::vector<std::string> calls;  // "open", "options", "start <title>", "finish", "cancel"
    std::vector<PrintJobOption> options;
    std::string stream;
    // Counts each write that arrives while no job is started, whether before a start or after an
    // end.
    size_t writesAfterEnd = 0;
};

// Stands in for the print service: it answers from the public fields and logs the requests in a
// record outside itself. The target takes ownership of the spooler, so tests set the fields before
// handing it over and read the outcome from the record.
class CRecordingSpooler : public CPrintSpooler {
public:
    explicit CRecordingSpooler(SSpoolerRecord& record) : m_record(record) {}

    PrintOpenResult OpenDefault(PrintMedia& media) override
    {
        m_record.calls.push_back("open");
        media = paper;
        return openResult;
    }
    bool SetOptions(const std::vector<PrintJobOption>& options) override
    {
        m_record.calls.push_back("options");
        m_record.options = options;
        return optionsTaken;
    }
    bool StartJob(const std::string& title) override
    {
        m_record.calls.push_back("start " + title);
        // A refused start leaves the job closed, so later writes are counted and turned down.
        m_started = jobStarts;
        return jobStarts;
    }
    bool Write(const uint8_t* data, size_t length) override
    {
        if (!m_started) {
            ++m_record.writesAfterEnd;
            return false;
        }
        // A write that would pass the limit is refused whole: with a limit of 64 and 60 bytes
        // held, 10 more leave the stream at 60. The stream is not emptied between jobs, so the
        // limit spans them all.
        if (writeLimit && m_record.stream.size() + length > *writeLimit)
            return false;
        m_record.stream.append(reinterpret_cast<const char*>(data), length);
        return true;
    }
    bool FinishJob() override
    {
        m_record.calls.push_back("finish");
        m_started = false;
        return true;
    }
    void CancelJob() override
    {
        m_record.calls.push_back("cancel");
        m_started = false;
    }

    // A4 with 5 mm unprintable all round.
    PrintMedia paper{21000, 29700, 500, 500, 500, 500};
    PrintOpenResult openResult = PrintOpenResult::kOk;
    bool optionsTaken = true;
    bool jobStarts = true;
    // Empty means no limit.
    std::optional<size_t> writeLimit;

private:
    // Held by reference, so the record must outlive the target that owns this spooler; the tests
    // declare it first, and it is destroyed last.
    SSpoolerRecord& m_record;
    bool m_started = false;
};

// One page with a frame and a line of text.
void PrintOnePage(CPrintTarget& target, const std::string& title)
{
    // A failed assertion returns from this helper only; the calling test carries on.
    ASSERT_TRUE(target.BeginDocument(title));
    ASSERT_TRUE(target.BeginPage());
    target.FrameRect({100, 100, 1000, 400}, 0x000000);
    target.DrawText("La grille du jardin", {100, 100, 1000, 400}, 60, PrintTextMode::kCentredLine);
    target.EndPage();
    target.EndDocument();
}

TEST(PrintSpooler, SettingsBecomeTheJobsQualityColourAndOrientation)
{
    struct Case {
        PrintSettings settings;
        std::vector<PrintJobOption> options;
    };
    // The quality is passed on as text, the second setting picks monochrome, and the third changes
    // the orientation from 3 (portrait) to 4 (landscape). The first number of the settings doesn't
    // appear among the options.
    const Case kCases[] = {
        {{300, false, false, 4},
         {{"print-quality", "4"}, {"print-color-mode", "color"}, {"orientation-requested", "3"}}},
        {{150, true, true, 3},
         {{"print-quality", "3"}, {"print-color-mode", "monochrome"}, {"orientation-requested", "4"}}},
        {{600, false, true, 5},
         {{"print-quality", "5"}, {"print-color-mode", "color"}, {"orientation-requested", "4"}}},
    };
    for (const Case& c : kCases) {
        SSpoolerRecord record;
        std::unique_ptr<CPrintTarget> target;
        ASSERT_EQ(OpenSpoolerTarget(c.settings, std::make_unique<CRecordingSpooler>(record), target),
                  PrintOpenResult::kOk);
        // Vectors compare in order, so the options must arrive in the sequence listed.
        EXPECT_EQ(record.options, c.options) << c.settings.quality;
    }
}

TEST(PrintSpooler, ADocumentIsOneJobNamedAfterItCarryingTheWholePdf)
{
    SSpoolerRecord record;
    std::unique_ptr<CPrintTarget> target;
    ASSERT_EQ(OpenSpoolerTarget({300, false, false, 4}, std::make_unique<CRecordingSpooler>(record), target),
              PrintOpenResult::kOk);
    // The printable part of the paper at 300 dots an inch: 200 x 287 mm.
    EXPECT_EQ(target->Width(), 2362);
    // 29700 less two margins of 500 leaves 28700 hundredths of a millimetre; 287 / 25.4 * 300 is
    // 3389.8, and the fraction is dropped. The width likewise goes from 2362.2 to 2362.
    EXPECT_EQ(target->Height(), 3389);
    PrintOnePage(*target, "Carte : la grille");
    EXPECT_EQ(record.calls, (std::vector<std::string>{"open", "options", "start Carte : la grille", "finish"}));
    // Must come before the search below, which subtracts 8 from the size and would wrap round on a
    // shorter stream.
    ASSERT_GT(record.stream.size(), 100u);
    EXPECT_EQ(record.stream.substr(0, 5), "%PDF-");
    // Searching from the last 8 bytes accepts the end mark only at the very end, with room for a
    // line break after it.
    EXPECT_NE(record.stream.find("%%EOF", record.stream.size() - 8), std::string::npos) << "the stream is finished";
    EXPECT_NE(record.stream.find("/Type /Page"), std::string::npos);
    EXPECT_EQ(record.writesAfterEnd, 0u);

    // The next document is a job of its own.
    const size_t first = record.stream.size();
    // The same target is used again, so finishing a document must leave it ready to start another.
    PrintOnePage(*target, "Chapitre 2");
    EXPECT_EQ(record.calls.back(), "finish");
    EXPECT_EQ(record.calls[record.calls.size() - 2], "start Chapitre 2");
    // The record keeps both jobs in one stream, so the second PDF starts where the first one
    // ended.
    EXPECT_EQ(record.stream.substr(first, 5), "%PDF-");
}

TEST(PrintSpooler, AJobThatStopsTakingTheStreamIsCancelledNotPrinted)
{
    SSpoolerRecord record;
    auto spooler = std::make_unique<CRecordingSpooler>(record);
    // Too little for even a one-page document, so the stream is cut off partway.
    spooler->writeLimit = 64;
    std::unique_ptr<CPrintTarget> target;
    ASSERT_EQ(OpenSpoolerTarget({300, false, false, 4}, std::move(spooler), target), PrintOpenResult::kOk);
    // The helper still requires the document and page to begin, so the broken stream has to show
    // in how the job ends.
    PrintOnePage(*target, "Carte");
    EXPECT_EQ(record.calls.back(), "cancel");
    // Cancelling must replace finishing, not follow it.
    EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "finish"), 0);
}

TEST(PrintSpooler, FailuresToOpenLeaveNoTargetAndAJobNotStartedPrintsNothing)
{
    struct Case {
        const char* what;
        PrintOpenResult open;
        bool options;
        PrintMedia paper;
        PrintOpenResult expected;
    };
    const PrintMedia a4{21000, 29700, 500, 500, 500, 500};
    // Each row fails at one step of opening. In the margins row, 11000 + 11000 exceeds the paper
    // width of 21000, so no printable width is left even though the spooler itself reported
    // success.
    const Case kCases[] = {
        {"no default printer", PrintOpenResult::kNoDefaultPrinter, true, a4, PrintOpenResult::kNoDefaultPrinter},
        {"destination silent", PrintOpenResult::kCannotOpen, true, a4, PrintOpenResult::kCannotOpen},
        {"no paper size", PrintOpenResult::kNoProperties, true, a4, PrintOpenResult::kNoProperties},
        {"margins wider than the paper", PrintOpenResult::kOk, true, {21000, 29700, 11000, 500, 11000, 500},
         PrintOpenResult::kNoProperties},
        {"options refused", PrintOpenResult::kOk, false, a4, PrintOpenResult::kCannotSetOptions},
    };
    for (const Case& c : kCases) {
        SSpoolerRecord record;
        auto spooler = std::make_unique<CRecordingSpooler>(record);
        spooler->openResult = c.open;
        spooler->optionsTaken = c.options;
        spooler->paper = c.paper;
        std::unique_ptr<CPrintTarget> target;
        EXPECT_EQ(OpenSpoolerTarget({300, false, false, 4}, std::move(spooler), target), c.expected) << c.what;
        // A failed open must leave the caller's pointer null, whichever step failed.
        EXPECT_EQ(target, nullptr) << c.what;
    }

    SSpoolerRecord record;
    auto spooler = std::make_unique<CRecordingSpooler>(record);
    // Here opening succeeds and the refusal comes only when the document begins.
    spooler->jobStarts = false;
    std::unique_ptr<CPrintTarget> target;
    ASSERT_EQ(OpenSpoolerTarget({300, false, false, 4}, std::move(spooler), target), PrintOpenResult::kOk);
    EXPECT_FALSE(target->BeginDocument("Carte"));
    EXPECT_FALSE(target->BeginPage());
    // Ending a document that never began must be harmless: the calls below show neither a finish
    // nor a cancel.
    target->EndDocument();
    EXPECT_EQ(record.calls, (std::vector<std::string>{"open", "options", "start Carte"}));
    EXPECT_TRUE(record.stream.empty());
}

// The print service of a machine without a printer (a server that is not
// there, no printer named in the environment) has no default destination.
TEST(PrintSpooler, TheSystemSpoolerWithoutAPrinterHasNoDefault)
{
    CTemporaryFolder folder;
    // Names a socket inside the new, empty folder, so nothing can be listening there.
    setenv("CUPS_SERVER", (folder.Path() / "no-server.sock").c_str(), 1);
    // CUPS takes a default destination from these two variables, so a value inherited from the
    // user's shell would change the result.
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    unsetenv(kPrintFileVariable);
    std::unique_ptr<CPrintTarget> target;
    EXPECT_EQ(OpenPrintTarget({300, false, false, 4}, target), PrintOpenResult::kNoDefaultPrinter);
    EXPECT_EQ(target, nullptr);
    // The environment is shared by the whole process, so the made-up server must not reach tests
    // that run later.
    unsetenv("CUPS_SERVER");
}

}  // namespace
