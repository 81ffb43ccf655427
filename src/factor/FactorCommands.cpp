#include "factor/FactorCommands.h"

#include "factor/FactorAnalysis.h"
#include "factor/FactorOrdering.h"
#include "factor/SpectrumCentring.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cstdlib>

void CFactorCommands::RestoreBlocks(CVamasFile& file, const std::vector<int>& blocks)
{
    for (int index : blocks)
        if (CVamasBlock* block = file.GetBlock(index))
            block->RestoreOriginalData();
}

int CFactorCommands::CalculatePCA(std::string& text, CVamasFile* file, const std::vector<int>& blocks)
{
    if (file == nullptr)
        return 0;
    const std::string work = qx::TrimLeft(text);
    const char* w = work.c_str();
    const auto finish = [&](int ok) {
        if (!ok)
            RestoreBlocks(*file, blocks);
        return ok ? 1 : 0;
    };
    if (qx::StartsWith(work, "PCA")) {
        int a = 0, b = 0, c = 0, d = 0;
        if (qx::Scan(w, "PCA %d %d ", &a, &b) == 2) {
            const int unit = qx::Contains(work, "Unit AF") ? 1 : 0;
            return finish(CFactorAnalysis::PCAFromRegions(*file, blocks, a, b, unit));
        }
        if (qx::StartsWith(work, "PCA Image")) {
            if (qx::Scan(w, "PCA Image %d %d ", &a, &b) < 2)
                return 0;
            return finish(CFactorAnalysis::PCAImage(*file, blocks, a, b));
        }
        if (qx::StartsWith(work, "PCA Vector")) {
            if (qx::Scan(w, "PCA Vector %d %d ", &a, &b) < 2)
                return 0;
            const int coefficients = b < 0 ? 1 : 0;
            if (blocks.size() < 2)
                return 1;
            if (blocks.size() == 2)
                return finish(CFactorAnalysis::RotateDataPair(*file, blocks, a));
            return finish(CFactorAnalysis::RotateDataVectors(*file, blocks, a, std::abs(b), coefficients));
        }
        if (qx::StartsWith(work, "PCA Eigenanalysis")) {
            if (qx::Scan(w, "PCA Eigenanalysis %d %d %d %d", &a, &b, &c, &d) < 4)
                return 0;
            if (blocks.size() < 2)
                return 1;
            const int coefficients = b < 0 ? 1 : 0;
            int passes = 0;
            int sweeps = c != 0 ? -1 : 0;
            const int found = CFactorAnalysis::PCAEigenanalysis(*file, blocks, passes, sweeps, std::abs(b),
                                                                coefficients, a == 2 ? 1 : 0, d);
            text = c != 0 ? qx::Format("PCA Eigenanalysis NIPALS Iter = %d  Factors = %d ", passes, found)
                          : qx::Format("PCA Eigenanalysis iSVD Iter = %d Factors = %d ", sweeps, found);
            return finish(found);
        }
        if (qx::StartsWith(work, "PCA data ORTHOSORT")) {
            if (qx::Scan(w, "PCA data ORTHOSORT %d %d %d ", &a, &b, &c) < 3)
                return 0;
            CFactorOrdering ordering;
            return finish(ordering.OrderingProcessOrthoSort(*file, blocks, a, b, c));
        }
        if (qx::StartsWith(work, "PCA CV=0 NIPALS")) {
            if (qx::Scan(w, "PCA CV=0 NIPALS %d %d %d ", &a, &b, &c) < 3)
                return 1;
            CFactorOrdering ordering;
            return finish(ordering.OrderingProcessFirstVariable(*file, blocks, a, b, c));
        }
        if (qx::StartsWith(work, "PCA data NIPALS")) {
            if (qx::Scan(w, "PCA data NIPALS %d %d %d ", &a, &b, &c) < 3)
                return 0;
            const int engine = work.find("SVD", 1) != std::string::npos ? 1 : 0;
            // Types 12 to 14 weight a second pass, from restored data, by the
            // factors the first pass kept.
            CFactorOrdering ordering;
            int first[3] = {a, b, c};
            int second[3] = {-1, 0, 0};
            if (a == 12) {
                first[0] = 3;
                second[0] = 12, second[1] = b, second[2] = c;
            } else if (a == 13) {
                first[0] = 1, first[2] = b;
                second[0] = 12, second[1] = c, second[2] = c;
            } else if (a == 14) {
                first[0] = 1, first[2] = b;
                second[0] = 14, second[1] = c, second[2] = b;
            }
            if (!ordering.OrderingProcess(*file, blocks, first[0], first[1], first[2], engine))
                return finish(0);
            if (second[0] < 0)
                return 1;
            RestoreBlocks(*file, blocks);
            return finish(ordering.OrderingProcess(*file, blocks, second[0], second[1], second[2], engine));
        }
        // Rotations and subspace passes are not served by this dispatcher.
        return 0;
    }
    if (qx::StartsWith(work, "Centre Data") || qx::StartsWith(work, "Mean Centre") ||
        qx::StartsWith(work, "divsqrt"))
        return finish(CSpectrumCentring::RunCommand(*file, blocks, work));
    if (qx::StartsWith(work, "calc") || qx::StartsWith(work, "Transmission Raw Data"))
        return 0;
    return 1;
}
