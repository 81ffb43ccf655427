// The button handlers of the "Image Processing" page.
#include "images/ImageArithmetic.h"
#include "images/ImageConcentrations.h"
#include "images/ImageFilters.h"
#include "images/ImageResize.h"
#include "images/ImageShiftedSets.h"
#include "images/ImageZoneMap.h"
#include "images/ImageViewLutSpectra.h"
#include "images/ImageViewPixelSpectra.h"
#include "images/ImagesFromSpectra.h"
#include "images/PeakModelImages.h"
#include "images/PixelSpectraByColour.h"
#include "images/RegionImagesByColumn.h"
#include "images/ui/ChemStatePeakModel.h"
#include "images/ui/ChangeImageSize.h"
#include "images/ui/HillEquationDlg.h"
#include "images/ui/ImageContext.h"
#include "images/ui/ImagePhSheet.h"
#include "images/ui/ImageProcessing.h"
#include "images/ui/ImageThresholdLimit.h"
#include "factor/FactorAnalysis.h"
#include "factor/FactorCommands.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

// The page is read first so that s_factors holds what the user has typed. The code goes unchanged
// to FactorAnalyseBlocks, whose result decides whether the views are refreshed.
void CImageProcessing::FactorAnalyseImageSet(int code)
{
    ReadPage();
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks))
        return;
    bool refresh = false;
    {
        // The inner scope ends the wait cursor before the refresh starts.
        qx::WaitCursor wait;
        refresh =
            images::FactorAnalyseBlocks(qx::DesktopReporter(), source.file, blocks, code, s_factors, source.documents);
    }
    // The sheet and scales are updated for any file, but a repaint is requested only for an image
    // file.
    if (refresh)
        Refresh(IsImageFile(source.file));
}

// Codes 0 to 5 combine the tile's two blocks and alter the first, while kProportion takes a
// separate path that ends in the browser's selected blocks. Both paths hand the outcome to Finish
// for recording, message and redraw.
void CImageProcessing::ImageArithmetic(int code)
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!InputOrRefresh(source, blocks))
        return;
    if (code == kProportion) {
        if (!m_context->HasBrowser()) {
            CImagePhSheet::ShowMessage("Please enter one and only one image in the Active Tile.");
            return;
        }
        const std::vector<int> selected = m_context->GetSelectedBlocks();
        // The selection, not the tile's blocks, is passed to Finish, because the selected blocks
        // receive the shares.
        Finish(images::ImageProportion(source.file, blocks, selected), selected);
        return;
    }
    // The parameters are asked for only when there are two operands.
    const CVamasBlock* a = blocks.size() == 2 ? source.file->GetBlock(blocks[0]) : nullptr;
    // Both pointers stay null unless the tile has exactly two blocks, so the test below also
    // covers the wrong number of operands.
    const CVamasBlock* b = blocks.size() == 2 ? source.file->GetBlock(blocks[1]) : nullptr;
    // The dialog appears only when both operands exist and have equally many corresponding
    // variables. Otherwise ImageArithmetic is still called, without asking, and its result carries
    // any message. Cancelling leaves the blocks untouched.
    if (code == images::kImageHill && a && b &&
        a->GetNumberOfCorrespondingVariables() == b->GetNumberOfCorrespondingVariables()) {
        CHillEquationDlg dialog;
        if (dialog.DoModal() != qx::IDOK)
            return;
    }
    // Only the first operand changes.
    const images::CInPlaceResult result = images::ImageArithmetic(source.file, blocks, code, CHillEquationDlg::s_parameters);
    // The list holds the first block alone, or nothing for an empty tile, where begin() + 1 would
    // run past the end. For blocks 4 and 7 the list is just 4.
    Finish(result, std::vector<int>(blocks.begin(), blocks.begin() + (blocks.empty() ? 0 : 1)));
}

