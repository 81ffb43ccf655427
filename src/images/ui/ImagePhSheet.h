// The modeless "Image Processing" sheet: the image pages over the active
// spectrum view, and the routines the pages share.
#pragma once

#include "images/ui/ImageScales.h"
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
    // Switches the active tile to colour scale 7, "Mask Buffer"; false
    // without an active tile.
    bool SetActiveTileMaskScale();

    // The definition pre-processor of calculator expressions: lines "<tag>"
    // followed by a definition line name a sub-expression for the lines
    // below; "//" lines are comments. Lines end in "\r". 0 (text unchanged)
    // when the text has no non-blank line.
    static int ExpandExpressionDefinitions(std::string& text);

    CImageScales& ScalesPage() { return m_scales; }

    // Called when the sheet closes (close box or Escape): the main frame forgets it.
    std::function<void()> on_closed;

    void OnInitDialog() override;
    void OnClose() override;

private:
    IImageContext* m_context;
    CImageScales m_scales;
};
