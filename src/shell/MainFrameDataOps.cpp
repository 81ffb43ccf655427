#include "shell/MainFrame.h"

#include "pages/dataops/DataEditor.h"
#include "pages/quant/QuantifyDlg.h"

namespace {
constexpr int kCmdDifferenceList = 33039;
constexpr int kCmdRebinSpectra = 33042;
constexpr int kCmdEuclideanNorm = 33055;
constexpr int kCmdSumColumns = 33060;
constexpr int kCmdMergeIrregular = 33061;
constexpr int kCmdAlignEnergy = 33092;
constexpr int kCmdCreateLineShape = 33189;
}  // namespace

void CMainFrame::AddDataOpsCommands()
{
    AddCommand(kCmdDifferenceList, [this] { m_dataops_link.GenerateDifferenceSpectra(); });
    AddCommand(kCmdRebinSpectra, [this] { m_dataops_link.RebinSelectedSpectra(); });
    AddCommand(kCmdEuclideanNorm, [this] { m_dataops_link.NormaliseTileSpectra(); });
    AddCommand(kCmdSumColumns, [this] { m_dataops_link.SumColumnsBySampleId(); });
    AddCommand(kCmdMergeIrregular, [this] { m_dataops_link.MergeIrregularSpectra(true); });
    AddCommand(kCmdAlignEnergy, [this] { m_dataops_link.AlignEnergyScales(); });
    AddCommand(kCmdCreateLineShape, [this] { m_dataops_link.CreateLineShapeBlocks(); });
}

qx::CPropertyPage* CMainFrame::NewDataEditorPage()
{
    auto page = std::make_unique<CDataEditor>(&m_dataops_link);
    m_data_editor = page.get();
    m_sheet_pages.push_back(std::move(page));
    return m_data_editor;
}

CDataEditor* CMainFrame::GetActiveDataEditor() const
{
    return m_quantify && m_quantify->IsDataEditorPageActive() ? m_data_editor : nullptr;
}
