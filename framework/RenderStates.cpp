/*
 * Moves the render-state stacks together, so that one push or pop takes in every stack. A single
 * visitor lists them, with a flag telling whether a reset push gives that stack defaults or shares
 * its level. For pass replay, Rewind steps back and Advance then runs once before each pass; both
 * leave the draw stack where it is.
 */
#include "framework/RenderStates.h"

#include "framework/Log.h"

void ReportStateStackOverflow()
{
    LogMessage("Erreur( CDisplay \\ PushStates ) : pile d'etats de rendu pleine !\n");
}

template <class F>
void CRenderStates::ForEachPushed(F&& f, bool withDraw)
{
    f(depth, true);
    f(raster, true);
    f(stencil, true);
    f(alphaTest, true);
    f(fog, true);
    f(blend, true);
    f(constantColor, true);
    f(material, true);
    f(lighting, true);
    for (auto& stack : lights)
        f(stack, true);
    for (auto& stack : stages)
        f(stack, true);
    for (auto& stack : samplers)
        f(stack, true);
    f(effectConstants, true);
    // A reset push shares these levels.
    f(viewport, false);
    f(blendMatrixCount, false);
    for (auto& stack : matrices)
        f(stack, false);
    if (withDraw)
        f(draw, true);
}

void CRenderStates::Reset()
{
    ForEachPushed([](auto& stack, bool) { stack.Reset({}); }, true);
    paletteMatrices.fill(CMatrix4());
}

void CRenderStates::Push(bool reset)
{
    ForEachPushed(
        [reset](auto& stack, bool resettable) {
            if (reset && resettable)
                stack.PushReset({});
            else
                stack.Push();
        },
        true);
}

bool CRenderStates::Pop(int levels)
{
    bool balanced = true;
    ForEachPushed(
        [&](auto& stack, bool) {
            // Pop stands first in the &&, so each stack still moves after another has hit its base
            // level.
            for (int i = 0; i < levels; ++i)
                balanced = stack.Pop() && balanced;
        },
        true);
    return balanced;
}

void CRenderStates::Rewind(int levels)
{
    ForEachPushed([levels](auto& stack, bool) { stack.Rewind(levels); }, false);
}

void CRenderStates::Advance()
{
    ForEachPushed([](auto& stack, bool) { stack.Advance(); }, false);
}

const CMatrix4& CRenderStates::Matrix(int index) const
{
    static const CMatrix4 kIdentity;
    if (index < 0 || index >= kMatrices)
        return kIdentity;
    // Slots from 19 up live in a plain array: slot 20 is paletteMatrices[1].
    if (index < kPaletteMatrix0)
        return matrices[index].Current().matrix;
    return paletteMatrices[index - kPaletteMatrix0];
}

CMatrix4* CRenderStates::WriteMatrix(int index)
{
    if (index < 0 || index >= kMatrices)
        return nullptr;
    // Write first copies a block shared with outer levels while entries remain, so Pop brings the
    // old matrix back; palette matrices have no such copy.
    if (index < kPaletteMatrix0)
        return &matrices[index].Write().matrix;
    return &paletteMatrices[index - kPaletteMatrix0];
}
