/*
 * Binds the data operation commands to m_dataops_link and supplies the data editor page.
 * m_sheet_pages owns the page, while m_data_editor is a plain pointer that GetActiveDataEditor
 * hands out only while the quantify dialog has that page active.
 */
#include "shell/MainFrame.h"

#include "commands/CommandIds.h"
#include "pages/dataops/DataEditor.h"
#include "pages/quant/QuantifyDlg.h"

void CMainFrame::AddDataOpsCommands()
{
    AddCommand(cmd::kDifferenceList, [this] { m_dataops_link.GenerateDifferenceSpectra(); });
    AddCommand(cmd::kRebinSpectra, [this] { m_dataops_link.RebinSelectedSpectra(); });
    AddCommand(cmd::kEuclideanNorm, [this] { m_dataops_link.NormaliseTileSpectra(); });
    AddCommand(cmd::kSumColumns, [this] { m_dataops_link.SumColumnsBySampleId(); });
    AddCommand(cmd::kMergeIrregular, [this] { m_dataops_link.MergeIrregularSpectra(true); });
    AddCommand(cmd::kAlignEnergy, [this] { m_dataops_link.AlignEnergyScales(); });
    AddCommand(cmd::kCreateLineShape, [this] { m_dataops_link.CreateLineShapeBlocks(); });
}

qx::CPropertyPage* CMainFrame::NewDataEditorPage()
{
    auto page = std::make_unique<CDataEditor>(&m_dataops_link);
    // Taken before the move below empties page; it stays valid for as long as m_sheet_pages holds
    // the page.
    m_data_editor = page.get();
    m_sheet_pages.push_back(std::move(page));
    return m_data_editor;
}

CDataEditor* CMainFrame::GetActiveDataEditor() const
{
    return m_quantify && m_quantify->IsDataEditorPageActive() ? m_data_editor : nullptr;
}