// The tile's blocks are compared with the browser's selection, so both must be non-empty.
void CImageProcessing::CompareImageVectors()
{
    ReadPage();
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || !m_context->HasBrowser() || blocks.empty())
        return;
    const std::vector<int> selected = m_context->GetSelectedBlocks();
    if (selected.empty())
        return;
    qx::WaitCursor wait;
    // The angles are dropped on return; what the user sees comes through the reporter.
    std::vector<double> angles;
    CFactorAnalysis(qx::DesktopReporter()).TargetFactorAngles(*source.file, blocks, selected, angles);
}

// `row` counts from zero and must be below the number of factors: with 5 factors, rows 0 to 4 pass
// and row 5 gives the message. That test comes before the view lookup, so the message appears even
// with no view active.
void CImageProcessing::PredictTargetsForFactorRow(int row)
{
    ReadPage();
    if (row >= s_factors.factors) {
        CImagePhSheet::ShowMessage("Please increase the number of abstract factors.");
        return;
    }
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || !IsImageFile(source.file) || blocks.empty() || !m_context->HasBrowser())
        return;
    const std::vector<int> targets = m_context->GetSelectedBlocks();
    if (targets.empty())
        return;
    qx::WaitCursor wait;
    CFactorAnalysis(qx::DesktopReporter()).TargetFactorComponent(*source.file, blocks, s_factors.factors, targets, row);
}

// Filters the tile's blocks in place, so the same list is passed to Finish as the changed blocks.
// A view whose document has no file just has its tiles redrawn.
void CImageProcessing::FilterImages(int code)
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!InputOrRefresh(source, blocks))
        return;
    qx::WaitCursor wait;
    Finish(images::FilterImages(source.file, blocks, code), blocks);
}

void CImageProcessing::OnQuantifyImages()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || blocks.size() < 2 || !IsImageFile(source.file))
        return;
    // The overlayer correction runs only after the plain percentage images have succeeded; a
    // failure here ends the command without a message from this handler.
    if (!images::PercentageImages(source, blocks))
        return;
    std::string message;
    images::OverlayerCorrectedPercentageImages(source, blocks, &message);
    CImagePhSheet::ShowMessage(message);
}

void CImageProcessing::OnQuantifyPeakMinusBg()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || blocks.size() < 2 || !IsImageFile(source.file))
        return;
    CImageThresholdLimit dialog;
    if (dialog.DoModal() != qx::IDOK)
        return;
    std::string message;
    // The dialog holds a percentage and the operation takes a fraction, so a threshold of 5 is
    // passed as 0.05.
    images::QuantifyImagesAtomicConc(source, blocks, 0, CImageThresholdLimit::s_threshold_percent / 100.0, &message);
    CImagePhSheet::ShowMessage(message);
}

void CImageProcessing::OnChangeSize()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || blocks.empty() || !IsImageFile(source.file))
        return;
    CChangeImageSize dialog;
    // The dialog opens on the choice last accepted. Cancelling returns before s_size_choice is
    // written, so the remembered choice survives.
    dialog.m_size_choice = s_size_choice;
    if (dialog.DoModal() != qx::IDOK)
        return;
    // The clamp keeps the remembered choice within the dialog's range, whatever index comes back.
    // The switch depends on the order of the dialog's choices, so reordering them there means
    // renumbering the cases here.
    s_size_choice = std::clamp(dialog.m_size_choice, 0, CChangeImageSize::kChoices - 1);
    int done = 0;
    switch (s_size_choice) {
    case 0: done = images::ReduceImages(source, blocks); break;
    case 1: done = images::IncreaseImages(source, blocks); break;
    case 2: done = images::ScaleUpImages(source, blocks); break;
    case 3: done = images::SplitImagesIntoFour(source, blocks); break;
    case 4: done = images::ReplicateImagePixels(2, source, blocks); break;
    case 5: done = images::SplitImagesIntoChessBoard(source, blocks); break;
    case 6: done = images::MAFShiftImages(source, blocks); break;
    // This case alone uses the factor settings, so the page is read only here.
    default: {
        qx::WaitCursor wait;
        ReadPage();
        // k cannot exceed the number of images, and the factors used cannot exceed k. With 12
        // blocks, 20 scans and 5 factors the call gets 12 and 5; with 30 factors it gets 12 and
        // 12.
        const int k = std::min(static_cast<int>(blocks.size()), s_factors.scans);
        done = images::MAFShiftFactorImages(source, blocks, k, std::min(k, s_factors.factors));
        break;
    }
    }
    // When nothing was produced the zone map is left as it is, so an unsuccessful size change does
    // not cost the user the current classes.
    if (!done)
        return;
    // The zone map no longer fits the images.
    CImageZoneMap::Instance().Forget();
    m_context->RefreshZoneMapBitmap();
}

