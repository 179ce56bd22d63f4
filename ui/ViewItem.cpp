#include "ui/ViewItem.h"

bool CViewItem::RegisterLoader() { return AddLoader("CViewItem", nullptr, nullptr, nullptr, 48); }
