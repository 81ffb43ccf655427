// The component table's operations on the block's component list: remove,
// copy, cut, paste (appending or replacing), nudge and refit, and new
// components placed on the largest unexplained signal.
#include "pages/quant/CompList.h"

#include "app/AppLibraries.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "fit/blocks/BlockFit.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/FitSettings.h"
#include "geometry/BlockTransform.h"
#include "elements/ElementLib.h"
#include "pages/quant/QuantContext.h"
#include "pages/quant/QuantPrompts.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsPhotoelectron(const CVamasBlock& block)
{
    return block.GetTechnique() == kTechniqueUPS || block.GetTechnique() == kTechniqueXPS;
}

double SourceEnergyOf(const CVamasBlock& block)
{
    double energy = 0.0;
    block.GetSourceEnergy(energy);
    // Techniques other than XPS and UPS report 0, since their components are not shifted with the
    // source energy on pasting.
    return IsPhotoelectron(block) ? energy : 0.0;
}

// The height of a component at its own position.
double PeakHeight(const CComponent& c)
{
    return c.GetPeakValue(c.GetPosition());
}

}  // namespace

// Background, region areas and concentrations are calculated in this order, which PasteReplace and
// CreateComponents repeat. When the last step returns true, the page is asked to select with -1,
// the same request as after a change of column.
void CCompList::Recompute(CVamasBlock& block)
{
    CalculateBackground(block, 0);
    CalculateRegionAreas(block);
    if (CalculateComponentConcentrations(block))
        RequestSelectComponent(-1);
}

void CCompList::Repaint()
{
    if (!m_context)
        return;
    m_context->InvalidateView(true);
    m_context->SetModified();
}

// Returns the number of components left, or 0 when there is no block or the table is blocked. An
// index out of range removes nothing and returns the present count.
int CCompList::RemoveComponent(int index)
{
    CVamasBlock* block = GetActiveBlock();
    if (!block || Blocked())
        return 0;
    if (index < 0 || index >= block->GetNumberOfComponents())
        return block->GetNumberOfComponents();
    int failing = -1;
    // Links are flattened while every index is still valid; the removal shifts the components
    // behind it.
    block->FlattenComponentLinks(failing);
    block->RemoveComponent(index);
    Recompute(*block);
    RequestRefresh();
    Repaint();
    return block->GetNumberOfComponents();
}

// Copies the current component and those linked directly to it, in block order, and turns their
// links into buffer positions. With component 2 current and 1 and 4 linked to it, the buffer holds
// 1, 2, 4, the current index is 1, and the links to 2 become links to 1.
void CCompList::CopyCurrent()
{
    CVamasBlock* block = GetActiveBlock();
    const int k = m_current_column - 1;
    if (!block || k < 0 || k >= block->GetNumberOfComponents())
        return;
    int failing = -1;
    block->FlattenComponentLinks(failing);
    m_copy_buffer.clear();
    for (int j = 0; j < block->GetNumberOfComponents(); ++j) {
        const CComponent& c = *block->GetComponent(j);
        if (j != k && c.GetAreaLinkIndex() != k && c.GetFwhmLinkIndex() != k && c.GetPositionLinkIndex() != k)
            continue;
        if (j == k)
            m_copy_current_index = static_cast<int>(m_copy_buffer.size());
        m_copy_buffer.push_back(c);
    }
    m_copy_source_energy = SourceEnergyOf(*block);
    // This needs a second pass: a dependent standing before the current component is copied before
    // the current one's buffer position is known. Links to components other than the current one
    // are cut, and so are the current one's own links, because their targets may not be in the
    // buffer.
    for (std::size_t i = 0; i < m_copy_buffer.size(); ++i) {
        CComponent& c = m_copy_buffer[i];
        const bool is_current = static_cast<int>(i) == m_copy_current_index;
        for (int code : {CComponent::PARAM_AREA, CComponent::PARAM_FWHM, CComponent::PARAM_POSITION}) {
            const int link = code == CComponent::PARAM_AREA   ? c.GetAreaLinkIndex()
                             : code == CComponent::PARAM_FWHM ? c.GetFwhmLinkIndex()
                                                              : c.GetPositionLinkIndex();
            c.SetLinkIndex(code, !is_current && link == k ? m_copy_current_index : -1);
        }
    }
}

void CCompList::CutCurrent()
{
    CVamasBlock* block = GetActiveBlock();
    const int k = m_current_column - 1;
    // Blocked() is checked before copying, so a refused cut leaves the earlier copy buffer intact.
    if (!block || Blocked() || k < 0 || k >= block->GetNumberOfComponents())
        return;
    CopyCurrent();
    RemoveComponent(k);
}

int CCompList::CopyAll()
{
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return 0;
    m_copy_current_index = 0;
    int failing = -1;
    block->FlattenComponentLinks(failing);
    m_copy_buffer.clear();
    // The whole list is copied in order, so block indices equal buffer positions and the links
    // need no rewriting.
    for (int j = 0; j < block->GetNumberOfComponents(); ++j)
        m_copy_buffer.push_back(*block->GetComponent(j));
    m_copy_source_energy = SourceEnergyOf(*block);
    return static_cast<int>(m_copy_buffer.size());
}