// Ordering needs at least two blocks, sorting at least one. For ordering the page is read only
// after the input has passed, for sorting before the lookup; in both cases that is before
// s_factors is used.
void CImageProcessing::OnPcaText(bool order)
{
    if (!order)
        ReadPage();
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || blocks.size() < (order ? 2u : 1u))
        return;
    if (order)
        ReadPage();
    // The command text selects the calculation. With SVD ticked and 10 scans, sorting gives "PCA
    // 2x2 1 10" for an image file and "PCA data 2x2 1 10" for other files; ordering gives "PCA
    // Order 10 0".
    const bool image = IsImageFile(source.file);
    std::string text;
    if (order)
        text = qx::Format("PCA Order %d 0", s_factors.scans);
    else
        text = qx::Format(image ? "PCA 2x2 %d %d" : "PCA data 2x2 %d %d", s_factors.use_svd ? 1 : 0, s_factors.scans);
    // Copied before the calculation, so the history gets the command exactly as built here,
    // whatever happens to `text` in the call.
    const std::string history = text;
    {
        qx::WaitCursor wait;
        // Leaving here on failure keeps the command out of the blocks' history and skips the
        // refresh.
        if (!CFactorCommands::CalculatePCA(qx::DesktopReporter(), text, source.file, blocks))
            return;
    }
    for (int index : blocks)
        if (CVamasBlock* block = source.file->GetBlock(index))
            block->InsertHistoryEntry(-1, history);
    Refresh(image);
}

// Works without reading the page, as none of its settings are used. A browser is required although
// the blocks come from the active tile.
void CImageProcessing::OnPca()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || !m_context->HasBrowser())
        return;
    const long long start = images::NowSeconds();
    {
        qx::WaitCursor wait;
        // On failure the tile's blocks are restored and the handler leaves before the history
        // entry is written.
        if (!CFactorAnalysis(qx::DesktopReporter()).PCAImage(*source.file, blocks, 0, 0)) {
            CFactorCommands::RestoreBlocks(*source.file, blocks);
            return;
        }
    }
    const long long seconds = images::NowSeconds() - start;
    const std::string line =
        qx::Format("PCA Image Set [%d Mins] [%d Secs]", static_cast<int>(seconds / 60), static_cast<int>(seconds));
    for (int index : blocks)
        if (CVamasBlock* block = source.file->GetBlock(index))
            block->InsertHistoryEntry(-1, line);
    // Passing false updates the sheet and scales without requesting a repaint.
    Refresh(false);
}

// The tile's blocks supply the factors and the browser's selection is what gets predicted. An
// empty selection ends the command before the page is read.
void CImageProcessing::OnPredict()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || !m_context->HasBrowser())
        return;
    const std::vector<int> targets = m_context->GetSelectedBlocks();
    if (targets.empty())
        return;
    ReadPage();
    qx::WaitCursor wait;
    // On failure the targets are restored, not the tile's blocks, as the prediction is made for
    // the targets.
    if (!CFactorAnalysis(qx::DesktopReporter())
             .TargetFactorAnalysisAllVariables(*source.file, blocks, s_factors.factors, targets))
        CFactorCommands::RestoreBlocks(*source.file, targets);
}

