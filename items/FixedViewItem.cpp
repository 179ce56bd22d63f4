#include "items/FixedViewItem.h"

bool CFixedViewItem::RegisterLoader() { return AddLoader("CFixedViewItem", nullptr, nullptr, nullptr, 48); }
