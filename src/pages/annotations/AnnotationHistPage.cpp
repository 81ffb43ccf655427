/*
 * Shows the active block's annotations in a list and edits them through one set of controls. The
 * list holds no text of its own: it asks the block for a cell when it needs one, so a change to
 * the block must be followed by LoadFromBlock to correct the row count. A click copies an
 * annotation into the page's members and controls, and the edit methods read the controls back,
 * change the block and then refresh the list and the view. The block is fetched from the sheet on
 * each operation and not stored, because the active one can change while the sheet is open.
 */
#include "pages/annotations/AnnotationHistPage.h"

#include "annotations/Annotate.h"
#include "geometry/BlockTransform.h"
#include "pages/annotations/AnnotationContext.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "platform/DataExchange.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

CAnnotationHistPage::CAnnotationHistPage()
    : CPropertyPage(165, "Annotation History", kAnnotationPageSize),
      m_style(AnnotationPageStyle::Initial()),
      m_ruler(RulerText())
{
    // Placed by hand: the list's own preferred size would otherwise make the
    // sheet grow when the user turns to another page.
    using R = qx::CRect;
    // An owner-data list stores just a row count; the cell texts come from on_get_text below.
    AddList(kList, R(7, 7, 313, 110), qx::kStyleOwnerData | qx::kStyleShowSelAlways);
    AddGroupBox(-1, "Position", R(7, 115, 100, 152));
    AddRadioButton(kDisplay, "Display", R(13, 126, 90, 137), qx::kStyleGroup);
    AddRadioButton(kData, "Data", R(13, 139, 90, 150));
    AddCheckBox(kVertical, "Vertical Text", R(7, 157, 100, 168));
    AddStatic(-1, "Angle:", R(7, 175, 34, 185));
    AddEdit(kAngle, R(36, 173, 100, 186));
    AddStatic(-1, "Text:", R(108, 118, 132, 128));
    AddEdit(kText, R(134, 116, 210, 129));
    AddButton(kFont, "Font", 0, R(108, 134, 210, 148));
    AddButton(kApply, "Apply", 0, R(108, 152, 210, 166));
    AddButton(kApplyParameters, "Apply Parameters Only", 0, R(108, 170, 210, 184));
    AddButton(kDuplicate, "Duplicate Annotation", 0, R(218, 115, 313, 129));
    AddButton(kDelete, "Delete", 0, R(218, 133, 313, 147));
    AddGroupBox(-1, "Font Size Increment", R(218, 151, 313, 198));
    AddRadioButton(kSmaller, "Smaller", R(224, 162, 305, 172), qx::kStyleGroup);
    AddRadioButton(kNormal, "Normal", R(224, 173, 305, 183));
    AddRadioButton(kLarger, "Larger", R(224, 184, 305, 194));
    AddStatic(-1, "Display Tile Ruler Size:", R(218, 203, 313, 213));
    // Want-return lets Enter put a line break into the text, which is the signal RulerChanged
    // waits for.
    AddEdit(kRuler, R(218, 215, 313, 238), qx::kStyleMultiline | qx::kStyleWantReturn);
    LimitText(kRuler, 80);

    qx::CListCtrl& list = List(kList);
    list.on_get_text = [this](int row, int column) {
        const CAnnotationPrSh* sheet = Sheet();
        const CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
        const CAnnotate* a = block ? block->GetAnnotation(row) : nullptr;
        // The row count can be older than the block's present state, so a row without an
        // annotation shows a blank.
        if (!a)
            return std::string(" ");
        return CellText(column == 0 ? a->GetCommand() : a->GetText());
    };
    list.on_mouse = [this](const qx::ListMouseEvent& event) {
        if (event.kind == qx::ListMouse::LeftDown && event.hit.row >= 0)
            SelectAnnotation(event.hit.row);
    };
    OnClicked(kApply, [this] { Apply(); });
    OnClicked(kApplyParameters, [this] { ApplyParametersOnly(); });
    OnClicked(kDuplicate, [this] { Duplicate(); });
    OnClicked(kDelete, [this] { Delete(); });
    OnClicked(kFont, [this] {
        ReadControls();
        m_style.Choose();
    });
    OnClicked(kSmaller, [this] { ChangeFontSize(0); });
    OnClicked(kNormal, [this] { ChangeFontSize(1); });
    OnClicked(kLarger, [this] { ChangeFontSize(2); });
    OnChanged(kRuler, [this] { RulerChanged(); });
}

