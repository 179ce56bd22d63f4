/*
 * Ties the vertex shader holder to its base class CVertexShader.
 */
#include "framework/Direct3DVertexShader.h"

ONDREL_DEFINE_CLASS(CDirect3DVertexShader, CVertexShader);
