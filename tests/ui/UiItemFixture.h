#pragma once
#include "tests/support/MemoryScripts.h"
#include "tests/support/SpriteWriter.h"
#include "tests/ui/UiFixture.h"

#include <string>
#include <vector>

// The interface on the recording device with its data read from a temporary
// folder, the sprite library started on a 32-bit screen, the log on, and a
// script manager whose scripts are held in memory. Notifications queued by
// items are recorded as "scriptId|name|action|value|value2".
class UiItemTest : public UiTest {
protected:
    UiItemTest();
    ~UiItemTest() override;

    void WriteData(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // A sprite of frames of the given sizes, each filled with one colour.
    void WriteSprite(const std::string& name, const std::vector<std::pair<int32_t, int32_t>>& frames) const;
    void AddScript(const std::string& name, const std::string& text);
    // Loads a script as an owner would; its id, -1 on failure.
    int32_t LoadScript(const std::string& name);
    std::string Global(const char* name);
    std::string Log() const;
    std::vector<std::string> FlushActions();
    // The frame's button bytes (left) and the previous frame's.
    void SetLeftButton(bool down, bool wasDown);
    // The mouse at screen fractions of the 800 x 600 screen.
    void MoveMouse(float x, float y);

    CMemoryScripts m_scripts;
};
