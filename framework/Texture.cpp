/*
 * Gives the pure virtual destructor the body that derived destructors call.
 */
#include "framework/Texture.h"

ONDREL_DEFINE_CLASS(CTexture, CReferenceCountedObject);

CTexture::~CTexture() = default;
