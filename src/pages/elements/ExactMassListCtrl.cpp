/*
 * Turns clicks on exact-mass lines into work on the active block. A left click marks the row,
 * toggles the formula's marker, then reports a mass window and the formula through two callbacks;
 * a right click edits the misc text in a dialog. Rows are positions in the library's index, so the
 * index must match the rows shown.
 */
#include "pages/elements/ExactMassListCtrl.h"

#include "app/AppLibraries.h"
#include "elements/ElementLib.h"
#include "pages/elements/ELibMiscString.h"
#include "pages/elements/ElementPagesTarget.h"
#include "sims/BlockToFPeaks.h"
#include "vamas/VamasBlock.h"

CElementLib* CExactMassListCtrl::ExactMassLibrary()
{
    return GetAppExactMassLibrary();
}

CExactMassListCtrl::CExactMassListCtrl()
{
    m_first_column_divisor = 2;
    m_frame_element = false;
}

void CExactMassListCtrl::OnLButtonDown(int row)
{
    SetMarkedRow(row);
    CElementLib* library = ExactMassLibrary();
    IElementPagesTarget* target = GetElementPagesTarget();
    CVamasBlock* block = target ? target->GetActiveBlock() : nullptr;
    if (!library || !block)
        return;
    std::string formula;
    library->GetIndexedFieldText(row, kElFieldElement, formula);
    // When the select returns false the marker is taken off instead, so a second click on a line
    // undoes the first.
    if (!SelectLibraryLine(*block, formula))
        DeselectLibraryLine(*block, formula);
    target->RepaintView();
    std::string name;
    double mass = 0.0;
    library->GetIndexedFieldText(row, kElFieldName, name);
    if (library->GetEnergyByName(name, mass)) {
        double low = mass - 10.0;
        double high = mass + 10.0;
        // A line of mass 28 gives the window 18 to 38; both ends become time bins when the
        // spectrum is in bins.
        if (block->IsToFTimeBinSpectrum()) {
            low = block->MassToTimeBin(low);
            high = block->MassToTimeBin(high);
        }
        if (show_range)
            show_range(low, high);
    }
    if (show_formula)
        show_formula(formula);
    Repaint();
}

void CExactMassListCtrl::OnRButtonDown(int row)
{
    SetMarkedRow(row);
    Repaint();
    CElementLib* library = ExactMassLibrary();
    IElementPagesTarget* target = GetElementPagesTarget();
    if (!library || !target || !target->GetActiveBlock())
        return;
    CELibMiscString dialog;
    library->GetIndexedFieldText(row, kElFieldName, dialog.m_title);
    library->GetIndexedMisc(row, dialog.m_misc);
    if (dialog.DoModal() == qx::IDOK)
        library->SetIndexedMisc(row, dialog.m_misc);
}
