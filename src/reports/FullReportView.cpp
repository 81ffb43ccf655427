/*
 * Shows the quantification rows of the active selection as a virtual list and supplies the same
 * rows and columns to the report texts. The first update leads to Build, which collects the rows
 * through the host, settles the column set and fills the list. From then on the list asks for cell
 * texts and row drawing through callbacks, which read m_rows and m_columns directly. TextSource
 * hands out those same two members, so list and text reports agree.
 */
#include "reports/FullReportView.h"

#include "settings/ReportSettings.h"
#include "geometry/BlockTransform.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"
#include "quant_report/StandardReportColumns.h"
#include "reports/QuantReportHost.h"
#include "reports/QuantTableLayout.h"
#include "vamas/VamasFile.h"

// Shared by all report views and null until SetHost is called, so each use here tests it first.
IQuantReportHost* CFullReportView::s_host = nullptr;

namespace {

// Positions matter: SetDefaultColumns keeps the first 4 or 7 entries, or all 14, and addresses
// entries 0 and 13 by number.
const ReportColumn kBuiltIn[] = {
    {"Variable", VARIABLE}, {"Name", NAME},       {"Position", POSITION},         {"FWHM", FWHM},
    {"R.S.F.", RSF},        {"Area", AREA},       {"% Conc.", CONCENTRATION},     {"% St.Dev.", ERROR_BAR},
    {"Start", START},       {"End", END},         {"Centroid", CENTROID},         {"Peak To Peak", PEAK_TO_PEAK},
    {"% Conc", PEAK_TO_PEAK_CONC}, {"Block Id", VAMAS_BLOCK_NAME},
};

// Appended to the first four built-in columns in the components view, giving 15 in total.
const ReportColumn kComponentColumns[] = {
    {"Line Shape", LINE_SHAPE}, {"R.S.F.", RSF},       {"Area", AREA},
    {"% Conc.", CONCENTRATION}, {"Pos Const", POSITION_CONST}, {"FWHM Const", FWHM_CONST},
    {"Area Const", AREA_CONST}, {"Const Id", COLUMN_LABEL},    {"Block Name", VAMAS_BLOCK_NAME},
    {"Goodness of Fit", GOODNESS_OF_FIT}, {"Degrees of Freedom", DEGREES_OF_FREEDOM},
};

}  // namespace

CFullReportView::CFullReportView(int kind) : m_view_kind(kind)
{
    qx::CListCtrl& list = GetListCtrl();
    list.virtual_rows = true;
    list.owner_draw = true;
    // Both callbacks capture this view, so the list must not call them after the view is gone.
    list.on_get_text = [this](int row, int column) { return CellText(row, column); };
    list.on_draw_item = [this](qx::CDrawContext& dc, const qx::ListDrawItem& item) { DrawRow(dc, item); };
    AddCommands();
}

// The match is exact and case-sensitive. "Quant" maps to 0, so test the result against -1 and not
// for being zero.
int CFullReportView::KindOfDocumentName(const std::string& name)
{
    if (name == "RQuant")
        return KIND_REGIONS;
    if (name == "CQuant")
        return KIND_COMPONENTS;
    if (name == "Quant")
        return KIND_BOTH;
    if (name == "BQuant")
        return KIND_TAGS;
    return -1;
}

void CFullReportView::OnUpdate(qx::CView*, long)
{
    // Rows once collected are kept, so later updates do not follow a changed selection. A build
    // that found no rows is tried again at the next update.
    if (!m_rows.empty())
        return;
    Build();
    Invalidate();
}

