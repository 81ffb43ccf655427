/*
 * Runs factor analyses on blocks of a file and records each successful run as a history line on
 * those blocks. A signed code selects the variant, and the text built from it both drives the PCA
 * call and becomes the history line. The iterative SVD takes its schedule from the factor setting
 * but its factor count from the scan setting, then reports iterations and elapsed time. A failed
 * calculation returns before any history line is added here.
 */
#include "factor/ImageFactorAnalysis.h"

#include "factor/FactorAnalysis.h"
#include "factor/FactorCommands.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"


namespace images {

std::string FactorAnalysisText(int code, const CFactorSettings& settings)
{
    // ~code turns -1 into 0, -2 into 1 and -1001 into 1000, so a negative code can also name
    // variant 0.
    const int variant = code < 0 ? ~code : code;
    if (variant == 1000)
        return qx::Format("PCA data TEST CODE %d", settings.scans);
    if (code >= 0)
        return qx::Format("PCA data ORTHOSORT %d %d %d", code, settings.scans, settings.factors);
    return qx::Format("PCA data NIPALS %d %d %d", variant, settings.scans, settings.factors) +
           (settings.use_svd ? " SVD" : " NPL");
}

bool FactorAnalyseBlocks(qx::IReporter& reporter, CVamasFile* file, const std::vector<int>& blocks, int code,
                         const CFactorSettings& settings, IImageDocuments* documents)
{
    if (file == nullptr || blocks.empty())
        return false;
    const std::string text = FactorAnalysisText(code, settings);
    // CalculatePCA gets a copy, so the history line keeps the text as built whatever the call does
    // to its argument.
    std::string work = text;
    if (!CFactorCommands::CalculatePCA(reporter, work, file, blocks, documents))
        return false;
    for (int index : blocks)
        if (CVamasBlock* block = file->GetBlock(index))
            block->InsertHistoryEntry(-1, text);
    return true;
}

CSweepSchedule QuickSVDSchedule(const CFactorSettings& settings)
{
    const int scans = settings.scans;
    CSweepSchedule s;
    switch (settings.factors) {
    case 2: s = {1, 4, 'q'}; break;
    case 3: s = {5, 5, 'q'}; break;
    case 4: s = {9, 4, 'q'}; break;
    case 5: s = {11, 4, 'V'}; break;
    case 6: s = {12, 4, 'S'}; break;
    case 7: s = {13, 3, 'R'}; break;
    case 8: s = {14, scans, 'C'}; break;
    case 9: s = {15, scans, 'I'}; break;
    case 10: s = {16, scans, 'T'}; break;
    case 11: s = {18, scans, 'H'}; break;
    case 12: s = {19, scans, 'A'}; break;
    case 13: s = {20, scans, 'B'}; break;
    case 14: s = {21, scans, 'D'}; break;
    case 15: s = {2, 2, 'Z'}; break;
    case 16: s = {7, 3, 'Y'}; break;
    default: s = {4, 3, 'q'}; break;
    }
    // Only the schedule and the letter are overridden. The block size chosen above stays, so 7
    // factors without SVD give schedule 4, size 3 and a blank letter.
    if (!settings.use_svd) {
        s.schedule = 4;
        s.letter = ' ';
    }
    return s;
}

bool QuickSVDSort(qx::IReporter& reporter, CVamasFile* file, const std::vector<int>& blocks,
                  const CFactorSettings& settings)
{
    if (file == nullptr)
        return false;
    const CVamasExp& exp = file->GetExperiment();
    if (exp.GetExperimentMode() != 2 && exp.GetScanMode() == 1)
        return false;
    if (blocks.size() < 2)
        return false;
    const CSweepSchedule s = QuickSVDSchedule(settings);
    const long long start = NowSeconds();
    int iterations = 0;
    if (!CFactorAnalysis(reporter).IterativeSVD(*file, blocks, s.schedule, settings.scans, iterations))
        return false;
    const int elapsed = static_cast<int>(NowSeconds() - start);
    // Both times cover the whole run and are not parts to be added: 130 seconds prints 2 minutes
    // and 130 seconds.
    const std::string line = qx::Format("iSVD %dx%d%c Iter = %d [%d Total Mins] [%d Total Secs]", s.block_size,
                                        s.block_size, s.letter, iterations, elapsed / 60, elapsed);
    for (int index : blocks)
        file->GetBlock(index)->InsertHistoryEntry(-1, line);
    return true;
}

}  // namespace images
