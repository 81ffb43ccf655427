// Concentration images of an element image set, each into a new document
// "_AtomicConc" (or the peak-minus-background suffixes): percentages of the
// positive values, the overlayer-corrected variant, background-subtracted
// rates and thresholded atomic concentrations. Failures return false with
// the source unchanged; `message`, when given, receives what the user is to
// be told (empty for the silent failures).
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Each image as its percentage of the per-pixel sum of positive values.
bool PercentageImages(const CImageSource& source, const std::vector<int>& blocks);
// As PercentageImages, then the first image whose identifier holds
// "overlayer" (angle from "theta = %lg") becomes the overlayer depth in nm
// and the others are corrected for it and renormalised. Label values
// (energies) must be positive.
bool OverlayerCorrectedPercentageImages(const CImageSource& source, const std::vector<int>& blocks,
                                        std::string* message = nullptr);

// One image per element (one region per image names the element; tag "bg"
// marks a background image) of P/tP - B/tB, divided by the RSF when asked,
// and a "Total Image". "_Peak_Minus_Bg".
bool PeakMinusBackgroundImages(const CImageSource& source, const std::vector<int>& blocks, bool divide_by_rsf,
                               std::string* message = nullptr);
// As above with up to two backgrounds interpolated linearly to the peak's
// label value. "_Peak_Minus_Weight_Bg".
bool PeakMinusLinearBackgroundImages(const CImageSource& source, const std::vector<int>& blocks, bool divide_by_rsf,
                                     std::string* message = nullptr);
// Atomic concentrations of the (P - B)/RSF intensities: mode 0 leaves out
// pixels below `parameter` times the mean of the element's 25 brightest,
// mode 1 pixels whose total is below `parameter`. "_AtomicConc".
bool QuantifyImagesAtomicConc(const CImageSource& source, const std::vector<int>& blocks, int mode, double parameter,
                              std::string* message = nullptr);

}  // namespace images
