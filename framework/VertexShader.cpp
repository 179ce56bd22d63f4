/*
 * Gives the pure virtual destructor the body that derived destructors still call.
 */
#include "framework/VertexShader.h"

ONDREL_DEFINE_CLASS(CVertexShader, CReferenceCountedObject);

CVertexShader::~CVertexShader() = default;
