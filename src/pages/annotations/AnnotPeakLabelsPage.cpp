/*
 * Lists the element markers of the active block and turns the selected ones into text annotations,
 * one command per marker. LoadFromBlock sets the row count, RowText supplies the text of a row on
 * demand, and Apply reads the markers again and places each label either in data coordinates,
 * through SnapToPeak, or as a fraction of the tile. The two label buttons for blocks and the one
 * for components hand the search to the annotation context instead. The style and the vertical
 * flag are shared by the pages of a run; the position type and row count belong to one page.
 */
#include "pages/annotations/AnnotPeakLabelsPage.h"

#include "annotations/Annotate.h"
#include "app/AppLibraries.h"
#include "elements/blocks/BlockElementMarkers.h"
#include "geometry/BlockTransform.h"
#include "pages/annotations/AnnotationContext.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "platform/DataExchange.h"
#include "platform/StringUtil.h"
#include "processing/BlockNoise.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <utility>

// A function-local static: one set of settings, built at the first call and returned by reference,
// so changes made by the font button or the data exchange stay for later pages.
CAnnotPeakLabelsPage::Settings& CAnnotPeakLabelsPage::Kept()
{
    static Settings settings;
    return settings;
}

CAnnotPeakLabelsPage::CAnnotPeakLabelsPage() : CPropertyPage(168, "Peak Labels", kAnnotationPageSize)
{
    Kept();
    BeginColumns();
    AddList(kList, {}, qx::kStyleShowSelAlways | qx::kStyleOwnerData);
    NextColumn();
    BeginGroup(-1, "Position");
    AddRadioButton(kDisplay, "Display", {}, qx::kStyleGroup);
    AddRadioButton(kData, "Data");
    EndGroup();
    AddCheckBox(kVertical, "Vertical Text");
    AddButton(kFont, "Font");
    AddButton(kApply, "Apply");
    BeginGroup(-2, "Create Labels from Active Tile VAMAS Blocks");
    AddButton(kLabelsOnActive, "Labels on Active Block");
    AddButton(kLabelOnEach, "Label on Each Block");
    EndGroup();
    BeginGroup(-3, "Create Component Labels");
    AddButton(kComponentLabels, "Create Labels from Components");
    EndGroup();
    EndColumns();
    OnClicked(kApply, [this] { Apply(); });
    OnClicked(kFont, [] { Kept().style.Choose(); });
    OnClicked(kLabelsOnActive, [this] { LabelBlocks(1); });
    OnClicked(kLabelOnEach, [this] { LabelBlocks(0); });
    OnClicked(kComponentLabels, [this] { LabelComponents(); });
}

void CAnnotPeakLabelsPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Radio(dx, kDisplay, m_position_type);
    qx::DDX_Check(dx, kVertical, Kept().vertical);
}

// Gives null when the page sits in no sheet or in one of another type, so callers test the result
// before using it.
CAnnotationPrSh* CAnnotPeakLabelsPage::Sheet() const { return dynamic_cast<CAnnotationPrSh*>(GetSheet()); }

bool CAnnotPeakLabelsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (qx::CDialogControl* list = Control(kList); list && list->list) {
        // The list holds no strings of its own: it is given a row count and asks on_get_text for
        // the text of a row. Several rows may be selected, and Apply labels each of them.
        list->list->virtual_rows = true;
        list->list->single_select = false;
        // The column is added once; a second run of the initialisation finds it there. It takes
        // nine tenths of the list's width, but at least 120: a width of 100 gives 90 and so 120, a
        // width of 400 gives 360.
        if (list->list->GetColumnCount() == 0)
            list->list->InsertColumn(0, "Peak Labels", qx::ListAlign::Left,
                                     std::max(120, static_cast<int>(0.9 * list->list->GetClientSize().cx)));
        list->list->on_get_text = [this](int row, int) { return RowText(row); };
    }
    const CAnnotationPrSh* sheet = Sheet();
    LoadFromBlock(sheet ? sheet->GetActiveBlock() : nullptr);
    return true;
}