void CCompList::PasteShift(CComponent& component, const CVamasBlock& block) const
{
    // The copy brings along the shift it had in its source block, so that is cleared first. For
    // XPS and UPS the difference in source energy is then applied: from 1486.6 to 1253.6 the shift
    // is -233.
    component.SetShift(0.0);
    if (IsPhotoelectron(block)) {
        double energy = 0.0;
        block.GetSourceEnergy(energy);
        component.ApplyShift(energy - m_copy_source_energy);
    }
}

void CCompList::PasteAppend()
{
    CVamasBlock* block = GetActiveBlock();
    if (!block || Blocked())
        return;
    const int n = block->GetNumberOfComponents();
    const int b = static_cast<int>(m_copy_buffer.size());
    for (int i = 0; i < b; ++i) {
        block->InsertComponentSlot(n + i);
        CComponent& c = *block->GetComponent(n + i);
        // The assignment also copies the links, which still hold buffer positions until the second
        // loop.
        c = m_copy_buffer[static_cast<std::size_t>(i)];
        PasteShift(c, *block);
    }
    const int total = block->GetNumberOfComponents();
    for (int i = 0; i < b; ++i) {
        CComponent& c = *block->GetComponent(n + i);
        for (int code : {CComponent::PARAM_AREA, CComponent::PARAM_FWHM, CComponent::PARAM_POSITION}) {
            const int link = code == CComponent::PARAM_AREA   ? c.GetAreaLinkIndex()
                             : code == CComponent::PARAM_FWHM ? c.GetFwhmLinkIndex()
                                                              : c.GetPositionLinkIndex();
            // Buffer positions become block indices by adding the old count: with 3 components
            // present, a link to buffer entry 1 becomes a link to component 4. Unlinked parameters
            // hold a negative index and stay as they are.
            if (link >= 0 && n + link < total)
                c.SetLinkIndex(code, n + link);
        }
    }
    if (b == 0)
        return;
    Recompute(*block);
    RequestRefresh();
    ScrollToLastColumn();
    Repaint();
}

// Replaces the list and scales the pasted areas to the data of this block. Links need no offset,
// since the buffer is pasted from index 0.
void CCompList::PasteReplace()
{
    CVamasBlock* block = GetActiveBlock();
    if (!block || Blocked())
        return;
    const int b = static_cast<int>(m_copy_buffer.size());
    block->SetNumberOfComponents(b);
    const int m = block->GetNumberOfComponents();
    double h = 0.0;
    for (int i = 0; i < b && i < m; ++i) {
        CComponent& c = *block->GetComponent(i);
        c = m_copy_buffer[static_cast<std::size_t>(i)];
        PasteShift(c, *block);
        // The tallest pasted peak is measured after the shift, at the component's final position.
        h = std::max(h, std::fabs(PeakHeight(c)));
    }
    if (b == 0)
        return;
    CalculateBackground(*block, 0);
    CalculateRegionAreas(*block);
    double r = 0.0;
    for (int i = 0; i < block->GetNumberOfRegions(); ++i)
        r = std::max(r, std::fabs(block->GetRegion(i)->GetMaxHeight()));
    if (r > 1e-200 && h > 1e-200) {
        // One factor serves all components, so their area ratios survive. With a region maximum of
        // 1000 and a tallest peak of 3000 it is 0.25, bringing that peak to 750 if height follows
        // area. The thresholds above prevent a division by zero when there is no signal or no
        // peak.
        const double g = std::fabs(0.75 * r / h);
        for (int i = 0; i < b && i < m; ++i) {
            CComponent& c = *block->GetComponent(i);
            c.SetParameter(CComponent::PARAM_AREA, c.GetArea() * g, 0.0);
        }
    }
    // Concentrations are calculated last because they depend on the scaled areas, so Recompute
    // cannot replace these separate calls.
    CalculateComponentConcentrations(*block);
    RequestRefresh();
    ScrollToLastColumn();
    Repaint();
}

void CCompList::NudgePositionAndRefit(qx::CPoint point, double step)
{
    if (!m_list || Blocked())
        return;
    const qx::ListHit hit = m_list->HitTest(point);
    // Selecting the cell sets the current column, which the component lookup below relies on.
    SelectCellAt(hit.row, point, false);
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    CComponent* c = block->GetComponent(m_current_column - 1);
    if (hit.row >= 0 && hit.row < kEditableRowCount && c) {
        const double p = c->GetPosition() + step;
        // The position link is dropped so that it cannot override the new value. Both limits are
        // then set to that value, which pins the position while the rest is fitted: 285.0 with a
        // step of 0.1 is held at 285.1. A click outside the editable rows skips this, but the
        // refit still runs.
        c->SetPositionLinkIndex(-1);
        c->SetParameter(CComponent::PARAM_POSITION_LIMITS, p, p);
        c->SetParameter(CComponent::PARAM_POSITION, p, 0.0);
    }
    int failing = -1;
    block->FlattenComponentLinks(failing);
    FitComponents(*block, 1, nullptr, 0, 1);
    Recompute(*block);
    Repaint();
    RequestSelectComponent(-1);
}

