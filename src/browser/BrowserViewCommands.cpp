/*
 * Carries out the browser's commands on the selection: choosing blocks by content, by likeness to
 * the selected ones or by comment text, and stepping through the grid. The selecting methods first
 * work out block indices, then clear the old selection where asked, mark the new blocks and call
 * SelectionChanged last, once the selection is complete. ReorderRegionsByHeaderClicks stands apart
 * and applies the collected header clicks to the order of the file's regions.
 */
#include "browser/BrowserView.h"

#include "fit/blocks/BlockFit.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace {
// With 150 representatives the command still runs; with 151 it gives up before any selection is
// touched.
constexpr int kMaxMatchRepresentatives = 150;

// Indices of the blocks of `file` for which `qualifies` holds, in block order.
std::vector<int> QualifyingBlocks(CVamasFile& file, const std::function<bool(CVamasBlock&)>& qualifies)
{
    std::vector<int> blocks;
    for (int i = 0; i < file.GetNumberOfBlocks(); ++i)
        if (CVamasBlock* block = file.GetBlock(i); block != nullptr && qualifies(*block))
            blocks.push_back(i);
    return blocks;
}
}  // namespace

namespace {
// Returns how many blocks qualify. It does not call SelectionChanged; that is left to the callers.
// With `clear` set and no qualifying block, the old selection is gone all the same.
int SelectQualifying(CBrowserView& view, bool clear, const std::function<bool(CVamasBlock&)>& qualifies)
{
    CVamasFile* file = view.GetVamasFile();
    if (file == nullptr)
        return 0;
    if (clear)
        view.ClearSelection(false);
    const std::vector<int> blocks = QualifyingBlocks(*file, qualifies);
    if (!blocks.empty())
        view.SelectBlocks(blocks, true);
    return static_cast<int>(blocks.size());
}
}  // namespace

int CBrowserView::SelectBlocksWithComponents(bool clear)
{
    const int count = SelectQualifying(*this, clear, [](CVamasBlock& b) { return b.GetNumberOfComponents() > 0; });
    // Called even for a count of 0, since clearing alone may have changed the selection.
    SelectionChanged();
    return count;
}

int CBrowserView::SelectBlocksWithFitMarker()
{
    // The component test comes first, so the convergence state is asked only of blocks that have a
    // fit.
    const int count = SelectQualifying(*this, true, [](CVamasBlock& b) {
        return b.GetNumberOfComponents() > 0 && GetPropagationConverged(b) == 0;
    });
    SelectionChanged();
    return count;
}

int CBrowserView::SelectBlocksWithRegions(bool clear)
{
    const int count = SelectQualifying(*this, clear, [](CVamasBlock& b) { return b.GetNumberOfRegions() > 0; });
    SelectionChanged();
    return count;
}

int CBrowserView::SelectProcessedBlocks()
{
    const int count = SelectQualifying(*this, true, [](CVamasBlock& b) { return b.GetNumberOfHistoryEntries() > 0; });
    SelectionChanged();
    return count;
}

// Reduces the selection to representatives and looks for each of them in the browsers. A selected
// block that matches an earlier representative adds none: ten blocks of two kinds give two
// searches. Returns false only when there are too many representatives; having no file or no
// selection counts as success.
bool CBrowserView::SelectMatchingBlocksAllFiles(int match_mode)
{
    const CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return true;
    std::vector<int> selected;
    if (GetSelectedBlocks(selected, false) == 0)
        return true;
    std::vector<const CVamasBlock*> representatives;
    for (int b : selected) {
        const CVamasBlock* block = file->GetBlock(b);
        if (block == nullptr)
            continue;
        bool matched = false;
        for (const CVamasBlock* r : representatives)
            matched = matched || r->Matches(block, match_mode) != 0;
        if (!matched)
            representatives.push_back(block);
    }
    if (static_cast<int>(representatives.size()) > kMaxMatchRepresentatives)
        return false;
    // One representative after the other, so that the selection order
    // follows the representatives.
    const std::vector<CBrowserView*> views = AllBrowserViews();
    for (const CVamasBlock* r : representatives) {
        for (CBrowserView* view : views) {
            CVamasFile* other = view->GetVamasFile();
            if (other == nullptr)
                continue;
            view->SelectMatchingBlocks(true, r, match_mode);
        }
    }
    // Each browser is notified once, after the last representative, and not once per search.
    for (CBrowserView* view : views)
        if (view->GetVamasFile() != nullptr)
            view->SelectionChanged();
    return true;
}

