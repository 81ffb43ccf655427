/*
 * Splits the selected blocks into single-spectrum blocks and gives each a position comment, so
 * that a selection of n blocks becomes a grid with variables along x and blocks along y. A first
 * pass validates the selection and counts the output, because the result's blocks are created in
 * one go before any is filled. The second pass walks blocks and variables in order with one
 * running output index. Irregular data carry their abscissa into each new block and do not count
 * it as a spectrum.
 */
#include "images/ImageViewVariablesToBlocks.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

namespace images {

namespace {

// The first comment line "( x m , y m , z m )  Angle: a degrees": x and y.
bool ReadStagePosition(const CVamasBlock& block, double& x, double& y)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    for (const std::string& line : lines) {
        const std::size_t close = line.find(')');
        if (line.empty() || line[0] != '(' || close == std::string::npos ||
            line.find("Angle:", close) == std::string::npos)
            continue;
        double z = 0.0, angle = 0.0;
        // The first line of the right shape decides, even if its numbers cannot be read. Three
        // numbers are enough, so a missing angle is accepted; x and y are meaningful only when the
        // result is true.
        return qx::Scan(line.c_str(), "( %lg m , %lg m , %lg m )  Angle: %lg degrees", &x, &y, &z, &angle) >= 3;
    }
    return false;
}

}  // namespace

bool CorrespondingVariablesToBlocks(const CImageSource& source, const std::vector<int>& blocks, bool irregular)
{
    if (!source.file || blocks.empty() || static_cast<int>(blocks.size()) > kMaxVariableBlocks)
        return false;
    const CVamasFile& file = *source.file;
    if (irregular && file.GetExperiment().GetScanMode() != kScanIrregular)
        return false;
    long long total = 0;
    for (int index : blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        if (!block)
            return false;
        // In irregular files the abscissa variable makes no block of its own: 3 blocks of 5
        // variables give 12 new blocks there, and 15 otherwise.
        total += block->GetNumberOfCorrespondingVariables() - (irregular ? 1 : 0);
    }
    if (total < 1 || total > kMaxVariableBlocks)
        return false;
    auto result = std::make_unique<CVamasFile>();
    result->GetExperiment() = file.GetExperiment();
    if (!result->SetNumberOfBlocks(static_cast<int>(total)))
        return false;
    const int n = static_cast<int>(blocks.size());
    int next = 0;
    for (int j = 0; j < n; ++j) {
        const int index = blocks[static_cast<std::size_t>(j)];
        const CVamasBlock& from = *file.GetBlock(index);
        const int c = from.GetNumberOfCorrespondingVariables();
        // 1e37 marks a field of view that is not known. It stays in place when no position line
        // was read, and `placed` tests for it.
        double px = 0.0, py = 0.0, fx = 1e37, fy = 1e37;
        const bool known = ReadStagePosition(from, px, py);
        if (known)
            from.GetFieldOfView(fx, fy);
        // Steps between neighbouring spectra, one fewer than the spectra themselves. The field of
        // view is divided by 1e6 to reach the metres of the comment line and then shared among the
        // steps. Five regular variables over a width of 400 give spaces = 4, cx = 2.5 and dx =
        // 0.0001 m. A single column or row gets step 0, which avoids dividing by zero.
        const int spaces = irregular ? c - 2 : c - 1;
        const double cx = 0.5 + spaces / 2.0;
        const double dx = spaces >= 1 ? fx / 1e6 / spaces : 0.0;
        const double cy = 0.5 + (n - 1) / 2.0;
        const double dy = n >= 2 ? fy / 1e6 / (n - 1) : 0.0;
        const bool placed = known && fx != 1e37 && fy != 1e37;
        int abscissa = -1;
        std::string abscissa_label;
        std::vector<double> x;
        if (irregular) {
            abscissa = from.GetAbscissaVariableIndex();
            abscissa_label = from.GetAbscissaLabel();
            if (!from.GetAbscissaValues(x) || x.empty())
                return false;
        }
        std::string transition;
        from.GetTransitionLabel(transition);
        // l is the variable's index in the source, while k counts only the spectra written and so
        // skips the abscissa. Labels use l and positions use k.
        for (int l = 0, k = 0; l < c; ++l) {
            if (l == abscissa)
                continue;
            int count = 0;
            const double* y = nullptr;
            if (!from.GetOrdinateArray(l, count, y) || !y || count < 1)
                return false;
            // The block is fetched before `next` advances inside the header copy, so both use the
            // same index.
            CVamasBlock& block = *result->GetBlock(next);
            block.CopyHeaderFrom(from, result->GetExperiment(), next++, 0, 0, 0);
            block.ResetCalibrationShifts();
            std::string label;
            e_units units = kUnitsDimensionless;
            from.GetCorrespondingVariable(l, label, units);
            // Variable 2 of source block 5 labelled "CPS" becomes " 2 , 5 : CPS", which keeps its
            // origin readable.
            const std::string name = qx::Format(" %d , %d : ", l, index) + label;
            const int variable = irregular ? 1 : 0;
            block.SetNumberOfCorrespondingVariables(irregular ? 2 : 1);
            block.AllocateOrdinates(count);
            block.SetCorrespondingVariable(variable, name, kUnitsDimensionless);
            if (irregular) {
                block.SetCorrespondingVariable(0, abscissa_label, kUnitsDimensionless);
                // Variable 0 now holds the abscissa and variable 1 the spectrum, so both indices
                // are set to match this layout whatever the source's order was.
                block.SetAbscissaFromVariable(1);
                block.SetAbscissaVariableIndex(0);
                block.SetActiveVariableIndex(1);
                int m = 0;
                double* to = nullptr;
                if (!block.GetOrdinateArray(0, m, to) || !to)
                    return false;
                std::copy(x.begin(), x.begin() + std::min<std::size_t>(x.size(), static_cast<std::size_t>(m)), to);
            } else {
                block.SetAbscissaFromVariable(from.HasAbscissaVariable());
            }
            block.SetTransitionLabel(transition + qx::Format(":%d", l));
            // The value is the position in the selection, so all spectra from one source block
            // share it.
            block.SetExperimentalVariableValue(j);
            // In the example above, k = 0 lies 2.5 steps below -px and k = 4 lies 1.5 steps above
            // it, while y falls as j grows. Without a known position the grid indices themselves
            // serve as metres, with j negated to keep the same direction.
            block.InsertCommentLine(placed ? qx::Format("( %lg m , %lg m , 0 m ) Angle: 0", -px + (k - cx) * dx,
                                                        py - (j - cy) * dy)
                                           : qx::Format("( %d m , %d m , 0 m ) Angle: 0", k, -j));
            int m = 0;
            double* to = nullptr;
            if (!block.GetOrdinateArray(variable, m, to) || !to || m != count)
                return false;
            std::copy(y, y + count, to);
            ++k;
        }
    }
    return DeliverResult(source, std::move(result), "_CV");
}

}  // namespace images
