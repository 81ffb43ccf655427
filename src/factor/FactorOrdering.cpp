/*
 * Runs the ordering numerics on a block list through four entry points. Each has
 * CFactorBlocks::GatherVariables collect the data vectors and their unprocessed counterparts,
 * returns 0 when that fails, and otherwise passes them to the shared m_process. The three that
 * call Run also hand it m_kept, which outlives the call, so the order of passes on one object
 * matters. Only the full process goes on to make images.
 */
#include "factor/FactorOrdering.h"

#include "factor/FactorBlocks.h"
#include "factor/FactorImages.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

int CFactorOrdering::OrderingProcess(CVamasFile& file, const std::vector<int>& blocks, int type, int factors,
                                     int kept, int use_engine)
{
    std::vector<double*> vectors;
    std::vector<const double*> unprocessed;
    int n = 0;
    if (blocks.empty() ||
        !CFactorBlocks::GatherVariables(m_reporter, file, blocks, true, false, vectors, unprocessed, n))
        return 0;
    if (!m_process.Run(vectors, unprocessed, n, type, factors, kept, use_engine != 0,
                       COrderingProcess::Variant::Full, m_kept))
        return 0;
    // The scores of each factor over (variable x block) as an image, where
    // the grid allows one; the ordering has succeeded whatever comes of it.
    const int count = static_cast<int>(vectors.size());
    const int listed = static_cast<int>(blocks.size());
    const std::vector<double>& scores = m_process.Scores();
    // The number of variables per block, count / listed, becomes the image rows: 20 blocks of 15
    // variables make 300 vectors, so 900 scores give 3 images of 15 x 20. The v x B + k order of
    // the vectors is the layout the image code reads. One variable per block would give a single
    // row, which that code refuses.
    if (COrderingProcess::CopiesFactors(type, COrderingProcess::Variant::Full) && !scores.empty() &&
        count % listed == 0)
        CFactorImages::CreateAbstractFactorImages(file, scores.data(), static_cast<int>(scores.size()) / count,
                                                  count, count / listed, listed, m_documents);
    return 1;
}

int CFactorOrdering::OrderingProcessFirstVariable(CVamasFile& file, const std::vector<int>& blocks, int type,
                                                  int factors, int kept)
{
    std::vector<double*> vectors;
    std::vector<const double*> unprocessed;
    int n = 0;
    // This entry alone asks for two blocks and sets the second of the two gathering flags.
    if (blocks.size() < 2 ||
        !CFactorBlocks::GatherVariables(m_reporter, file, blocks, false, true, vectors, unprocessed, n))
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
    if (blocks.empty() ||
        !CFactorBlocks::GatherVariables(m_reporter, file, blocks, false, false, vectors, unprocessed, n))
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
    if (blocks.empty() ||
        !CFactorBlocks::GatherVariables(m_reporter, file, blocks, false, false, vectors, unprocessed, n))
        return 0;
    // m_kept is not passed, so a set kept by an earlier pass stays as it was.
    return m_process.RunOrthoSort(vectors, unprocessed, n, type, factors, rebuild);
}
