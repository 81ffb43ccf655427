/*
 * Turns the buttons of the page into factor analysis and related processing on the active tile's
 * blocks, the browser selection or both. One group of commands is composed as text and run through
 * ApplyText(), which also shows the text or an error. The others open result tables or work on the
 * blocks directly and, where they change data here, report it with DataChanged(). The options are
 * static, so handlers that depend on them generally refresh them with UpdateData(true) first. The
 * context may be null, and each command then does nothing to the data.
 */
#include "pages/multivariate/PCAPage.h"

#include "factor/FactorAnalysis.h"
#include "factor/FactorCommands.h"
#include "factor/MicroFactorAnalysis.h"
#include "platform/DataExchange.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <memory>

// Shared by all instances of the page, so the choices outlast any one of them. The normalisation
// is the zero-based radio position: 0 for the covariance button, 1 for the correlation button.
int CPCAPropPage::s_subtract_background = 0;
int CPCAPropPage::s_normalisation = 0;
int CPCAPropPage::s_factors = 12;
int CPCAPropPage::s_normal_factors = 0;
int CPCAPropPage::s_positive = 0;
int CPCAPropPage::s_specified_factors = 1;
int CPCAPropPage::s_use_rms = 1;

// The context pointer is stored as given and used by the click handlers, so it has to stay valid
// for as long as the buttons can be pressed.
CPCAPropPage::CPCAPropPage(IPCAPageContext* context) : CPropertyPage(175, "PCA"), m_context(context)
{
    BeginColumns();
    BeginGroup(-1, "Preprocessing");
    AddRadioButton(kCovariance, "Covar. Origin", {}, qx::kStyleGroup);
    AddRadioButton(kCorrelation, "Correl. Origin");
    EndGroup();
    AddCheckBox(kSubtractBackground, "Subtract Background");
    AddCheckBox(kNormalAFs, "Normal AFs");
    AddCheckBox(kSpecifiedFactors, "Calc Specified Factors");
    AddCheckBox(kUseRMS, "Use RMS");
    BeginRow();
    AddStatic(-1, "Factors");
    AddEdit(kFactors, {}, qx::kStyleNumber);
    EndRow();
    AddButton(kPCAApply, "PCA Apply", qx::kStyleDefault);
    AddButton(kPCAReport, "PCA Report");
    AddButton(kPCALoadings, "PCA Loadings");
    AddButton(kResetProcessing, "Reset Processing");
    AddButton(kSaveProcessedCopy, "Save Processed Copy");
    NextColumn();
    AddButton(kGenerateFactors, "Generate Factors");
    AddButton(kPredictUsingFactors, "Predict using Factors");
    AddButton(kMeanCentreData, "Mean Centre Data");
    AddButton(kTransformData, "Transform Data");
    AddButton(kDeflateVectors, "Deflate Vectors");
    AddButton(kMicroFA, "Micro FA");
    AddButton(kReflect, "Reflect");
    AddButton(kSplitByOrdinate, "Split by Ordinate");
    AddButton(kSplitByAbscissa, "Split by Abscissa");
    NextColumn();
    BeginGroup(-1, "Target FA");
    AddButton(kTFAApply, "TFA Apply");
    AddButton(kTFAPredict, "TFA Predict");
    EndGroup();
    BeginGroup(-1, "Regression");
    AddButton(kLinearReg, "Linear Reg.");
    AddButton(kLRegPredict, "L. Reg. Predict");
    AddCheckBox(kPositive, "Positive");
    EndGroup();
    BeginGroup(-1, "Linear Analysis");
    AddButton(kBGSubtract, "BG Subtract");
    AddButton(kNormaliseCPS, "Normalise CPS");
    AddButton(kGenerateSpectra, "Generate Spectra");
    AddButton(kAverage, "Average");
    EndGroup();
    EndColumns();
    AddEdit(kText, {}, qx::kStyleMultiline | qx::kStyleReadOnly);

    OnClicked(kPCAApply, [this] { OnPCAApply(); });
    OnClicked(kPredictUsingFactors, [this] { OnPredictUsingFactors(); });
    OnClicked(kGenerateFactors, [this] { OnGenerateFactors(); });
    OnClicked(kMeanCentreData, [this] { OnMeanCentreData(); });
    OnClicked(kTransformData, [this] {
        UpdateData(true);
        // Always starts from 0; with the default count the command reads "PCA Vector 0 12".
        ApplyText(qx::Format("PCA Vector %d %d", 0, s_factors), "PCA Rotation Data Error", false);
    });
    OnClicked(kPCAReport, [this] { OnReport(EPCAResultsTable::PCAResults); });
    OnClicked(kPCALoadings, [this] { OnReport(EPCAResultsTable::PCALoadings); });
    OnClicked(kTFAApply, [this] { OnTFA(0); });
    OnClicked(kTFAPredict, [this] { OnTFA(1); });
    OnClicked(kResetProcessing, [this] {
        if (m_context)
            m_context->ResetProcessing();
    });
    OnClicked(kLinearReg, [this] { OnRegression(0); });
    OnClicked(kLRegPredict, [this] { OnRegression(1); });
    // For this button and the next, the text is both the processing command and the entry left in
    // each block's history.
    OnClicked(kBGSubtract, [this] { OnRegionProcessing("BackgroundSubtract"); });
    OnClicked(kNormaliseCPS, [this] { OnRegionProcessing("calc areascale 1.0 0.0"); });
    OnClicked(kGenerateSpectra, [this] { OnGenerateSpectra(); });
    OnClicked(kAverage, [this] { OnAverage(); });
    OnClicked(kDeflateVectors, [this] { OnDeflateVectors(); });
    OnClicked(kMicroFA, [this] { OnMicroFA(); });
    OnClicked(kReflect, [this] { OnReflect(); });
    OnClicked(kSplitByOrdinate, [this] {
        if (m_context)
            m_context->SplitActiveTile(false);
    });
    OnClicked(kSplitByAbscissa, [this] {
        if (m_context)
            m_context->SplitActiveTile(true);
    });
    OnClicked(kSaveProcessedCopy, [this] {
        if (m_context)
            m_context->SaveProcessedCopy();
    });
}

