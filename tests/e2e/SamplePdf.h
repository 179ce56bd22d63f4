#pragma once
// Printing from the running sample game into a file the test reads back.
#include "platform/PrintTarget.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace e2e {

// The print setting sends the jobs of one test to a file.
struct PrintFileSetting {
    explicit PrintFileSetting(const std::string& path) { setenv(Platform::kPrintFileVariable, path.c_str(), 1); }
    ~PrintFileSetting() { unsetenv(Platform::kPrintFileVariable); }
    PrintFileSetting(const PrintFileSetting&) = delete;
    PrintFileSetting& operator=(const PrintFileSetting&) = delete;
};

// What pdftotext reads in a PDF file: each page's text followed by a form feed.
inline std::string PdfText(const std::string& path)
{
    std::string text;
    if (FILE* pipe = popen(("pdftotext -q '" + path + "' -").c_str(), "r")) {
        char buffer[4096];
        for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, read);
        pclose(pipe);
    }
    return text;
}

}  // namespace e2e
