// Ordering processes on a block list of one VAMAS file: every corresponding
// variable of every listed block is one data vector (variable-major: the
// vector of variable v of the k-th block is v x B + k). The checks, the
// saving of each block's data and the gathering are shared; the numerics
// are COrderingProcess's. One object serves one command, so that the factor
// set kept by one pass can weight a later pass. On FALSE the caller
// restores every listed block. The scores of an ordering process that
// writes factor copies become abstract-factor images in a new document.
// Why a list cannot be used is told through the reporter handed in.
#pragma once

#include "multivariate/FactorVectors.h"
#include "multivariate/OrderingProcess.h"

#include <vector>

class CVamasFile;
namespace images {
class IImageDocuments;
}
namespace qx {
class IReporter;
}

class CFactorOrdering {
public:
    // `documents` opens the abstract-factor images; none: no images.
    explicit CFactorOrdering(qx::IReporter& reporter, images::IImageDocuments* documents = nullptr)
        : m_reporter(reporter), m_documents(documents)
    {
    }
    virtual ~CFactorOrdering() = default;

    // All corresponding variables (an irregular scan's abscissa variable,
    // which must be the last, left out); NIPALS or, with `use_engine`, the
    // iterative SVD engine.
    int OrderingProcess(CVamasFile& file, const std::vector<int>& blocks, int type, int factors, int kept,
                        int use_engine);
    // Corresponding variable 0 only, at least two blocks.
    int OrderingProcessFirstVariable(CVamasFile& file, const std::vector<int>& blocks, int type, int factors,
                                     int kept);
    // Types 1, 2 and 3 only, no kept set.
    int OrderingProcessBasic(CVamasFile& file, const std::vector<int>& blocks, int type, int factors, int kept);
    // The sliding orthogonal sort.
    int OrderingProcessOrthoSort(CVamasFile& file, const std::vector<int>& blocks, int type, int factors,
                                 int rebuild);

    const CFactorVectors& KeptSet() const { return m_kept; }
    const COrderingProcess& Process() const { return m_process; }

private:
    qx::IReporter& m_reporter;
    images::IImageDocuments* m_documents;
    CFactorVectors m_kept;
    COrderingProcess m_process;
};