void CPCAPropPage::DoDataExchange(qx::CDataExchange& dx)
{
    // The exchange writes straight into the statics, so reading the controls of one page changes
    // the options for every instance.
    qx::DDX_Check(dx, kSubtractBackground, s_subtract_background);
    qx::DDX_Radio(dx, kCovariance, s_normalisation);
    qx::DDX_Text(dx, kFactors, s_factors);
    qx::DDV_MinMaxInt(dx, s_factors, 1, 500);
    qx::DDX_Check(dx, kNormalAFs, s_normal_factors);
    qx::DDX_Check(dx, kPositive, s_positive);
    qx::DDX_Check(dx, kSpecifiedFactors, s_specified_factors);
    qx::DDX_Check(dx, kUseRMS, s_use_rms);
    qx::DDX_Text(dx, kText, m_text);
}

bool CPCAPropPage::IsImageFile()
{
    const CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    // Without a context or a file the answer is false, and callers take the path for spectra.
    return file != nullptr && file->GetExperiment().GetExperimentMode() == kModeMAPSV;
}

void CPCAPropPage::Show()
{
    // The text can be set before the window exists; there is then nothing to update.
    if (HasWindow())
        UpdateData(false);
}

// Runs a command on the active tile and leaves in the text box either the command or `error`. With
// no context the result stays false, so the error text appears in that case too.
bool CPCAPropPage::ApplyText(const std::string& text, const char* error, bool wait)
{
    m_text = text;
    bool ok = false;
    if (m_context) {
        // The pointer stays empty unless a wait cursor is wanted. It ends with this block, so the
        // normal cursor is back before the text is shown.
        std::unique_ptr<qx::WaitCursor> cursor;
        if (wait)
            cursor = std::make_unique<qx::WaitCursor>();
        ok = m_context->ApplyToActiveTile(m_text);
    }
    if (!ok)
        m_text = error;
    Show();
    return ok;
}

void CPCAPropPage::OnPCAApply()
{
    UpdateData(true);
    // The correlation button, position 1, becomes code 2 and the covariance button code 0.
    // Correlation with background subtraction on an image file gives "PCA Image 2 1", followed by
    // " Unit AF" when normal factors are ticked.
    const int code = s_normalisation == 1 ? 2 : 0;
    const bool image = IsImageFile();
    std::string text = qx::Format(image ? "PCA Image %d %d" : "PCA %d %d", code, s_subtract_background);
    if (s_normal_factors)
        text += " Unit AF";
    // The results table opens only after success, and not for images.
    if (ApplyText(text, "PCA Error", false) && !image)
        OnReport(EPCAResultsTable::PCAResults);
}

