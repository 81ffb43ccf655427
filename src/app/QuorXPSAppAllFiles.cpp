// Operations on all open files: finding, counting, clearing and selecting
// blocks across the browsers, key states, the label variable and the
// display defaults.
#include "app/QuorXPSApp.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>

namespace {
// The browsers of documents that have a current file, with that file.
template <class Action>
void ForEachBrowserWithFile(IOpenBrowsers* open, Action action)
{
    // With null browsers or no template the action never runs, so callers that accumulate into a
    // local keep its starting value.
    if (open == nullptr || !open->HasVamasTemplate())
        return;
    // A document shown in two browsers is visited twice, with the same file each time;
    // per-document work therefore must not go through this helper.
    for (int i = 0; i < open->BrowserCount(); ++i)
        if (CVamasFile* file = open->DocumentFile(open->BrowserDocument(i)))
            action(i, file);
}

bool IsCurveLike(int mode)
{
    return mode == kModeMAP || mode == kModeNORM || mode == kModeSDP;
}
}  // namespace

int CQuorXPSApp::FindDocumentWithSelection() const
{
    // The helper cannot be stopped early, so the test on found makes later browsers fall through
    // once the first selection is met.
    int found = -1;
    ForEachBrowserWithFile(m_open_browsers, [&](int i, CVamasFile*) {
        if (found < 0 && !m_open_browsers->SelectedBlocks(i).empty())
            found = m_open_browsers->BrowserDocument(i);
    });
    return found;
}

CVamasFile* CQuorXPSApp::FindFileWithSelection() const
{
    const int document = FindDocumentWithSelection();
    // An index of 0 or more also proves m_open_browsers is not null, since the search gives -1
    // without browsers.
    return document >= 0 ? m_open_browsers->DocumentFile(document) : nullptr;
}

CVamasBlock* CQuorXPSApp::FindFirstSelectedBlock() const
{
    // A flag of its own, because block may stay null when the first selected index is out of
    // range; testing block instead would let a later browser answer.
    bool found = false;
    CVamasBlock* block = nullptr;
    ForEachBrowserWithFile(m_open_browsers, [&](int i, CVamasFile* file) {
        if (found)
            return;
        const std::vector<int> selected = m_open_browsers->SelectedBlocks(i);
        if (selected.empty())
            return;
        found = true;
        block = file->GetBlock(selected.front());
    });
    return block;
}

int CQuorXPSApp::CountSelectedBlocks() const
{
    int count = 0;
    ForEachBrowserWithFile(m_open_browsers, [&](int i, CVamasFile*) {
        // Counts per browser, not per distinct block: two browsers on one file with 3 and 2 blocks
        // selected add 5, even where the selections overlap.
        count += static_cast<int>(m_open_browsers->SelectedBlocks(i).size());
    });
    return count;
}

std::vector<std::string> CQuorXPSApp::DocumentsWithoutSelection() const
{
    std::vector<std::string> titles;
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate())
        return titles;
    // One flag per document. The clamp matters because a negative count cast to size_t would ask
    // for an enormous vector.
    std::vector<bool> selected(static_cast<size_t>(std::max(open->DocumentCount(), 0)), false);
    ForEachBrowserWithFile(open, [&](int i, CVamasFile*) {
        const int document = open->BrowserDocument(i);
        if (document >= 0 && document < static_cast<int>(selected.size()) && !open->SelectedBlocks(i).empty())
            selected[static_cast<size_t>(document)] = true;
    });
    // A selection in one browser is enough to keep its document out of the list. Documents without
    // a file also have a false flag, hence the second test.
    for (int d = 0; d < static_cast<int>(selected.size()); ++d)
        if (!selected[static_cast<size_t>(d)] && open->DocumentFile(d) != nullptr)
            titles.push_back(open->DocumentTitle(d));
    return titles;
}

int CQuorXPSApp::CountCompatibleSelectedBlocks(const std::vector<SelectedBlocks>& sources, const CVamasFile* target)
{
    if (target == nullptr)
        return 0;
    // Local copies, as the loop may replace them while the target itself stays unchanged.
    int target_mode = target->GetExperiment().GetExperimentMode();
    int target_scan = target->GetExperiment().GetScanMode();
    int count = 0;
    for (const SelectedBlocks& source : sources) {
        // Skipped before the mode test, so a source with nothing selected neither forces a 0 nor
        // lends its modes to the target.
        if (source.file == nullptr || source.blocks.empty())
            continue;
        const int source_mode = source.file->GetExperiment().GetExperimentMode();
        const int source_scan = source.file->GetExperiment().GetScanMode();
        // A target without modes takes the first source's.
        if (target_mode == 8) {
            // Later sources are held to these modes: after a NORM source, an SDP one of the same
            // scan mode still fits, but a MAPSV one ends the count with 0.
            target_mode = source_mode;
            target_scan = source_scan;
        }
        // Curve-like modes may be mixed with each other; MAPSV and SDPSV each fit only themselves.
        const bool modes_fit = (IsCurveLike(source_mode) && IsCurveLike(target_mode)) ||
                               ((source_mode == kModeMAPSV || source_mode == kModeSDPSV) && source_mode == target_mode);
        // Discards what earlier sources added: 4 blocks counted and then a misfit give 0, not 4.
        if (!modes_fit || source_scan != target_scan)
            return 0;
        for (int b : source.blocks)
            count += source.file->GetBlock(b) != nullptr ? 1 : 0;
    }
    return count;
}

