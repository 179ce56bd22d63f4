#pragma once
#include <cstdint>
#include <string>

// Called with the button the player chose and the opener's two values.
using MsgBoxCallback = void (*)(int32_t button, int32_t value1, int32_t value2);

// The engine's shared message box.
class CMsgBox {
public:
    // The sprite file drawn behind every message box.
    static void SetBackgroundSprite(std::string file) { s_backgroundSprite = std::move(file); }
    static const std::string& GetBackgroundSprite() { return s_backgroundSprite; }

private:
    static inline std::string s_backgroundSprite;
};