void CFullReportView::SetDefaultColumns(const std::string& label_name)
{
    m_columns.assign(std::begin(kBuiltIn), std::end(kBuiltIn));
    if (!label_name.empty())
        m_columns[0].title = label_name;
    switch (m_view_kind) {
    case KIND_REGIONS:
        // When the label variable is the sample position index, the block id takes the front
        // column and the variable moves to the last, index 13. This relies on the regions view
        // keeping all 14 built-in columns.
        if (qx::Contains(qx::ToLower(label_name), "sample position index")) {
            m_columns[0] = {"Block Id", VAMAS_BLOCK_NAME};
            m_columns[13] = {label_name, VARIABLE};
        }
        break;
    case KIND_COMPONENTS:
        m_columns.resize(4);
        m_columns.insert(m_columns.end(), std::begin(kComponentColumns), std::end(kComponentColumns));
        break;
    default: m_columns.resize(7); break;
    }
}

// Returns early without a file, leaving rows, columns and list as they were. With a file but no
// active transform or selection, the rows end up empty and the list still gets its columns.
void CFullReportView::Build()
{
    CVamasFile* file = s_host != nullptr ? s_host->GetDocumentFile(GetDocument()) : nullptr;
    if (file == nullptr)
        return;
    std::string label_name;
    if (!file->GetLabelVariableName(label_name))
        label_name.clear();
    const CReportSettings* settings = GetReportSettings();
    m_profile_format = settings != nullptr && settings->m_report_use_profile_format;

    m_rows.clear();
    CBlockTransform transform;
    QuantSelection selection;
    if (s_host->GetActiveTransform(transform) && s_host->GetActiveSelection(selection)) {
        // The selection is moved into the collector and must not be read afterwards.
        const CQuantRowCollector collector(std::move(selection));
        // Tagged rows are collected as separate region and component lists and then merged into
        // m_rows. The other kinds, 0 to 2, double as the collector's selection codes and are
        // passed straight through.
        if (m_view_kind == KIND_TAGS) {
            QuantRows regions, components;
            collector.CollectTaggedQuantRows(transform, regions, components);
            CQuantRowCollector::MatchQuantRows(m_rows, regions, components);
        } else {
            collector.CollectQuantRows(false, m_view_kind, transform, m_rows, false);
        }
    }
    // The order sets the priority: built-in columns first, then the layout file, then the user's
    // choice. FillList comes last so that it sees the final set.
    SetDefaultColumns(label_name);
    std::vector<int> codes;
    // A list as long as the reading limit may have been cut short: the built-in columns stay.
    if (settings != nullptr && settings->m_report_use_config_file && CQuantTableLayout::Load(codes, LayoutKind()) &&
        codes.size() < static_cast<std::size_t>(CQuantTableLayout::kMaxLines))
        SetColumnKeywords(codes);
    if (settings != nullptr && settings->m_report_review)
        ChooseColumns();
    FillList();
}

// These numbers differ from the Kind values: regions is 1 there and 0 here, both is 0 there and 2
// here, tags is 4 there and 3 here.
int CFullReportView::LayoutKind() const
{
    switch (m_view_kind) {
    case KIND_COMPONENTS: return 1;
    case KIND_BOTH: return 2;
    case KIND_TAGS: return 3;
    default: return 0;
    }
}

void CFullReportView::FillList()
{
    qx::CListCtrl& list = GetListCtrl();
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(list.GetColumnCount() - 1);
    // A sixth of the window each (the view is the list); a window not yet
    // laid out still gets readable columns.
    const int window = std::max(GetClientSize().cx, list.GetClientSize().cx);
    // A window 900 wide gives columns of 150; one of 300 would give 50 and is raised to 60.
    const int width = std::max(60, window / 6);
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        list.InsertColumn(static_cast<int>(i), m_columns[i].title, i == 0 ? qx::ListAlign::Left : qx::ListAlign::Centre,
                          width);
    // Only the count is passed on, since the list is virtual; it must match m_rows, which CellText
    // indexes.
    list.SetItemCount(static_cast<int>(m_rows.size()));
    list.Invalidate();
}

