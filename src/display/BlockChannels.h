// The channel arrays that the component, envelope, region and residual
// drawing of a block display read, and the fine regular grid of the
// high-quality drawing.
#pragma once

#include <vector>

class CComponent;
class CVamasBlock;
class CVamasFile;

namespace qx::display {

struct BlockChannels {
    CVamasFile* file = nullptr;
    CVamasBlock* block = nullptr;
    int n = 0;
    const double* x = nullptr;   // the file's abscissa buffer: released by the destructor
    const double* y = nullptr;   // active ordinate
    const double* bg = nullptr;  // background (the data where no region applies)

    BlockChannels() = default;
    BlockChannels(const BlockChannels&) = delete;
    BlockChannels& operator=(const BlockChannels&) = delete;
    ~BlockChannels();

    // The block, its abscissa, active ordinate and background of equal
    // length n in 2..1,000,000; false (nothing held) otherwise.
    bool Load(CVamasFile* f, int block_index);
    // Releases the abscissa buffer; nothing is held afterwards.
    void Release();
    // A SIMS block on a regular scan; with more than 8000 channels it is
    // drawn per pixel column.
    bool IsSimsRegular() const;
    bool IsLongSims() const { return IsSimsRegular() && n > 8000; }
};

// A regular grid of 0.05 abscissa units over the block's abscissa span.
struct FineGrid {
    int m = 0;
    bool too_long = false;  // more than 1,000,000 points: accepted, nothing interpolated
    std::vector<double> x, bg, y;

    // Refused for fewer than 2 points, or more than 4000 and 40 n points
    // drawn with a pen wider than 1; `data` also interpolates the ordinate.
    bool Build(const BlockChannels& c, int line_width, bool data);
};

// The list when it is not empty, else the block's own components.
std::vector<const CComponent*> ComponentsToDraw(const CVamasBlock& block, const std::vector<CComponent>& list);
// No component to draw for the block (or no block): nothing need be loaded.
bool NoComponentsToDraw(const CVamasBlock* block, const std::vector<CComponent>& list);

}  // namespace qx::display
