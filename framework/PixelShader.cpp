/*
 * Gives the pure virtual destructor the body that derived destructors call.
 */
#include "framework/PixelShader.h"

ONDREL_DEFINE_CLASS(CPixelShader, CReferenceCountedObject);

CPixelShader::~CPixelShader() = default;
