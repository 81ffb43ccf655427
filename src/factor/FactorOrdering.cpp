#include "factor/FactorOrdering.h"

#include "factor/FactorBlocks.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

namespace {
constexpr const char* kGatherError = "Error in calculating data for Ordering Process.";
}

bool CFactorOrdering::Gather(CVamasFile& file, const std::vector<int>& blocks, bool irregular_check,
                             bool first_variable, std::vector<double*>& vectors,
                             std::vector<const double*>& unprocessed, int& n)
{
    vectors.clear();
    unprocessed.clear();
    n = 0;
    int variables = 0;
    bool first = true;
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, count, values, block))
            return false;
        const int v = block->GetNumberOfCorrespondingVariables();
        if (!first && count != n)
            return CFactorBlocks::Fail("Vectors must have same number of data channels.");
        if (!first && v != variables)
            return CFactorBlocks::Fail("VAMAS blocks must have same number of corresponding variables.");
        n = count;
        variables = v;
        first = false;
    }
    if (irregular_check && file.GetExperiment().GetScanMode() == 1) {
        for (int index : blocks)
            if (file.GetBlock(index)->GetAbscissaVariableIndex() != variables - 1)
                return false;
        --variables;
    }
    if (n <= 0 || variables <= 0)
        return false;
    if (first_variable)
        variables = 1;
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return CFactorBlocks::Fail(kGatherError);
        block->SaveOriginalData();
    }
    for (int v = 0; v < variables; ++v) {
        for (int index : blocks) {
            CVamasBlock* block = file.GetBlock(index);
            if (block == nullptr)
                return CFactorBlocks::Fail(kGatherError);
            int count = 0;
            double* values = nullptr;
            // Every variable of a block has its point count; anything else
            // would be read past its end.
            if (!block->GetOrdinateArray(v, count, values) || values == nullptr || count != n)
                return CFactorBlocks::Fail(kGatherError);
            int o_count = 0;
            const double* original = nullptr;
            if (!static_cast<const CVamasBlock*>(block)->GetOriginalOrdinateArray(v, o_count, original) ||
                o_count != n)
                original = nullptr;
            vectors.push_back(values);
            unprocessed.push_back(original);
        }
    }
    return true;
}

int CFactorOrdering::OrderingProcess(CVamasFile& file, const std::vector<int>& blocks, int type, int factors,
                                     int kept, int use_engine)
{
    std::vector<double*> vectors;
    std::vector<const double*> unprocessed;
    int n = 0;
    if (blocks.empty() || !Gather(file, blocks, true, false, vectors, unprocessed, n))
        return 0;
    // Factor images of the scores are made by the image pages; the scores
    // stay in Process() for them.
    return m_process.Run(vectors, unprocessed, n, type, factors, kept, use_engine != 0,
                         COrderingProcess::Variant::Full, m_kept);
}

int CFactorOrdering::OrderingProcessFirstVariable(CVamasFile& file, const std::vector<int>& blocks, int type,
                                                  int factors, int kept)
{
    std::vector<double*> vectors;
    std::vector<const double*> unprocessed;
    int n = 0;
    if (blocks.size() < 2 || !Gather(file, blocks, false, true, vectors, unprocessed, n))
        return 0;
    return m_process.Run(vectors, unprocessed, n, type, factors, kept, false,
                         COrderingProcess::Variant::FirstVariable, m_kept);
}

int CFactorOrdering::OrderingProcessBasic(CVamasFile& file, const std::vector<int>& blocks, int type, int factors,
                                          int kept)
{
    std::vector<double*> vectors;
    std::vector<const double*> unprocessed;
    int n = 0;
    if (blocks.empty() || !Gather(file, blocks, false, false, vectors, unprocessed, n))
        return 0;
    return m_process.Run(vectors, unprocessed, n, type, factors, kept, false, COrderingProcess::Variant::Basic,
                         m_kept);
}

int CFactorOrdering::OrderingProcessOrthoSort(CVamasFile& file, const std::vector<int>& blocks, int type,
                                              int factors, int rebuild)
{
    std::vector<double*> vectors;
    std::vector<const double*> unprocessed;
    int n = 0;
    if (blocks.empty() || !Gather(file, blocks, false, false, vectors, unprocessed, n))
        return 0;
    return m_process.RunOrthoSort(vectors, unprocessed, n, type, factors, rebuild);
}
