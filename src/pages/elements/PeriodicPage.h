// The "Periodic Table" page: one button per element from H to Lr showing
// whether the element is marked on the active block and toggling the mark,
// and the commands that find peaks, clear the marks and create regions for
// the marked elements.
#pragma once

#include "platform/Geometry.h"
#include "platform/LogFont.h"
#include "platform/PropertyPage.h"

namespace qx {
class CDrawContext;
struct OwnerDrawItem;
}  // namespace qx

class CPeriodicPage : public qx::CPropertyPage {
public:
    enum : int {
        kIdd = 149,
        kElementBase = 1064,  // button of atomic number Z: kElementBase + Z
        kLanthanides = 1168,
        kActinides = 1169,
        kClearAllElements = 1481,
        kFindPeaks = 1482,
        kCreateRegions = 1487,
        kCreateRegionsBasicTable = 1488,
        kCreateRegionsFromMarkers = 1489,
    };
    static constexpr int kLastElement = 103;

    CPeriodicPage();

    // The top-left corner of the button of atomic number z (1 to 103), in dialog units.
    static qx::CPoint ElementPosition(int z);

    void ToggleElement(int atomic_number);
    void OnClearAllElements();
    void OnFindPeaks();
    void CreateRegionsFromElements(bool basic_table, bool from_markers);
    // True when the element's button shows it marked (sunken, red caption).
    static bool IsElementMarked(int atomic_number);

    void DrawButton(qx::CDrawContext& dc, const qx::OwnerDrawItem& item);
    void RepaintElements();

private:
    void RepaintElement(int atomic_number);
    // The extent of the widest element symbol in the context's font.
    qx::CSize WidestSymbolExtent(qx::CDrawContext& dc);

    qx::CSize m_widest;
    qx::LogFont m_widest_font;
};
