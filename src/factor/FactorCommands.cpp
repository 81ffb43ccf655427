/*
 * Turns one command text into a factor analysis, ordering, centring or calculator run over a list
 * of blocks. CalculatePCA picks the operation by the text's prefix, reads its numbers with Scan
 * and hands the work to the analysis classes. Most results pass through `finish`, which puts the
 * saved data back on failure, while the calculator branches return directly and so skip that step.
 * Several branches also overwrite the caller's text with a report of iterations and factors.
 */
#include "factor/FactorCommands.h"

#include "factor/FactorAnalysis.h"
#include "factor/FactorOrdering.h"
#include "factor/SpectrumCentring.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cstdlib>
#include <ctime>

// An index without a block is skipped, so the rest of the list is still restored.
void CFactorCommands::RestoreBlocks(CVamasFile& file, const std::vector<int>& blocks)
{
    for (int index : blocks)
        if (CVamasBlock* block = file.GetBlock(index))
            block->RestoreOriginalData();
}

int CFactorCommands::CalculatePCA(qx::IReporter& reporter, std::string& text, CVamasFile* file,
                                  const std::vector<int>& blocks, images::IImageDocuments* documents,
                                  CVamasBlock* reference)
{
    if (file == nullptr)
        return 0;
    // The branches parse this trimmed copy, so `text` can be replaced by a report while `w` stays
    // valid; `work` itself must not change after the next line.
    const std::string work = qx::TrimLeft(text);
    const char* w = work.c_str();
    CFactorAnalysis analysis(reporter);
    // Reduces any non-zero result, such as a factor count, to 1; zero restores the listed blocks
    // first.
    const auto finish = [&](int ok) {
        if (!ok)
            RestoreBlocks(*file, blocks);
        return ok ? 1 : 0;
    };
    // The group rotations report their schedule, pivots, sweeps and whole
    // seconds in place of the text.
    const auto timed = [&](int four, int pivots, auto run) {
        int sweeps = 0;
        const std::time_t t0 = std::time(nullptr);
        if (!run(sweeps))
            return finish(0);
        const int seconds = static_cast<int>(std::time(nullptr) - t0);
        // A zero first number selects the 3x3 wording: with 0 and 5 given, the report begins "PCA
        // 3x3 0 Factors = 5 3x3 Iterations = ".
        text = four != 0 ? qx::Format("PCA 4x4 %d Factors = %d 4x4 Iterations = %d [%d Secs]", four, pivots, sweeps,
                                      seconds)
                         : qx::Format("PCA 3x3 %d Factors = %d 3x3 Iterations = %d [%d Secs]", four, pivots, sweeps,
                                      seconds);
        return 1;
    };
    if (qx::StartsWith(work, "PCA")) {
        int a = 0, b = 0, c = 0, d = 0;
        // Only a text with two whole numbers right after "PCA" is taken here. "PCA 2x2 1 5" yields
        // just the 2, since the scan stops at the x, and so falls through to its own branch below.
        if (qx::Scan(w, "PCA %d %d ", &a, &b) == 2) {
            const int unit = qx::Contains(work, "Unit AF") ? 1 : 0;
            return finish(analysis.PCAFromRegions(*file, blocks, a, b, unit));
        }
        if (qx::StartsWith(work, "PCA Image")) {
            if (qx::Scan(w, "PCA Image %d %d ", &a, &b) < 2)
                return 0;
            return finish(analysis.PCAImage(*file, blocks, a, b));
        }
        if (qx::StartsWith(work, "PCA Vector")) {
            if (qx::Scan(w, "PCA Vector %d %d ", &a, &b) < 2)
                return 0;
            // The sign of the second number is a flag: -3 means a count of 3 with coefficients
            // switched on.
            const int coefficients = b < 0 ? 1 : 0;
            if (blocks.size() < 2)
                return 1;
            // Exactly two blocks take the pair rotation, which receives neither the count nor the
            // coefficients flag.
            if (blocks.size() == 2)
                return finish(analysis.RotateDataPair(*file, blocks, a));
            return finish(analysis.RotateDataVectors(*file, blocks, a, std::abs(b), coefficients));
        }
        if (qx::StartsWith(work, "PCA Eigenanalysis")) {
            if (qx::Scan(w, "PCA Eigenanalysis %d %d %d %d", &a, &b, &c, &d) < 4)
                return 0;
            if (blocks.size() < 2)
                return 1;
            const int coefficients = b < 0 ? 1 : 0;
            int passes = 0;
            // The third number picks the method: non-zero passes -1 in through `sweeps` and the
            // report quotes `passes`; zero passes 0 and the report quotes `sweeps`.
            int sweeps = c != 0 ? -1 : 0;
            const int found = analysis.PCAEigenanalysis(*file, blocks, passes, sweeps, std::abs(b), coefficients,
                                                        a == 2 ? 1 : 0, d);
            // The report is written before the result is judged, so a run that finds nothing still
            // replaces the text, with "Factors = 0", and then has its blocks restored.
            text = c != 0 ? qx::Format("PCA Eigenanalysis NIPALS Iter = %d  Factors = %d ", passes, found)
                          : qx::Format("PCA Eigenanalysis iSVD Iter = %d Factors = %d ", sweeps, found);
            return finish(found);
        }
        if (qx::StartsWith(work, "PCA Order")) {
            if (qx::Scan(w, "PCA Order %d %d ", &a, &b) < 2)
                return 0;
            return finish(analysis.PCAOrder(*file, blocks, a));
        }
        if (qx::StartsWith(work, "PCA 2x2")) {
            if (qx::Scan(w, "PCA 2x2 %d %d ", &a, &b) < 2)
                return 0;
            return timed(a, b, [&](int& sweeps) { return analysis.PCAGroupRotation(*file, blocks, a, b, sweeps); });
        }
        if (qx::StartsWith(work, "PCA data TEST CODE")) {
            if (qx::Scan(w, "PCA data TEST CODE %d ", &a) == 1)
                analysis.SummedGramSchmidt(*file, blocks, a);
            return 1;
        }
        if (qx::StartsWith(work, "PCA data ORTHOSORT")) {
            if (qx::Scan(w, "PCA data ORTHOSORT %d %d %d ", &a, &b, &c) < 3)
                return 0;
            CFactorOrdering ordering(reporter, documents);
            return finish(ordering.OrderingProcessOrthoSort(*file, blocks, a, b, c));
        }
        if (qx::StartsWith(work, "PCA CV=0 NIPALS")) {
            if (qx::Scan(w, "PCA CV=0 NIPALS %d %d %d ", &a, &b, &c) < 3)
                return 1;
            CFactorOrdering ordering(reporter, documents);
            return finish(ordering.OrderingProcessFirstVariable(*file, blocks, a, b, c));
        }
        if (qx::StartsWith(work, "PCA data NIPALS")) {
            if (qx::Scan(w, "PCA data NIPALS %d %d %d ", &a, &b, &c) < 3)
                return 0;
            const int engine = work.find("SVD", 1) != std::string::npos ? 1 : 0;
            // Types 12 to 14 weight a second pass, from restored data, by the
            // factors the first pass kept.
            CFactorOrdering ordering(reporter, documents);
            // Each triple is type, then two numbers. From 12, 5, 3 come the passes (3, 5, 3) and
            // (12, 5, 3); from 13, 5, 3 come (1, 5, 5) and (12, 3, 3); from 14, 5, 3 come (1, 5,
            // 5) and (14, 3, 5). Any other type runs once as given.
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
            // A second type still at -1 means a single pass, whose result stays in the blocks.
            if (second[0] < 0)
                return 1;
            // The second pass must start from the unprocessed data, not from what the first one
            // wrote; if it fails, `finish` restores once more.
            RestoreBlocks(*file, blocks);
            return finish(ordering.OrderingProcess(*file, blocks, second[0], second[1], second[2], engine));
        }
        if (qx::StartsWith(work, "PCA data 2x2")) {
            if (qx::Scan(w, "PCA data 2x2 %d %d ", &a, &b) < 2)
                return 0;
            return timed(a, b, [&](int& sweeps) { return analysis.PCADataGroupRotation(*file, blocks, a, b, sweeps); });
        }
        if (qx::StartsWith(work, "PCA full 2x2")) {
            if (qx::Scan(w, "PCA full 2x2 %d %d ", &a, &b) < 2)
                return 0;
            // The second argument is fixed at 1 and the report carries no time, so this branch
            // does not go through `timed`.
            int sweeps = 0;
            if (!analysis.PCAGroupRotation(*file, blocks, a, 1, sweeps))
                return finish(0);
            text = qx::Format("PCA full 3x3 %d %d ", a, sweeps);
            return 1;
        }
        // No operation has run at this point, so there is nothing to restore.
        return 0;
    }
    if (qx::StartsWith(work, "Centre Data") || qx::StartsWith(work, "Mean Centre") ||
        qx::StartsWith(work, "divsqrt"))
        return finish(CSpectrumCentring(reporter).RunCommand(*file, blocks, work));
    // The two scale texts must be tested before the bare "calc", which is a prefix of both and
    // would send them to the block arithmetic.
    if (qx::StartsWith(work, "calc scale"))
        return RunScale(work, *file, blocks, false);
    if (qx::StartsWith(work, "calc areascale"))
        return RunScale(work, *file, blocks, true);
    if (qx::StartsWith(work, "calc"))
        return RunBlockArithmetic(text, work, *file, blocks, reference);
    if (qx::StartsWith(work, "Transmission Raw Data"))
        return RunTransmission(*file, blocks, reference);
    return 1;
}
