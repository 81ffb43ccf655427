// Spectra for the tests of the image pages and the view's image conversions.
#pragma once

#include "vamas/VamasFile.h"

#include <memory>

namespace images_ui_test {

// Spectra of `points` channels: block b holds b + k + 1 at channel k in every
// one of its `variables` variables.
inline std::unique_ptr<CVamasFile> Spectra(int count, int points, int variables = 1)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(count);
    for (int b = 0; b < count; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        block.SetNumberOfCorrespondingVariables(variables);
        block.AllocateOrdinates(points);
        block.SetAbscissaStart(100.0);
        block.SetAbscissaIncrement(0.5);
        for (int v = 0; v < variables; ++v) {
            double* y = nullptr;
            int n = 0;
            block.GetOrdinateArray(v, n, y);
            for (int k = 0; k < n; ++k)
                y[k] = b + k + 1 + 100.0 * v;
        }
    }
    return file;
}

}  // namespace images_ui_test
