#include "pages/calculator/CalcSpectra.h"

#include "calculator/ops/BlockCalculator.h"
#include "calculator/ops/RotateSpectra.h"
#include "calculator/ops/SpectrumHistograms.h"
#include "calculator/ops/SpectrumSeries.h"
#include "dataops/RebinColumns.h"
#include "pages/calculator/CalcExpression.h"
#include "pages/calculator/CalculatorContext.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "vamas/VamasFile.h"

double CCalcSpectra::m_increment = 0.1;
double CCalcSpectra::m_angle_1 = 45.0;
double CCalcSpectra::m_angle_2 = 45.0;
std::string CCalcSpectra::s_expression;

CCalcSpectra::CCalcSpectra(ICalculatorContext* context) : CPropertyPage(kIdd, "Calculator"), m_context(context)
{
    AddEdit(kStatus, {}, qx::kStyleReadOnly);
    BeginColumns();
    BeginGroup(-1, "Series");
    BeginRow();
    AddStatic(-1, "Increment");
    AddEdit(kIncrement);
    EndRow();
    AddButton(kInterpolateSpectra, "Interpolate Spectra");
    AddButton(kDifferenceSpectra, "Difference Spectra");
    EndGroup();
    BeginGroup(-1, "Rotation");
    BeginRow();
    AddStatic(-1, "Angle (Deg)");
    AddEdit(kAngle1);
    AddEdit(kAngle2);
    EndRow();
    AddButton(kRotateSpectra, "Rotate Spectra");
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Browser Selection");
    AddButton(kRebinSelected, "Re-bin Selected VBs");
    AddButton(kNoBinsSelected, "No. Bins Selected VBs");
    AddButton(kHistogram, "Histogram");
    EndGroup();
    BeginGroup(-1, "Block Calculator");
    AddButton(kExpression, "Expression");
    EndGroup();
    EndColumns();

    OnClicked(kInterpolateSpectra, [this] { OnInterpolateSpectra(); });
    OnClicked(kDifferenceSpectra, [this] { OnDifferenceSpectra(); });
    OnClicked(kRotateSpectra, [this] { OnRotateSpectra(); });
    OnClicked(kHistogram, [this] { OnHistogram(); });
    OnClicked(kRebinSelected, [this] { OnRebin(false); });
    OnClicked(kNoBinsSelected, [this] { OnRebin(true); });
    OnClicked(kExpression, [this] { OnExpression(); });
}

void CCalcSpectra::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kStatus, m_status);
    qx::DDX_Text(dx, kIncrement, m_increment);
    qx::DDV_MinMaxDouble(dx, m_increment, 0.05, 100.0);
    qx::DDX_Text(dx, kAngle1, m_angle_1);
    qx::DDV_MinMaxDouble(dx, static_cast<float>(m_angle_1), -360.0, 360.0);
    qx::DDX_Text(dx, kAngle2, m_angle_2);
    qx::DDV_MinMaxDouble(dx, static_cast<float>(m_angle_2), -180.0, 180.0);
}

void CCalcSpectra::SetStatus(const std::string& text)
{
    m_status = text;
    if (HasWindow())
        UpdateData(false);
}

bool CCalcSpectra::Finish(CNewFileResult& result)
{
    if (!result.message.empty())
        SetStatus(result.message);
    return result.file && m_context && m_context->OpenNewDocument(result);
}

void CCalcSpectra::OnInterpolateSpectra()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> tile;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(tile))
        return;
    const std::string title = m_context->GetDocumentTitle();
    if (tile.size() > 2) {
        CNewFileResult result = calculator::MixThreeSpectra(*file, tile, title);
        Finish(result);
        return;
    }
    if (HasWindow() && !UpdateData(true))
        return;
    bool copies = false;
    if (calculator::SeriesAsksForCopies(*file, tile, false)) {
        if (qx::Desktop().MessageBox(calculator::kAskCopies, "QuorXPS", qx::MsgButtons::YesNo,
                                     qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
            return;
        copies = true;
    }
    CNewFileResult result = calculator::MixTwoSpectra(*file, tile, m_increment, false, copies, title);
    Finish(result);
}

CVamasFile* CCalcSpectra::TileAndFields(std::vector<int>& tile)
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(tile))
        return nullptr;
    if (HasWindow() && !UpdateData(true))
        return nullptr;
    return file;
}

void CCalcSpectra::OnDifferenceSpectra()
{
    std::vector<int> tile;
    CVamasFile* file = TileAndFields(tile);
    if (file == nullptr)
        return;
    CNewFileResult result =
        calculator::MixTwoSpectra(*file, tile, m_increment, true, false, m_context->GetDocumentTitle());
    Finish(result);
}

void CCalcSpectra::OnRotateSpectra()
{
    std::vector<int> tile;
    CVamasFile* file = TileAndFields(tile);
    if (file == nullptr)
        return;
    CNewFileResult result =
        calculator::RotateThreeSpectra(*file, tile, m_angle_1, m_angle_2, m_context->GetDocumentTitle());
    Finish(result);
}

void CCalcSpectra::OnHistogram()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    CNewFileResult result =
        calculator::MakeHistograms(*file, m_context->GetSelectedBlocks(), m_context->GetDocumentTitle());
    Finish(result);
}

void CCalcSpectra::OnRebin(bool fewest_points)
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    std::string status;
    CNewFileResult result = dataops::RebinSelectedSpectra(
        *file, m_context->GetSelectedBlocksByColumn(), 0,
        fewest_points ? dataops::RebinReference::kFewestPoints : dataops::RebinReference::kFirstBlock, &status);
    if (!status.empty())
        SetStatus(status);
    if (!result.message.empty())
        qx::Desktop().MessageBox(result.message, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    if (result.file)
        m_context->OpenNewDocument(result);
}

void CCalcSpectra::OnExpression()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    CCalcExpression dialog;
    dialog.m_expression_text = s_expression;
    const int answer = dialog.DoModal();
    s_expression = dialog.m_expression_text;
    if (answer != qx::IDOK || s_expression.empty())
        return;
    qx::WaitCursor wait;
    CBlockCalculator engine;
    CNewFileResult result = engine.CalculateExpressionList(*file, m_context->GetDocumentTitle(), s_expression);
    if (!result.file) {
        qx::Desktop().MessageBox(engine.GetErrorText(), "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        return;
    }
    m_context->OpenNewDocument(result);
}
