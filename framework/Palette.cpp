/*
 * Supplies CPalette's class definition macro and the body its pure virtual destructor still needs.
 */
#include "framework/Palette.h"

ONDREL_DEFINE_CLASS(CPalette, CReferenceCountedObject);

CPalette::~CPalette() = default;
