/*
 * Registers CCubeTexture under CTexture without factories, so its descriptor's Create returns
 * null.
 */
#include "framework/CubeTexture.h"

ONDREL_DEFINE_CLASS(CCubeTexture, CTexture);

CCubeTexture::~CCubeTexture() = default;
