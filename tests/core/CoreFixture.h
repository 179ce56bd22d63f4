#pragma once
#include "core/Core.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

// A core over a temporary install: the executable's folder holds config.ini
// and report.log, the data root holds the root and interface scripts.
class CoreTest : public ::testing::Test {
public:
    CoreTest();
    ~CoreTest() override;

    // config.ini with the log on, the install list, the two scripts and
    // the string table.
    void WriteInstall() const;
    // config.ini beside the executable.
    void WriteConfig(const std::string& text) const;
    std::string ExecutablePath() const { return m_folder.File("bin/game"); }
    std::string DataRoot() const { return m_folder.File("data"); }
    // A loose data file of the common folder ("Scp/Global.scp").
    void WriteData(const std::string& name, const std::string& text) const;
    std::string DataFile(const std::string& name) const { return m_folder.File("data/CMN/CMN/" + name); }
    // Start-up parameters with a plain interface of 1024 x 768.
    CoreStartup Parameters() const;
    // A core installed as the singleton, built over the install.
    CCore& MakeCore();
    // The engine log written since the core turned it on.
    std::string Log() const;

    CTemporaryFolder m_folder;
};
