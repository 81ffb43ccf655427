/*
 * Builds a two-column page of image tools and links each button to a call on the image context, to
 * a function of the images namespace, or to one of its own edits of block data. Tools that work on
 * the active tile first pass through TileInput, which collects the source and block indices and
 * refuses unsuitable tiles. Handlers that need a typed number call UpdateData(true) first, so that
 * DoDataExchange brings the edits into the members. Those that change blocks in place then ask the
 * context to redraw. The line length, the factor count and the calculator text are static and so
 * outlive a page.
 */
#include "images/ui/ImageVAMASFieldsPrPage.h"

#include "images/ImageConcentrations.h"
#include "images/ImageFocusAnalysis.h"
#include "images/ImageFrame.h"
#include "images/ImageRandomMixes.h"
#include "images/ImageSubspaceSVD.h"
#include "images/ui/ImageContext.h"
#include "images/ui/ImagePhSheet.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <vector>

double CImageVAMASFieldsPrPage::s_line_length = 0.0;
int CImageVAMASFieldsPrPage::s_last_factors = 10;
std::string CImageVAMASFieldsPrPage::s_calc_expression;

namespace {

// This exact text is the key under which the switch is stored in a block and looked up again, so a
// changed spelling would leave switches already stored unfound.
constexpr const char* kTransposeParameter = "SWICTH_IMAGE_DIMENSIONS";

}  // namespace

