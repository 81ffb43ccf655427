/*
 * Carries the block selection of all open browsers into operations that span files: listing the
 * selected blocks, setting fields on them, showing them and copying them. The shared state is the
 * browser list from AllBrowserViews; each view's cells hold its own selection, so a call works on
 * whatever is selected at that moment. Field changes go through one helper that visits the
 * selected blocks, while copying first gathers a list per browser and hands it to the application
 * object. AppendSelectedBlocks works on this view's file alone and turns to CopyBlocks when there
 * is none.
 */
#include "browser/BrowserView.h"

#include "app/QuorXPSApp.h"

#include "browser/dialogs/CopyAppendDlg.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "platform/DesktopReporter.h"
#include "processing/BlockPropagation.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <memory>

namespace {
// Runs `action` on every selected block of every browser with a file; the count.
template <class Action>
int ForEachSelectedBlockAllFiles(Action action)
{
    int count = 0;
    for (CBrowserView* view : CBrowserView::AllBrowserViews()) {
        CVamasFile* file = view->GetVamasFile();
        if (file == nullptr)
            continue;
        std::vector<int> blocks;
        // The indices go into a local list first, so the loop does not depend on the selection
        // staying as it is while the action runs. The document is passed on untested, so the
        // action has to check it for null.
        view->GetSelectedBlocks(blocks, false);
        for (int b : blocks) {
            if (CVamasBlock* block = file->GetBlock(b)) {
                action(block, view->GetDocument());
                ++count;
            }
        }
    }
    return count;
}
}  // namespace

std::vector<CQuorXPSApp::SelectedBlocks> CBrowserView::SelectedBlocksAllFiles()
{
    std::vector<CQuorXPSApp::SelectedBlocks> selections;
    for (CBrowserView* view : AllBrowserViews()) {
        CVamasFile* file = view->GetVamasFile();
        if (file == nullptr)
            continue;
        CQuorXPSApp::SelectedBlocks entry;
        entry.file = file;
        view->GetSelectedBlocks(entry.blocks, false);
        // A browser with a file but no selection still gets an entry, with an empty list;
        // CopyBlocks counts the entries to learn how many browsers show a file. The entry only
        // borrows the file pointer, so the list must not outlive the files.
        selections.push_back(std::move(entry));
    }
    return selections;
}

std::string CBrowserView::FileLabel(const CVamasFile* file, const std::string& title)
{
    const std::string path = file != nullptr ? file->GetFileName() : std::string();
    if (path.empty())
        return title.empty() ? std::string("No File") : title;
    const size_t slash = path.find_last_of('/');
    // For "/data/run1.vms" the last slash is at 5, which gives "run1.vms : /data/run1.vms". A path
    // without a slash, or with its only slash in front, is returned as it stands.
    if (slash == std::string::npos || slash == 0)
        return path;
    return path.substr(slash + 1) + " : " + path;
}

int CBrowserView::ListSelectedBlocks(std::vector<std::string>& names, std::vector<std::string>& file_labels,
                                     bool all_files, const CVamasBlock* reference)
{
    // Both lists are filled in step, so entry i of one belongs to entry i of the other. A mismatch
    // with the reference only sets the result to 0 and the listing runs on; without a reference
    // the result is 1, also when nothing is selected.
    names.clear();
    file_labels.clear();
    int result = 1;
    int scan_mode = -1;
    for (CBrowserView* view : AllBrowserViews()) {
        const CVamasFile* file = view->GetVamasFile();
        if (file == nullptr)
            continue;
        std::vector<int> blocks;
        if (view->GetSelectedBlocks(blocks, false) == 0)
            continue;
        // The first file with a selection sets the scan mode; a later one is
        // listed only when its blocks could be copied beside the first's.
        if (!all_files) {
            // The first file with a selection is listed whatever its experiment mode is, because
            // it only sets the scan mode. Later files need both the same scan mode and one of
            // these five experiment modes.
            const int mode = file->GetExperiment().GetExperimentMode();
            const bool copyable = mode == kModeMAP || mode == kModeMAPSV || mode == kModeNORM || mode == kModeSDP ||
                                  mode == kModeSDPSV;
            if (scan_mode < 0)
                scan_mode = file->GetExperiment().GetScanMode();
            else if (file->GetExperiment().GetScanMode() != scan_mode || !copyable)
                continue;
        }
        const IBrowserDocument* document = view->GetDocument();
        const std::string label = FileLabel(file, document != nullptr ? document->GetDocumentTitle() : std::string());
        for (int b : blocks) {
            const CVamasBlock* block = file->GetBlock(b);
            if (block == nullptr)
                continue;
            const std::string& id = block->GetBlockIdentifier();
            names.push_back(id.empty() ? std::string("No Name") : id);
            file_labels.push_back(label);
            if (reference != nullptr && !block->Matches(reference, 0))
                result = 0;
        }
    }
    return result;
}

