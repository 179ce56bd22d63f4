/*
 * Supplies the body that derived destructors need despite the "= 0".
 */
#include "framework/3DTexture.h"

ONDREL_DEFINE_CLASS(C3DTexture, CTexture);

C3DTexture::~C3DTexture() = default;