int CQuorXPSApp::ClearSelectionAllFiles(bool reset_anchor)
{
    // Tested here as well as in the helper, so that the result can tell "nothing to act on" (0)
    // from "done" (1).
    if (m_open_browsers == nullptr || !m_open_browsers->HasVamasTemplate())
        return 0;
    ForEachBrowserWithFile(m_open_browsers, [&](int i, CVamasFile*) { m_open_browsers->ClearSelection(i, reset_anchor); });
    return 1;
}

int CQuorXPSApp::SelectBlocksAllFiles(const CVamasBlock* reference, int display_mode, int match_mode)
{
    if (m_open_browsers == nullptr || !m_open_browsers->HasVamasTemplate())
        return 0;
    ForEachBrowserWithFile(m_open_browsers, [&](int i, CVamasFile* file) {
        if (match_mode != 5) {
            std::vector<int> blocks;
            for (int b = 0; b < file->GetNumberOfBlocks(); ++b)
                if (reference == nullptr || file->GetBlock(b)->Matches(reference, match_mode))
                    blocks.push_back(b);
            // The selection must grow before the display calls below, which are given only the
            // browser and show what it has selected.
            m_open_browsers->AddToSelection(i, blocks);
            m_open_browsers->RepaintBrowser(i);
        }
        if (display_mode == 0 || !m_open_browsers->HasSpectrumView(i))
            return;
        if (display_mode == 2)
            m_open_browsers->DisplayManyPerTile(i);
        else
            m_open_browsers->DisplayOnePerTile(i);
    });
    return 1;
}

int CQuorXPSApp::SelectAllBlocksOfMarkedDocuments(const std::string& mark)
{
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate())
        return 0;
    for (int d = 0; d < open->DocumentCount(); ++d) {
        if (open->DocumentBatchMark(d) != mark)
            continue;
        // Marked even when the document has no file, so a repeated call with the same mark passes
        // over it.
        open->SetDocumentBatchMark(d, "Done");
        const CVamasFile* file = open->DocumentFile(d);
        if (file == nullptr)
            continue;
        // Block indices 0 to n-1, so 3 blocks give 0, 1, 2; the one list serves each browser of
        // this document.
        std::vector<int> all(static_cast<size_t>(file->GetNumberOfBlocks()));
        for (size_t b = 0; b < all.size(); ++b)
            all[b] = static_cast<int>(b);
        for (int i = 0; i < open->BrowserCount(); ++i)
            if (open->BrowserDocument(i) == d)
                open->AddToSelection(i, all);
    }
    return 1;
}

int CQuorXPSApp::BroadcastKeyState(int virtual_key, int transition)
{
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate())
        return 0;
    // Every browser, with or without a file.
    for (int i = 0; i < open->BrowserCount(); ++i) {
        if (transition == 2)
            open->KeyDown(i, virtual_key);
        else
            open->KeyUp(i, virtual_key);
    }
    return 1;
}

int CQuorXPSApp::NextExpVarAllFiles()
{
    IOpenBrowsers* open = m_open_browsers;
    // Returns 1 here too, so the result does not tell whether any file was advanced.
    if (open == nullptr || !open->HasVamasTemplate())
        return 1;
    // Goes by document rather than by browser: a file shown in two browsers would otherwise
    // advance its label variable twice.
    for (int d = 0; d < open->DocumentCount(); ++d) {
        if (CVamasFile* file = open->DocumentFile(d)) {
            file->NextLabelVariable();
            open->UpdateDocumentViews(d);
        }
    }
    return 1;
}

int CQuorXPSApp::ApplyDisplayDefaultsAllFiles()
{
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate())
        return 1;
    // Every document, with or without a file.
    for (int d = 0; d < open->DocumentCount(); ++d) {
        // Browsers are grouped under their document so that its views are updated once, after all
        // of them have taken the new colours and tiles.
        for (int i = 0; i < open->BrowserCount(); ++i) {
            if (open->BrowserDocument(i) != d)
                continue;
            open->LoadSelectionColours(i);
            if (open->HasSpectrumView(i))
                open->DisplayOnePerTile(i);
        }
        open->UpdateDocumentViews(d);
    }
    return 1;
}
