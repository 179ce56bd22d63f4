/*
 * Hands out the installed interface, or a silent default without one.
 */
#include "game/WorkshopHud.h"

namespace {

CWorkshopHud g_silentHud;
CWorkshopHud* g_hud = nullptr;

}  // namespace

CWorkshopHud& GetWorkshopHud() { return g_hud ? *g_hud : g_silentHud; }

void SetWorkshopHud(CWorkshopHud* hud) { g_hud = hud; }
