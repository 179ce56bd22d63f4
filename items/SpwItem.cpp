#include "items/SpwItem.h"

bool CSpwItem::RegisterLoader() { return AddLoader("CSpwItem", nullptr, nullptr, nullptr, 88); }