void CAnnotPeakLabelsPage::LoadFromBlock(const CVamasBlock* block)
{
    std::vector<std::string> names;
    std::vector<double> positions, values;
    // The count is set even when the page has no window, and Apply later compares it with a fresh
    // reading of the markers. No block, or no markers found, gives 0 rows.
    m_rows =
        block != nullptr && GetElementMarkerPositions(*block, GetAppElementLibrary(), names, positions, values) != 0
            ? static_cast<int>(names.size())
            : 0;
    if (qx::CDialogControl* list = Control(kList); list && list->list && HasWindow()) {
        if (const int width = list->list->GetClientSize().cx; width > 0 && list->list->GetColumnCount() > 0)
            list->list->SetColumnWidth(0, static_cast<int>(0.9 * width));
        list->list->SetItemCount(m_rows);
        list->list->Invalidate();
    }
}

std::string CAnnotPeakLabelsPage::RowText(int row) const
{
    const CAnnotationPrSh* sheet = Sheet();
    const CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    std::vector<std::string> names;
    std::vector<double> positions, values;
    // The markers are read afresh for each row, so a row number from before a change of block may
    // no longer exist. Such a row, or a name of 1024 characters or more, gives a single space.
    if (block == nullptr || !GetElementMarkerPositions(*block, GetAppElementLibrary(), names, positions, values) ||
        row < 0 || static_cast<std::size_t>(row) >= names.size() || static_cast<std::size_t>(row) >= positions.size() ||
        names[static_cast<std::size_t>(row)].size() >= 1024)
        return " ";
    CBlockTransform transform;
    sheet->GetActiveTileTransform(transform);
    return qx::Format("%s [%g]", names[static_cast<std::size_t>(row)].c_str(),
                      transform.ToDataX(positions[static_cast<std::size_t>(row)]));
}

// Starts from the sample under the marker, then moves to the nearest detected peak less than 7
// abscissa units away. With a marker at 285 and peaks at 284 and 290, the distances are 1 and 5
// and the label goes to 284; with a lone peak at 295 it stays at 285. On true, y keeps the
// caller's value if the marker lies outside the data and no peak is near enough.
bool CAnnotPeakLabelsPage::SnapToPeak(CVamasBlock& block, double& x, double& y) const
{
    const CAnnotationPrSh* sheet = Sheet();
    CVamasFile* file = sheet && sheet->Context() ? sheet->Context()->GetActiveFile() : nullptr;
    int count = 0;
    double* abscissa = nullptr;
    if (file == nullptr || !file->GetBlockAbscissaValues(block.GetBlockIndex(), count, abscissa) || count < 2 ||
        abscissa == nullptr)
        return false;
    int n = 0;
    const double* data = nullptr;
    // The ordinates must match the abscissa array in length, since one index is used for both
    // below.
    if (!std::as_const(block).GetOrdinateArray(block.GetActiveVariableIndex(), n, data) || data == nullptr ||
        n != count)
        return false;
    long long channel = -1;
    if (block.HasAbscissaVariable()) {
        channel = block.AbscissaToIndex(x);
    } else {
        double start = 0.0, step = 0.0;
        int points = 0;
        if (!block.GetAbscissa(start, step, points, 0) || points != n || std::fabs(step) < 1e-10)
            return false;
        // The clamp keeps a marker far off the data from overflowing the integer conversion: both
        // limits, -1 and n, fail the range test below. A value that is not finite also becomes -1.
        const double c = (x - start) / step;
        channel = std::isfinite(c) ? static_cast<long long>(std::trunc(std::clamp(c, -1.0, double(n)))) : -1;
    }
    if (channel >= 0 && channel < n)
        y = data[channel];
    // The search overwrites x, so distances are taken from this copy; otherwise each accepted peak
    // would shift the point the next one is measured from.
    const double marker = x;
    FindPeaks(block, 0);
    double smallest = 100000.0;
    for (int i = 0; i < block.GetPeakCount(); ++i) {
        const int index = block.GetPeakIndex(i);
        if (index < 0 || index >= n)
            continue;
        const double d = std::fabs(abscissa[index] - marker);
        // A peak 7 or more units away still lowers `smallest` but leaves x and y alone. That
        // cannot hide a peak within reach, because its distance is smaller still.
        if (d < smallest) {
            smallest = d;
            if (d < 7.0) {
                x = abscissa[index];
                y = data[index];
            }
        }
    }
    // The peak list was filled in the block itself, only for this search, and is emptied again
    // before returning.
    block.ClearPeakList();
    return true;
}

