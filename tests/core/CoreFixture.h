#pragma once
#include "core/Core.h"
#include "tests/support/CoreInstall.h"

#include <gtest/gtest.h>

#include <string>

// A core over a temporary install (see CCoreInstall), its display on the
// window system's offscreen driver.
class CoreTest : public ::testing::Test {
public:
    CoreTest();
    ~CoreTest() override;

    void WriteInstall() const { m_install.Write(); }
    void WriteConfig(const std::string& text) const { m_install.WriteConfig(text); }
    void WriteData(const std::string& name, const std::string& text) const { m_install.WriteData(name, text); }
    // One second of a 220 Hz square wave, 22050 Hz mono 16-bit, as a WAV file.
    void WriteSquareWav(const std::string& name) const;
    std::string DataFile(const std::string& name) const { return m_install.DataFile(name); }
    std::string ExecutablePath() const { return m_install.ExecutablePath(); }
    std::string DataRoot() const { return m_install.DataRoot(); }
    CoreStartup Parameters() const { return CCoreInstall::Parameters(); }
    // A core installed as the singleton, built over the install.
    CCore& MakeCore();
    // The engine log written since the core turned it on.
    std::string Log() const { return m_install.Folder().Read("bin/report.log"); }

    CCoreInstall m_install;
    const CTemporaryFolder& m_folder = m_install.Folder();
};
