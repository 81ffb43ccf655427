// Images built from factor analyses, and a Gaussian deconvolution by SVD.
// Channel images: one image per channel of a list of spectra of several
// corresponding variables, pixel (variable, list position). Abstract-factor
// images: factor vectors over (variable x block) data as images, one per
// vector, in a new "Abstract Factors %d_image" document (numbered for the
// whole run). No messages; the source file never changes.
#pragma once

#include "images/ImageFrame.h"

#include <vector>

class CVamasBlock;
class CVamasFile;

class CFactorImages {
public:
    // Needs at least three blocks of the same number (at least three) of
    // variables, all of one length.
    static int SpectraToChannelImages(const images::CImageSource& source, const std::vector<int>& blocks);
    // a vectors of b = rows x columns values; element (variable l, block k)
    // of a vector at l x columns + k. TRUE without a document when the file
    // is itself an image set.
    static int CreateAbstractFactorImages(const CVamasFile& file, const double* vectors, int a, int b, int rows,
                                          int columns, images::IImageDocuments* documents);
    // The interior of the block's active data replaced by least-squares
    // solutions against a banded Gaussian convolution matrix of 4a + 1 rows
    // (a from 2 to 49; the block at least that long).
    static int SvdDeconvolveGaussian(CVamasBlock* block, int a);
};
