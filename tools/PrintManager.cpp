#include "tools/PrintManager.h"

// No printer is reached yet: every job is refused.

CPrintManager::~CPrintManager() = default;

bool CPrintManager::Reset() { return DestroyPrinter(); }

bool CPrintManager::CreatePrinter() { return false; }

bool CPrintManager::DestroyPrinter() { return true; }

bool CPrintManager::PrintCard(const char*, const char*, const char*, const char*, const char*, const char*,
                              const char*)
{
    return false;
}

bool CPrintManager::PrintChapter(int32_t, bool) { return false; }

bool CPrintManager::PrintDatabase(bool) { return false; }

bool CPrintManager::PrintBitmap(const char*) { return false; }

bool CPrintManager::PrintScreenshot() { return false; }

void CPrintManager::SetQuality(int32_t level)
{
    switch (level) {
    case 0: m_quality = kQualityHigh; break;
    case 1: m_quality = kQualityMedium; break;
    case 2: m_quality = kQualityLow; break;
    default: m_quality = kQualityDraft; break;
    }
}

int32_t CPrintManager::GetQuality() const
{
    switch (m_quality) {
    case kQualityMedium: return 1;
    case kQualityLow: return 2;
    case kQualityDraft: return 3;
    default: return 0;
    }
}