// Runs the -9 variant, the one behind "Pred. OpS", once for each non-empty column of the browser
// selection. The active tile must have a valid first block for the command to start, but the
// blocks analysed are those of the columns.
void CImageProcessing::OnPredictOpSByColumn()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || !m_context->HasBrowser() || blocks.empty() || !source.file->GetBlock(blocks[0]))
        return;
    ReadPage();
    std::vector<std::vector<int>> columns = m_context->GetSelectedBlocksByColumn();
    // Empty columns are removed before counting, so the question shows the number of runs:
    // selected columns of 3, 0 and 2 blocks are announced as 2.
    columns.erase(std::remove_if(columns.begin(), columns.end(), [](const auto& c) { return c.empty(); }),
                  columns.end());
    if (columns.empty())
        return;
    const std::string question =
        qx::Format("Predict Optimum Scale PCA applied to: %d\n Columns of VAMAS blocks.\n\n",
                   static_cast<int>(columns.size())) +
        qx::Format("Calculate %d Abstract Factors.\n\nPredict Using %d of the Calculated Abstract Factors.\n\n\n"
                   "Continue?",
                   s_factors.scans, s_factors.factors);
    // Only an answer of No stops the command. Without a desktop the question is skipped and the
    // prediction goes ahead.
    if (qx::HasDesktop() && qx::Desktop().MessageBox(question, qx::kProgramName, qx::MsgButtons::YesNo,
                                                     qx::MsgIcon::Question) == qx::MsgAnswer::No)
        return;
    bool refresh = false;
    for (const std::vector<int>& column : columns) {
        qx::WaitCursor wait;
        // The call stands to the left of || so that it runs for every column. With `refresh`
        // first, short-circuiting would skip the remaining columns after the first one that asked
        // for a refresh.
        refresh = images::FactorAnalyseBlocks(qx::DesktopReporter(), source.file, column, -9, s_factors,
                                              source.documents) ||
                  refresh;
    }
    if (refresh)
        Refresh(IsImageFile(source.file));
}

// Follows the same steps as FactorAnalyseImageSet, but the variant is fixed by the function
// called, so no code is passed.
void CImageProcessing::OnQuickSvdSort()
{
    ReadPage();
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks))
        return;
    bool refresh = false;
    {
        qx::WaitCursor wait;
        refresh = images::QuickSVDSort(qx::DesktopReporter(), source.file, blocks, s_factors);
    }
    if (refresh)
        Refresh(IsImageFile(source.file));
}

// Tries the pixel information in the file first and falls back on the browser's selection if the
// user agrees. Tile blocks are not needed, so the source is looked up directly instead of through
// Input.
void CImageProcessing::OnImagesFromPixelSpectra()
{
    images::CImageSource source;
    if (!m_context || !m_context->GetImageSource(source) || !source.file)
        return;
    {
        qx::WaitCursor wait;
        ReadPage();
        if (images::ImagesFromLUTPixelSpectra(source))
            return;
    }
    // The fallback needs an explicit Yes, so without a desktop nothing more is done.
    if (!qx::HasDesktop() ||
        qx::Desktop().MessageBox("LUT pixel information not found.\nCreate images from selected spectra?",
                                 qx::kProgramName, qx::MsgButtons::YesNo, qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
        return;
    const std::vector<int> selected = m_context->GetSelectedBlocks();
    if (!selected.empty())
        images::ImagesFromSelectedSpectra(source, selected);
}

// Overwrites the ordinates of the tile's blocks directly. There is no result object for Finish, so
// the handler records the change and refreshes by itself.
void CImageProcessing::OnRootOrSquare(bool square)
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks))
        return;
    for (int index : blocks) {
        CVamasBlock* block = source.file->GetBlock(index);
        if (!block)
            break;
        // Called before any value changes, with the formula in terms of the block's own index:
        // squaring block 3 passes "calc Image Processing: vb3 * vb3".
        images::BeginInPlace(*block, square ? qx::Format("calc Image Processing: vb%d * vb%d", index, index)
                                            : qx::Format("calc Image Processing: SQRT(vb%d)", index));
        for (int v = 0; v < block->GetNumberOfCorrespondingVariables(); ++v) {
            int count = 0;
            double* values = nullptr;
            if (!block->GetOrdinateArray(v, count, values) || !values)
                continue;
            // Values not above kTiny give 0 under the root, so negative ordinates do not turn into
            // NaN: 9 becomes 3 and -4 becomes 0. Squaring has no such limit.
            for (int i = 0; i < count; ++i)
                values[i] = square ? values[i] * values[i] : (values[i] > images::kTiny ? std::sqrt(values[i]) : 0.0);
        }
    }
    CImagePhSheet::RecordInPlaceChange(m_context, blocks);
    Refresh(true);
}

