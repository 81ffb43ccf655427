// Size changes and splits of the images in the active tile. Each builds a new
// file of result images (one variable "Intensity", the source's header and
// field of view) and opens it as a new document named after the source. Any
// unsuitable image fails the whole operation: no document, source unchanged.
// All return 1 when the document opened, 0 otherwise.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Sums of 2 x 2 blocks, (W div 2) x (H div 2), four times the scans; the
// source's regions are kept. W, H >= 4. "_compressed".
int ReduceImages(const CImageSource& source, const std::vector<int>& blocks);
// Midpoint refinement to (2W - 1) x (2H - 1), at most 640 x 512. "_expand".
int IncreaseImages(const CImageSource& source, const std::vector<int>& blocks);
// Midpoint refinements until the larger side minus one reaches 257; the
// result at most 640 x 512. "_expand".
int ScaleUpImages(const CImageSource& source, const std::vector<int>& blocks);
// Four images of one pixel parity each, (W div 2) x (H div 2). "_x4".
int SplitImagesIntoFour(const CImageSource& source, const std::vector<int>& blocks);
// Each pixel repeated over factor x factor pixels (0: the factor that brings
// the first image's larger side to 256), sides at most 4096; the collection
// time divided by factor squared. "_expand".
int ReplicateImagePixels(int factor, const CImageSource& source, const std::vector<int>& blocks);
// Sixteen tiles of (W div 4) x (H div 4), each at least 8 x 8; transition
// labels get " column row". "_x4".
int SplitImagesIntoChessBoard(const CImageSource& source, const std::vector<int>& blocks);

// One midpoint refinement of a w x h grid held at the front of `values`
// (sized for the result) to (2w - 1) x (2h - 1).
void RefineByMidpoints(std::vector<double>& values, int width, int height);

}  // namespace images