void CCompList::CreateComponent(int library_flag)
{
    CreateComponents(1, library_flag);
}

void CCompList::CreateComponentPair(int library_flag)
{
    CreateComponents(2, library_flag);
}

// Adds the slots at the end of the list, then fills them with an estimate from the visible range
// of the active tile. Without an active transform the slots stay as inserted and only the table is
// refreshed. At least one region must exist.
void CCompList::CreateComponents(int count, int library_flag)
{
    CVamasBlock* block = GetActiveBlock();
    if (!block || Blocked())
        return;
    if (block->GetNumberOfRegions() == 0) {
        quant_pages::ShowInputError("Error No Quantification Regions Defined!");
        return;
    }
    const int n = block->GetNumberOfComponents();
    const double z = block->GetComponentCalibrationShift();
    for (int i = 0; i < count; ++i)
        block->InsertComponentSlot(n + i);
    CBlockTransform transform;
    const bool view = GetActiveTransform(transform);
    if (view) {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        m_context->GetActiveTileAbscissaRange(x1, x2);
        m_context->GetActiveTileOrdinateRange(y1, y2);
        double w = 0.0, p = 0.0, h = 0.0;
        if (EstimateNewComponent(*block, x1, x2, w, p, h) && block->GetComponent(n + count - 1)) {
            const double a = w * h;
            double m = std::fabs(y2 - y1) * std::fabs(x2 - x1);
            // The upper area limit is the area of the visible tile, but at least ten times the
            // estimate. With w = 1.2 and h = 500 the estimate is 600; a tile area of 4000 is then
            // raised to 6000.
            if (m < 10.0 * std::fabs(a))
                m = 10.0 * std::fabs(a);
            double fwhm_lo = w / 5.0, fwhm_hi = w * 5.0;
            double pos_lo = x1, pos_hi = x2;
            if (const CFitSettings* settings = GetFitSettings()) {
                // A setting of -1e37 keeps the limits worked out above. Any other value is a
                // distance to either side of the estimate: 0.5 around a width of 1.2 gives 0.7 to
                // 1.7. A negative one would reverse the FWHM limits, hence the swap.
                if (settings->m_constraint_fwhm_default != -1e37) {
                    fwhm_lo = w - settings->m_constraint_fwhm_default;
                    fwhm_hi = w + settings->m_constraint_fwhm_default;
                    if (fwhm_lo > fwhm_hi)
                        std::swap(fwhm_lo, fwhm_hi);
                }
                if (settings->m_constraint_position_default != -1e37) {
                    pos_lo = p - settings->m_constraint_position_default;
                    pos_hi = p + settings->m_constraint_position_default;
                }
            }
            std::string species, transition;
            block->GetSpeciesLabel(species);
            block->GetTransitionLabel(transition);
            const std::string name = qx::Trim(species + " " + transition);
            int entry = m_context->TakeElementTableSelection();
            CElementLib* library = GetAppElementLibrary();
            // An entry chosen in the element table takes precedence; the block's species and
            // transition are looked up only when there is none.
            if (entry < 0 && library && !library->FindIndexByName(name, entry))
                entry = -1;
            for (int i = 0; i < count; ++i) {
                CComponent& c = *block->GetComponent(n + i);
                // The limits stay on the side of zero the estimate is on, so a negative peak
                // cannot turn positive within them.
                if (a >= 0.0)
                    c.SetParameter(CComponent::PARAM_AREA_LIMITS, 1e-20, m);
                else
                    c.SetParameter(CComponent::PARAM_AREA_LIMITS, -m, -1e-20);
                c.SetParameter(CComponent::PARAM_FWHM_LIMITS, fwhm_lo, fwhm_hi);
                c.SetParameter(CComponent::PARAM_POSITION_LIMITS, pos_lo, pos_hi);
                c.SetParameter(CComponent::PARAM_AREA, a, 0.0);
                c.SetParameter(CComponent::PARAM_FWHM, w, 0.0);
                c.SetParameter(CComponent::PARAM_POSITION, p, 0.0);
                c.SetShift(z);
                c.SetFieldText(CComponent::ROW_NAME, name, 0, transform, true);
                if (entry >= 0 && library)
                    library->SetComponentFromEntry(entry, &c, library_flag != 0, true);
            }
            // The loop gives both components the same estimate and library entry. The doublet call
            // comes after it because it works on the two together.
            if (count == 2 && entry >= 0 && library)
                library->SetComponentsFromDoublet(entry, block->GetComponent(n), block->GetComponent(n + 1), n);
        }
        // Runs even when no estimate was found, so the slots just inserted are covered too.
        ConstrainComponentsToRegions(*block, 0);
        CalculateBackground(*block, 0);
        CalculateRegionAreas(*block);
        CalculateComponentConcentrations(*block);
    }
    RequestRefresh();
    ScrollToLastColumn();
    if (view)
        Repaint();
}
