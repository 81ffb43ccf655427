// Random mixtures of an image set, as test material for factor analysis:
// as many result images as inputs, each a combination of the inputs' first
// variables, in a new document. The inputs are not changed.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Checks every image (present, variable 0 readable and of the first
// image's length, a total dwell time of at least 1e-200) and copies the
// first `copies` into a result file: regions and label value kept, 1 scan
// of 1 s, identifier followed by `identifier_suffix`. Fills `inputs` with the
// value arrays of all images and `length` with their length. Null when an
// image fails.
std::unique_ptr<CVamasFile> PrepareMixResult(const CImageSource& source, const std::vector<int>& blocks, int copies,
                                             const std::string& identifier_suffix,
                                             std::vector<const double*>& inputs, int& length);

// Divides the vector by its length when its sum of squares exceeds 1e-200.
void NormaliseVector(double* v, long long n);

// out[k] = sum over m of weights[m] * inputs[m][k].
void MixImages(const std::vector<const double*>& inputs, const double* weights, int length, double* out);

// "Random V": each result mixes the images with normalised weights drawn
// uniformly from (0.5, 1.5). " random", "_Random". True when the document
// opened.
bool RandomMixImages(const CImageSource& source, const std::vector<int>& blocks);
// "Random U": each result mixes the images by their projections on a
// random positive pixel pattern (normalised, as is the vector of
// projections). " randomx2", "_Randomx2".
bool RandomProjectionImages(const CImageSource& source, const std::vector<int>& blocks);

// The program's uniform deviate plus 0.5, from one generator per operation
// kept for the run of the program (0: mixes, 1: projections, 2: rSVD).
double RandomWeight(int generator);

}  // namespace images