bool CBrowserView::ReorderRegionsByHeaderClicks()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return false;
    // The state goes to 0 first, so that the early returns leave it there; 1 is set only after a
    // successful reorder.
    file->GetExperiment().SetBrowserOrderState(0);
    if (m_header_clicks.empty())
        return false;
    if (file->GetExperiment().ReorderSpectralRegions(m_header_clicks) == 0)
        return false;
    file->GetExperiment().SetBrowserOrderState(1);
    // The clicks are used up by a successful reorder only. After a failed one they are still held.
    m_header_clicks.clear();
    return true;
}

namespace {
// Position of `block` in `list`; -1 when absent.
int PositionIn(const std::vector<int>& list, int block)
{
    const auto at = std::find(list.begin(), list.end(), block);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}
}  // namespace

// Steps from the first shown block alone, along its column for Up and Down and along its row for
// Left and Right. At the end of the line it returns an empty list and leaves the selection as it
// was.
std::vector<int> CBrowserView::SelectStep(Step step, const std::vector<int>& shown, bool clear)
{
    if (shown.empty())
        return {};
    std::vector<int> line;
    const bool vertical = step == Step::Up || step == Step::Down;
    if (vertical)
        GetColumnBlocks(shown.front(), line);
    else
        GetRowBlocks(shown.front(), line);
    const int i = PositionIn(line, shown.front());
    const bool back = step == Step::Up || step == Step::Left;
    // With the line {4, 7, 9} and block 7 shown, Right goes from position 1 to 2 and gives block
    // 9. From block 9 the target 3 equals the size, so nothing happens.
    const int target = back ? i - 1 : i + 1;
    if (i < 0 || target < 0 || target >= static_cast<int>(line.size()))
        return {};
    if (clear)
        ClearSelection(false);
    std::vector<int> targets{line[static_cast<size_t>(target)]};
    MarkBlocks(targets, true, true);
    SelectionChanged();
    return targets;
}

// Moves each shown block by one step, unlike SelectStep, which follows only the first. A block
// that cannot move stays in the result at its place, so two blocks may end on the same one: in the
// column {2, 5, 8}, Up turns {2, 5} into {2, 2}.
std::vector<int> CBrowserView::MoveStep(Step step, const std::vector<int>& shown, bool clear)
{
    std::vector<int> targets;
    std::vector<int> line;
    const bool vertical = step == Step::Up || step == Step::Down;
    const bool back = step == Step::Up || step == Step::Left;
    for (int b : shown) {
        if (vertical)
            GetColumnBlocks(b, line);
        else
            GetRowBlocks(b, line);
        const int i = PositionIn(line, b);
        if (i < 0)
            continue;
        int target = i;
        if (vertical) {
            target = back ? std::max(i - 1, 0) : std::min(i + 1, static_cast<int>(line.size()) - 1);
        } else {
            // Negative entries in a row line are stepped over: from 3 in {3, -1, 6}, Right gives
            // 6. When no block follows, `target` keeps the starting position.
            for (int k = back ? i - 1 : i + 1; k >= 0 && k < static_cast<int>(line.size()); k += back ? -1 : 1) {
                if (line[static_cast<size_t>(k)] >= 0) {
                    target = k;
                    break;
                }
            }
        }
        targets.push_back(line[static_cast<size_t>(target)]);
    }
    // None of the shown blocks was found in its line, so the selection is not cleared either.
    if (targets.empty())
        return targets;
    if (clear)
        ClearSelection(false);
    MarkBlocks(targets, true, true);
    SelectionChanged();
    return targets;
}

// Takes each non-empty line of `text` as a keyword, the first 100 at most, and selects the blocks
// with at least one match. Without a match the present selection stays.
std::vector<int> CBrowserView::SearchBlockComments(const std::string& text)
{
    constexpr size_t kMaxSearchStrings = 100;
    const CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return {};
    // Lines end with "\r\n"; a lone "\n" is taken as a line end as well.
    std::vector<std::string> keywords;
    size_t start = 0;
    while (start < text.size() && keywords.size() < kMaxSearchStrings) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = text.substr(start, end - start);
        if (!piece.empty() && piece.back() == '\r')
            piece.pop_back();
        if (!piece.empty())
            keywords.push_back(std::move(piece));
        // For "C 1s\r\nO 1s" the first piece ends at 5 and loses its "\r", and the next starts at
        // 6. The last piece ends at the text size of 10, so `start` becomes 11 and the loop stops.
        start = end + 1;
    }
    std::vector<int> matches;
    if (keywords.empty())
        return matches;
    for (int i = 0; i < file->GetNumberOfBlocks(); ++i)
        if (const CVamasBlock* block = file->GetBlock(i); block != nullptr && block->CountKeywordMatches(keywords) > 0)
            matches.push_back(i);
    if (!matches.empty()) {
        ClearSelection(false);
        MarkBlocks(matches, true, true);
        SelectionChanged();
    }
    return matches;
}
