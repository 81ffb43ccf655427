// The spectrum view's conversion of spectra into images: the blocks come
// from the browser selection or the active tile, as the user answers.
#include "view/QuorXPSView.h"

#include "factor/FactorImages.h"
#include "images/ImageFrame.h"
#include "images/ImageMosaic.h"
#include "images/ImagePositionMaps.h"
#include "images/ImageViewSpectraImages.h"
#include "images/ImageViewVariablesToBlocks.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "view/SelectionSource.h"

// Asks which blocks to use and hands them to the conversion that mode selects. Nothing is asked
// without an image source or a desktop to show the question on.
void CQuorXPSView::CreateImagesFromSpectra(int mode, double angle)
{
    images::CImageSource source;
    if (!GetImageSource(source) || !qx::HasDesktop())
        return;
    std::vector<int> blocks;
    if (qx::Desktop().MessageBox("Use Selected VAMAS Blocks in Right Hand Pane?\n\nYES = Selected Blocks\nNo = "
                                 "Displayed Spectra",
                                 qx::kProgramName, qx::MsgButtons::YesNo,
                                 qx::MsgIcon::Question) == qx::MsgAnswer::Yes) {
        // Without a browser the list stays empty and the command ends below; it does not fall back
        // on the displayed spectra.
        if (m_browser)
            blocks = m_browser->GetSelectedBlocks();
    } else {
        GetActiveTileBlockIndices(blocks);
    }
    if (blocks.empty())
        return;
    switch (mode) {
    case 0: images::SpectraToImages(source, blocks); break;
    case 1: images::StackSpectraToImage(source, blocks); break;
    case 2: case 3: case 4: case 5: case 6:
        // Modes 2 to 6 share one branch: a MAPSV experiment gives a mosaic whatever the mode, and
        // other experiments give position maps that depend on it.
        if (source.file->GetExperiment().GetExperimentMode() == kModeMAPSV) {
            // Asked only for an angle other than zero. Declining does not cancel the command: the
            // mosaic is still made, with an angle of 0.
            if (angle != 0.0 &&
                qx::Desktop().MessageBox(
                    qx::Format("FoV Rotation Angle = %lg degrees\n\nRotate Stigmatic Images?", angle),
                    qx::kProgramName, qx::MsgButtons::YesNo, qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
                angle = 0.0;
            images::CreateImageMosaic(angle, source, blocks);
        } else {
            images::CreatePositionMaps(mode, 0, source, blocks);
        }
        break;
    case 7: images::CreatePositionMaps(7, 1, source, blocks); break;
    case 8: images::CreatePositionMaps(8, 2, source, blocks); break;
    case 10: images::CovarianceImage(source, blocks, false); break;
    case 12: images::CovarianceImage(source, blocks, true); break;
    // Takes the modes without a case of their own, 9 and 11 among them.
    default: CFactorImages::SpectraToChannelImages(source, blocks); break;
    }
}

void CQuorXPSView::ConvertVariablesToBlocks()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!GetImageSource(source) || !GetActiveTileBlockIndices(blocks) || blocks.empty())
        return;
    // The last argument tells the conversion whether the file was recorded as an irregular scan.
    images::CorrespondingVariablesToBlocks(source, blocks,
                                           source.file->GetExperiment().GetScanMode() == kScanIrregular);
}