// m_text is set even when the page has no window, so the next data exchange can show it; an
// existing window is updated at once.
void CImageProcessing::ShowLutDescription()
{
    m_text = CImageZoneMap::Instance().m_lut_description;
    if (HasWindow())
        SetDlgItemText(kText, m_text);
}

// The classes come from the shared zone map, whose labels and dimensions are passed together. The
// description is shown only if the conversion succeeded.
void CImageProcessing::OnPixelSpectraByColour()
{
    images::CImageSource source;
    if (!m_context || !m_context->GetImageSource(source) || !source.file)
        return;
    const CImageZoneMap& map = CImageZoneMap::Instance();
    if (images::PixelSpectraByLUTColour(source, map.m_labels, map.m_width, map.m_height, map.m_lut_description))
        ShowLutDescription();
}

void CImageProcessing::OnDefineFromFalseColour()
{
    images::CImageSource source;
    if (!m_context || !m_context->GetImageSource(source))
        return;
    // Recording comes first because the description shown next is read from the zone map. The tile
    // is then switched to the mask scale before the rescale and redraw.
    m_context->RecordZoneMapFromActiveTile();
    ShowLutDescription();
    CImagePhSheet::SetTileMaskScale(m_context);
    m_context->RescaleAllTiles();
    m_context->InvalidateView(true);
}

// Writes the zone map's classes over the active variable of the tile's single image, which must
// have the same width and height as the map.
void CImageProcessing::OnSaveLutImage()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || blocks.size() != 1 || !IsImageFile(source.file))
        return;
    CVamasBlock* block = source.file->GetBlock(blocks[0]);
    int width = 0, height = 0;
    if (!block || !block->GetImageDimensions(width, height))
        return;
    const CImageZoneMap& map = CImageZoneMap::Instance();
    if (width != map.m_width || height != map.m_height) {
        CImagePhSheet::ShowMessage("False colour template image is inconsistent with image sizes found in Active Tile.");
        return;
    }
    int count = 0;
    double* values = nullptr;
    // Multiplied as long long so that large dimensions cannot overflow int. The tests below
    // require exactly this many ordinates and at least as many labels, which keeps both indices in
    // the loop within bounds.
    const long long pixels = static_cast<long long>(map.m_width) * map.m_height;
    if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values) || !values || count != pixels ||
        static_cast<long long>(map.m_labels.size()) < pixels)
        return;
    // Must come before the loop, which overwrites the values.
    block->SaveOriginalData();
    // Labels are shifted up by one so that 0 is left for pixels without a class: label -1 is
    // stored as 0, label 0 as 1 and label 4 as 5.
    for (int i = 0; i < count; ++i)
        values[i] = map.m_labels[static_cast<std::size_t>(i)] < 0 ? 0.0 : map.m_labels[static_cast<std::size_t>(i)] + 1.0;
    m_context->RescaleAllTiles();
    m_context->InvalidateView(true);
    ShowLutDescription();
}

void CImageProcessing::OnConvertImagesToSpectra()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || blocks.size() < 2)
        return;
    ReadPage();
    // Remembers the KE choice for pages created later; the conversion itself uses m_ke, just read
    // from the page.
    s_ke = m_ke;
    std::string message;
    images::ImagesToSpectra(source, blocks, m_ke, &message);
    CImagePhSheet::ShowMessage(message);
}

