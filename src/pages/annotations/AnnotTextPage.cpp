/*
 * Builds the command of a text annotation from the page's controls and passes it, with the text,
 * to the sheet, which adds it to the active block. Control values go through DoDataExchange into
 * settings shared for the whole run, and Compose turns those into a command without touching the
 * window. A generated formula is put into the same text field first and reaches the block on a
 * later Apply.
 */
#include "pages/annotations/AnnotTextPage.h"

#include "annotations/Annotate.h"
#include "geometry/BlockTransform.h"
#include "pages/annotations/AnnotationContext.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "platform/DataExchange.h"
#include "platform/StringUtil.h"

#include <cmath>

// The function-local static is built on the first call and outlives the page, so a reopened sheet
// shows the last text and options. The angle and the preview are page members and start afresh.
CAnnotTextPage::Settings& CAnnotTextPage::Kept()
{
    static Settings settings;
    return settings;
}

CAnnotTextPage::CAnnotTextPage() : CPropertyPage(167, "Text", kAnnotationPageSize)
{
    Kept();
    AddStatic(-1, "Text:");
    AddEdit(kText);
    BeginColumns();
    BeginGroup(-1, "Position");
    AddRadioButton(kDisplay, "Display", {}, qx::kStyleGroup);
    AddRadioButton(kData, "Data");
    EndGroup();
    AddCheckBox(kVertical, "Vertical Text");
    AddStatic(-1, "Angle:");
    AddEdit(kAngle);
    NextColumn();
    AddCheckBox(kCentre, "Centre Text");
    AddCheckBox(kDrawLine, "Draw Line");
    AddCheckBox(kWrap, "Word Wrap Text");
    AddCheckBox(kFormula, "Formula");
    AddCheckBox(kLiveFormula, "Display Live Formula from Quant Table");
    BeginGroup(-1, "Formula Source");
    AddRadioButton(kUseRegions, "Use Regions", {}, qx::kStyleGroup);
    AddRadioButton(kUseQuant, "Use Quant");
    AddRadioButton(kUseActive, "Use Active VB");
    EndGroup();
    AddButton(kFormulaFromRegions, "Set Formula Text from Regions");
    AddButton(kFont, "Font");
    AddButton(kApply, "Apply");
    EndColumns();
    AddEdit(kPreview, {}, qx::kStyleReadOnly);
    OnClicked(kApply, [this] { Apply(); });
    OnClicked(kFont, [] { Kept().style.Choose(); });
    OnClicked(kFormulaFromRegions, [this] { SetFormulaFromRegions(); });
}

void CAnnotTextPage::DoDataExchange(qx::CDataExchange& dx)
{
    Settings& s = Kept();
    qx::DDX_Text(dx, kText, s.text);
    qx::DDX_Radio(dx, kDisplay, s.position_type);
    qx::DDX_Check(dx, kVertical, s.vertical);
    qx::DDX_Text(dx, kAngle, m_angle);
    // Checked after the exchange above, so that the test sees the value just read from the
    // control.
    qx::DDV_MinMaxDouble(dx, m_angle, 0.0, 360.0);
    qx::DDX_Check(dx, kCentre, s.centre);
    qx::DDX_Check(dx, kDrawLine, s.draw_line);
    qx::DDX_Check(dx, kWrap, s.wrap);
    qx::DDX_Check(dx, kFormula, s.formula);
    qx::DDX_Check(dx, kLiveFormula, s.live_formula);
    qx::DDX_Radio(dx, kUseRegions, s.formula_source);
    qx::DDX_Text(dx, kPreview, m_preview);
}

