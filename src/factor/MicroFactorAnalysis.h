// Micro factor analysis: every spectrum or image of a list replaced by its
// projection onto the leading factors of a small neighbourhood instead of
// onto factors of the whole list. Spectra: the spectrum with its two
// neighbours in the list, into a new "_x4" document. Image stacks (the
// file an image file): the 3 x 3 pixels around each interior pixel through
// all images, and consecutive image triples, in place with a "calc 3D MFA"
// history line. Variable 0 of each block; no messages.
#pragma once

#include "images/ImageFrame.h"

#include <string>
#include <vector>

class CVamasFile;

class CMicroFactorAnalysis {
public:
    // Mode above 3: offsets are the spectra's minima (mode - 3 then
    // decides), else their means; mode 1 keeps one factor, 2 two, others
    // choose per window. Needs 4 spectra; the source stays unchanged.
    static int MicroFactorAnalysis(int mode, const images::CImageSource& source, const std::vector<int>& blocks);
    // Centring 0 works on the images less their mean image; with
    // `image_pass` the triple pass follows the pixel pass. Needs 9 images.
    static int MicroFactorAnalysisImages(int centring, int image_pass, CVamasFile& file,
                                         const std::vector<int>& blocks);
    // The triple pass alone; needs 3 images.
    static int MicroFactorAnalysisImagesOnly(int centring, CVamasFile& file, const std::vector<int>& blocks);

    // One spectrum window: x[0..2] of n values less their offsets, rebuilt
    // from one or two factors of their 3 x 3 Gram matrix into out[0..2].
    // False when the window is left unfiltered (no three distinct
    // eigenvalues, or an eigenvector that cannot be formed).
    static bool FilterWindow(const double* const x[3], int n, bool minimum_offset, int mode,
                             std::vector<double> out[3]);

private:
    static int RunImages(int centring, bool pixel_pass, bool image_pass, CVamasFile& file,
                         const std::vector<int>& blocks, const std::string& history);
};