void CPCAPropPage::OnPredictUsingFactors()
{
    UpdateData(true);
    // The exchange accepts a count of 1, but prediction needs at least 2, so this case is turned
    // away here with its own message.
    if (s_factors <= 1) {
        m_text = "Predict Data Error: Factors must be > 1";
        Show();
        return;
    }
    // The negative count is what sets this command apart from Generate Factors: 12 factors with
    // the default options give "PCA Eigenanalysis 2 -12 0 1" here and "PCA Eigenanalysis 2 12 0 1"
    // there.
    ApplyText(qx::Format("PCA Eigenanalysis %d %d %d %d", 2, -s_factors, s_subtract_background, s_use_rms),
              "Predict Data Error", true);
}

void CPCAPropPage::OnGenerateFactors()
{
    UpdateData(true);
    // The first number is 2 when only the specified factors are wanted and 0 otherwise.
    ApplyText(qx::Format("PCA Eigenanalysis %d %d %d %d", s_specified_factors ? 2 : 0, s_factors,
                         s_subtract_background, s_use_rms),
              "Eigen Calculation Error", true);
}

void CPCAPropPage::OnMeanCentreData()
{
    UpdateData(true);
    std::string text = s_normal_factors ? "Mean Centre and Normalise" : "Mean Centre";
    if (s_positive)
        text += " by Range";
    // Replaces the whole text, so the Positive option has no effect while Subtract Background is
    // ticked.
    if (s_subtract_background)
        text = s_normal_factors ? "Centre Data and Normalise(subtract background && normalise ticked)"
                                : "Centre Data (subtract background ticked)";
    ApplyText(text, "Mean Centre Error", false);
}

void CPCAPropPage::OnReport(EPCAResultsTable table)
{
    if (m_context)
        m_context->OpenResultsTable(table, s_factors, 0);
}

void CPCAPropPage::OnTFA(int predict)
{
    UpdateData(true);
    if (!m_context)
        return;
    // Applying, and predicting on anything but an image file, is left to the results table. Only
    // prediction on images goes on to the code below.
    if (!predict || !IsImageFile()) {
        m_context->OpenResultsTable(EPCAResultsTable::TFAResults, s_factors, predict);
        return;
    }
    // Prediction on the browser selection from the tile's abstract factors.
    CVamasFile* file = m_context->GetCurrentFile();
    std::vector<int> factors, targets;
    if (file == nullptr || !m_context->GetActiveTileBlocks(factors) || !m_context->GetBrowserSelection(targets))
        return;
    qx::WaitCursor cursor;
    // The reporter is a temporary that lives until the end of this statement, so the analysis
    // object is made and used in one go and must not be kept for later.
    CFactorAnalysis(qx::DesktopReporter()).TargetFactorAnalysis(*file, factors, s_factors, targets);
    m_context->DataChanged();
}

bool CPCAPropPage::ApplyNIPALS(int type)
{
    UpdateData(true);
    // The factor count is passed twice: type 1 with 12 factors gives "PCA CV=0 NIPALS 1 12 12".
    std::string text = qx::Format("PCA CV=0 NIPALS %d %d %d", type, s_factors, s_factors);
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> blocks;
    if (file == nullptr || !m_context->GetActiveTileBlocks(blocks))
        return false;
    qx::WaitCursor cursor;
    if (!CFactorCommands::CalculatePCA(qx::DesktopReporter(), text, file, blocks))
        return false;
    // The history is written only after the calculation has succeeded, so a failed run leaves no
    // entry. Indices without a block are passed over.
    for (int index : blocks)
        if (CVamasBlock* block = file->GetBlock(index))
            block->InsertHistoryEntry(-1, text);
    m_context->DataChanged();
    return true;
}

void CPCAPropPage::OnRegression(int predict)
{
    UpdateData(true);
    // Takes the radio position itself, 0 or 1, not the code 0 or 2 that OnPCAApply() puts in its
    // text.
    if (m_context)
        m_context->OpenRegressionTable(s_normalisation, s_subtract_background, predict, s_positive);
}

