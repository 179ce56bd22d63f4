/*
 * Defines the pure virtual destructor, which derived destructors still call.
 */
#include "framework/2DTexture.h"

ONDREL_DEFINE_CLASS(C2DTexture, CTexture);

C2DTexture::~C2DTexture() = default;