void CAnnotPeakLabelsPage::Apply()
{
    CAnnotationPrSh* sheet = Sheet();
    if (sheet == nullptr)
        return;
    // Brings the position type and vertical flag up to date from the controls before they are
    // used.
    if (HasWindow())
        UpdateData(true);
    CBlockTransform transform;
    sheet->GetActiveTileTransform(transform);
    CVamasBlock* block = sheet->GetActiveBlock();
    if (block == nullptr)
        return;
    std::vector<std::string> names;
    std::vector<double> positions, values;
    GetElementMarkerPositions(*block, GetAppElementLibrary(), names, positions, values);
    // Selected rows are only indexes, so they mean something only while the marker count equals
    // the one the list was filled with. A different count ends the call before a label is added.
    if (static_cast<int>(names.size()) != m_rows || positions.size() != names.size())
        return;
    std::vector<int> rows;
    if (const qx::CDialogControl* list = Control(kList); list && list->list)
        rows = list->list->GetSelectedRows();
    const double x_min = transform.GetDataXMin(), x_max = transform.GetDataXMax();
    const double y_min = transform.GetDataYMin(), y_max = transform.GetDataYMax();
    for (const int row : rows) {
        if (row < 0 || row >= m_rows)
            continue;
        double x = positions[static_cast<std::size_t>(row)];
        // Markers carry no height of their own here, so the label starts halfway up the tile; in
        // Data mode SnapToPeak normally replaces this.
        double y = (y_max + y_min) / 2.0;
        std::string command;
        if (m_position_type == 1) {
            // The checks that make this fail concern the block's data and not the marker, so the
            // loop stops instead of trying the next row.
            if (!SnapToPeak(*block, x, y))
                return;
            command = "annot text peak Data";
            qx::AppendFormat(command, " %lg %lg", x, y);
        } else if (m_position_type == 0) {
            double fx = 0.5, fy = 0.5;
            // Fractions run from 0 at x_min to 1 at x_max, and from 0 at y_max to 1 at y_min. With
            // limits 280 and 300, a marker at 285 gets 0.25, and the midpoint height gives 0.5. A
            // range of zero width keeps 0.5 for both and avoids dividing by zero.
            if (std::fabs(x_max - x_min) > 1e-200 && std::fabs(y_min - y_max) > 1e-200) {
                fx = (x - x_min) / (x_max - x_min);
                fy = (y - y_max) / (y_min - y_max);
            }
            command = "annot text Display";
            qx::AppendFormat(command, " %lg %lg", fx, fy);
        } else {
            if (HasWindow())
                UpdateData(false);
            return;
        }
        Kept().style.Append(command, Kept().vertical);
        CAnnotate::AppendAngle(command, 0);
        sheet->AddAnnotation(command, names[static_cast<std::size_t>(row)]);
    }
}

void CAnnotPeakLabelsPage::LabelBlocks(int active_only)
{
    CAnnotationPrSh* sheet = Sheet();
    if (sheet == nullptr || sheet->Context() == nullptr || !sheet->Context()->HasView())
        return;
    // The document is marked as modified only when labels were added, but the sheet and view are
    // refreshed either way.
    if (sheet->Context()->AddBlockLabels(active_only, Kept().style.font, 1))
        sheet->Context()->SetModified();
    sheet->RefreshFromActiveBlock();
    sheet->Context()->InvalidateView();
}

void CAnnotPeakLabelsPage::LabelComponents()
{
    if (HasWindow())
        UpdateData(true);
    CAnnotationPrSh* sheet = Sheet();
    if (sheet == nullptr || sheet->Context() == nullptr || !sheet->Context()->HasView() ||
        sheet->GetActiveBlock() == nullptr)
        return;
    std::vector<std::string> commands, texts;
    if (sheet->Context()->CollectComponentLabels(commands, texts))
        sheet->Context()->SetModified();
    // The two lists are parallel, a command and its text at the same index, so unequal lengths add
    // nothing.
    if (commands.empty() || commands.size() != texts.size())
        return;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::string command = commands[i];
        Kept().style.Append(command, Kept().vertical);
        CAnnotate::AppendAngle(command, 0);
        sheet->AddAnnotation(command, texts[i]);
    }
}
