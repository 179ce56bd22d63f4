#include "items/ZoneItem.h"

bool CZoneItem::RegisterLoader() { return AddLoader("CZoneItem", nullptr, nullptr, nullptr, 148); }