bool CAnnotTextPage::Compose(std::string& command) const
{
    const Settings& s = Kept();
    const CAnnotationPrSh* sheet = dynamic_cast<const CAnnotationPrSh*>(GetSheet());
    // Without a sheet, a view or a tile the transform keeps its default-constructed ranges, and
    // the Data position is computed from those.
    CBlockTransform t;
    if (sheet)
        sheet->GetActiveTileTransform(t);
    const double w = t.GetDataXMax() - t.GetDataXMin(), h = t.GetDataYMax() - t.GetDataYMin();
    const double cx = (t.GetDataXMin() + t.GetDataXMax()) / 2.0, cy = (t.GetDataYMax() + t.GetDataYMin()) / 2.0;
    // Data ranges of x 0..100 and y 0..1000 give the centre (50, 500), b = (25, 250) and l = (75,
    // 520); the Data branch then moves bx to 50.
    double bx = cx - w / 4.0, by = cy - h / 4.0;
    double lx = cx + w / 4.0, ly = cy + h / 50.0;

    // Formula wins over wrap and wrap over centre for the keyword, but s.wrap still decides the
    // bracket tokens further down.
    if (s.formula) {
        command = "annot text chemformula";
        if (s.live_formula)
            command += s.formula_source == 1 ? " usequant" : (s.formula_source == 2 ? " usetile" : " useregions");
    } else if (s.wrap) {
        command = "annot text wrap";
    } else if (s.centre) {
        command = "annot text peak";
    } else {
        command = "annot text";
    }
    if (s.position_type == 1) {
        command += " Data";
        qx::AppendFormat(command, " %lg %lg", cx, cy);
        bx = cx;
    } else if (s.position_type == 0) {
        command += (s.wrap || s.formula) ? " Display 0.05 0.2" : " Display 0.5 0.5";
        bx = 0.25;
        by = 0.75;
        lx = 0.5;
        ly = 0.2;
    } else {
        // The message replaces the command, so ApplyComposed shows it in the preview and adds
        // nothing.
        command = "Error in Position Type Option.";
        return false;
    }
    s.style.Append(command, s.vertical);
    // The angle is written in whole tenths of a degree, rounded down: 45.27 becomes 452.
    CAnnotate::AppendAngle(command, static_cast<int>(std::floor(m_angle * 10.0)));
    // Wrapped text needs the line bracket in any case, so Draw Line adds a box bracket there; for
    // other text Draw Line adds the line bracket itself, at the b point.
    if (s.wrap) {
        CAnnotate::AppendLineBra(command, lx, ly);
        if (s.draw_line)
            CAnnotate::AppendBoxBra(command, bx, by);
    } else if (s.draw_line) {
        CAnnotate::AppendLineBra(command, bx, by);
    }
    return true;
}

void CAnnotTextPage::Apply()
{
    const auto compose = [this](std::string& command) { return Compose(command); };
    CAnnotationPrSh::ApplyComposed(*this, m_preview, compose, &Kept().text);
}

void CAnnotTextPage::SetFormulaFromRegions()
{
    CAnnotationPrSh* sheet = dynamic_cast<CAnnotationPrSh*>(GetSheet());
    CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr;
    if (!block)
        return;
    // Reads the controls first, or the write at the end would replace typed but unread values with
    // old ones.
    if (HasWindow())
        UpdateData(true);
    Settings& s = Kept();
    const int by_index = sheet->Context() ? sheet->Context()->GetColourByIndex() : 0;
    CBlockTransform transform;
    sheet->GetActiveTileTransform(transform);
    std::string text;
    // Both quant sources use the same builder and differ in the block passed: null for source 1,
    // the active block for source 2.
    if (s.formula_source == 1)
        CAnnotate::BuildQuantFormula(transform, nullptr, text, by_index);
    else if (s.formula_source == 2)
        CAnnotate::BuildQuantFormula(transform, block, text, by_index);
    else
        CAnnotate::BuildRegionFormula(block, text);
    // With no formula to offer, the user's text and the Formula check stay as they were.
    if (text.empty())
        return;
    s.text = text;
    s.formula = 1;
    if (HasWindow())
        UpdateData(false);
}
