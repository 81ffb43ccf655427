// The spectrum calculator's operations on the displayed spectra.
//  - In place, each change recorded as a "calc" history line: the
//    difference or angle of the two blocks of each tile, and the
//    normalisations and operand arithmetic of a block list.
//  - New files made from the tiles or a block list, the source only read:
//    running sums per tile, noisy simulations of fitted models, percentage
//    shares per point, and pass-energy snapshots turned into one spectrum
//    per detector channel.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

class CCalculatorSpectra {
public:
    using Tiles = std::vector<std::vector<int>>;

    // Codes of CombineTwo: A - B (signs reversed when the difference sums
    // below 0), the angle between A and B, and (A - B) over their mean.
    static constexpr int kDifference = 0;
    static constexpr int kAngle = 3;
    static constexpr int kRelativeDifference = 10;
    // Applies `code` to the first block of every tile that shows exactly
    // two blocks of equal length; returns the text of the last tile done
    // (empty when none, or for an angle of a zero spectrum).
    static std::string CombineTwo(CVamasFile& file, const Tiles& tiles, int code);

    // Codes of ApplyOperation: 4 (and any code outside 5..9) normalises to
    // unit Euclidean norm, 5..8 add, subtract, multiply by and divide by the
    // operand, 9 normalises to unit sum. `message` may hold "Factor = %lg"
    // on entry (the norm or sum reached, 1 when absent or not above 1e-200);
    // it returns the last history line or the error text.
    static constexpr int kNorm = 4;
    static constexpr int kAdd = 5;
    static constexpr int kSubtract = 6;
    static constexpr int kMultiply = 7;
    static constexpr int kDivide = 8;
    static constexpr int kTotalIonNorm = 9;
    static bool ApplyOperation(CVamasFile& file, const std::vector<int>& blocks, int code,
                               const CVamasBlock* operand, std::string& message);

    // False, with no file, when a tile is empty or a block or array is missing.
    static bool Cumulative(const CVamasFile& source, const Tiles& tiles, std::unique_ptr<CVamasFile>& out);
    // `copies` noisy copies of each tile's fitted envelope (tiles of exactly
    // one block; blocks without components or regions give none), intensity
    // and dwell time lowered by `factor` when it is above 1e-200.
    static bool Simulate(const CVamasFile& source, const Tiles& tiles, int copies, double factor,
                         std::unique_ptr<CVamasFile>& out);
    // Each block's share in percent of the dwell-normalised positive sum at
    // every point; needs two blocks or more of one length above 1.
    static bool Percentage(const CVamasFile& source, const std::vector<int>& blocks, std::unique_ptr<CVamasFile>& out);
    // One block per tile and detector channel holding that channel's
    // readings across the tile's snapshots (tiles of two blocks or more).
    static bool Snapshot(const CVamasFile& source, const Tiles& tiles, std::unique_ptr<CVamasFile>& out);
};
