// The TAB/CSV spectra tables: one table per block with its synthetic
// components, background and envelope in counts and in counts per second,
// written one below the other ("Columns of Tables"), side by side ("Rows of
// Tables", counts per second only) or as one line of ordinates per block
// (the row format). Component positions are written on the abscissa scale
// of the given transform (the active tile's).
#pragma once

#include "geometry/BlockTransform.h"

#include <string>
#include <vector>

class CExportStream;
class CVamasFile;
class CVamasBlock;

class CSpectraTableWriter {
public:
    CSpectraTableWriter(CVamasFile& file, const CBlockTransform& transform, CExportStream& out)
        : m_file(file), m_transform(transform), m_out(out)
    {
    }

    // The writers return 1 on success and 0 when a block's arrays do not
    // agree (ordinate and abscissa counts, or a missing background where the
    // block has components or regions); blocks that do not exist or whose
    // arrays cannot be obtained are passed over.
    int WriteColumnOfTables(int full_table, const std::vector<int>& blocks);
    int WriteRowOfTables(const std::vector<int>& blocks);
    // One block table. With `index`, the block identifier and component
    // names go to it as the separate-files layout lists them. -1 when the
    // block is passed over, else as above.
    int WriteBlockTable(int block_index, CExportStream* index = nullptr);

    // "[Cycle v:][sample:]start", start being the block identifier or, for
    // the row-of-tables header, the identifier followed by ":CPS".
    static std::string BlockTitle(const CVamasFile& file, int block_index, const std::string& start);
    // Five parameter-line labels; their texts are the component-table rows of
    // the same names (the name itself without the report's form).
    static constexpr const char* kParameterLabels[5] = {"Name", "Position", "FWHM", "Area", "Lineshape"};

    // What a writer reads of one block.
    struct BlockData {
        CVamasBlock* block = nullptr;
        int index = -1;
        std::vector<double> x;
        const double* y = nullptr;
        const double* background = nullptr;  // set when the block has components or regions
        int n = 0;
        int components = 0;
        int regions = 0;
        double energy = 0.0;
        double time = 1.0;
        bool HasModel() const { return components > 0 || regions > 0; }
    };
    // 1 with `data` filled; -1 to pass the block over; 0 when its arrays disagree.
    int FetchBlock(int block_index, BlockData& data);

private:
    void WriteParameterCells(const BlockData& data, int line);
    int WriteRowFormatLine(int block_index);

    CVamasFile& m_file;
    CBlockTransform m_transform;
    CExportStream& m_out;
};
