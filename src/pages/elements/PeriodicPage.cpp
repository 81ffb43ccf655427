/*
 * Draws the periodic table as owner-drawn buttons and lets a click add or remove an element's
 * marker on the active block. The page holds no marks of its own: each button asks the block while
 * it is being drawn, so whatever changes the markers must be followed by a repaint. Positions are
 * worked out from the atomic number, which also gives the control id. Finding peaks, clearing
 * markers and creating regions are passed to shared page commands.
 */
#include "pages/elements/PeriodicPage.h"

#include "app/AppLibraries.h"
#include "elements/ElementLib.h"
#include "pages/elements/ElementPageCommands.h"
#include "pages/elements/ElementPagesTarget.h"
#include "platform/Dialog.h"
#include "platform/DrawContext.h"
#include "platform/SysColours.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>

namespace {
// Buttons on a grid a little wider than high, wide enough for any symbol in
// the dialog font.
constexpr int kGridX = 15;
constexpr int kGridY = 13;
constexpr int kLeft = 8;
constexpr int kTop = 6;
// The f-block rows start four grid steps in, at 68, and their 14 buttons end at 278, flush with
// the right edge of the table. The La and Ac captions take the step before them, at 53.
constexpr int kFRowLeft = kLeft + 4 * kGridX;
constexpr int kFHeadLeft = kLeft + 3 * kGridX;
// Seven periods end at 97, and a gap of 5 sets the f-block rows apart from them.
constexpr int kLanthanideRowTop = kTop + 7 * kGridY + 5;
constexpr int kActinideRowTop = kLanthanideRowTop + kGridY;
constexpr int kTableRight = kLeft + 18 * kGridX;
constexpr int kButtonsTop = kActinideRowTop + kGridY + 18;

// Group and period of the main table; group 0 for the f-block rows.
void GroupAndPeriod(int z, int& group, int& period)
{
    // First atomic number of each period, with 119 as the stop for the search, so z must lie
    // between 1 and 118. For z = 26 the loop stops at period 4, the offset is 7 and the group is
    // 8.
    static constexpr int kPeriodStarts[] = {1, 3, 11, 19, 37, 55, 87, 119};
    period = 1;
    while (z >= kPeriodStarts[period])
        ++period;
    const int offset = z - kPeriodStarts[period - 1];  // 0-based within the period
    if (period == 1) {
        group = z == 1 ? 1 : 18;
    } else if (period <= 3) {
        // Periods 2 and 3 have no transition metals, so the third element jumps to group 13: z =
        // 13 has offset 2 and gets 2 + 11.
        group = offset < 2 ? offset + 1 : offset + 11;
    } else if (period <= 5) {
        group = offset + 1;
    } else if (offset < 3) {
        group = offset + 1;  // alkali, alkaline earth, La or Ac
    } else if (offset < 17) {
        group = 0;  // Ce to Lu, Th to Lr
    } else {
        // Takes up again at group 4 after the f-block: z = 72 has offset 17 and z = 86 has offset
        // 31, giving groups 4 and 18.
        group = offset - 13;
    }
}

void DrawSunkenEdge(qx::CDrawContext& dc, const qx::CRect& r)
{
    // The caller's pen is returned by this first selection only; the later ones return the pens
    // chosen here, so their results are dropped.
    const qx::Pen old = dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 1, qx::GetSysColour(qx::SysColour::ButtonShadow)});
    dc.MoveTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 1, qx::GetSysColour(qx::SysColour::ButtonHighlight)});
    dc.MoveTo(r.right - 1, r.top);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 1, qx::GetSysColour(qx::SysColour::ButtonDarkShadow)});
    dc.MoveTo(r.left + 1, r.bottom - 2);
    dc.LineTo(r.left + 1, r.top + 1);
    dc.LineTo(r.right - 2, r.top + 1);
    dc.SelectPen(old);
}

CVamasBlock* ActiveBlock()
{
    IElementPagesTarget* target = GetElementPagesTarget();
    return target ? target->GetActiveBlock() : nullptr;
}
}  // namespace