// The factor count starts from the value last used by either SVD button, so a page created later
// in the run offers it again.
CImageVAMASFieldsPrPage::CImageVAMASFieldsPrPage(IImageContext* context)
    : CPropertyPage(221, "VAMAS Info"), m_factors(s_last_factors), m_context(context)
{
    // Columns, groups and rows are nested, so each Begin call needs its End call in reverse order;
    // NextColumn comes between two groups, when none is open.
    BeginColumns();
    BeginGroup(-1, "Field of View");
    BeginRow();
    AddStatic(-1, "Field of View X (um)");
    AddEdit(kFovX, {}, qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddStatic(-1, "Field of View Y (um)");
    AddEdit(kFovY, {}, qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kApply, "Apply", qx::kStyleGroup);
    AddButton(kApplyToSelection, "Apply to Selection", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kCalculateFov, "Calculate FoV", qx::kStyleGroup);
    AddEdit(kLength, {}, qx::kStyleGroup);
    AddStatic(-1, "Length um");
    EndRow();
    EndGroup();
    BeginGroup(-1, "Edge Resolution");
    BeginRow();
    AddButton(kRotate, "Rotate", qx::kStyleGroup);
    AddButton(kShift, "Shift", qx::kStyleGroup);
    AddButton(kLinearShift, "Linear Shift", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kLineScanFromBox, "Linescan from Row Box", qx::kStyleGroup);
    AddButton(kCreateZone, "Cr. Zone", qx::kStyleGroup);
    EndRow();
    EndGroup();
    BeginGroup(-1, "Quantification Sequence");
    BeginRow();
    AddButton(kPeakMinusBg, "(P - Bg)", qx::kStyleGroup);
    AddButton(kImageCalculator, "Image Calculator", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddStatic(-1, "Threshold Limit:");
    AddEdit(kThresholdLimit, {}, qx::kStyleGroup);
    EndRow();
    AddButton(kThresholdPeakMinusBg, "Threshold %(P-Bg)/RSF", qx::kStyleGroup);
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Miscellaneous");
    BeginRow();
    AddButton(kSpectraToImages, "Convert Spectra to Images", qx::kStyleGroup);
    AddButton(kSpectraToImageSeries, "Sp -> Images", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kVariablesToBlocks, "Convert CV to VB", qx::kStyleGroup);
    AddButton(kBlocksToVariables, "Convert VB to CV", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kRandomV, "Random V", qx::kStyleGroup);
    AddButton(kRandomU, "Random U", qx::kStyleGroup);
    AddButton(kTranspose, "W,H -> H,W", qx::kStyleGroup);
    EndRow();
    AddButton(kIgorSpectraToImages, "Convert IGOR Spectra to Images", qx::kStyleGroup);
    BeginRow();
    AddButton(kCovarianceImage, "Create Covar Image", qx::kStyleGroup);
    AddButton(kAngleImage, "Create Angle Image", qx::kStyleGroup);
    EndRow();
    EndGroup();
    BeginGroup(-1, "Stage Image Options");
    BeginRow();
    AddButton(kSsiXR, "SSI x r", qx::kStyleGroup);
    AddButton(kSsiXY, "SSI x y", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kThermoXY, "Thermo x y", qx::kStyleGroup);
    AddButton(kPzrXY, "PZR/PHI x y", qx::kStyleGroup);
    EndRow();
    EndGroup();
    BeginGroup(-1, "PZR FoV");
    BeginRow();
    AddButton(kPzrIntensity, "Int.", qx::kStyleGroup);
    AddButton(kPzrPosition, "Pos.", qx::kStyleGroup);
    AddButton(kPzrFwhm, "FWHM", qx::kStyleGroup);
    EndRow();
    EndGroup();
    BeginRow();
    AddButton(kSpreadIntensities, "Spread Intensities", qx::kStyleGroup);
    AddButton(kToggleIndex, "Toggle VB", qx::kStyleGroup);
    EndRow();
    AddButton(kOrderByFocus, "Order Aperture Images by Focus", qx::kStyleGroup);
    BeginRow();
    AddButton(kRandomSVD, "rSVD", qx::kStyleGroup);
    AddEdit(kFactors, {}, qx::kStyleGroup);
    AddButton(kSubspaceSVD, "dSVD", qx::kStyleGroup);
    EndRow();
    EndColumns();

    // The handlers read m_context at the click and not here, so a context given later through
    // SetContext is the one they use.
    OnClicked(kApply, [this] { OnApplyFieldOfView(); });
    OnClicked(kApplyToSelection, [this] { OnApplyToSelection(); });
    OnClicked(kCalculateFov, [this] { OnCalculateFieldOfView(); });
    const std::pair<int, int> moves[] = {{kRotate, 0}, {kShift, 1}, {kLinearShift, 2}};
    // The mode is copied into each handler, because the table and the loop variables are gone once
    // the constructor returns.
    for (const auto& [id, mode] : moves)
        OnClicked(id, [this, mode = mode] {
            if (m_context)
                m_context->RotateOrShiftImages(mode);
        });
    // Zones come first: the drawn box is used only when LineScanFromZones returns 0.
    OnClicked(kLineScanFromBox, [this] {
        if (m_context && m_context->LineScanFromZones() == 0)
            m_context->LineScanFromDrawnBox();
    });
    OnClicked(kCreateZone, [this] {
        if (!m_context)
            return;
        m_context->DefineImageZone(false);
        m_context->RescaleAllTiles();
    });
    // Each button maps to the conversion code passed to CreateImagesFromSpectra. Code 5 is left
    // out because it needs the line length from the page and has its own handler below; the
    // conversions here pass 0.0 in that place.
    const std::pair<int, int> conversions[] = {{kSpectraToImages, 0},     {kIgorSpectraToImages, 1}, {kSsiXR, 2},
                                               {kSsiXY, 3},               {kThermoXY, 4},            {kPzrIntensity, 6},
                                               {kPzrPosition, 7},         {kPzrFwhm, 8},             {kSpectraToImageSeries, 9},
                                               {kCovarianceImage, 10},    {kAngleImage, 12}};
    for (const auto& [id, mode] : conversions)
        OnClicked(id, [this, mode = mode] {
            if (!m_context)
                return;
            if (mode == 10 || mode == 12) {
                qx::WaitCursor wait;
                m_context->CreateImagesFromSpectra(mode, 0.0);
            } else {
                m_context->CreateImagesFromSpectra(mode, 0.0);
            }
        });
    // The edits are read first, so that the length typed just now, and not the one from the last
    // exchange, reaches the conversion.
    OnClicked(kPzrXY, [this] {
        UpdateData(true);
        if (m_context)
            m_context->CreateImagesFromSpectra(5, s_line_length);
    });
    OnClicked(kVariablesToBlocks, [this] {
        if (m_context)
            m_context->ConvertVariablesToBlocks();
    });
    OnClicked(kBlocksToVariables, [this] {
        if (m_context)
            m_context->ConvertBlocksToVariables();
    });
    OnClicked(kImageCalculator, [this] { CImagePhSheet::RunImageCalculator(m_context, s_calc_expression); });
    OnClicked(kToggleIndex, [this] {
        if (m_context)
            m_context->ToggleBrowserBlockIndex();
    });
    // Needs at least two blocks in the active tile and an experiment in MAPSV mode; otherwise the
    // click does nothing and shows no message.
    OnClicked(kPeakMinusBg, [this] {
        images::CImageSource source;
        std::vector<int> blocks;
        if (!TileInput(source, blocks, 2, true))
            return;
        std::string message;
        images::PeakMinusBackgroundImages(source, blocks, false, &message);
        CImagePhSheet::ShowMessage(message);
    });
    // Reads the edits before the tile is checked, so m_threshold_limit holds the typed limit when
    // the quantification runs.
    OnClicked(kThresholdPeakMinusBg, [this] {
        UpdateData(true);
        images::CImageSource source;
        std::vector<int> blocks;
        if (!TileInput(source, blocks, 2, true))
            return;
        std::string message;
        images::QuantifyImagesAtomicConc(source, blocks, 1, m_threshold_limit, &message);
        CImagePhSheet::ShowMessage(message);
    });
    OnClicked(kTranspose, [this] { OnTranspose(); });
    OnClicked(kSpreadIntensities, [this] {
        qx::WaitCursor wait;
        SpreadIntensities();
    });
    // Both buttons share one handler body, and the flag copied into it picks the function. One
    // block is enough here, and the experiment mode is not tested.
    for (const auto& [id, random_u] : {std::pair{kRandomV, false}, std::pair{kRandomU, true}})
        OnClicked(id, [this, random_u = random_u] {
            images::CImageSource source;
            std::vector<int> blocks;
            if (!TileInput(source, blocks, 1, false))
                return;
            qx::WaitCursor wait;
            if (random_u)
                images::RandomProjectionImages(source, blocks);
            else
                images::RandomMixImages(source, blocks);
        });
    OnClicked(kRandomSVD, [this] { OnIterativeSVD(false); });
    OnClicked(kSubspaceSVD, [this] { OnIterativeSVD(true); });
    OnClicked(kOrderByFocus, [this] { OrderImagesByFocus(); });
}

// Works on the blocks selected in the browser, not on those of the active tile, so it needs both a
// file and a browser.
void CImageVAMASFieldsPrPage::OrderImagesByFocus()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (!file || !m_context->HasBrowser())
        return;
    const std::vector<int> selected = m_context->GetSelectedBlocks();
    if (selected.empty())
        return;
    // The inner scope ends the wait cursor before the document is marked and the tiles are laid
    // out.
    std::vector<int> order;
    {
        qx::WaitCursor wait;
        images::OrderImagesByFocus(file, selected, order);
    }
    // The analysed images carry new comment lines, also after a failure midway.
    m_context->SetDocumentModified();
    // An empty order leaves the present tiles as they are instead of replacing them with nothing.
    if (!order.empty())
        m_context->DisplayBlocksOnePerTile(order);
}

// Serves both directions: UpdateData(true) moves the edits into the members, UpdateData(false) the
// members into the edits. Each range check follows the exchange of the value it tests, so a new
// one belongs directly after its own DDX call. A line length of 0 passes here and is turned down
// only by the field of view calculation.
void CImageVAMASFieldsPrPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kFovX, m_fov_x);
    qx::DDV_MinMaxDouble(dx, m_fov_x, 0.0, CVamasBlock::kUnset);
    qx::DDX_Text(dx, kFovY, m_fov_y);
    qx::DDV_MinMaxDouble(dx, m_fov_y, 0.0, CVamasBlock::kUnset);
    qx::DDX_Text(dx, kThresholdLimit, m_threshold_limit);
    qx::DDX_Text(dx, kLength, s_line_length);
    qx::DDV_MinMaxDouble(dx, s_line_length, 0.0, 1e9);
    qx::DDX_Text(dx, kFactors, m_factors);
    qx::DDV_MinMaxInt(dx, m_factors, 1, 500);
}

bool CImageVAMASFieldsPrPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    RefreshFieldOfView();
    return true;
}

// Does nothing without a window, since there are no edits to fill, or without an active block; the
// edits then keep their earlier values.
void CImageVAMASFieldsPrPage::RefreshFieldOfView()
{
    const CVamasBlock* block = HasWindow() && m_context ? m_context->GetActiveBlock() : nullptr;
    if (!block)
        return;
    block->GetFieldOfView(m_fov_x, m_fov_y);
    UpdateData(false);
}

void CImageVAMASFieldsPrPage::OnApplyFieldOfView()
{
    UpdateData(true);
    CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    if (!block)
        return;
    block->SetFieldOfView(m_fov_x, m_fov_y);
    m_context->InvalidateView(true);
}

void CImageVAMASFieldsPrPage::OnApplyToSelection()
{
    UpdateData(true);
    CVamasFile* file = m_context && m_context->HasBrowser() ? m_context->GetCurrentFile() : nullptr;
    if (!file)
        return;
    // An index for which the file has no block is skipped, and the remaining blocks still receive
    // the typed field of view.
    for (int index : m_context->GetSelectedBlocks())
        if (CVamasBlock* block = file->GetBlock(index))
            block->SetFieldOfView(m_fov_x, m_fov_y);
    m_context->UpdateAllViews();
}

