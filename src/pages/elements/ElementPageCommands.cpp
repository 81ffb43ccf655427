/*
 * Carries out the commands shared by the element pages on whatever the installed target calls
 * active. Each spectrum command first resolves target and block or file, and returns quietly when
 * one is null. It then changes the block data and last asks the target to refresh, so that sheets
 * and view show the finished state. The two file helpers work without a target.
 */
#include "pages/elements/ElementPageCommands.h"

#include "app/AppLibraries.h"
#include "elements/ElementLib.h"
#include "pages/elements/ElementPagesTarget.h"
#include "pages/elements/MSThresholdDlg.h"
#include "platform/DesktopServices.h"
#include "processing/BlockNoise.h"
#include "processing/BlockPeakRegions.h"
#include "settings/DisplaySettings.h"
#include "sims/BlockToFPeaks.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <exception>
#include <vector>

namespace elpages {

bool ClearActiveTileMarkers(bool library_lines)
{
    IElementPagesTarget* target = GetElementPagesTarget();
    CVamasFile* file = target ? target->GetActiveFile() : nullptr;
    if (!file)
        return false;
    // The flag picks which of the two lists is emptied; indices without a block are skipped.
    for (const int index : target->GetActiveTileBlockIndices())
        if (CVamasBlock* block = file->GetBlock(index))
            (library_lines ? block->m_selected_library_lines : block->m_element_markers).clear();
    target->RepaintView();
    return true;
}

void CreateRegionsFromMarkers(int mode, bool basic_table)
{
    IElementPagesTarget* target = GetElementPagesTarget();
    const CDisplaySettings* settings = GetDisplaySettings();
    CVamasBlock* block = target && settings ? target->GetActiveBlock() : nullptr;
    if (!block)
        return;
    // The question is asked just when there are regions to lose; with none, the search starts at
    // once.
    if (block->GetNumberOfRegions() == 0 ||
        qx::Desktop().Ask("Create Regions From Major Elements.\nExisting regions will be deleted.\nContinue?")) {
        FindPeakRegions(*block, GetAppElementLibraries(), mode);
        qx::LogFont font;
        // The settings' colour is the starting value, which the target may replace together with
        // the font.
        qx::COLORREF colour = settings->m_default_font_colour;
        target->GetRegionTableFont(font, colour);
        AddRegionsTableAnnotation(*block, colour, font, basic_table ? 1 : 0);
        target->DocumentModified(false);
    }
    // Reached after a No as well, so the sheets and the view are refreshed either way.
    target->UpdateQuantificationSheet();
    target->UpdateAnnotationSheet();
    target->RepaintView();
}

void FindPeaksAndElements()
{
    IElementPagesTarget* target = GetElementPagesTarget();
    CVamasBlock* block = target && GetAppElementLibrary() ? target->GetActiveBlock() : nullptr;
    if (!block)
        return;
    if (block->GetTechnique() == kTechniqueSIMS) {
        CMSThresholdDlg dialog;
        // Cancelling the threshold dialog leaves the block and the sheet as they were.
        if (dialog.DoModal() == qx::IDOK) {
            std::vector<int> centres, lower, upper;
            FindToFPeaks(*block, dialog.m_threshold, centres, lower, upper, 1, 1, CMSThresholdDlg::kBackgroundZero);
            target->UpdateQuantificationSheet();
        }
    } else {
        // Old markers are cleared before the search, which runs in mode 0 here.
        block->m_element_markers.clear();
        FindPeakRegions(*block, GetAppElementLibraries(), 0);
    }
    target->RepaintView();
}

std::optional<std::string> ChooseOneFile(const qx::FileDialogSpec& spec)
{
    std::optional<std::vector<std::string>> paths;
    try {
        paths = qx::Desktop().ChooseOpenFiles(spec);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // An empty list or an empty first path counts as cancelled, so a returned path is never empty.
    if (!paths || paths->empty() || paths->front().empty())
        return std::nullopt;
    return paths->front();
}

void SaveLibraryAs(CElementLib& library)
{
    // Relies on the modified flag: a caller that changes entries directly must have it set before
    // calling, or no dialog appears.
    if (!library.IsModified())
        return;
    qx::FileDialogSpec spec;
    spec.title = "Save Library File";
    spec.filter = "Lib. Files (*.lib)|*.lib|All Files (*.*)|*.*||";
    spec.default_name = "quorXPS.lib";
    spec.default_ext = "lib";
    if (const auto path = qx::Desktop().ChooseSaveFile(spec))
        static_cast<void>(library.SaveLibrary(*path));
}

}  // namespace elpages
