/*
 * Answers line-shape queries from a VAMAS file held by reference, which must outlive this object.
 * Nothing is cached: each block query looks its block up again and reports false when there is
 * none. Values are copied into the caller's vectors.
 */
#include "vamas/VamasLineShapeFile.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace {

// A variable of the block as a vector; empty when it cannot be read.
std::vector<double> Variable(CVamasBlock* block, int variable)
{
    int count = 0;
    double* values = nullptr;
    // The index check comes first, so a negative index never reaches the lookup.
    if (variable < 0 || !CVamasFile::GetOrdinateValues(block, variable, count, values) || !values || count < 0)
        return {};
    return std::vector<double>(values, values + count);
}

}  // namespace

int CVamasLineShapeFile::GetScanMode() const
{
    return m_file.GetExperiment().GetScanMode();
}

int CVamasLineShapeFile::GetNumberOfBlocks() const
{
    return m_file.GetNumberOfBlocks();
}

bool CVamasLineShapeFile::GetBlockIdentifier(int block, std::string& identifier) const
{
    const CVamasBlock* b = m_file.GetBlock(block);
    // On false the caller's identifier is left as it was.
    if (!b)
        return false;
    identifier = b->GetBlockIdentifier();
    return true;
}

bool CVamasLineShapeFile::GetBlockData(int block, CLineShapeBlockData& data) const
{
    CVamasBlock* b = m_file.GetBlock(block);
    if (!b)
        return false;
    data.identifier = b->GetBlockIdentifier();
    data.has_abscissa = true;
    data.start = b->GetDisplayAbscissaStart();
    data.increment = b->GetDisplayAbscissaStep();
    data.values = Variable(b, b->GetActiveVariableIndex());
    // The count is taken from the copied values, so the two agree; an unreadable variable gives 0
    // values and still returns true.
    data.count = static_cast<int>(data.values.size());
    return true;
}

bool CVamasLineShapeFile::GetIrregularData(int block, std::vector<double>& x, std::vector<double>& y) const
{
    CVamasBlock* b = m_file.GetBlock(block);
    if (!b || b->GetAbscissaVariableIndex() < 0 || b->GetActiveVariableIndex() < 0)
        return false;
    x = Variable(b, b->GetAbscissaVariableIndex());
    y = Variable(b, b->GetActiveVariableIndex());
    // By now x and y are overwritten, even when the answer is false.
    return !x.empty() && !y.empty();
}
