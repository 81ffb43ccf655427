// Conversions that the spectrum view's image commands hand a file to, each
// into a new document named after the source: the spectra of a tile joined
// into one block, a working copy of a whole file, a reference spectrum from
// the region centres of a block and images corrected by such a reference.
// The source file is never changed; a failure opens no document.
#pragma once

#include "images/ImageFrame.h"

#include <functional>
#include <string>
#include <vector>

namespace images {

// The message when the blocks to join differ in species, transition or size.
constexpr const char* kJoinMismatchMessage =
    "Please display in the Active Tile spectra with same Element/Transition and Number of data bins";

// The active variables of `blocks` (same species and transition labels, same
// number of values) become the variables of one block, each block's label
// value a comment line "Exp variable CV%d = %lg". "_VB_CV". A mismatch
// fills `message` with kJoinMismatchMessage; other failures are silent.
bool BlocksToCorrespondingVariables(const CImageSource& source, const std::vector<int>& blocks,
                                    std::string* message = nullptr);

// A copy of every block with its data, processing, regions, components and
// annotations. "_Norm". `prepare`, when given, works on the copy before it
// opens. False for a file without blocks.
bool CopyFileToNormDocument(const CImageSource& source, const std::function<void(CVamasFile&)>& prepare = {});
// That copy of `file` with the header and file information of the source,
// not yet named or opened; null for a file without blocks.
std::unique_ptr<CVamasFile> NormalisedCopy(CVamasFile& file);
constexpr const char* kNormSuffix = "_Norm";

// One block of R points from the R >= 3 regions of block `block`, in order
// of their centres: variable 0 the background at each centre, variable 1 the
// centre. "_regions".
bool RegionCentresToSpectrum(const CImageSource& source, int block);

// Every image of the source file (N >= 2, all of one size W x H >= 2 x 2,
// "MAP" or "MAPSV") divided by its dwell time and by point i of the
// reference (variable 0 transmissions, variable 1 energies, N points each);
// pixels of 0 or below, or without a usable divisor, become 1.
// "_TransmissionImages".
bool CorrectImagesForTransmission(const CVamasBlock& reference, const CImageSource& source);

}  // namespace images