std::string CFullReportView::CellText(int row, int column) const
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return "N/A";
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return qx::Format("%d %d", row, column);
    // The blank survives if the column's code is unknown, so DrawRow still paints that cell. A
    // known column with empty stored text returns an empty string instead.
    std::string text = " ";
    m_rows[static_cast<std::size_t>(row)].GetColumnText(m_columns[static_cast<std::size_t>(column)].keyword, text);
    return text;
}

qx::COLORREF CFullReportView::ShadeColour(qx::COLORREF window)
{
    const int r = qx::GetRValue(window), g = qx::GetGValue(window), b = qx::GetBValue(window);
    // 195075 is 3 * 255 * 255, the sum for white. White scores 1.0 and darkens to 235 per channel;
    // a grey of 128 scores about 0.25 and lightens to 148. For greys the switch lies near 180.
    const bool bright = (r * r + g * g + b * b) / 195075.0 > 0.5;
    auto shade = [bright](int c) { return bright ? std::max(0, c - 20) : std::min(255, c + 20); };
    return qx::RGB(shade(r), shade(g), shade(b));
}

void CFullReportView::DrawRow(qx::CDrawContext& dc, const qx::ListDrawItem& item)
{
    const qx::COLORREF window = qx::Desktop().GetSysColour(qx::SysColour::Window);
    const qx::COLORREF background = item.row % 2 == 0 ? ShadeColour(window) : window;
    const qx::COLORREF old_text = dc.SetTextColor(qx::Desktop().GetSysColour(qx::SysColour::WindowText));
    const qx::COLORREF old_back = dc.SetBkColor(background);  // the texts sit on the row's shade
    const qx::CListCtrl& list = GetListCtrl();
    const unsigned base = qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX;
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        qx::CRect cell = list.GetSubItemRect(item.row, c);
        std::string text = CellText(item.row, c);
        // The first cell is always filled; an empty further cell is left unpainted.
        if (c == 0 || !text.empty())
            dc.FillSolidRect(cell, background);
        if (text.empty())
            continue;
        // The allowances 4 and 12 are twice the insets applied below, so the width is tested
        // against the room that remains. Text reported as not fitting gets no centre or right flag
        // and is drawn from the left edge.
        const bool fits = dc.FitTextToWidth(text, cell.Width(), c == 0 ? 4 : 12);
        const int inset = c == 0 ? 2 : 6;
        cell.left += inset;
        cell.right -= inset;
        unsigned flags = base;
        if (c > 0 && fits && list.GetColumn(c).align == qx::ListAlign::Centre)
            flags |= qx::DT_CENTER;
        else if (c > 0 && fits && list.GetColumn(c).align == qx::ListAlign::Right)
            flags |= qx::DT_RIGHT;
        dc.DrawText(text, cell, flags);
    }
    // The previous colours are put back because the drawing context is the caller's.
    dc.SetTextColor(old_text);
    dc.SetBkColor(old_back);
}

// The columns are copied, but the rows are passed as a pointer to m_rows, so the result must not
// outlive this view. Without a file the path, description and label name stay empty.
ReportTextSource CFullReportView::TextSource() const
{
    ReportTextSource source;
    CVamasFile* file = s_host != nullptr ? s_host->GetDocumentFile(GetDocument()) : nullptr;
    if (file != nullptr) {
        source.path = file->GetFileName();
        source.description = file->GetFileDescription();
        if (!file->GetLabelVariableName(source.label_name))
            source.label_name.clear();
    }
    source.columns = m_columns;
    source.rows = &m_rows;
    // Mapped case by case because the two enums disagree on tags: KIND_TAGS is 4 and REPORT_TAGS
    // is 3.
    switch (m_view_kind) {
    case KIND_REGIONS: source.view_kind = REPORT_REGIONS; break;
    case KIND_COMPONENTS: source.view_kind = REPORT_COMPONENTS; break;
    case KIND_TAGS: source.view_kind = REPORT_TAGS; break;
    default: source.view_kind = REPORT_BOTH; break;
    }
    return source;
}