int CBrowserView::SetIdentifierAllFiles(int kind, const std::string& text)
{
    // This pass with an empty action only counts, so nothing is changed or flagged when no browser
    // has a selected block.
    if (ForEachSelectedBlockAllFiles([](CVamasBlock*, IBrowserDocument*) {}) == 0)
        return 0;
    if (kind == 0) {
        for (CBrowserView* view : AllBrowserViews()) {
            // Kind 0 reaches every browser with a file, whether or not blocks are selected in it.
            // The region list is rebuilt before the document is told, so views that update on
            // BlocksChanged find the new list.
            if (CVamasFile* file = view->GetVamasFile()) {
                file->BuildSpectralRegionList();
                if (IBrowserDocument* document = view->GetDocument())
                    document->BlocksChanged();
            }
        }
        return 1;
    }
    // A new sample identifier, species or transition makes the row labels be initialised again; a
    // new block identifier (kind 1) does not. The flag goes to the document of every browser, not
    // just of those with selected blocks.
    for (CBrowserView* view : AllBrowserViews())
        if (IBrowserDocument* document = view->GetDocument(); document != nullptr && kind >= 2 && kind <= 4)
            document->SetReinitialiseRowLabels(true);
    // Only this test uses the trimmed text: " %& " turns the identifier "C 1s" into "%&C 1s",
    // while other text is passed on with its blanks.
    const bool prefix = qx::Trim(text) == "%&";
    ForEachSelectedBlockAllFiles([&](CVamasBlock* block, IBrowserDocument* document) {
        switch (kind) {
        case 1:
            block->SetBlockIdentifier(prefix ? "%&" + block->GetBlockIdentifier() : text);
            break;
        case 2:
            block->SetSampleIdentifier(text);
            break;
        case 3:
            block->SetSpeciesLabel(text);
            break;
        case 4:
            block->SetTransitionLabel(text);
            break;
        default:
            break;
        }
        if (document != nullptr)
            document->SetModified();
    });
    return 1;
}

int CBrowserView::SetEscapeDepthAllFiles(int kind, double value)
{
    // Any kind but 5 is taken as the escape-depth type. The clamp keeps the value within the range
    // of int, since converting a double beyond it is undefined; the cast then drops the fraction,
    // so 2.7 gives type 2. Areas and concentrations follow the setter so that they are worked out
    // with the new setting.
    const int changed = ForEachSelectedBlockAllFiles([&](CVamasBlock* block, IBrowserDocument* document) {
        if (kind == 5)
            block->SetMfpExponent(value, 1);
        else
            block->SetEscapeDepthType(static_cast<int>(std::clamp(value, -1e9, 1e9)));
        if (document != nullptr)
            document->SetModified();
        CalculateRegionAreas(*block);
        CalculateComponentConcentrations(*block);
    });
    return changed > 0 ? 1 : 0;
}

int CBrowserView::SelectLineshapeBlocksAllFiles()
{
    // All browsers are cleared before the first one is shown, so no display callback runs while a
    // later browser still holds its old selection.
    for (CBrowserView* view : AllBrowserViews())
        view->ClearSelection(false);
    for (CBrowserView* view : AllBrowserViews()) {
        const CVamasFile* file = view->GetVamasFile();
        if (file == nullptr)
            continue;
        std::vector<int> blocks;
        // Mode 3 tests the block's own identifier: "%" or "&" after leading blanks.
        for (int b = 0; b < file->GetNumberOfBlocks(); ++b)
            if (const CVamasBlock* block = file->GetBlock(b); block != nullptr && block->Matches(block, 3) != 0)
                blocks.push_back(b);
        view->SelectBlocks(blocks, false);
        view->SelectionChanged();
        // Calling an empty std::function throws, so a browser whose callback was not set is passed
        // over.
        if (view->on_display_selection)
            view->on_display_selection();
    }
    return 1;
}