// Both branches end in SumSpectraByFalseColour. An image file is first turned into pixel spectra,
// which takes at least two images in the tile; any other file is summed as it stands and needs no
// tile blocks.
void CImageProcessing::OnSumSpectraByColour()
{
    images::CImageSource source;
    if (!m_context || !m_context->GetImageSource(source) || !source.file)
        return;
    const CImageZoneMap& map = CImageZoneMap::Instance();
    std::string message;
    bool done = false;
    if (IsImageFile(source.file)) {
        std::vector<int> blocks;
        if (!m_context->GetActiveTileBlockIndices(blocks) || blocks.size() < 2)
            return;
        ReadPage();
        s_ke = m_ke;
        // Owns the intermediate spectra file. `from` is given a plain pointer to it below, so the
        // summing has to finish before this goes out of scope.
        std::unique_ptr<CVamasFile> spectra;
        if (!images::ImagesToSpectra(source, blocks, m_ke, &message, &spectra)) {
            CImagePhSheet::ShowMessage(message);
            return;
        }
        // A copy of the source with its file replaced, so the summing reads the spectra while
        // everything else still refers to the original view.
        images::CImageSource from = source;
        from.file = spectra.get();
        done = images::SumSpectraByFalseColour(from, map.m_labels, map.m_width, map.m_height, map.m_lut_description,
                                               &message);
    } else {
        done = images::SumSpectraByFalseColour(source, map.m_labels, map.m_width, map.m_height,
                                               map.m_lut_description, &message);
    }
    // Shown whether or not the summing succeeded; an empty message brings up no box.
    CImagePhSheet::ShowMessage(message);
    if (done)
        ShowLutDescription();
}

void CImageProcessing::OnConvertComponentsToImages()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks) || blocks.empty())
        return;
    CChemStatePeakModel dialog;
    dialog.m_message =
        qx::Format("You are about to Paste and Fit %d Spectral Blocks.", static_cast<int>(blocks.size()));
    dialog.m_use_peak_models = s_use_peak_models;
    if (dialog.DoModal() != qx::IDOK)
        return;
    // Stored only after OK, so cancelling keeps the earlier choice. It also decides the mode:
    // ticked starts the false-colour images, unticked the component images.
    s_use_peak_models = dialog.m_use_peak_models;
    m_context->StartPeakModelImages(s_use_peak_models ? images::kPeakModelFalseColour
                                                      : images::kPeakModelComponents);
}

// Fills one request from the active view, the page and the browser's selected columns, then picks
// the routine by file type. The tile's blocks and the columns are passed separately.
void CImageProcessing::OnRegionsByColumns()
{
    images::CRegionImagesRequest request;
    if (!Input(request.source, request.tile_blocks) || !m_context->HasBrowser())
        return;
    ReadPage();
    s_ke = m_ke;
    request.columns = m_context->GetSelectedBlocksByColumn();
    request.ke_flag = m_ke ? 1 : 0;
    // The request keeps only a pointer to this local maker, so it must not be used after the
    // handler returns.
    images::CPeakModelRegionImageMaker maker;
    request.maker = &maker;
    // Answers true only for an explicit Yes; without a desktop the spectra are not kept.
    request.keep_spectra = [](int spectra_files) {
        return qx::HasDesktop() &&
               qx::Desktop().MessageBox(qx::Format(images::kKeepSpectraQuestion, spectra_files), qx::kProgramName,
                                        qx::MsgButtons::YesNo, qx::MsgIcon::Question) == qx::MsgAnswer::Yes;
    };
    // Image sets can return a message, which is shown; the pixel-spectra routine is called without
    // one.
    if (IsImageFile(request.source.file)) {
        std::string message;
        images::ImageSetRegionsToImagesByColumn(request, &message);
        CImagePhSheet::ShowMessage(message);
    } else {
        images::PixelSpectraRegionsToImagesByColumn(request);
    }
}
