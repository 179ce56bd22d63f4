#include "tests/core/CoreFixture.h"

#include "framework/Log.h"

CoreTest::CoreTest()
{
    WriteConfig("[OPTION]\nLOG=1\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    WriteData("Scp/Global.scp", "");
    WriteData("Scp/Interface.scp", "INTERFACE = {}\n");
}

CoreTest::~CoreTest()
{
    CCore::SetInstance(nullptr);
    SetLoggingEnabled(false);
}

void CoreTest::WriteConfig(const std::string& text) const { m_folder.Write("bin/config.ini", text); }

void CoreTest::WriteData(const std::string& name, const std::string& text) const
{
    m_folder.Write("data/" + name, text);
}

CoreStartup CoreTest::Parameters() const
{
    CoreStartup parameters;
    parameters.interface = std::make_unique<CInterface>(1024, 768);
    parameters.saveManager = std::make_unique<CSaveManager>();
    parameters.stringTableFile = "Txt\\demo.bin";
    return parameters;
}

CCore& CoreTest::MakeCore()
{
    // Constructing a core forgets the installed one: delete it first.
    CCore::SetInstance(nullptr);
    CCore* core = new CCore(ExecutablePath());
    CCore::SetInstance(core);
    return *core;
}

std::string CoreTest::Log() const { return m_folder.Read("bin/report.log"); }
