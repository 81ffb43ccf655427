// New regions on the active block: from the displayed range, with a given
// name and limits, and from the peak labels.
#include "pages/quant/RegionsList.h"

#include "annotations/Annotate.h"
#include "app/AppLibraries.h"
#include "processing/BlockNoise.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/QuantSettings.h"
#include "elements/ElementLib.h"
#include "pages/quant/QuantContext.h"
#include "platform/StringUtil.h"
#include "quant/BackgroundTypes.h"
#include "vamas/VamasBlock.h"

#include <cmath>

// Adds a region at the end as a copy of the default region, then replaces what must not be
// inherited: limits, limit offsets and shift. Callers rely on the new region being the last one.
void CRegionsList::AppendRegion(CVamasBlock& block, double start, double end)
{
    const int n = block.GetNumberOfRegions();
    // Read before the slot is inserted, so the new region cannot influence the shift it is given.
    const double shift = block.GetRegionCalibrationShift();
    block.InsertRegionSlot(n);
    CQuantRegion& r = *block.GetRegion(n);
    r = theDefaultRegion();
    r.SetParameter(CQuantRegion::PARAM_START, start);
    r.SetParameter(CQuantRegion::PARAM_END, end);
    r.SetParameter(CQuantRegion::PARAM_START_OFFSET, 0.0);
    r.SetParameter(CQuantRegion::PARAM_END_OFFSET, 0.0);
    r.SetShift(shift);
    // A LEIS region starts with the coefficients its width and middle give.
    if (r.GetBackgroundType() == CQuantRegion::BG_LEIS)
        ApplyInitialCoefficients(r);
}

void CRegionsList::CreateRegion()
{
    if (!GetAppElementLibrary() || Blocked())
        return;
    m_context->SetActiveTileLastRegionMarker(1);
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    double a = 0.0, b = 0.0;
    if (!m_context->GetActiveTileAbscissaRange(a, b))
        return;
    double f = 0.9;
    if (const CQuantSettings* settings = GetQuantSettings()) {
        // Only a factor from 0.5 to 1.0 is accepted; anything else keeps 0.9.
        const double factor = settings->m_create_region_width_factor;
        if (factor >= 0.5 && factor <= 1.0)
            f = factor;
    }
    // Shrinks the displayed range about its middle. A range of 280 to 300 with 0.9 has middle 290
    // and half width 9, giving 281 to 299; a descending range stays descending.
    const double start = (a + b) / 2.0 - (b - a) / 2.0 * f;
    const double end = (a + b) / 2.0 + (b - a) / 2.0 * f;
    AppendRegion(*block, start, end);
    CQuantRegion& r = *block->GetRegion(block->GetNumberOfRegions() - 1);

    std::string species, transition;
    block->GetSpeciesLabel(species);
    block->GetTransitionLabel(transition);
    // Trimming removes the blank left over when one of the two labels is empty.
    const std::string name = qx::Trim(species + " " + transition);
    r.SetFieldText(0, name);

    // An entry picked in the element table goes before the name. Only without one is the label
    // name looked up, and if that fails too the region keeps the default region's values.
    int entry = m_context->TakeElementTableSelection();
    CElementLib* library = GetAppElementLibrary();
    if (entry < 0 && library && !library->FindIndexByName(name, entry))
        entry = -1;
    if (entry >= 0 && library)
        library->SetRegionFromEntry(entry, &r);

    // Waits until the library entry has been applied, as that can change the region; the table is
    // filled last so that it shows the computed values.
    CalculateBackground(*block);
    CalculateRegionAreas(*block);
    std::string scratch;
    // Fill reports the block identifier through its argument, which is not needed here.
    Fill(scratch);
    ScrollToLastColumn();
    m_context->InvalidateView(true);
    m_context->SetModified();
}

// Creates nothing if a region of exactly this name exists, so repeated labels give one region. The
// table is not refilled here; the callers do that, once for a whole batch of labels.
void CRegionsList::CreateNamedRegion(const std::string& name, double start, double end)
{
    if (Blocked())
        return;
    m_context->SetActiveTileLastRegionMarker(1);
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
        if (block->GetRegion(i)->GetName() == name)
            return;
    }
    AppendRegion(*block, start, end);
    CQuantRegion& r = *block->GetRegion(block->GetNumberOfRegions() - 1);
    r.SetFieldText(0, name);
    if (CElementLib* library = GetAppElementLibrary()) {
        int entry = -1;
        if (library->FindIndexByName(qx::Trim(name), entry))
            library->SetRegionFromEntry(entry, &r);
    }
    CalculateBackground(*block);
    CalculateRegionAreas(*block);
    m_context->SetModified();
}

void CRegionsList::CreateRegionsFromLabels()
{
    if (Blocked())
        return;
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    double x0 = 0.0, dx = 0.0;
    int n = 0;
    // A zero step would break the division by dx below, and the negated comparison also turns away
    // a step that is not a number.
    if (!block->GetAbscissa(x0, dx, n, 0) || n <= 0 || !(std::fabs(dx) >= 1e-20))
        return;
    // Fills the block's peak list, which the loop reads by index and which is cleared again after
    // it.
    FindPeaks(*block, 0);
    const int peaks = block->GetPeakCount();
    bool found = false;
    for (int a = 0; a < block->GetNumberOfAnnotations(); ++a) {
        std::string text;
        double x = 0.0, y = 0.0;
        const CAnnotate* annotation = block->GetAnnotation(a);
        if (!annotation || !annotation->GetPeakLabel(text, x, y))
            continue;
        found = true;
        const double label_x = x;
        int snapped = -1;
        // The channel stays a double until it is checked, so a label far outside the data cannot
        // overflow an integer. Such a label is not snapped to a peak.
        const double kf = std::trunc((x - x0) / dx);
        if (kf >= 0.0 && kf < n) {
            double best = 100000.0;
            for (int j = 0; j < peaks; ++j) {
                const int p = block->GetPeakIndex(j);
                if (p < 0 || p >= n)
                    continue;
                // Distances are measured from the label itself, since x moves during the search.
                // The nearest peak closer than 7 wins: with peaks at 284 and 288, a label at 285
                // ends at 284.
                const double d = std::fabs(x0 + p * dx - label_x);
                if (d < best && d < 7.0) {
                    best = d;
                    x = x0 + p * dx;
                    snapped = j;
                }
            }
        }
        double lo = x - 9.0, hi = x + 9.0;
        // For a snapped peak j, valley j gives the lower limit and valley j + 1 the upper, each
        // moved outwards by half a channel. A valley at 281 with a step of 0.1 gives 280.95.
        const int v = snapped >= 0 ? block->GetPeakValley(snapped) : -1;
        if (v >= 0 && v < n)
            lo = x0 + v * dx - dx / 2.0;
        const int w = block->GetPeakValley(snapped + 1);
        if (w >= 0 && w < n)
            hi = x0 + w * dx + dx / 2.0;
        // A limit has to lie between 1 and 9 from the centre, otherwise 9 is used. For a centre of
        // 285 a lower limit of 281 is kept, while 284.5 is too close and becomes 276.
        if (!(lo >= x - 9.0 && lo <= x - 1.0))
            lo = x - 9.0;
        if (!(hi >= x + 1.0 && hi <= x + 9.0))
            hi = x + 9.0;
        CreateNamedRegion(text, lo, hi);
    }
    block->ClearPeakList();
    if (found) {
        std::string scratch;
        Fill(scratch);
        ScrollToLastColumn();
        m_context->InvalidateView(true);
        m_context->SetModified();
    }
}