void CPCAPropPage::OnRegionProcessing(const std::string& text)
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> blocks;
    if (file == nullptr || !m_context->GetActiveTileBlocks(blocks) || blocks.empty())
        return;
    // Every block is checked before any is changed.
    for (int index : blocks)
        if (const CVamasBlock* block = file->GetBlock(index); block && block->GetNumberOfRegions() < 1) {
            // One block without a region stops the whole command, and the message names that
            // block. Missing blocks do not count here and are skipped again in the loop below.
            qx::Desktop().Message(qx::Format("Warning: No Region found.\nPlease define a Region on %s and try again.",
                                             block->GetBlockIdentifier().c_str()));
            return;
        }
    CProcessing processing;
    for (int index : blocks) {
        CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr)
            continue;
        // The processing gets its own copy, so the history entry below holds the command exactly
        // as it was given.
        std::string entry = text;
        processing.ApplyHistoryEntry(entry, block);
        block->InsertHistoryEntry(-1, text);
        // The ordinates have changed, so the backgrounds are worked out again and then the region
        // areas.
        CalculateBackground(*block, 0);
        CalculateRegionAreas(*block);
    }
    m_context->DataChanged();
}

void CPCAPropPage::OnGenerateSpectra()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> basis, targets;
    // The basis spectra come from the tile and the targets from the browser. An empty selection
    // ends the command before the user is asked anything.
    if (file == nullptr || !m_context->GetBrowserSelection(targets) || targets.empty() ||
        !m_context->GetActiveTileBlocks(basis))
        return;
    const std::string question =
        qx::Format("Number of Basis Spectra = %d\nNumber of Target Spectra = %d\n\nContinue LLS Analysis?",
                   static_cast<int>(basis.size()), static_cast<int>(targets.size()));
    if (qx::Desktop().Message(question, qx::MsgButtons::YesNo) != qx::MsgAnswer::Yes)
        return;
    qx::WaitCursor cursor;
    m_context->GenerateSpectra(basis, targets);
}

void CPCAPropPage::OnAverage()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> blocks;
    if (file == nullptr || !m_context->GetActiveTileBlocks(blocks) || blocks.empty())
        return;
    const CVamasBlock* first = file->GetBlock(blocks.front());
    if (first == nullptr)
        return;
    // A local copy of the first block serves as the accumulator, so the file is untouched until
    // the average is complete and every early return leaves it as it was.
    CVamasBlock average;
    average.CopyFrom(*first, file->GetExperiment(), 0, 0, 0, 1);
    double start = 0.0, step = 0.0;
    int count = 0, points = 0;
    // Will point at the ordinates inside `average`, so the sums and the division below change that
    // block in place.
    double* sum = nullptr;
    if (!average.GetAbscissa(start, step, count, 0) ||
        !average.GetOrdinateArray(average.GetActiveVariableIndex(), points, sum) || sum == nullptr ||
        points != count)
        return;
    // The first block is already in the sum, hence the count starts at 1 and the loop at the
    // second block.
    int n = 1;
    for (std::size_t k = 1; k < blocks.size(); ++k) {
        const CVamasBlock* block = file->GetBlock(blocks[k]);
        if (block == nullptr)
            continue;
        double s = 0.0, h = 0.0;
        int c = 0, m = 0;
        const double* y = nullptr;
        // A block whose data cannot be read abandons the average altogether, whereas one on a
        // different grid is merely passed over.
        if (!block->GetAbscissa(s, h, c, 0) || !block->GetOrdinateArray(block->GetActiveVariableIndex(), m, y) ||
            y == nullptr)
            return;
        // Spectra on another grid are left out; the starts are not compared.
        if (h != step || c != count || m != count)
            continue;
        // Points are added by index, so spectra with equal steps but different starts are not
        // shifted to line up.
        for (int i = 0; i < count; ++i)
            sum[i] += y[i];
        ++n;
    }
    // Divides by the number of spectra actually added: of three blocks with one on another step, n
    // is 2.
    for (int i = 0; i < count; ++i)
        sum[i] /= n;
    // The averaged values are to stand as a single scan of one second, not with the scan count and
    // collection time copied from the first block.
    average.SetNumberOfScans(1);
    average.SetSignalCollectionTime(1.0);
    file->AppendBlockCopy(average, 1);
    // Has to follow the append so that the list takes in the new block.
    file->BuildSpectralRegionList();
    m_context->DataChanged();
}

