/*
 * Sorts the pixel spectra of a row-by-row file into new blocks by class label and passes the
 * result to DeliverResult. After checking that labels, size and block count agree, it builds one
 * block per class from 0 to the highest label. A class with pixels gets their spectra, and its
 * block is laid out when the first of them is met; a class without pixels gets a marked
 * placeholder. A failed copy of a pixel spectrum abandons the whole result, so no partial document
 * is delivered.
 */
#include "images/PixelSpectraByColour.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

namespace images {

namespace {

// Copies `count` values of variable `from_variable` of `from` into variable
// `to_variable` of `to`, up to the shorter of the two.
bool CopyVariable(const CVamasBlock& from, int from_variable, CVamasBlock& to, int to_variable)
{
    // Both arrays must exist, or nothing is written. The copy stops at the shorter length, so rows
    // of unequal length cannot run past either buffer.
    int n = 0;
    const double* in = nullptr;
    int m = 0;
    double* out = nullptr;
    if (!from.GetOrdinateArray(from_variable, n, in) || in == nullptr || !to.GetOrdinateArray(to_variable, m, out) ||
        out == nullptr)
        return false;
    std::copy(in, in + std::min(n, m), out);
    return true;
}

// The last variable of `block` as the abscissa, filled from `from`'s.
void AddAbscissaVariable(const CVamasBlock& from, CVamasBlock& block, int index)
{
    // The variable at index must already exist and be allocated, so callers set the variable count
    // and call AllocateOrdinates first. The flag and index set here replace the 0 that callers
    // store beforehand for blocks without an abscissa.
    block.SetCorrespondingVariable(index, "Kinetic Energy", kUnitsEV);
    CopyVariable(from, from.GetAbscissaVariableIndex(), block, index);
    block.SetAbscissaFromVariable(1);
    block.SetAbscissaVariableIndex(index);
}

}  // namespace

bool PixelSpectraByLUTColour(const CImageSource& source, const std::vector<int>& labels, int width, int height,
                             const std::string& description)
{
    // The product is formed in long long so that a large width and height cannot overflow int and
    // match by accident.
    if (source.file == nullptr || source.documents == nullptr || width <= 0 || height <= 0 ||
        static_cast<long long>(labels.size()) != static_cast<long long>(width) * height)
        return false;
    const CVamasFile& file = *source.file;
    // Block y is read as image row y, which is why the block count has to equal the height.
    if (file.GetExperiment().GetExperimentMode() == 2 || file.GetNumberOfBlocks() < 1 ||
        file.GetNumberOfBlocks() != height)
        return false;
    // Labels {-1, 0, 2, 2} give 2 + 1 = 3 classes, with class 1 left empty; labels that are all -1
    // give 0 and end the call.
    const int classes = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
    if (classes <= 0 || classes > CVamasFile::kMaxBlocks)
        return false;
    auto result = NewResultFile(file, classes);
    if (!result)
        return false;
    result->GetExperiment().SetScanMode(file.GetExperiment().GetScanMode());
    result->GetExperiment().SetExperimentalVariable("LUT Index", kUnitsDimensionless);
    auto label = [&](int x, int y) { return labels[static_cast<std::size_t>(y) * width + x]; };
    for (int k = 0; k < classes; ++k) {
        CVamasBlock& block = *result->GetBlock(k);
        const long long count = std::count(labels.begin(), labels.end(), k);
        if (count > 0) {
            int j = 0;
            // Columns form the outer loop, so a class covering a 2 x 2 image stores its pixels as
            // (0,0), (0,1), (1,0), (1,1).
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y) {
                    if (label(x, y) != k)
                        continue;
                    const CVamasBlock* row = file.GetBlock(y);
                    int points = 0;
                    const double* values = nullptr;
                    if (row == nullptr || !row->GetOrdinateArray(x, points, values) || values == nullptr)
                        return false;
                    // The first pixel found fixes the header, point count and abscissa of the
                    // whole class block; later pixels fill further variables.
                    if (j == 0) {
                        const bool abscissa = row->HasAbscissaVariable() != 0;
                        block.CopyHeaderFrom(*row, file.GetExperiment(), 1, 0, 0, 0);
                        block.SetTransitionLabel(qx::Format("%d", k));
                        block.SetSampleIdentifier(qx::Format("LUT %d", k) + row->GetSampleIdentifier());
                        // With 5 pixels and an abscissa there are 6 variables: spectra at 0 to 4
                        // and the abscissa at 5, which is the count itself.
                        block.SetNumberOfCorrespondingVariables(static_cast<int>(count) + (abscissa ? 1 : 0));
                        block.AllocateOrdinates(points);
                        block.SetActiveVariableIndex(0);
                        block.SetAbscissaFromVariable(0);
                        if (abscissa)
                            AddAbscissaVariable(*row, block, static_cast<int>(count));
                    }
                    block.SetCorrespondingVariable(j, qx::Format("%d , %d Intensity", x, y), kUnitsDimensionless);
                    if (!CopyVariable(*row, x, block, j))
                        return false;
                    ++j;
                }
            block.SetExperimentalVariableValue(0.0);
            block.AddCommentLine(
                qx::Format("Spectra for LUT index %d. VAMAS block contains %lld spectra.", k, count));
        } else {
            // An empty class keeps its block so that block k still stands for class k. It borrows
            // the active variable of block 0 as its values, labelled as no data.
            const CVamasBlock* first = file.GetBlock(0);
            if (first != nullptr) {
                int points = 0;
                const double* values = nullptr;
                if (!first->GetOrdinateArray(first->GetActiveVariableIndex(), points, values) || values == nullptr ||
                    points < 1)
                    return false;
                const bool abscissa = first->HasAbscissaVariable() != 0;
                block.CopyHeaderFrom(*first, file.GetExperiment(), 1, 0, 0, 0);
                block.SetNumberOfCorrespondingVariables(abscissa ? 2 : 1);
                block.AllocateOrdinates(points);
                block.SetActiveVariableIndex(0);
                block.SetAbscissaFromVariable(0);
                block.SetCorrespondingVariable(0, "No Data Found", kUnitsDimensionless);
                CopyVariable(*first, first->GetActiveVariableIndex(), block, 0);
                if (abscissa)
                    AddAbscissaVariable(*first, block, 1);
            }
            block.SetExperimentalVariableValue(0.0);
            block.AddCommentLine(qx::Format("Spectra for LUT index %d. VAMAS block contains NO spectra.", k));
        }
        block.AddCommentLine(description);
    }
    return DeliverResult(source, std::move(result), "_LUT_PIXEL_SPECTRA");
}

}  // namespace images
