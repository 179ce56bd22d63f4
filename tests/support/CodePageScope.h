#pragma once
// Switches the process's code page for one test and puts the old one back.

#include "platform/CodePage.h"

struct CodePageScope {
    explicit CodePageScope(int page) : saved(Platform::GetCodePage()) { Platform::SetCodePage(page); }
    ~CodePageScope() { Platform::SetCodePage(saved); }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;
    int saved;
};
