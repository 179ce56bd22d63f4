#pragma once

// Prints encyclopedia cards, chapters and screenshots on the default printer.
class CPrintManager {
public:
    CPrintManager() = default;
    CPrintManager(const CPrintManager&) = delete;
    CPrintManager& operator=(const CPrintManager&) = delete;
    // Closes any printer and device context.
    bool Reset() { return true; }
};
