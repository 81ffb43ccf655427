/*
 * Writes image blocks as matrices and depth profiles as column pairs into a shared export stream.
 * Both methods take a block's numbers from its active variable through ActiveValues and pass over
 * blocks that have none. The profile method checks every block before its first output, whereas
 * the image method writes as it goes, so a 0 from it can follow matrices already written.
 */
#include "exports/ImageProfileWriter.h"

#include "exports/ExportStream.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The values of the block's active variable; null when the block or the variable is missing.
const CVamasBlock* ActiveValues(const CVamasFile& file, int index, int& n, const double*& y)
{
    const CVamasBlock* block = file.GetBlock(index);
    if (block == nullptr || !block->GetOrdinateArray(block->GetActiveVariableIndex(), n, y))
        return nullptr;
    return block;
}

}  // namespace

int CImageProfileWriter::WriteImageMatrices(int sixteen_bit, const std::vector<int>& blocks)
{
    for (int index : blocks) {
        const double* y = nullptr;
        int n = 0;
        int rows = 0;
        int columns = 0;
        const CVamasBlock* block = ActiveValues(m_file, index, n, y);
        if (block == nullptr || y == nullptr || !block->GetImageDimensions(rows, columns))
            continue;
        // Never read past the values: a block whose dimensions disagree with them is passed over.
        if (rows <= 0 || columns <= 0 || static_cast<long long>(rows) * columns != n)
            continue;
        // Values are stored column by column: with 2 rows and 3 columns, row 1 of column 2 is y[2
        // * 2 + 1] = y[5].
        const auto at = [&](int r, int c) { return y[static_cast<std::size_t>(c) * rows + r]; };
        if (!sixteen_bit) {
            m_out.Eol();
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    if (c > 0)
                        m_out.Sep();
                    m_out.Number(at(r, c));
                }
                m_out.Eol();
            }
            continue;
        }
        // NaN values fail both comparisons and leave the limits alone. If all are NaN, the limits
        // keep their start values and the range is negative.
        double lowest = 1e200;
        double highest = -1e200;
        for (int i = 0; i < n; ++i) {
            lowest = std::min(lowest, y[i]);
            highest = std::max(highest, y[i]);
        }
        const double range = highest - lowest;
        // Written as a negated test so that a NaN range, as from infinite values, is refused as
        // well as a flat one.
        if (!(range > 1e-200))
            return 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // Clamped in floating point: NaN becomes 0.
                double scaled = std::trunc(65535.0 * (at(r, c) - lowest) / range);
                // With limits 0 and 100, a value of 50 gives 32767.5, truncated to 32767 and
                // written as the bytes FF 7F.
                scaled = scaled >= 0.0 ? std::min(scaled, 65535.0) : 0.0;
                m_out.UInt16(static_cast<std::uint16_t>(scaled));
            }
        }
    }
    return 1;
}

int CImageProfileWriter::WriteIrregularProfiles(const std::vector<int>& blocks)
{
    struct Profile {
        int index;
        const double* y;
        // A copy of the abscissae, independent of the array the file returns, while `y` is only
        // borrowed and needs the block's values to stay in place.
        std::vector<double> x;
    };
    std::vector<Profile> profiles;
    for (int index : blocks) {
        const double* y = nullptr;
        int n = 0;
        if (ActiveValues(m_file, index, n, y) == nullptr)
            continue;
        double* x = nullptr;
        int nx = 0;
        // A block without abscissae is left out, but differing counts end the whole export before
        // anything is written.
        if (!m_file.GetBlockAbscissaValues(index, nx, x))
            continue;
        if (x == nullptr || y == nullptr || nx != n)
            return 0;
        profiles.push_back({index, y, std::vector<double>(x, x + nx)});
    }
    // Each profile takes two separators and a pair of cells, so an empty column divides
    // neighbouring pairs and two empty columns precede the first.
    for (const Profile& p : profiles) {
        const std::string& id = m_file.GetBlock(p.index)->GetBlockIdentifier();
        m_out.Sep().Sep().TextCell(id).Sep().TextCell(id);
    }
    m_out.Eol();
    std::size_t longest = 0;
    for (const Profile& p : profiles) {
        std::string abscissa_label;
        std::string ordinate_label;
        m_file.GetBlockAbscissaLabel(p.index, abscissa_label);
        m_file.GetBlockOrdinateLabel(p.index, ordinate_label);
        m_out.Sep().Sep().TextCell(abscissa_label).Sep().TextCell(ordinate_label);
        longest = std::max(longest, p.x.size());
    }
    // Runs to the longest profile. Each row starts with its line end, which also closes the label
    // line above it.
    for (std::size_t i = 0; i < longest; ++i) {
        m_out.Eol();
        for (const Profile& p : profiles) {
            if (i < p.x.size())
                m_out.Sep().Sep().Number(p.x[i]).Sep().Number(p.y[i]);
            else
                m_out.Sep().Sep().Sep();
        }
    }
    // Closes the last row; the path itself gets no line end.
    m_out.Eol().Raw(m_file.GetFileName());
    return 1;
}