// Calibrates from the typed length and the context's calculation, then writes the result to the
// active block, the view and the edits.
void CImageVAMASFieldsPrPage::OnCalculateFieldOfView()
{
    UpdateData(true);
    if (!m_context)
        return;
    // The page accepts 0 as a length, but a line without length gives no scale, so anything up to
    // kTiny ends here with the block untouched.
    if (s_line_length <= images::kTiny) {
        if (qx::HasDesktop())
            qx::Desktop().MessageBox(
                qx::Format("Invalid Line Length %lg um.\n\n Field of View not updated.", s_line_length),
                qx::kProgramName, qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        return;
    }
    // The calculation works on copies, so when it fails the page's own values remain unchanged.
    double x = m_fov_x, y = m_fov_y;
    CVamasBlock* block = m_context->GetActiveBlock();
    if (!block || !m_context->CalculateFieldOfView(s_line_length, x, y))
        return;
    // The members are set before UpdateData(false), which copies them into the edits; the other
    // way round the old numbers would be shown.
    m_fov_x = x;
    m_fov_y = y;
    block->SetFieldOfView(x, y);
    m_context->InvalidateView(true);
    UpdateData(false);
}

// Flips a stored switch for each block of the tile and leaves the intensities alone. A second
// click restores the first state.
void CImageVAMASFieldsPrPage::OnTranspose()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!TileInput(source, blocks, 1, true))
        return;
    for (int index : blocks) {
        CVamasBlock* block = source.file->GetBlock(index);
        if (!block)
            continue;
        e_units units = kUnitsDimensionless;
        double value = 0.0;
        // A missing parameter counts as not swapped: the first click stores 1.0, the next finds
        // 1.0 and stores 0.0. A stored value other than 1.0 also becomes 1.0.
        const bool swapped = block->GetAdditionalParameter(kTransposeParameter, units, value) && value == 1.0;
        block->SetAdditionalParameter(kTransposeParameter, kUnitsDimensionless, swapped ? 0.0 : 1.0);
    }
    m_context->RescaleAllTiles();
    m_context->InvalidateView(true);
}