void CAnnotationHistPage::DoDataExchange(qx::CDataExchange& dx)
{
    // The position type is -1 until an annotation is picked, which checks neither button and makes
    // Restyle leave the units alone.
    qx::DDX_Radio(dx, kDisplay, m_position_type);
    qx::DDX_Check(dx, kVertical, m_vertical);
    qx::DDX_Text(dx, kText, m_text);
    qx::DDX_Text(dx, kAngle, m_angle);
    qx::DDV_MinMaxDouble(dx, m_angle, 0.0, 360.0);
    qx::DDX_Radio(dx, kSmaller, m_size_increment);
    qx::DDX_Text(dx, kRuler, m_ruler);
}

bool CAnnotationHistPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    const CAnnotationPrSh* sheet = Sheet();
    LoadFromBlock(sheet ? sheet->GetActiveBlock() : nullptr);
    return true;
}

// The view can ask the sheet which page is in front, so turning to this page, like leaving it,
// calls for a repaint.
bool CAnnotationHistPage::OnSetActive()
{
    if (const CAnnotationPrSh* sheet = Sheet(); sheet && sheet->Context())
        sheet->Context()->InvalidateView();
    return CPropertyPage::OnSetActive();
}

bool CAnnotationHistPage::OnKillActive()
{
    if (const CAnnotationPrSh* sheet = Sheet(); sheet && sheet->Context())
        sheet->Context()->InvalidateView();
    return CPropertyPage::OnKillActive();
}

// Null when the page is not inside an annotation sheet, which is why the callers test the result.
CAnnotationPrSh* CAnnotationHistPage::Sheet() const { return dynamic_cast<CAnnotationPrSh*>(GetSheet()); }

// Without a window the members stand as they are, so the edit methods then work on values set
// directly in them.
void CAnnotationHistPage::ReadControls()
{
    if (HasWindow())
        UpdateData(true);
}

void CAnnotationHistPage::WriteControls()
{
    if (HasWindow())
        UpdateData(false);
}

// A text of 1023 characters is shown whole; one of 1024 or more shows as a blank cell, not cut
// short.
std::string CAnnotationHistPage::CellText(const std::string& text) { return text.size() < 1024 ? text : " "; }

// A width of 16.5 with scale 2 in metric units gives "16.5 cm, BM x 2"; without settings the text
// is "0 cm, BM x 1".
std::string CAnnotationHistPage::RulerText()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    const double width = settings ? settings->m_emf_width : 0.0;
    const int scale = settings ? settings->m_bitmap_scale_factor : 1;
    const bool english = settings && settings->m_english_units;
    return qx::Format(english ? "%lg in, BM x %d" : "%lg cm, BM x %d", width, scale);
}

// A null block gives an empty list. The columns are added on the first call and kept, as later
// calls delete just the rows. WriteControls at the end rewrites the whole page from the members,
// so values typed but not yet read are replaced.
void CAnnotationHistPage::LoadFromBlock(CVamasBlock* block)
{
    qx::CListCtrl& list = List(kList);
    list.DeleteAllItems();
    if (list.GetColumnCount() == 0) {
        // Inserted once the window exists, so that the two halves fill it.
        const int width = list.GetClientSize().cx / 2;
        list.InsertColumn(0, "Command", qx::ListAlign::Left, width);
        list.InsertColumn(1, "Annotation", qx::ListAlign::Left, width);
    }
    list.SetItemCount(block ? block->GetNumberOfAnnotations() : 0);
    const double factor = CAnnotate::GetFontFactor();
    // The button follows the factor, not the last click: Smaller and then Larger gives 0.9 x 1.1 =
    // 0.99, which still shows as Smaller.
    m_size_increment = factor < 1.0 ? 0 : (factor > 1.0 ? 2 : 1);
    WriteControls();
    list.Invalidate();
}

void CAnnotationHistPage::SelectAnnotation(int index)
{
    const CAnnotationPrSh* sheet = Sheet();
    const CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    const CAnnotate* a = block ? block->GetAnnotation(index) : nullptr;
    if (!a)
        return;
    m_selected = index;
    // A copy, not a pointer, so that FindPicked can compare by content after the block's list has
    // changed.
    m_picked = *a;
    a->GetRGB(m_style.colour);
    a->GetFont(m_style.font, m_vertical);
    int tenths = 0;
    a->GetAngle(tenths);
    // The command holds tenths of a degree: 452 is shown as 45.2.
    m_angle = tenths / 10.0;
    int is_data = 0;
    a->IsDataPosition(is_data);
    m_position_type = is_data ? 1 : 0;
    m_text = a->GetText();
    WriteControls();
}

