/*
 * Builds a synthetic file of five-peak spectra on a pixel grid and opens it as a document.
 * TestSpectrumValue is a pure function that gives the noise-free value of one pixel at one
 * abscissa. BuildTestImageSpectra samples it for every pixel of six sets and adds random noise to
 * the sets after the first. CreateTestImageSpectra holds a lock while the file is built, because
 * all calls draw from one generator, and then passes ownership of the finished file to the
 * document list.
 */
#include "images/ImageTestSpectra.h"

#include "multivariate/Random.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <cmath>
#include <mutex>

namespace images {

double TestSpectrumValue(int k, int j, double x, double gain, double offset)
{
    // 15.71 is about 5 pi, so the sines and cosines run through about two and a half periods
    // across the 96 pixels of each direction.
    const double tk = 15.71 * k / 96.0;
    const double tj = 15.71 * j / 96.0;
    // In each height the swings add up to no more than the constant term, so no peak turns
    // negative: the first is at least 80 - 40 - 40 = 0, the second at least 70 - 35 - 20 = 15.
    const double heights[5] = {
        80 + 40 * std::sin(tk) + 40 * std::sin(tj),  70 + 35 * std::sin(tk) + 20 * std::cos(tj),
        60 + 20 * std::cos(tk) + 30 * std::sin(tj),  200 + 70 * std::cos(tk) + 60 * std::cos(0.7855 + tj),
        80 + 10 * std::cos(tk) + 60 * std::cos(tj)};
    // With 100 points this is 17, which puts the centres at 17, 14.3, 11.3, 7.48 and 3.7, all
    // inside the sampled range of 0 to 19.8.
    const double c1 = kTestSpectrumPoints * 0.2 - 5 + 2;
    const double centres[5] = {c1, c1 - 2.7, c1 - 5.7, c1 - 9.52, c1 - 13.3};
    double sum = 0.0;
    for (int p = 0; p < 5; ++p)
        sum += heights[p] * std::exp(-(x - centres[p]) * (x - centres[p]));
    return gain * sum + offset;
}

std::unique_ptr<CVamasFile> BuildTestImageSpectra(CRandom& random)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetExperimentalVariable("Pixel", kUnitsDimensionless);
    if (!file->SetNumberOfBlocks(6 * kTestImageSide))
        return nullptr;
    // Sets 0 and 1 both use these starting levels, so set 1 is the noisy counterpart of set 0.
    // Each later set doubles them, up to gain 1.6, offset 320 and time 8 in set 5.
    double gain = 0.1;
    double offset = 20.0;
    double time = 0.5;
    for (int s = 0; s < 6; ++s) {
        for (int j = 0; j < kTestImageSide; ++j) {
            CVamasBlock& block = *file->GetBlock(kTestImageSide * s + j);
            block.SetNumberOfExperimentalVariables(1);
            block.SetExperimentalVariableValueAt(0, j);
            block.SetBlockIdentifier(qx::Format("%d", j));
            block.SetNumberOfCorrespondingVariables(kTestImageSide);
            for (int k = 0; k < kTestImageSide; ++k)
                block.SetCorrespondingVariable(k, "counts", kUnitsDimensionless);
            block.SetTechnique(12);
            block.SetAnalyserMode(0);
            block.AllocateOrdinates(kTestSpectrumPoints);
            block.SetAbscissaStart(0.0);
            block.SetAbscissaIncrement(0.2);
            block.SetAbscissaLabel("Kinetic Energy");
            block.SetAnalysisSourceLabel("Al");
            block.SetSourceEnergy(0.0);
            block.SetSpeciesLabel("Dset");
            block.SetTransitionLabel(s == 0 ? qx::Format(" Pure %d", 0) : qx::Format(" Noise %d", s));
            block.SetSignalCollectionTime(time);
            block.SetNumberOfScans(1);
            for (int k = 0; k < kTestImageSide; ++k) {
                int count = 0;
                double* y = nullptr;
                // The length check keeps the loop below from writing past the array; the
                // unfinished file is released on return.
                if (!block.GetOrdinateArray(k, count, y) || count != kTestSpectrumPoints)
                    return nullptr;
                for (int l = 0; l < kTestSpectrumPoints; ++l) {
                    double v = TestSpectrumValue(k, j, 0.2 * l, gain, offset);
                    // The deviate is scaled by the square root of the value, so doubling the
                    // counts raises the noise by a factor of only about 1.4 and later sets look
                    // smoother.
                    if (s > 0)
                        v += std::sqrt(std::fabs(v)) * random.GaussianDeviate(0);
                    y[l] = v;
                }
            }
        }
        if (s > 0) {
            gain *= 2.0;
            offset *= 2.0;
            time *= 2.0;
        }
    }
    return file;
}

int CreateTestImageSpectra(IImageDocuments* documents)
{
    if (documents == nullptr)
        return 0;
    // One generator for the run of the program, shared by every call.
    static std::mutex lock;
    static CRandom random;
    std::unique_ptr<CVamasFile> file;
    {
        // The lock covers the whole build, so two threads cannot mix their draws from the
        // generator. Opening the document happens outside it.
        std::lock_guard<std::mutex> guard(lock);
        file = BuildTestImageSpectra(random);
    }
    if (!file)
        return 0;
    file->BuildSpectralRegionList();
    file->SetPath("Test Data");
    file->RenumberBlocks();
    return documents->OpenNewDocument(std::move(file), "Test Data") ? 1 : 0;
}

}  // namespace images
