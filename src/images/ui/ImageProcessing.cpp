/*
 * Lays out the page's controls in three columns, ties the buttons to their handlers and supplies
 * the helpers those handlers share. A click usually goes through Input, which fills in the active
 * view's source and the tile's block indices, then to a library operation, and for in-place
 * changes ends in Finish, which records, reports and redraws. Control values reach the code
 * through DoDataExchange: the factor settings go straight into a static, the KE box into a member.
 * Handlers therefore have to read the page before they use either. The statics outlive the page,
 * so a page created later starts from the same settings.
 */
#include "images/ui/ImageProcessing.h"

#include "images/ui/ImageContext.h"
#include "images/PeakModelImages.h"
#include "images/ui/ImagePhSheet.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "vamas/VamasFile.h"

// The factor settings are bound directly to the page's controls. s_ke is instead a remembered
// copy: the constructor reads it and the conversion handlers write it back from m_ke.
// s_size_choice and s_use_peak_models change when their dialogs are accepted with OK.
images::CFactorSettings CImageProcessing::s_factors;
bool CImageProcessing::s_ke = false;
int CImageProcessing::s_size_choice = 0;
bool CImageProcessing::s_use_peak_models = true;

// m_ke starts from s_ke, so a new page shows the KE choice last used by a conversion. The context
// may be null here, since SetContext can supply it later; handlers test it at click time.
CImageProcessing::CImageProcessing(IImageContext* context)
    : CPropertyPage(210, "Image Processing"), m_ke(s_ke), m_context(context)
{
    // The layout is built by nested calls, so each BeginGroup and BeginRow needs its matching end
    // before NextColumn or EndColumns. Moving a control between these calls moves it on the page.
    BeginColumns();
    BeginGroup(-1, "Images and Spectra");
    AddButton(kConvertImagesToSpectra, "Convert Images to Spectra", qx::kStyleGroup);
    AddButton(kConvertRegionsToImages, "Convert Regions to Images", qx::kStyleGroup);
    AddButton(kConvertComponentsToImages, "Convert Components to Images", qx::kStyleGroup);
    AddButton(kImagesFromPixelSpectra, "Images from Pixel Spectra", qx::kStyleGroup);
    AddButton(kRegionsByColumns, "Process Images-Regions by Columns", qx::kStyleGroup);
    AddCheckBox(kKE, "KE", {}, qx::kStyleGroup);
    EndGroup();
    BeginGroup(-1, "False Colour");
    AddButton(kDefineFromFalseColour, "Define Image from F/C", qx::kStyleGroup);
    AddButton(kPixelSpectraByColour, "Pixel Spectra using Colours", qx::kStyleGroup);
    AddButton(kSumSpectraByColour, "Sum Spectra Using Colours", qx::kStyleGroup);
    AddButton(kSaveLutImage, "Save LUT Image", qx::kStyleGroup);
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Arithmetic");
    BeginRow();
    AddButton(kSum, "a+b", qx::kStyleGroup);
    AddButton(kDifference, "a-b", qx::kStyleGroup);
    AddButton(kProduct, "axb", qx::kStyleGroup);
    AddButton(kQuotient, "a/b", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kRelativeDifference, "(a-b)/b", qx::kStyleGroup);
    AddButton(kSquareRoot, "SQRT(a)", qx::kStyleGroup);
    AddButton(kSquare, "axa", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kHill, "Hill Eq.", qx::kStyleGroup);
    AddButton(kSmooth, "Sm", qx::kStyleGroup);
    EndRow();
    EndGroup();
    BeginGroup(-1, "Image Set");
    AddButton(kChangeSize, "Change Size", qx::kStyleGroup);
    AddButton(kCreateLineScan, "Create Line Scan", qx::kStyleGroup);
    AddButton(kOrderImages, "Order Images n x n", qx::kStyleGroup);
    EndGroup();
    BeginGroup(-1, "Quantification");
    AddButton(kQuantifyImages, "Quantify Images", qx::kStyleGroup);
    AddButton(kQuantifyPeakMinusBg, "Quantify Peak - BG", qx::kStyleGroup);
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Factor Analysis");
    BeginRow();
    AddStatic(-1, "No AFs:");
    AddEdit(kFactors, {}, qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddStatic(-1, "No Scans:");
    AddEdit(kScans, {}, qx::kStyleGroup);
    EndRow();
    AddCheckBox(kUseSvd, "Use SVD", {}, qx::kStyleGroup);
    // Every entry is one row of two buttons, left then right. Adding a pair here only creates the
    // buttons; their actions are attached further down.
    const std::pair<int, const char*> pairs[][2] = {
        {{kNipals, "NIPALS"}, {kPca, "PCA"}},
        {{kMS, "M S"}, {kPredictMS, "Pred. M S"}},
        {{kMC, "M C"}, {kPredictMC, "Pred. M C"}},
        {{kOpS, "OpS"}, {kPredictOpS, "Pred. OpS"}},
        {{kOrMS, "OrMS"}, {kPredictOrMS, "Pred OrMS"}},
        {{kFactors2PSqrt, "AFs 2P SQRT"}, {kPredict2PSqrt, "Pred. 2P SQRT"}},
        {{kSvdSort, "SVD Sort"}, {kQuickSvdSort, "Quick SVD Sort"}},
        {{kPredict, "Predict"}, {kCopyFactors, "Copy Factors"}},
    };
    for (const auto& row : pairs) {
        BeginRow();
        for (const auto& [id, caption] : row)
            AddButton(id, caption, qx::kStyleGroup);
        EndRow();
    }
    AddButton(kPredictOpSByColumn, "Predict OpS by Column", qx::kStyleGroup);
    EndGroup();
    EndColumns();
    // Added after EndColumns, so the read-only text field stands outside the three columns.
    AddEdit(kText, {}, qx::kStyleReadOnly | qx::kStyleGroup);

    OnClicked(kQuantifyImages, [this] { OnQuantifyImages(); });
    OnClicked(kQuantifyPeakMinusBg, [this] { OnQuantifyPeakMinusBg(); });
    OnClicked(kChangeSize, [this] { OnChangeSize(); });
    OnClicked(kSvdSort, [this] { OnPcaText(false); });
    OnClicked(kOrderImages, [this] { OnPcaText(true); });
    // The source is looked up only as a test that there is an active view; the context itself does
    // the work, and the view is redrawn afterwards.
    OnClicked(kCreateLineScan, [this] {
        images::CImageSource source;
        if (!m_context || !m_context->GetImageSource(source))
            return;
        m_context->CreateImageLineScan();
        m_context->InvalidateView(true);
    });
    OnClicked(kImagesFromPixelSpectra, [this] { OnImagesFromPixelSpectra(); });
    OnClicked(kQuickSvdSort, [this] { OnQuickSvdSort(); });
    OnClicked(kPredictOpSByColumn, [this] { OnPredictOpSByColumn(); });
    OnClicked(kPca, [this] { OnPca(); });
    OnClicked(kPredict, [this] { OnPredict(); });
    // The second number is the code handed to ImageArithmetic, so a-b passes 1 and the Hill button
    // passes 5. Code 6, the proportion, has no entry.
    const std::pair<int, int> arithmetic[] = {{kSum, 0},      {kDifference, 1},         {kProduct, 2},
                                              {kQuotient, 3}, {kRelativeDifference, 4}, {kHill, 5}};
    for (const auto& [id, code] : arithmetic)
        OnClicked(id, [this, code = code] { ImageArithmetic(code); });
    OnClicked(kCopyFactors, [this] {
        if (m_context && m_context->HasBrowser())
            m_context->CopySelectedBlocks();
    });
    OnClicked(kSquareRoot, [this] { OnRootOrSquare(false); });
    OnClicked(kSquare, [this] { OnRootOrSquare(true); });
    // The smoothing button passes filter code 2 to FilterImages.
    OnClicked(kSmooth, [this] { FilterImages(2); });
    OnClicked(kPixelSpectraByColour, [this] { OnPixelSpectraByColour(); });
    OnClicked(kConvertImagesToSpectra, [this] { OnConvertImagesToSpectra(); });
    OnClicked(kSumSpectraByColour, [this] { OnSumSpectraByColour(); });
    OnClicked(kDefineFromFalseColour, [this] { OnDefineFromFalseColour(); });
    OnClicked(kSaveLutImage, [this] { OnSaveLutImage(); });
    OnClicked(kConvertRegionsToImages, [this] {
        if (m_context)
            m_context->StartPeakModelImages(images::kPeakModelRegions);
    });
    OnClicked(kConvertComponentsToImages, [this] { OnConvertComponentsToImages(); });
    OnClicked(kRegionsByColumns, [this] { OnRegionsByColumns(); });
    // The codes select the variant in FactorAnalyseImageSet, and captions and codes meet only
    // through the control ids. OnPredictOpSByColumn passes -9 itself, so a change to the code of
    // kPredictOpS has to be made there too.
    const std::pair<int, int> factor_codes[] = {{kNipals, -1},         {kPredictMS, -5},   {kMS, -6},
                                                {kPredictMC, -7},      {kMC, -8},          {kPredictOpS, -9},
                                                {kOpS, -10},           {kPredictOrMS, -11}, {kOrMS, -12},
                                                {kPredict2PSqrt, -14}, {kFactors2PSqrt, -15}};
    for (const auto& [id, code] : factor_codes)
        OnClicked(id, [this, code = code] { FactorAnalyseImageSet(code); });
}

// Runs in both directions: it fills the controls from the variables and, under ReadPage, the
// variables from the controls. Each range check stands directly after the exchange of the field it
// checks; factors and scans are both limited to 1 to 500.
void CImageProcessing::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kText, m_text);
    qx::DDX_Text(dx, kFactors, s_factors.factors);
    qx::DDV_MinMaxInt(dx, s_factors.factors, 1, 500);
    qx::DDX_Text(dx, kScans, s_factors.scans);
    qx::DDV_MinMaxInt(dx, s_factors.scans, 1, 500);
    qx::DDX_Check(dx, kUseSvd, s_factors.use_svd);
    qx::DDX_Check(dx, kKE, m_ke);
}

