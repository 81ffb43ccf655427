/*
 * Binds seven command ids to operations of m_dataops_link. Registration runs no operation: each
 * lambda captures the frame and calls the link when its command is carried out. The handlers
 * therefore need the frame and its link to be alive for as long as they can be called.
 */
#include "app/shell/MainFrame.h"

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