// Smooths in place. The row step leaves the first and last columns alone and the column step the
// first and last rows, so edge pixels are averaged only along their edge and the four corners keep
// their values. A side shorter than three pixels gets no averaging along it.
void CImageVAMASFieldsPrPage::SpreadImage(double* values, int width, int height, int passes)
{
    // Both sides are widened before the product, so a large image does not overflow int.
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<double> copy(n);
    constexpr double kThird = 1.0 / 3.0;
    for (int pass = 0; pass < passes; ++pass) {
        // The means must read values from before this step. For a row 0 9 0 0 the result is 0 3 3
        // 0; without the copy the third pixel would use the new 3 and become 1.
        copy.assign(values, values + n);
        for (int y = 0; y < height; ++y) {
            const double* c = copy.data() + static_cast<std::size_t>(y) * width;
            double* v = values + static_cast<std::size_t>(y) * width;
            for (int x = 1; x + 1 < width; ++x)
                v[x] = c[x - 1] * kThird + c[x] * kThird + c[x + 1] * kThird;
        }
        // Copied again so that the column step starts from the row results. A single 9 in the
        // middle of a 3 by 3 image becomes 3 after the rows and 1 after the columns.
        copy.assign(values, values + n);
        for (int y = 1; y + 1 < height; ++y) {
            const double* above = copy.data() + static_cast<std::size_t>(y - 1) * width;
            const double* c = above + width;
            const double* below = c + width;
            double* v = values + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x)
                v[x] = above[x] * kThird + c[x] * kThird + below[x] * kThird;
        }
    }
}

void CImageVAMASFieldsPrPage::SpreadIntensities()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!TileInput(source, blocks, 0, false))
        return;
    for (int index : blocks) {
        CVamasBlock* block = source.file->GetBlock(index);
        if (!block)
            return;
        // Checks that there are pixels before BeginInPlace touches the block.
        images::CImage image;
        if (!images::GetImage(*block, -1, image) || image.Count() <= 0)
            return;
        images::BeginInPlace(*block, "calc Image Filter 3");
        // BeginInPlace may have copied the arrays: look the values up again.
        if (!images::GetImage(*block, -1, image))
            return;
        SpreadImage(image.values, image.width, image.height);
    }
    m_context->RescaleAllTiles();
    m_context->InvalidateView(true);
    m_context->UpdateProcessingSheet();
}

// The count is read and remembered only after the tile is accepted, so a refused click leaves
// s_last_factors as it was.
void CImageVAMASFieldsPrPage::OnIterativeSVD(bool subspace)
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!TileInput(source, blocks, 1, false))
        return;
    UpdateData(true);
    s_last_factors = m_factors;
    qx::WaitCursor wait;
    if (subspace)
        images::SubspaceIterativeSVDImages(source, blocks, m_factors);
    else
        images::RandomisedIterativeSVDImages(source, blocks, m_factors);
}

// The tests run from left to right and stop at the first failure, so the context is known before
// it is asked and the file before its experiment mode is read. A minimum of 0 also lets an empty
// block list through. On false the outputs may be partly filled and should not be used.
bool CImageVAMASFieldsPrPage::TileInput(images::CImageSource& source, std::vector<int>& blocks, std::size_t minimum,
                                        bool mapsv)
{
    if (!m_context || !m_context->GetImageSource(source) || !source.file ||
        !m_context->GetActiveTileBlockIndices(blocks) || blocks.size() < minimum)
        return false;
    return !mapsv || source.file->GetExperiment().GetExperimentMode() == kModeMAPSV;
}