bool CAnnotationHistPage::Restyle(CAnnotate& a, const CBlockTransform& transform) const
{
    // Repeats the range check of the data exchange because ReadControls drops its result and the
    // members can be set without a window. The negated form also refuses a NaN. Nothing has been
    // changed at this point, so a refusal leaves the annotation as it was.
    if (!(m_angle >= 0.0 && m_angle <= 360.0))
        return false;
    a.SetRGB(m_style.colour);
    a.SetFont(m_style.font, m_vertical);
    a.SetAngle(static_cast<int>(std::floor(m_angle * 10.0)));
    if (m_position_type == 0 || m_position_type == 1) {
        a.ConvertLineBraUnits(transform, m_position_type);
        a.ConvertBoxBraUnits(transform, m_position_type);
        a.ConvertPositionUnits(transform, m_position_type);
    }
    return true;
}

void CAnnotationHistPage::Changed(CVamasBlock* block)
{
    LoadFromBlock(block);
    if (CAnnotationPrSh* sheet = Sheet(); sheet && sheet->Context() && sheet->Context()->HasView()) {
        sheet->Context()->InvalidateView();
        sheet->Context()->SetModified();
    }
}

int CAnnotationHistPage::FindPicked(const CVamasBlock& block) const
{
    auto same = [this](const CAnnotate* a) {
        return a && a->GetCommand() == m_picked.GetCommand() && a->GetText() == m_picked.GetText();
    };
    // Apply stores a failed search as -1, so after one it does nothing until another annotation is
    // picked.
    if (m_selected < 0)
        return -1;
    // The picked index is tried before the search, so that of two identical annotations the one
    // clicked is the one edited.
    if (same(block.GetAnnotation(m_selected)))
        return m_selected;
    for (int i = 0; i < block.GetNumberOfAnnotations(); ++i)
        if (same(block.GetAnnotation(i)))
            return i;
    return -1;
}

void CAnnotationHistPage::Apply()
{
    CAnnotationPrSh* sheet = Sheet();
    CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    if (!block)
        return;
    // The list may have changed since the pick (another block, a delete, a
    // drag): the picked annotation is looked up again.
    m_selected = FindPicked(*block);
    // A lost pick passes -1 here, so the test below counts on a null for that index.
    CAnnotate* found = block->GetAnnotation(m_selected);
    if (!found)
        return;
    ReadControls();
    CBlockTransform transform;
    sheet->GetActiveTileTransform(transform);
    // Working on a copy leaves the block untouched if Restyle refuses, and keeps the command and
    // text valid after the original is removed.
    CAnnotate a = *found;
    if (!Restyle(a, transform))
        return;
    const std::string& command = a.GetCommand();
    const bool title = command.find("annot title") != std::string::npos;
    std::string text = a.GetText();
    // Titles and text annotations take the edited text; other kinds keep their own, whatever the
    // text field holds.
    if (title || command.find("annot text") != std::string::npos)
        text = m_text;
    // Removal comes first because inserting at 0 would shift the old annotation to m_selected + 1.
    // The rewritten annotation ends up at the front of the list.
    block->RemoveAnnotation(m_selected);
    block->InsertAnnotation(0, command, text);
    // Picks the rewritten annotation, so that m_picked matches the new command and a second Apply
    // finds it again.
    SelectAnnotation(0);
    LoadFromBlock(block);
    // The context needs no null test: the sheet returns a block only when it has one.
    if (sheet->Context()->HasView()) {
        if (title)
            sheet->Context()->RefreshAllTiles();
        sheet->Context()->InvalidateView();
        sheet->Context()->SetModified();
    }
}

// Restyles the selected rows in place, so unlike Apply it keeps their order and texts and can
// change several at once. The angle is tested before the loop, so a bad one changes no row and
// skips the refresh.
void CAnnotationHistPage::ApplyParametersOnly()
{
    CAnnotationPrSh* sheet = Sheet();
    CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    if (!block)
        return;
    ReadControls();
    if (!(m_angle >= 0.0 && m_angle <= 360.0))
        return;
    CBlockTransform transform;
    sheet->GetActiveTileTransform(transform);
    for (const int row : List(kList).GetSelectedRows())
        if (CAnnotate* a = block->GetAnnotation(row))
            Restyle(*a, transform);
    Changed(block);
}

void CAnnotationHistPage::Duplicate()
{
    CAnnotationPrSh* sheet = Sheet();
    CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    if (!block)
        return;
    ReadControls();
    // The copies are taken before the first insert, so no pointer into the block is held while its
    // list grows. Appending at the end leaves the existing indices as they were.
    std::vector<CAnnotate> copies;
    for (const int row : List(kList).GetSelectedRows())
        if (const CAnnotate* a = block->GetAnnotation(row))
            copies.push_back(*a);
    if (copies.empty())
        return;
    for (const CAnnotate& a : copies)
        block->InsertAnnotation(-1, a.GetCommand(), a.GetText());
    Changed(block);
}

