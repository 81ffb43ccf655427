/*
 * Asks for one half width and writes it as a constraint text into every component of the active
 * tile's blocks. The two action buttons close the dialog with their own ids, and
 * AdjustTileConstraints turns that id, once the user confirms, into the component row to write.
 * The half width passes from the static to the dialog member, through the edit, and back to the
 * static.
 */
#include "pages/quant/ConstraintAdjustDlg.h"

#include "fit/Component.h"
#include "geometry/BlockTransform.h"
#include "pages/quant/QuantContext.h"
#include "pages/quant/QuantPrompts.h"
#include "platform/DataExchange.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

double CConstraintAdjustDlg::s_half_width = 0.01;

CConstraintAdjustDlg::CConstraintAdjustDlg() : CDialog(245, "Component Constraints")
{
    AddStatic(-1, "Adjust Constraints for VAMAS Blocks overlaid in the Active Tile.");
    AddStatic(-1, "Interval Half Width: #");
    AddEdit(IDC_HALF_WIDTH);
    BeginRow();
    AddButton(IDC_FWHM, "FWHM", qx::kStyleDefault);
    AddButton(IDC_POSITION, "Position", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
    // UpdateData(true) has to come before EndDialog: it moves the edit's text into m_half_width,
    // which the caller reads after DoModal returns.
    for (int id : {static_cast<int>(IDC_FWHM), static_cast<int>(IDC_POSITION)}) {
        OnClicked(id, [this, id] {
            UpdateData(true);
            EndDialog(id);
        });
    }
}

void CConstraintAdjustDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, IDC_HALF_WIDTH, m_half_width);
    qx::DDV_MinMaxDouble(dx, m_half_width, 0.0, 1e99);
}

void CConstraintAdjustDlg::AdjustTileConstraints(IQuantContext& context)
{
    std::vector<int> blocks;
    CVamasFile* file = context.GetCurrentFile();
    if (!file || context.IsWorkerRunning() || !context.GetActiveTileBlockIndices(blocks) || blocks.empty())
        return;
    CConstraintAdjustDlg dlg;
    dlg.m_half_width = s_half_width;
    const int result = dlg.DoModal();
    s_half_width = dlg.m_half_width;
    const int n = static_cast<int>(blocks.size());
    // Stays -1 after Cancel or a No to the question, so the return below leaves blocks and
    // modified flag untouched.
    int row = -1;
    if (result == IDC_FWHM &&
        quant_pages::AskYesNo(qx::Format("Update FWHM Constraints (+/- %lg) for %d VAMAS Blocks?", s_half_width, n)))
        row = CComponent::ROW_FWHM_CONSTRAINT;
    else if (result == IDC_POSITION &&
             quant_pages::AskYesNo(
                 qx::Format("Update Position Constraints (+/- %lg) for %d VAMAS Blocks?", s_half_width, n)))
        row = CComponent::ROW_POSITION_CONSTRAINT;
    if (row < 0)
        return;
    CBlockTransform transform;
    context.GetActiveTransform(transform);
    // A half width of 0.01 gives "#0.01"; the same text goes to every component.
    const std::string text = qx::Format("#%lg", s_half_width);
    for (int index : blocks) {
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        for (int c = 0; c < block->GetNumberOfComponents(); ++c)
            block->GetComponent(c)->SetFieldText(row, text, 0, transform, true);
    }
    context.SetModified();
    context.InvalidateView(true);
}
