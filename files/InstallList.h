#pragma once
#include <array>
#include <string>

// The statements of an install list line, matched the way the list has always
// been read: every character must be as written except blanks before a number;
// a statement matches once its quoted name is read, and a number that is not
// there leaves the previous value in place.
class CInstallList {
public:
    // "SetGameVersion(%d.%d.%d)": true once the major number is read; the
    // numbers not there are 0.
    static bool MatchVersion(const char* line, std::array<int, 3>& version);
    // keyword "AddBigFile" or "AddFile": keyword("name",number,flag).
    static bool MatchStatement(const char* line, const char* keyword, std::string& name, int& number, int& flag);
};