qx::CPoint CPeriodicPage::ElementPosition(int z)
{
    int group = 0;
    int period = 0;
    GroupAndPeriod(z, group, period);
    if (group == 0) {
        // Group 0 arises only in periods 6 and 7. For z = 64 the button is six steps along the
        // upper row, at x = 158.
        const int first = period == 6 ? 58 : 90;
        return qx::CPoint(kFRowLeft + kGridX * (z - first), period == 6 ? kLanthanideRowTop : kActinideRowTop);
    }
    return qx::CPoint(kLeft + kGridX * (group - 1), kTop + kGridY * (period - 1));
}

CPeriodicPage::CPeriodicPage() : CPropertyPage(kIdd, "Periodic Table", qx::CSize(kTableRight + kLeft, kButtonsTop + 62))
{
    auto draw = [this](qx::CDrawContext& dc, const qx::OwnerDrawItem& item) { DrawButton(dc, item); };
    // Buttons a grid step wide so that neighbours touch without overlapping.
    for (int z = 1; z <= kLastElement; ++z) {
        const qx::CPoint p = ElementPosition(z);
        AddOwnerDraw(kElementBase + z, CElementLib::GetElementSymbol(z), draw,
                     qx::CRect(p.x, p.y, p.x + kGridX, p.y + kGridY));
        // The atomic number is captured by value, so each button keeps its own after the loop
        // moves on.
        OnClicked(kElementBase + z, [this, z] { ToggleElement(z); });
    }
    // These two captions get no click handler. Their ids lie just past that of element 103, which
    // is how DrawButton() tells them from element buttons.
    AddOwnerDraw(kLanthanides, "La", draw,
                 qx::CRect(kFHeadLeft, kLanthanideRowTop, kFHeadLeft + kGridX, kLanthanideRowTop + kGridY));
    AddOwnerDraw(kActinides, "Ac", draw,
                 qx::CRect(kFHeadLeft, kActinideRowTop, kFHeadLeft + kGridX, kActinideRowTop + kGridY));
    constexpr int top = kButtonsTop, right = kTableRight;
    AddButton(kClearAllElements, "Clear All Elements", 0, qx::CRect(14, top, 94, top + 14));
    AddButton(kFindPeaks, "Find Peaks", 0, qx::CRect(right - 60, top, right, top + 14));
    AddButton(kCreateRegionsFromMarkers, "Create Regions from Markers", 0, qx::CRect(14, top + 24, 124, top + 38));
    AddButton(kCreateRegions, "Create Regions", 0, qx::CRect(right - 70, top + 24, right, top + 38));
    AddButton(kCreateRegionsBasicTable, "Create Regions Basic Table", 0, qx::CRect(right - 110, top + 43, right, top + 57));
    OnClicked(kClearAllElements, [this] { OnClearAllElements(); });
    OnClicked(kFindPeaks, [this] { OnFindPeaks(); });
    OnClicked(kCreateRegions, [this] { CreateRegionsFromElements(false, false); });
    OnClicked(kCreateRegionsBasicTable, [this] { CreateRegionsFromElements(true, false); });
    OnClicked(kCreateRegionsFromMarkers, [this] { CreateRegionsFromElements(true, true); });
}

bool CPeriodicPage::IsElementMarked(int atomic_number)
{
    const CVamasBlock* block = ActiveBlock();
    return block && atomic_number >= 1 && atomic_number <= kLastElement &&
           block->HasElementMarker(CElementLib::GetElementSymbol(atomic_number));
}

qx::CSize CPeriodicPage::WidestSymbolExtent(qx::CDrawContext& dc)
{
    // Measured again only when the font changes.
    const qx::LogFont font = dc.GetFont();
    // A width of 0 means nothing has been measured yet.
    if (m_widest.cx == 0 || !(font == m_widest_font)) {
        m_widest = qx::CSize();
        for (int z = 1; z <= kLastElement; ++z) {
            // Width and height are raised separately and may come from different symbols.
            const qx::CSize e = dc.GetTextExtent(CElementLib::GetElementSymbol(z));
            m_widest = qx::CSize(std::max(m_widest.cx, e.cx), std::max(m_widest.cy, e.cy));
        }
        m_widest_font = font;
    }
    return m_widest;
}

