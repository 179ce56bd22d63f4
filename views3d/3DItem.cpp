#include "views3d/3DItem.h"

bool C3DItem::RegisterLoader() { return AddLoader("C3DItem", nullptr, nullptr, nullptr, 64); }
