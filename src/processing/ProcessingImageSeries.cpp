/*
 * Tests whether a list of blocks forms an evenly stepped series of equal images. One pass requires
 * the same width, height and dwell time throughout and gathers the label values, which must then
 * lie on a line set by the first two. Fewer than three blocks are refused, since two labels fit a
 * line whatever their values.
 */
#include "processing/Processing.h"
#include "vamas/VamasBlock.h"

#include "vamas/VamasFile.h"

#include <cmath>

bool CProcessing::IsRegularImageSeries(const CVamasFile* file, const std::vector<int>& blocks)
{
    if (file == nullptr || blocks.size() < 3)
        return false;
    const int mode = file->GetExperiment().GetExperimentMode();
    if (mode != 0 && mode != 2)
        return false;
    int w0 = 0;
    int h0 = 0;
    double dwell0 = 0.0;
    std::vector<double> labels;
    labels.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CVamasBlock* block = file->GetBlock(blocks[i]);
        int w = 0;
        int h = 0;
        double label = 0.0;
        if (block == nullptr || !block->GetImageDimensions(w, h))
            return false;
        file->GetBlockLabelVariableValue(blocks[i], &label);
        double dwell = 1.0;
        block->GetTotalDwellTime(dwell);
        if (i == 0) {
            w0 = w;
            h0 = h;
            dwell0 = dwell;
        } else if (w != w0 || h != h0 || dwell != dwell0) {
            return false;
        }
        labels.push_back(label);
    }
    const double step = labels[1] - labels[0];
    if (!(std::fabs(step) >= 1e-6))
        return false;
    // Labels are compared with the line from the first one, so small errors cannot add up: 0, 2,
    // 4.001 passes, as the tolerance is 0.002.
    for (std::size_t i = 2; i < labels.size(); ++i) {
        const double expected = labels[0] + static_cast<double>(i) * step;
        if (!(std::fabs(labels[i] - expected) <= 0.001 * std::fabs(step)))
            return false;
    }
    return w0 >= 1 && h0 >= 1 && dwell0 >= 1e-200;
}
