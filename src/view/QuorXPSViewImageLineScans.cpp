// The spectrum view's line scan across a dragged box and the field of view
// from a dragged line of known length.
#include "view/QuorXPSView.h"

#include "images/ImageFrame.h"
#include "images/ImageViewLineScans.h"

#include <algorithm>

bool CQuorXPSView::LineScanFromDrawnBand()
{
    images::CImageSource source;
    std::vector<int> blocks;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GetImageSource(source) || !GetDraggedImagePoints(x1, y1, x2, y2) || !GetActiveTileBlockIndices(blocks) ||
        blocks.empty())
        return false;
    // The left corner first.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    return images::MakeBandLineScan(source, blocks, x1, y1, x2, y2);
}

bool CQuorXPSView::CalculateFieldOfView(double length, double& x, double& y)
{
    CVamasFile* file = nullptr;
    std::vector<int> blocks;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GetVamasFile(file) || !file || !GetActiveTileBlockIndices(blocks) || blocks.size() != 1 ||
        !GetDraggedImagePoints(x1, y1, x2, y2))
        return false;
    const CVamasBlock* block = file->GetBlock(blocks[0]);
    return block && images::FieldOfViewFromLine(*block, x1, y1, x2, y2, length, x, y);
}
