#pragma once
#include "core/Core.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

// A core over a temporary install: the executable's folder holds config.ini
// and report.log, the data root holds the root and interface scripts.
class CoreTest : public ::testing::Test {
protected:
    CoreTest();
    ~CoreTest() override;

    // config.ini beside the executable.
    void WriteConfig(const std::string& text) const;
    std::string ExecutablePath() const { return m_folder.File("bin/game"); }
    std::string DataRoot() const { return m_folder.File("data"); }
    void WriteData(const std::string& name, const std::string& text) const;
    // Start-up parameters with a plain interface of 1024 x 768.
    CoreStartup Parameters() const;
    // A core installed as the singleton, built over the install.
    CCore& MakeCore();
    // The engine log written since the core turned it on.
    std::string Log() const;

    CTemporaryFolder m_folder;
};
