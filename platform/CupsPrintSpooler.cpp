// The default destination of the print service, through its client library.
#include "platform/PrintSpooler.h"

#include <cups/cups.h>

namespace Platform {

namespace {

// Prints one PDF document at a time to the default CUPS destination. OpenDefault must succeed
// before StartJob, and SetOptions must come before it too, as the options are passed when the job
// is created. Write then streams the data until FinishJob or CancelJob ends the job. A nonzero
// m_jobId means a job is open, and the object owns the destination, its info and the options.
class CCupsPrintSpooler : public CPrintSpooler {
public:
    CCupsPrintSpooler() = default;
    CCupsPrintSpooler(const CCupsPrintSpooler&) = delete;
    CCupsPrintSpooler& operator=(const CCupsPrintSpooler&) = delete;

    ~CCupsPrintSpooler() override
    {
        // An unfinished job is cancelled first, while the destination it needs still exists.
        if (m_jobId != 0)
            CancelJob();
        cupsFreeOptions(m_optionCount, m_options);
        if (m_info)
            cupsFreeDestInfo(m_info);
        if (m_dest)
            cupsFreeDests(1, m_dest);
    }

    PrintOpenResult OpenDefault(PrintMedia& media) override
    {
        m_dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!m_dest)
            return PrintOpenResult::kNoDefaultPrinter;
        m_info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, m_dest);
        // On this and later failures the members stay set, and the destructor releases them.
        if (!m_info)
            return PrintOpenResult::kCannotOpen;
        cups_size_t size{};
        if (!cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, m_dest, m_info, 0, &size) || size.width <= 0 ||
            size.length <= 0)
            return PrintOpenResult::kNoProperties;
        // CUPS measures in hundredths of a millimetre, so A4 is 21000 by 29700.
        media = {size.width, size.length, size.left, size.top, size.right, size.bottom};
        return PrintOpenResult::kOk;
    }

    bool SetOptions(const std::vector<PrintJobOption>& options) override
    {
        cupsFreeOptions(m_optionCount, m_options);
        m_options = nullptr;
        m_optionCount = 0;
        for (const PrintJobOption& option : options)
            m_optionCount = cupsAddOption(option.name.c_str(), option.value.c_str(), m_optionCount, &m_options);
        // cupsAddOption replaces an option of the same name, so a repeated name leaves the count
        // short and returns false.
        return m_optionCount == static_cast<int>(options.size());
    }

    bool StartJob(const std::string& title) override
    {
        if (!m_dest || !m_info)
            return false;
        int jobId = 0;
        if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, m_dest, m_info, &jobId, title.c_str(), m_optionCount, m_options) !=
            IPP_STATUS_OK)
            return false;
        // Stored before the document starts, so that CancelJob can remove the created job if
        // starting fails.
        m_jobId = jobId;
        // The final 1 declares this the job's last document.
        if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, m_dest, m_info, m_jobId, title.c_str(), CUPS_FORMAT_PDF, 0,
                                  nullptr, 1) != HTTP_STATUS_CONTINUE) {
            CancelJob();
            return false;
        }
        return true;
    }

    bool Write(const uint8_t* data, size_t length) override
    {
        return m_jobId != 0 &&
               cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(data), length) ==
                   HTTP_STATUS_CONTINUE;
    }

    bool FinishJob() override
    {
        if (m_jobId == 0)
            return false;
        // Cleared before the outcome is known: even after a failed finish, neither CancelJob nor
        // the destructor will cancel this job.
        m_jobId = 0;
        return cupsFinishDestDocument(CUPS_HTTP_DEFAULT, m_dest, m_info) == IPP_STATUS_OK;
    }

    void CancelJob() override
    {
        if (m_jobId != 0)
            cupsCancelDestJob(CUPS_HTTP_DEFAULT, m_dest, m_jobId);
        m_jobId = 0;
    }

private:
    cups_dest_t* m_dest = nullptr;
    cups_dinfo_t* m_info = nullptr;
    int m_optionCount = 0;
    cups_option_t* m_options = nullptr;
    int m_jobId = 0;
};

}  // namespace

std::vector<PrintJobOption> PrintJobOptions(const PrintSettings& settings)
{
    return {
        {CUPS_PRINT_QUALITY, std::to_string(settings.quality)},
        {CUPS_PRINT_COLOR_MODE, settings.greyOutput ? CUPS_PRINT_COLOR_MODE_MONOCHROME : CUPS_PRINT_COLOR_MODE_COLOR},
        {CUPS_ORIENTATION, settings.landscape ? CUPS_ORIENTATION_LANDSCAPE : CUPS_ORIENTATION_PORTRAIT},
    };
}

std::unique_ptr<CPrintSpooler> CreateSystemPrintSpooler() { return std::make_unique<CCupsPrintSpooler>(); }

}  // namespace Platform