void CAnnotationHistPage::Delete()
{
    CAnnotationPrSh* sheet = Sheet();
    CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    if (!block)
        return;
    std::vector<int> rows = List(kList).GetSelectedRows();
    // Goes from the highest row down, since a removal shifts the rows after it: with rows 1 and 3,
    // removing 1 first would turn 3 into 2.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows)
        if (block->GetAnnotation(row))
            block->RemoveAnnotation(row);
    // The selected row numbers would now stand for other annotations.
    List(kList).ClearSelection();
    Changed(block);
}

// The steps multiply, so two clicks on Smaller give 0.9 and then 0.81, and Normal returns to
// exactly 1. The factor belongs to CAnnotate and not to a block, so the document is not marked
// modified.
void CAnnotationHistPage::ChangeFontSize(int which)
{
    ReadControls();
    if (which == 0)
        CAnnotate::SetFontFactor(CAnnotate::GetFontFactor() * 0.9);
    else if (which == 2)
        CAnnotate::SetFontFactor(CAnnotate::GetFontFactor() * 1.1);
    else
        CAnnotate::SetFontFactor(1.0);
    m_size_increment = which;
    if (CAnnotationPrSh* sheet = Sheet(); sheet && sheet->Context() && sheet->Context()->HasView()) {
        sheet->Context()->RefreshAllTiles();
        sheet->Context()->InvalidateView();
    }
}

void CAnnotationHistPage::RulerChanged()
{
    ReadControls();
    // Runs on each edit of the field, so half-typed numbers are ignored until Enter adds a break.
    if (m_ruler.find('\n') == std::string::npos && m_ruler.find('\r') == std::string::npos)
        return;
    if (CDisplaySettings* settings = GetDisplaySettings()) {
        double width = 0.0;
        if (qx::Scan(m_ruler.c_str(), " %lg ", &width) == 1 && width >= 0.0 && width < 100.0)
            settings->m_emf_width = width;
        // Width and scale are taken independently, and a missing or out-of-range one keeps its old
        // setting. In "16.5 cm, BM x 2" the scan starts after the four characters of "BM x" and
        // reads 2; scales 1 to 6 are accepted.
        const std::size_t at = m_ruler.find("BM x");
        int scale = 0;
        if (at != std::string::npos && at > 0 && qx::Scan(m_ruler.c_str() + at + 4, " %d ", &scale) == 1 &&
            scale >= 1 && scale <= 6)
            settings->m_bitmap_scale_factor = scale;
    }
    // Rebuilding the text from the settings shows what was accepted and drops the line break, so a
    // change event raised by this write ends at the test above.
    m_ruler = RulerText();
    WriteControls();
    if (CAnnotationPrSh* sheet = Sheet(); sheet && sheet->Context())
        sheet->Context()->InvalidateView();
}

int CAnnotationHistPage::DragAnnotation(double x, double y, int press_x, int press_y, int mode)
{
    CAnnotationPrSh* sheet = Sheet();
    CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    if (!block)
        return 1;
    CBlockTransform transform;
    sheet->GetActiveTileTransform(transform);
    int result = 1;
    for (int i = 0; i < block->GetNumberOfAnnotations(); ++i) {
        CAnnotate* a = block->GetAnnotation(i);
        if (!a)
            continue;
        // A press that is not away from an anchor makes the result 0 even when none of the hit
        // tests below succeeds.
        if (!a->IsAwayFromAnchor(transform, press_x, press_y))
            result = 0;
        bool changed = true;
        // The first annotation hit takes the drag, and within it the line bracket is tested before
        // the box bracket and the anchor. Mode 3 moves the annotation with its leader from either
        // the line bracket or the anchor; the box bracket ignores the mode.
        if (a->HitLineBra(transform, press_x, press_y)) {
            if (mode >= 3) {
                a->MoveWithLeader(transform, x, y, 4);
            } else {
                a->SetLineBra(transform, x, y);
                if (mode == 1 || mode == 2)
                    a->MovePositionAxis(transform, x, y, mode);
            }
        } else if (a->HitBoxBra(transform, press_x, press_y)) {
            a->SetBoxBra(transform, x, y);
        } else if (a->HitAnchor(transform, press_x, press_y)) {
            if (mode >= 3)
                a->MoveWithLeader(transform, x, y, 3);
            else
                a->SetPosition(transform, x, y);
        } else {
            changed = false;
        }
        if (changed) {
            result = 0;
            // Copied before the removal that ends the original. Reinserted at the front, the
            // annotation is tested first on the next drag; the loop must stop here because the
            // indices have shifted.
            const CAnnotate moved = *a;
            block->RemoveAnnotation(i);
            block->InsertAnnotation(0, moved.GetCommand(), moved.GetText());
            break;
        }
    }
    Changed(block);
    return result;
}
