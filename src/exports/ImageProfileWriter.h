// The TAB/CSV tables of experiments that are no spectra: image blocks as
// matrices (text, or 16-bit unsigned integers scaled to the block's range)
// and irregular depth profiles as side-by-side pairs of abscissa and
// ordinate columns.
#pragma once

#include <vector>

class CExportStream;
class CVamasFile;

class CImageProfileWriter {
public:
    CImageProfileWriter(CVamasFile& file, CExportStream& out) : m_file(file), m_out(out) {}

    // One matrix per block, lines r and columns c of y[c * R + r]. Text:
    // an empty line, then R lines of C values. 16-bit: the truncated
    // 65535 (y - min) / (max - min), low byte first; 0 at the first flat
    // block (range 1e-200 or less), the blocks after it not written. Blocks
    // without values, or whose dimensions do not match them, are passed over.
    int WriteImageMatrices(int sixteen_bit, const std::vector<int>& blocks);
    // Two title lines (identifiers, axis labels), the pairs of the blocks
    // side by side, then the file's path. 0 when a block's value and
    // abscissa counts differ.
    int WriteIrregularProfiles(const std::vector<int>& blocks);

private:
    CVamasFile& m_file;
    CExportStream& m_out;
};