bool CImageProcessing::OnInitDialog()
{
    return CPropertyPage::OnInitDialog();
}

// A null file counts as not an image file, so callers can pass the source's file unchecked.
bool CImageProcessing::IsImageFile(const CVamasFile* file)
{
    return file && file->GetExperiment().GetExperimentMode() == kModeMAPSV;
}

// The tests run left to right, so the tile is not asked for its blocks unless the context, source
// and file are all there. After true, callers may use m_context and source.file without testing
// them again. The block list may still have too few entries for an operation, which callers check
// themselves.
bool CImageProcessing::Input(images::CImageSource& source, std::vector<int>& blocks)
{
    return m_context && m_context->GetImageSource(source) && source.file &&
           m_context->GetActiveTileBlockIndices(blocks);
}

// Input stops before the tile lookup when the file is null, so the lookup is made here to find out
// whether there is a tile to redraw. The result is false even after that redraw, and the caller
// must stop.
bool CImageProcessing::InputOrRefresh(images::CImageSource& source, std::vector<int>& blocks)
{
    if (Input(source, blocks))
        return true;
    // A view whose document has no file still has its tiles redrawn.
    if (m_context && !source.file && m_context->GetActiveTileBlockIndices(blocks))
        Refresh(true);
    return false;
}

// Scales are recomputed before the view is invalidated, so the repaint uses the new ones. With
// repaint false the sheet and scales are still updated, but no redraw is requested here.
void CImageProcessing::Refresh(bool repaint)
{
    if (!m_context)
        return;
    m_context->UpdateProcessingSheet();
    m_context->RescaleAllTiles();
    if (repaint)
        m_context->InvalidateView(true);
}

// The change is recorded before the message is shown and the views are refreshed last. The changed
// and refresh flags are tested separately, so a result can ask for a redraw without marking the
// document modified. `blocks` must name the blocks that were altered, which need not be the whole
// tile.
void CImageProcessing::Finish(const images::CInPlaceResult& result, const std::vector<int>& blocks)
{
    if (result.changed)
        CImagePhSheet::RecordInPlaceChange(m_context, blocks);
    CImagePhSheet::ShowMessage(result.message);
    if (result.refresh)
        Refresh(true);
}
