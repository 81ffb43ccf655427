// Two-axis dumps: a grid of spectra over X and Y; each row of the grid is
// one block whose corresponding variables are the spectra of its points,
// followed by the transmission column.
#include "formats/avantage/AvantageDump.h"
#include "formats/avantage/VGAvantage.h"
#include "formats/lab/LabStream.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>

namespace {

// An axis that the header does not give keeps count 0, which leaves the grid without sections.
struct GridAxis {
    double start = 0.0, step = 0.0;
    int count = 0;
};

}  // namespace

// flag chooses the axis that makes the blocks: X when it is set, otherwise Y. As in the other
// dumps, blocks must already be sized and the cursor moves only on success.
int CVGAvantage::ParseTwoAxisDump(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks, int& cursor,
                                  int dump_index, int flag)
{
    CAvantageDump dump;
    GridAxis x, y;
    // Only axes named exactly "X" or "Y" are taken. A negative count becomes 0, so the loops and
    // sizes below never see one.
    const auto result = avantage::ReadHeader(in, exp, dump_index, dump, false, [&](const CAvantageSpaceAxis& axis) {
        GridAxis* target = axis.name == "X" ? &x : axis.name == "Y" ? &y : nullptr;
        if (target != nullptr) {
            target->start = axis.start;
            target->step = axis.step;
            target->count = std::max(axis.count, 0);
        }
    });
    // The number of data axes is checked before the case without blocks, so a dump with, say, two
    // data axes fails even if it has no blocks.
    if (result == avantage::HeaderResult::kFailed || (!dump.data_axes.empty() && dump.data_axes.size() != 3))
        return 0;
    if (result == avantage::HeaderResult::kNoBlocks)
        return 1;
    // For 4 X values and 3 Y values, flag 0 gives 3 blocks of 4 spectra, and a set flag gives 4
    // blocks of 3.
    const int rows = flag ? x.count : y.count;
    const int points = flag ? y.count : x.count;
    // The span runs from the first point to the last, so there is one step less than points: 5
    // points at a step of -0.5 span 2. The field of view swaps the spans together with the roles
    // of the axes.
    const double x_span = std::fabs((x.count - 1) * x.step), y_span = std::fabs((y.count - 1) * y.step);
    const double view_x = flag ? y_span : x_span, view_y = flag ? x_span : y_span;
    if (cursor < 0 || static_cast<long long>(cursor) + rows > static_cast<long long>(blocks.size()))
        return 0;
    const long long sections = static_cast<long long>(rows) * points;
    avantage::RequireSections(in, sections, dump.energy_count);
    std::vector<std::vector<double>> scales(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(cursor + r)];
        // The number of points is passed as the number of ordinates, since each point of the row
        // is a corresponding variable of its block.
        avantage::ApplyBlockTemplate(block, exp, dump, dump_index, points, true);
        scales[static_cast<std::size_t>(r)] = avantage::PointScale(block, dump, true);
        block.SetNumberOfExperimentalVariables(3);
        for (int v = 0; v < 3; ++v)
            block.SetExperimentalVariableValueAt(v, r);
    }
    const long long lines = avantage::ListLines(dump.energy_count);
    std::vector<double> values(static_cast<std::size_t>(std::max(dump.energy_count, 0)));
    for (long long s = 0; s < sections; ++s) {
        CAvantageAxisValues v;
        const std::string data = avantage::ReadSectionStart(in, v, false);
        int first = 0, second = 0;
        qx::Scan(data.c_str(), "$DATA=* , %d , %d ", &first, &second);
        // The order of the two indices is fixed, only their meaning changes: for 2 and 1, flag 0
        // means point 2 of row 1, a set flag means row 2, point 1.
        const int row = flag ? first : second;
        const int point = flag ? second : first;
        if (row < 0 || row >= rows || cursor + row >= static_cast<int>(blocks.size()))
            return 0;
        CVamasBlock& block = blocks[static_cast<std::size_t>(cursor + row)];
        block.SetTransitionLabel(std::string());
        if (point < 0 || point >= points || block.GetPointsPerOrdinate() <= 0)
            return 0;
        // Only the point-0 section of a row gives stage positions; every
        // section sets all three values, so a row keeps its last section's.
        double stage_x = row, stage_y = row;
        if (point == 0 && !v.position.empty()) {
            block.SetSampleIdentifier(v.position);
            std::string line = v.position;
            if (v.has_x && v.has_y) {
                line += qx::Format(" X Y [%lg , %lg]", v.x, v.y);
                stage_x = v.x;
                stage_y = v.y;
            }
            block.InsertCommentLine(line);
        }
        // These values are the same for each section of the dump, so setting them again for every
        // point changes nothing.
        block.SetFieldOfView(view_x, view_y);
        block.SetExperimentalVariableValueAt(0, row);
        block.SetExperimentalVariableValueAt(1, stage_x);
        block.SetExperimentalVariableValueAt(2, stage_y);
        const int filled = avantage::ReadListLines(in, lines, values, true);
        avantage::StoreSection(in, block, point, values, filled, scales[static_cast<std::size_t>(row)]);
    }
    // Moves on by rows, not by sections, as the points of a row share one block.
    cursor += rows;
    return 1;
}
