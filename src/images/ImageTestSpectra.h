// Synthetic image of spectra for test data: 96 x 96 pixels, each a
// spectrum of 100 points of five Gaussian peaks whose heights vary smoothly
// over the grid; one set without noise, five with Poisson-like noise of
// growing count level.
#pragma once

#include "images/ImageFrame.h"

class CRandom;

namespace images {

constexpr int kTestImageSide = 96;
constexpr int kTestSpectrumPoints = 100;

// The noise-free value of pixel (k, j) at abscissa x with gain g, offset o.
double TestSpectrumValue(int k, int j, double x, double gain, double offset);

// 576 blocks: six sets of 96 rows (block 96 s + j), each row's 96 variables
// the spectra of its pixels; noise y + sqrt|y| z from `random`.
std::unique_ptr<CVamasFile> BuildTestImageSpectra(CRandom& random);

// The file above with the program's own generator (one for the run of the
// program, its sequence continued from call to call) in a new document
// "Test Data". 1 when the document opened.
int CreateTestImageSpectra(IImageDocuments* documents);

}  // namespace images
