// The block display's axes at a window position, and the mass axis of
// time-of-flight spectra.
#include "display/BlockDisplay.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace {

// Null pointers are skipped, so a caller can leave out an output it does not want. Running this
// before the early returns means a drawing that stops early reports sizes of zero.
void ClearOutputs(int* a, int* b, int* c)
{
    for (int* p : {a, b, c})
        if (p)
            *p = 0;
}

}  // namespace

// Moves a copy of the block's transform to the rectangle given by the two corners, so m_transform
// stays as it was for the curves. Time-bin spectra take the mass axis instead of the plain ticks,
// and for them tick_length stays at zero because DrawFunctionAbscissaAxis has no such output.
void CBlockDisplay::DrawAbscissaAxis(CVamasFile* file, qx::CDrawContext* dc, const CWinPosition& position,
                                     int direction, int* half_label_width, int* height, int* tick_length)
{
    ClearOutputs(half_label_width, height, tick_length);
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    // An empty rectangle leaves the transform as it is.
    CBlockTransform t = m_transform;
    if (CTransform::IsClientUsable(position.m_corner1, position.m_corner2))
        t.SetClientYRange(position.m_corner1, position.m_corner2);
    if (block->IsToFTimeBinSpectrum()) {
        DrawFunctionAbscissaAxis(file, dc, t, direction, half_label_width, height);
    } else {
        t.DrawAbscissaTicks(dc, direction, half_label_width, height, tick_length, 1);
    }
}

// The counterpart of DrawAbscissaAxis: here the corners set the client x range and the y range is
// kept. It needs no block, since the ticks come from the transform alone.
void CBlockDisplay::DrawOrdinateAxis(qx::CDrawContext* dc, const CWinPosition& position, int x10_with_label,
                                     int scientific, int direction, int* width, int* height, int* tick_length)
{
    ClearOutputs(width, height, tick_length);
    // An empty rectangle leaves the transform as it is.
    CBlockTransform t = m_transform;
    if (CTransform::IsClientUsable(position.m_corner1, position.m_corner2))
        t.SetClientXRange(position.m_corner1, position.m_corner2);
    t.DrawOrdinateTicks(dc, x10_with_label, scientific, direction, width, height, tick_length);
}

void CBlockDisplay::DrawAbscissaLabel(qx::CDrawContext* dc, qx::LogFont label_font, qx::LogFont tick_font,
                                      qx::COLORREF colour, const std::string& text, int direction)
{
    m_transform.DrawAbscissaLabel(dc, label_font, tick_font, colour, text, direction);
}

void CBlockDisplay::DrawOrdinateLabel(qx::CDrawContext* dc, qx::LogFont label_font, qx::LogFont tick_font,
                                      qx::COLORREF colour, const std::string& text, int x10_with_label,
                                      int scientific, int direction, int tick_labels_shown)
{
    m_transform.DrawOrdinateLabel(dc, label_font, tick_font, colour, text, x10_with_label, scientific, direction,
                                  tick_labels_shown);
}

// The spectrum is stored against time bins but labelled in mass. The visible ends are turned into
// masses to choose ticks between, and each tick is turned back into a bin to find its pixel.
void CBlockDisplay::DrawFunctionAbscissaAxis(CVamasFile* file, qx::CDrawContext* dc, const CBlockTransform& transform,
                                             int direction, int* half_label_width, int* height)
{
    const CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    CBlockTransform::AbscissaScale scale;
    scale.b = block->TimeBinToMass(transform.GetDataXMin());
    scale.c = block->TimeBinToMass(transform.GetDataXMax());
    // Converting every tick through its own bin keeps it aligned with the curve even where mass is
    // not linear in bin. The lambda holds references to block and transform, so scale must not
    // outlive this call.
    scale.to_client = [&](double mass) { return transform.DataXToClient(block->MassToTimeBin(mass)); };
    scale.always_draw = true;
    scale.label_line_width = m_line_width;
    scale.mass_height = true;
    transform.DrawAbscissaScale(dc, scale, direction, half_label_width, height, nullptr, 1);
}