int CBrowserView::DisplaySelectionAllFiles()
{
    for (CBrowserView* view : AllBrowserViews())
        if (view->GetVamasFile() != nullptr && view->on_display_selection)
            view->on_display_selection();
    return 1;
}

int CBrowserView::CopyBlocks(bool processed_only, bool update_views, bool source_label)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    if (m_document == nullptr || app == nullptr)
        return 0;
    CCopyVamasBlocksDlg dlg;
    // This is only the dialog's initial state. Afterwards dlg.m_processed_only holds the user's
    // choice, and CopyBlocksToFile receives both that and the caller's processed_only.
    dlg.m_processed_only = processed_only;
    if (dlg.DoModal() != qx::IDOK)
        return 0;
    const std::vector<CQuorXPSApp::SelectedBlocks> sources = SelectedBlocksAllFiles();
    // Runs only after a successful copy. The two flags are set before BlocksChanged, so a view
    // updating during that call already finds them.
    const auto finish = [this, update_views] {
        m_document->SetReinitialiseRowLabels(true);
        m_document->SetBlockOrderChanged(true);
        if (update_views)
            m_document->BlocksChanged();
        else
            m_document->SetModified();
    };
    if (CVamasFile* file = GetVamasFile()) {
        if (!app->CopyBlocksToFile(file, sources, dlg.m_processed_only, dlg.m_increment_exp_variable,
                                   processed_only, qx::DesktopReporter()))
            return 0;
        finish();
        return 1;
    }
    // The new file is owned here until the document takes it, so an early return on a failed copy
    // frees it.
    auto created = std::make_unique<CVamasFile>();
    std::string label = "Exp Variable";
    int with_file = 0;
    const CVamasFile* first_selected = nullptr;
    for (const CQuorXPSApp::SelectedBlocks& source : sources) {
        ++with_file;
        if (first_selected == nullptr && !source.blocks.empty())
            first_selected = source.file;
    }
    std::string name;
    // The entry count includes browsers with nothing selected, so a second open file is enough to
    // keep "Exp Variable".
    if (source_label && with_file == 1 && first_selected != nullptr && first_selected->GetLabelVariableName(name) && name != "None")
        label = name;
    created->GetExperiment().SetExperimentalVariable(label, kUnitsDimensionless);
    created->GetExperiment().SetExperimentMode(8);
    if (!app->CopyBlocksToNewDocument(created.get(), sources, dlg.m_processed_only, dlg.m_increment_exp_variable,
                                      qx::DesktopReporter()))
        return 0;
    // The path is set before GetFileName is read, and both come before TakeMainVamasFile, which
    // gets the pointer by reference and may leave it empty.
    created->SetPath(m_document->GetDocumentTitle());
    created->RenumberBlocks();
    app->SetCurrentFilePath(created->GetFileName());
    if (!m_document->TakeMainVamasFile(created))
        return 0;
    finish();
    return 1;
}

int CBrowserView::AppendSelectedBlocks()
{
    if (m_document == nullptr)
        return 0;
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return CopyBlocks(false, true, false);
    CCopyAppendDlg dlg;
    if (dlg.DoModal() != qx::IDOK)
        return 0;
    std::vector<int> blocks;
    GetSelectedBlocks(blocks, false);
    int appended = 0;
    for (int b : blocks) {
        // The block is looked up anew on each pass because appending can reallocate the file's
        // block vector and leave an earlier pointer dangling. The indices stay valid, as the
        // copies go to the end.
        CVamasBlock* block = file->GetBlock(b);
        if (block == nullptr)
            break;
        if (dlg.m_processed_only)
            file->AppendBlockCopy(*block, 1);
        else
            AppendBlockWithAnalysis(*file, *block, 1);
        ++appended;
    }
    if (blocks.empty())
        return 0;
    // The number advances once, after the loop, so the copies of one call share it; processed-only
    // copies leave it alone.
    if (!dlg.m_processed_only && appended > 0)
        CVamasBlock::AdvanceSequenceNumber();
    file->BuildSpectralRegionList();
    m_document->BlocksChanged();
    return appended;
}
