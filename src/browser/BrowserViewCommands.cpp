#include "browser/BrowserView.h"

#include "vamas/VamasFile.h"

#include <functional>

namespace {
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
    SelectionChanged();
    return count;
}

int CBrowserView::SelectBlocksWithFitMarker()
{
    const int count = SelectQualifying(*this, true, [](CVamasBlock& b) {
        return b.GetNumberOfComponents() > 0 && b.GetPropagationConverged() == 0;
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
    for (CBrowserView* view : AllBrowserViews()) {
        CVamasFile* other = view->GetVamasFile();
        if (other == nullptr)
            continue;
        std::vector<int> matches = QualifyingBlocks(*other, [&](CVamasBlock& b) {
            for (const CVamasBlock* r : representatives)
                if (b.Matches(r, match_mode) != 0)
                    return true;
            return false;
        });
        if (!matches.empty())
            view->SelectBlocks(matches, false);
        view->SelectionChanged();
    }
    return true;
}

bool CBrowserView::ReorderRegionsByHeaderClicks()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return false;
    file->GetExperiment().SetBrowserOrderState(0);
    if (m_header_clicks.empty())
        return false;
    if (file->GetExperiment().ReorderSpectralRegions(m_header_clicks) == 0)
        return false;
    file->GetExperiment().SetBrowserOrderState(1);
    m_header_clicks.clear();
    return true;
}
