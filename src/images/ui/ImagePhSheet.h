// The modeless "Image Processing" sheet: the image pages over the active
// spectrum view, and the routines the pages share.
#pragma once

#include "images/ui/ImageProcessing.h"
#include "images/ui/ImageScales.h"
#include "images/ui/ImageTransCorrection.h"
#include "images/ui/ImageVAMASFieldsPrPage.h"
#include "platform/PropertySheet.h"

#include <functional>
#include <string>

class IImageContext;

class CImagePhSheet : public qx::CPropertySheet {
public:
    // Longest line the definition pre-processor builds; a definition that
    // would grow a line past it is not expanded further there.
    static constexpr std::size_t kMaxExpandedLine = 100000;

    explicit CImagePhSheet(IImageContext* context);

    // The main frame's read-outs (text, x, y) for the "Colour Scales" page.
    void UpdateColourScalesPage(const std::string& text, double x, double y);
    // The "VAMAS Info" page reloads the active block's field of view.
    void UpdateVamasInfoPage();
    // Switches the active tile to colour scale 7, "Mask Buffer"; false
    // without an active tile.
    bool SetActiveTileMaskScale() { return SetTileMaskScale(m_context); }
    static bool SetTileMaskScale(IImageContext* context);

    // The definition pre-processor of calculator expressions: lines "<tag>"
    // followed by a definition line name a sub-expression for the lines
    // below; "//" lines are comments. Lines end in "\r". 0 (text unchanged)
    // when the text has no non-blank line.
    static int ExpandExpressionDefinitions(std::string& text);

    // Returns the browser's selected blocks to their unprocessed state; false
    // without a browser, file or selection.
    static bool ResetSelectedBlocks(IImageContext* context);
    // The "Image Calculator" expression dialog over the active view's current
    // file, starting from `text` (which keeps what the dialog was left with).
    // Each line evaluated becomes an image of a new document; a failure is
    // reported with the line that failed.
    static void RunImageCalculator(IImageContext* context, std::string& text);

    // A warning box with `text` when it is not empty.
    static void ShowMessage(const std::string& text);
    // After an in-place change of `blocks` of the active document's current
    // file: the document is marked modified and its next save writes the
    // blocks as shown (their history cannot replay these steps).
    static void RecordInPlaceChange(IImageContext* context, const std::vector<int>& blocks);

    CImageProcessing& ProcessingPage() { return m_processing; }
    CImageScales& ScalesPage() { return m_scales; }
    CImageTransCorrection& QuantificationPage() { return m_quantification; }
    CImageVAMASFieldsPrPage& VamasInfoPage() { return m_vamas_info; }

    // Called when the sheet closes (close box or Escape): the main frame forgets it.
    std::function<void()> on_closed;

    void OnInitDialog() override;
    void OnClose() override;

private:
    IImageContext* m_context;
    CImageProcessing m_processing;
    CImageScales m_scales;
    CImageTransCorrection m_quantification;
    CImageVAMASFieldsPrPage m_vamas_info;
};
