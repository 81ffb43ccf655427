// Files and a browser grid for the data-operation tests.
#pragma once

#include "dataops/BlockGrid.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace dataops_test {

// Input for one block. The constructor is not explicit, so tests can write nested braces, and the
// defaults give a C 1s spectrum that starts at 0 with step 1, one scan and one second. Arguments
// are positional: to set the scans, all those before them must be given.
struct Spectrum {
    Spectrum(std::vector<double> v, double x0 = 0.0, double dx = 1.0, std::string id = {}, std::string s = "C",
             std::string t = "1s", int n = 1, double seconds = 1.0)
        : values(std::move(v)), start(x0), step(dx), sample(std::move(id)), species(std::move(s)),
          transition(std::move(t)), scans(n), collection(seconds)
    {
    }
    std::vector<double> values;
    double start;
    double step;
    std::string sample;
    std::string species;
    std::string transition;
    int scans;
    // Seconds per scan. The dwell time is this multiplied by the scans, so 4 scans of 0.5 s count
    // as 2 s.
    double collection;
};

inline void Fill(CVamasBlock& block, const Spectrum& s)
{
    vamas_test::FillCounts(block, s.start, s.step, s.values, s.scans);
    block.SetSignalCollectionTime(s.collection);
    block.SetSampleIdentifier(s.sample);
    block.SetSpeciesLabel(s.species);
    block.SetTransitionLabel(s.transition);
    // The identifier is built from species and transition, such as "C 1s". Tests that compare
    // messages or merged labels rely on this form, and some replace it afterwards.
    block.SetBlockIdentifier(s.species + " " + s.transition);
}

// Makes a file with one block per spectrum, in the same order, so a position in the list is also
// the block index. The caller owns the file, and block pointers taken from it must not outlive it.
inline std::unique_ptr<CVamasFile> MakeFile(const std::vector<Spectrum>& spectra)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetExperimentalVariable("Exp Variable", kUnitsDimensionless);
    // The blocks have to exist before the loop can fetch and fill them.
    file->SetNumberOfBlocks(static_cast<int>(spectra.size()));
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        CVamasBlock* block = file->GetBlock(static_cast<int>(i));
        Fill(*block, spectra[i]);
        // The count is set first so that there is a variable 0 to receive a value. That value is
        // the block index, which keeps the blocks distinct.
        block->SetNumberOfExperimentalVariables(1);
        block->SetExperimentalVariableValueAt(0, static_cast<double>(i));
    }
    return file;
}

// Copies one variable of a block, by default the active one. In a merged irregular file 0 is the
// abscissa and 1 the counts. When the data cannot be had the result is empty, so a comparison with
// expected numbers fails instead of reading through a null pointer.
inline std::vector<double> Values(const CVamasBlock& block, int variable = -1)
{
    const double* y = nullptr;
    int n = 0;
    if (!block.GetOrdinateArray(variable < 0 ? block.GetActiveVariableIndex() : variable, n, y) || y == nullptr)
        return {};
    return std::vector<double>(y, y + n);
}

inline void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    // The sizes must agree before the loop indexes both vectors. A failed ASSERT leaves this
    // helper only; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
}

// A browser grid over a table of block indices (rows of cells, -1 for none)
// and a selected set.
class GridTable : public IBlockGrid {
public:
    GridTable(std::vector<std::vector<int>> rows, std::set<int> selected)
        : m_rows(std::move(rows)), m_selected(std::move(selected))
    {
    }
    // Lists the selected blocks row by row. For rows {0, 1} and {2, 3}, all selected, this gives
    // 0, 1, 2, 3, and the method below gives 0, 2, -1, 1, 3, -1.
    std::vector<int> GetSelectedBlocks() const override
    {
        std::vector<int> out;
        for (const auto& row : m_rows)
            for (int b : row)
                if (b >= 0 && m_selected.count(b))
                    out.push_back(b);
        return out;
    }
    std::vector<int> GetSelectedBlocksByColumn() const override
    {
        std::vector<int> out;
        for (std::size_t c = 0; c < Columns(); ++c) {
            bool any = false;
            for (const auto& row : m_rows) {
                if (c < row.size() && row[c] >= 0 && m_selected.count(row[c])) {
                    out.push_back(row[c]);
                    any = true;
                }
            }
            // The -1 closes a column that contributed something. A column without selected blocks
            // adds no separator, so two never follow each other.
            if (any)
                out.push_back(-1);
        }
        return out;
    }
    // The two flags passed to Line are column and then selected. These four queries differ in
    // nothing else.
    bool GetRowBlocks(int block, std::vector<int>& blocks) const override { return Line(block, false, false, blocks); }
    bool GetColumnBlocks(int block, std::vector<int>& blocks) const override { return Line(block, true, false, blocks); }
    bool GetSelectedBlocksInRow(int block, std::vector<int>& blocks) const override
    {
        return Line(block, false, true, blocks);
    }
    bool GetSelectedBlocksInColumn(int block, std::vector<int>& blocks) const override
    {
        return Line(block, true, true, blocks);
    }

private:
    // Rows may have different lengths; the longest one sets the number of columns.
    std::size_t Columns() const
    {
        std::size_t c = 0;
        for (const auto& row : m_rows)
            c = std::max(c, row.size());
        return c;
    }
    // Finds the first cell that holds the block and collects that cell's row or column. The output
    // is cleared first, so it is empty when the block is not in the grid and the result is false.
    // True means the block was found, even if no selected block was there to collect.
    bool Line(int block, bool column, bool selected, std::vector<int>& blocks) const
    {
        blocks.clear();
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            for (std::size_t c = 0; c < m_rows[r].size(); ++c) {
                if (m_rows[r][c] != block)
                    continue;
                // A row too short to reach this column is skipped, while a -1 cell is kept unless
                // only selected blocks are wanted. The row branch keeps -1 cells in the same way.
                if (column) {
                    for (const auto& row : m_rows)
                        if (c < row.size() && (!selected || (row[c] >= 0 && m_selected.count(row[c]))))
                            blocks.push_back(c < row.size() ? row[c] : -1);
                } else {
                    for (int b : m_rows[r])
                        if (!selected || (b >= 0 && m_selected.count(b)))
                            blocks.push_back(b);
                }
                return true;
            }
        }
        return false;
    }

    std::vector<std::vector<int>> m_rows;
    std::set<int> m_selected;
};

}  // namespace dataops_test
