/*
 * Ties the pixel shader holder to its base class CPixelShader.
 */
#include "framework/Direct3DPixelShader.h"

ONDREL_DEFINE_CLASS(CDirect3DPixelShader, CPixelShader);