void CPCAPropPage::OnDeflateVectors()
{
    UpdateData(true);
    // Stays false unless Subtract Background is ticked and the user answers Yes, so the usual case
    // runs without a question.
    bool projection = false;
    if (s_subtract_background)
        projection = qx::Desktop().Message("Subtract Background option is active.\n\n Set Processed data to projected "
                                           "data?",
                                           qx::MsgButtons::YesNo) == qx::MsgAnswer::Yes;
    // This text does three jobs: it is shown on the page, written to the history and searched for
    // "GS" below to choose the method. "Calc GS" passes 1 and "Calc LLS" passes 0, so rewording it
    // can change the calculation.
    m_text = projection ? "Calc LLS" : "Calc GS";
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> targets, selection;
    if (file == nullptr || !m_context->GetActiveTileBlocks(targets) || targets.empty() ||
        !m_context->GetBrowserSelection(selection) || selection.empty())
        return;
    // The tile's blocks are the targets; the selected blocks not in the tile
    // follow in browser order.
    std::vector<int> blocks = targets;
    // Blocks already in the tile are not added twice. A tile of 2 and 5 with a selection of 5, 7
    // and 8 gives 2, 5, 7, 8, of which the first two are targets.
    for (int index : selection)
        if (std::find(targets.begin(), targets.end(), index) == targets.end())
            blocks.push_back(index);
    qx::WaitCursor cursor;
    if (CFactorAnalysis(qx::DesktopReporter())
            .DeflateByTargets(*file, blocks, static_cast<int>(targets.size()), qx::Contains(m_text, "GS") ? 1 : 0)) {
        // Relies on the targets standing first: those positions are recorded as, say, "Calc GS
        // target 2", and the remaining blocks get the bare text.
        for (std::size_t k = 0; k < blocks.size(); ++k)
            if (CVamasBlock* block = file->GetBlock(blocks[k]))
                block->InsertHistoryEntry(-1, k < targets.size() ? qx::Format("%s target %d", m_text.c_str(), blocks[k])
                                                                 : m_text);
    } else {
        m_text += " Error";
    }
    // Reached after a failure as well, so the views are refreshed and the error text is shown.
    m_context->DataChanged();
    Show();
}

void CPCAPropPage::OnMicroFA()
{
    UpdateData(true);
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> blocks;
    if (file == nullptr || !m_context->GetActiveTileBlocks(blocks) || blocks.empty())
        return;
    qx::WaitCursor cursor;
    if (!IsImageFile()) {
        // Spectra are handled in a single call that receives the factor count and the context, and
        // no change is reported from here.
        CMicroFactorAnalysis::MicroFactorAnalysis(s_factors, {file, m_context->GetDocumentTitle(), m_context},
                                                  blocks);
        return;
    }
    // Images take one pass per factor, at most 10: the default of 12 factors still runs ten. The
    // pass number is not handed on, so each pass works from what the earlier ones left in the
    // blocks.
    for (int step = 0; step < std::min(s_factors, 10); ++step) {
        const int ok = s_normal_factors
                           ? CMicroFactorAnalysis::MicroFactorAnalysisImagesOnly(s_normalisation, *file, blocks)
                           : CMicroFactorAnalysis::MicroFactorAnalysisImages(s_normalisation, s_subtract_background,
                                                                             *file, blocks);
        if (!ok)
            return;
    }
    m_context->DataChanged();
}

void CPCAPropPage::OnReflect()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> blocks;
    if (file == nullptr || !m_context->GetActiveTileBlocks(blocks) || blocks.empty())
        return;
    CProcessing processing;
    // The experiment mode belongs to the file, so it is read once and used for every block.
    const int mode = file->GetExperiment().GetExperimentMode();
    for (int index : blocks)
        if (CVamasBlock* block = file->GetBlock(index)) {
            processing.ReflectValues(block, mode);
            // Recorded in each block so that its history shows the values were reflected.
            block->InsertHistoryEntry(-1, "calc reflect data");
        }
    // Marked modified, so that closing asks before the reflection is lost.
    m_context->DataChanged();
}
