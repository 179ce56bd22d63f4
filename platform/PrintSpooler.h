#pragma once
// The print system's side of a job on the default printer: the default
// destination's paper, the job's options, its title and the PDF stream
// written into it. The system's own spooler fills it; tests record it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PrintTarget.h"

namespace Platform {

// A paper size and its unprintable margins, in hundredths of millimetres.
struct PrintMedia {
    int32_t width = 0;
    int32_t length = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One job option: an attribute's name and value as the print system reads them.
struct PrintJobOption {
    std::string name;
    std::string value;
    bool operator==(const PrintJobOption&) const = default;
};

// The options a job is sent with for the settings: its quality, colour mode
// and orientation.
std::vector<PrintJobOption> PrintJobOptions(const PrintSettings& settings);

class CPrintSpooler {
public:
    virtual ~CPrintSpooler() = default;

    // Finds the default destination and its default paper: kOk, or
    // kNoDefaultPrinter, kCannotOpen, kNoProperties.
    virtual PrintOpenResult OpenDefault(PrintMedia& media) = 0;
    // The options of every later job; false when they cannot be made.
    virtual bool SetOptions(const std::vector<PrintJobOption>& options) = 0;
    // Creates a job of that title and starts its one PDF document.
    virtual bool StartJob(const std::string& title) = 0;
    // Part of the document; false when the job no longer takes it.
    virtual bool Write(const uint8_t* data, size_t length) = 0;
    // The document is whole: the job prints.
    virtual bool FinishJob() = 0;
    // The started job is dropped.
    virtual void CancelJob() = 0;
};

// The system's spooler (the default destination of the print service).
std::unique_ptr<CPrintSpooler> CreateSystemPrintSpooler();

// A target printing through spooler on its default destination: the
// destination and its paper are looked up and the options set now; each
// document is a job named after it. target stays empty unless kOk.
PrintOpenResult OpenSpoolerTarget(const PrintSettings& settings, std::unique_ptr<CPrintSpooler> spooler,
                                  std::unique_ptr<CPrintTarget>& target);

}  // namespace Platform