void CPeriodicPage::DrawButton(qx::CDrawContext& dc, const qx::OwnerDrawItem& item)
{
    const qx::CRect r = item.rect;
    dc.FillSolidRect(r, qx::GetSysColour(qx::SysColour::ButtonFace));
    const qx::CDialogControl* control = Control(item.id);
    const std::string caption = control ? control->text : std::string();
    const unsigned flags = qx::DT_CENTER | qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOPREFIX | qx::DT_NOCLIP;
    const qx::BkMode old_mode = dc.SetBkMode(qx::BkMode::Transparent);
    qx::CRect text_rect = r;
    // Where the widest symbol would not fit the button's face, every symbol
    // takes one font scaled to fit it, so that the sizes match.
    const qx::LogFont old_font = dc.GetFont();
    // Must be measured before the narrow font is selected, or the cached extent would belong to
    // the wrong font.
    const qx::CSize extent = WidestSymbolExtent(dc);
    const int room = r.Width() - 4;
    if (extent.cx > room && room > 0) {
        qx::LogFont narrow = old_font;
        // With a widest symbol of 20 by 16 and room for 14, the height becomes 16 * 14 / 20 = 11.
        // Multiplying first keeps the precision in whole numbers, and the lower bound keeps the
        // height from reaching 0.
        narrow.height = std::max(1, extent.cy * room / extent.cx);
        dc.SelectFont(narrow);
    }
    const int z = item.id - kElementBase;
    // The La and Ac captions end here without an edge, so this way out has to restore the font and
    // background mode itself.
    if (z < 1 || z > kLastElement) {
        dc.DrawText(caption, text_rect, flags);
        dc.SelectFont(old_font);
        dc.SetBkMode(old_mode);
        return;
    }
    if (IsElementMarked(z)) {
        const qx::COLORREF old = dc.SetTextColor(qx::RGB(255, 0, 0));
        dc.DrawText(caption, text_rect, flags);
        dc.SetTextColor(old);
        DrawSunkenEdge(dc, r);
    } else {
        dc.DrawText(caption, text_rect, flags);
        dc.DrawEdgeRaised(r);
    }
    dc.SelectFont(old_font);
    dc.SetBkMode(old_mode);
}

void CPeriodicPage::RepaintElement(int atomic_number)
{
    if (HasWindow())
        RedrawControl(kElementBase + atomic_number);
}

void CPeriodicPage::ToggleElement(int atomic_number)
{
    if (atomic_number < 1 || atomic_number > kLastElement)
        return;
    IElementPagesTarget* target = GetElementPagesTarget();
    CVamasBlock* block = ActiveBlock();
    // A block is found only through a target, so this test covers `target` as well.
    if (!block || !GetAppElementLibrary())
        return;
    const std::string symbol = CElementLib::GetElementSymbol(atomic_number);
    // A refused addition is taken to mean that the marker is already there, which turns the click
    // into a removal.
    if (!block->AddElementMarker(symbol))
        block->RemoveElementMarker(symbol);
    RepaintElement(atomic_number);
    target->RepaintView();
    target->RefreshPeakLabelsPage();
}

void CPeriodicPage::OnClearAllElements()
{
    if (!elpages::ClearActiveTileMarkers(false))
        return;
    GetElementPagesTarget()->RefreshPeakLabelsPage();
    RepaintElements();
}

void CPeriodicPage::OnFindPeaks()
{
    elpages::FindPeaksAndElements();
    RepaintElements();
}

void CPeriodicPage::CreateRegionsFromElements(bool basic_table, bool from_markers)
{
    elpages::CreateRegionsFromMarkers(from_markers ? 3 : 2, basic_table);
}

void CPeriodicPage::RepaintElements()
{
    // The La and Ac captions are left out because they never show a mark.
    if (HasWindow())
        for (int z = 1; z <= kLastElement; ++z)
            RedrawControl(kElementBase + z);
}
