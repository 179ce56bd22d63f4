#pragma once

// The encyclopedia: chapters, sub-chapters and cards, embedded in the core.
class CDataBase {
public:
    // Forgets every chapter and card.
    void Clear() {}
};
