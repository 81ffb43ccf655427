/*
 * Builds the quantification page, whose buttons run image operations on the blocks shown in the
 * active tile. Most handlers follow one path: Input collects the image source and block indices
 * and checks their number, a function in the images namespace does the work, and a message or a
 * redraw follows. Applying a transmission file, filtering, charge correction and profile
 * statistics gather their input themselves, as their needs differ. The zone handlers share the
 * label map held by CImageZoneMap::Instance(), which has to be filled before masks or zone
 * statistics can use it. Threshold, percentage, iterations and template are static and outlive the
 * page.
 */
#include "images/ui/ImageTransCorrection.h"

#include "images/ImageConcentrations.h"
#include "images/ImageCorrections.h"
#include "images/ImageFilters.h"
#include "images/ImageFrame.h"
#include "images/ImageNoiseReduction.h"
#include "images/ImageStatistics.h"
#include "images/ImageStatisticsFile.h"
#include "images/ImageTransmission.h"
#include "images/ImageViewPixelSpectra.h"
#include "images/ImageViewConversions.h"
#include "images/ImageZoneMap.h"
#include "images/ui/ImageContext.h"
#include "images/ui/ImagePhSheet.h"
#include "images/ui/SelectFalseColourTemplate.h"
#include "browser/dialogs/EditBlockCommentDlg.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "reports/ReportClipBoardSelection.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <ctime>

// Start values for the whole run. Being static, they are shared by all instances of the page, and
// what the user types is still there when it is opened again.
double CImageTransCorrection::m_threshold = 0.0;
double CImageTransCorrection::m_percent = 70.0;
int CImageTransCorrection::m_iterations = 5;
int CImageTransCorrection::m_template = 0;
std::string CImageTransCorrection::m_calc_expression;


CImageTransCorrection::CImageTransCorrection(IImageContext* context)
    : CPropertyPage(220, "Image Quantification"), m_context(context)
{
    BeginColumns();
    BeginGroup(-1, "Transmission Set-up");
    AddButton(kCreateReferenceSpectrum, "Create Reference Spectrum", qx::kStyleGroup);
    AddButton(kCreateTransmissionFile, "Create Transmission File", qx::kStyleGroup);
    EndGroup();
    BeginGroup(-1, "Miscellaneous");
    AddButton(kCreateRegularSpectra, "Create Regular Spec. from Im.", qx::kStyleGroup);
    AddButton(kMAF, "MAF", qx::kStyleGroup);
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Correct Data for Transmission");
    AddButton(kApplyTransmissionFile, "Apply Transmission File", qx::kStyleGroup);
    EndGroup();
    BeginRow();
    AddButton(kChargeCorrect, "Charge Correct Images", qx::kStyleGroup);
    AddButton(kCountsPerSecond, "CPBin to CPS", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kFilterSpikes, "Filter Spikes", qx::kStyleGroup);
    AddButton(kRemoveOffset, "Remove Offset", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kFilterOutliers, "Filter Outliers", qx::kStyleGroup);
    AddEdit(kPercent, {}, qx::kStyleGroup);
    AddStatic(-1, "Iter.=");
    AddEdit(kIterations, {}, qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kFilterOutlierB, "Filter Outlier B", qx::kStyleGroup);
    AddButton(kResetSelected, "Reset Selected VBs", qx::kStyleGroup);
    EndRow();
    EndColumns();
    BeginGroup(-1, "Region of Interest, ROI Quantification");
    // Three buttons to a row, in display order. The table only places them; the actions are bound
    // by id further down, so a button added here also needs its handler.
    const std::pair<int, const char*> rows[][3] = {
        {{kCalcFalseColourStDev, "Calc Image False Colour StDev"},
         {kCreateCircularZone, "Create  Circular Zone"},
         {kCreateZone, "Create Zone"}},
        {{kCalcImageStDev, "Calc Image StDev"},
         {kProfileStatistics, "Profile Images Statistics"},
         {kDefineByZones, "Define Image by Zones"}},
        {{kPeakMinusBg, "(P - Bg)"}, {kPeakMinusLinearBg, "(P - Linear Bg)"}, {kZeroOutsideMask, "Zero Outside Image Mask"}},
        {{kPeakMinusBgRSF, "(P - Bg)/RSF"},
         {kPeakMinusLinearBgRSF, "(P - Linear Bg)/RSF"},
         {kDefinedImageQuantTable, "Defined Image Quant Table"}},
    };
    for (const auto& row : rows) {
        BeginRow();
        for (const auto& [id, caption] : row)
            AddButton(id, caption, qx::kStyleGroup);
        EndRow();
    }
    BeginRow();
    AddButton(kThresholdPeakMinusBgRSF, "Threshold %(P - Bg)/RSF", qx::kStyleGroup);
    AddButton(kPercentageImages, "Percentage Images", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kThreshold, "Threshold", qx::kStyleGroup);
    AddEdit(kThresholdValue, {}, qx::kStyleGroup);
    AddButton(kToggleIndex, "Toggle VB Index", qx::kStyleGroup);
    AddButton(kImageCalculator, "Image Calculator", qx::kStyleGroup);
    EndRow();
    EndGroup();

    OnClicked(kCreateReferenceSpectrum, [this] {
        images::CImageSource source;
        std::vector<int> blocks;
        // Minimum and maximum of 1: the tile must show exactly one image, which also makes
        // blocks[0] valid.
        if (Input(source, blocks, 1, 1))
            images::RegionCentresToSpectrum(source, blocks[0]);
    });
    OnClicked(kCreateTransmissionFile, [this] {
        images::CImageSource source;
        if (!m_context || !m_context->GetImageSource(source) || !source.file)
            return;
        // The reference spectrum is the first block selected through the context, not one from the
        // tile, so Input with its count of tile blocks is not used.
        if (const CVamasBlock* reference = m_context->FindFirstSelectedBlock())
            images::CorrectImagesForTransmission(*reference, source);
    });
    OnClicked(kCreateRegularSpectra, [this] {
        images::CImageSource source;
        std::vector<int> blocks;
        if (!Input(source, blocks, 2))
            return;
        std::string message;
        images::ImageSetToPixelSpectra(source, blocks, message);
        CImagePhSheet::ShowMessage(message);
    });
    OnClicked(kApplyTransmissionFile, [this] { OnApplyTransmissionFile(); });
    OnClicked(kChargeCorrect, [this] { OnChargeCorrectImages(); });
    OnClicked(kCalcImageStDev, [this] { OnCalcImageStDev(); });
    OnClicked(kCalcFalseColourStDev, [this] { OnCalcFalseColourStDev(); });
    OnClicked(kDefinedImageQuantTable, [this] { OnDefinedImageQuantTable(); });
    OnClicked(kProfileStatistics, [this] { ProfileImageStatistics(); });
    OnClicked(kDefineByZones, [this] { OnDefineImageByZones(); });
    // The init-capture "circular = circular" is needed because C++17 does not let a lambda capture
    // a structured binding by its plain name.
    for (const auto& [id, circular] : {std::pair{kCreateZone, false}, std::pair{kCreateCircularZone, true}})
        OnClicked(id, [this, circular = circular] {
            if (!m_context)
                return;
            m_context->DefineImageZone(circular);
            m_context->RescaleAllTiles();
        });
    // The number selects the filter within FilterImages: 6 makes a single pass, while 5 and 7 go
    // through the repeating filter with the iteration count.
    OnClicked(kFilterSpikes, [this] { FilterImages(6); });
    OnClicked(kFilterOutliers, [this] { FilterImages(5); });
    OnClicked(kFilterOutlierB, [this] { FilterImages(7); });
    OnClicked(kMAF, [this] {
        images::CImageSource source;
        std::vector<int> blocks;
        // One million stands for "no practical upper limit"; it is spelled out so that the last
        // argument, the demand for a MAPSV experiment, can be given.
        if (!Input(source, blocks, 1, 1000000, true))
            return;
        int done = 0;
        {
            // The inner braces end the wait cursor with the calculation, before the tiles are
            // redrawn.
            qx::WaitCursor wait;
            done = images::MAFNoiseReduceImages(source.file, blocks);
        }
        // Zero means that nothing was done, and then neither tiles nor processing sheet need an
        // update.
        if (done) {
            m_context->RescaleAllTiles();
            m_context->UpdateProcessingSheet();
        }
    });
    OnClicked(kCountsPerSecond, [this] {
        images::CImageSource source;
        std::vector<int> blocks;
        if (Input(source, blocks, 1))
            images::ImagesToCountsPerSecond(source, blocks);
    });
    OnClicked(kRemoveOffset, [this] {
        images::CImageSource source;
        std::vector<int> blocks;
        if (!Input(source, blocks, 1))
            return;
        UpdateData(true);
        images::RemoveImageOffset(source, blocks, -1.0);
    });
    OnClicked(kThreshold, [this] {
        images::CImageSource source;
        std::vector<int> blocks;
        if (!Input(source, blocks, 1, 1000000, true))
            return;
        // Read after Input has accepted the tile, so that a click without suitable images does not
        // raise complaints about the edits.
        UpdateData(true);
        images::ThresholdImages(source, blocks, m_threshold);
    });
    OnClicked(kZeroOutsideMask, [this] {
        images::CImageSource source;
        std::vector<int> blocks;
        if (!Input(source, blocks, 1, 1000000, true))
            return;
        // The labels travel with the width and height of their own map, as the images may have
        // been chosen after the map was made.
        const CImageZoneMap& map = CImageZoneMap::Instance();
        images::ZeroOutsideImageMask(source, blocks, map.m_labels, map.m_width, map.m_height);
    });
    using Concentration = bool (*)(const images::CImageSource&, const std::vector<int>&, bool, std::string*);
    // Four buttons from two operations: the flag is the rsf argument, so "(P - Bg)" and "(P -
    // Bg)/RSF" call the same function with false and true. The alias fixes the signature both
    // functions must share.
    const std::tuple<int, Concentration, bool> peaks[] = {
        {kPeakMinusBg, &images::PeakMinusBackgroundImages, false},
        {kPeakMinusBgRSF, &images::PeakMinusBackgroundImages, true},
        {kPeakMinusLinearBg, &images::PeakMinusLinearBackgroundImages, false},
        {kPeakMinusLinearBgRSF, &images::PeakMinusLinearBackgroundImages, true}};
    for (const auto& [id, operation, rsf] : peaks)
        OnClicked(id, [this, operation = operation, rsf = rsf] {
            images::CImageSource source;
            std::vector<int> blocks;
            // At least two blocks, since a peak image needs a background image beside it.
            if (!Input(source, blocks, 2, 1000000, true))
                return;
            std::string message;
            operation(source, blocks, rsf, &message);
            CImagePhSheet::ShowMessage(message);
        });
    OnClicked(kThresholdPeakMinusBgRSF, [this] {
        UpdateData(true);
        images::CImageSource source;
        std::vector<int> blocks;
        if (!Input(source, blocks, 2, 1000000, true))
            return;
        std::string message;
        // Takes its limit from the same edit as the "Threshold" button, hence the UpdateData at
        // the top of this handler.
        images::QuantifyImagesAtomicConc(source, blocks, 1, m_threshold, &message);
        CImagePhSheet::ShowMessage(message);
    });
    OnClicked(kPercentageImages, [this] {
        images::CImageSource source;
        std::vector<int> blocks;
        if (Input(source, blocks, 2, 1000000, true))
            images::PercentageImages(source, blocks);
    });
    // This page has its own expression text, apart from the one the "Calc" button of the colour
    // scales page builds up.
    OnClicked(kImageCalculator, [this] { CImagePhSheet::RunImageCalculator(m_context, m_calc_expression); });
    OnClicked(kToggleIndex, [this] {
        if (m_context)
            m_context->ToggleBrowserBlockIndex();
    });
    OnClicked(kResetSelected, [this] { CImagePhSheet::ResetSelectedBlocks(m_context); });
}

// The percentage must lie in 0 to 100 and the iterations in 1 to 100. UpdateData(true) reports a
// refused value by returning false, which FilterImages tests.
void CImageTransCorrection::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kThresholdValue, m_threshold);
    qx::DDV_MinMaxDouble(dx, m_threshold, -1e200, 1e200);
    qx::DDX_Text(dx, kPercent, m_percent);
    qx::DDV_MinMaxDouble(dx, m_percent, 0.0, 100.0);
    qx::DDX_Text(dx, kIterations, m_iterations);
    qx::DDV_MinMaxInt(dx, m_iterations, 1, 100);
}

bool CImageTransCorrection::OnInitDialog()
{
    const bool result = CPropertyPage::OnInitDialog();
    return result;
}

// Common gate for the handlers. Returns true only with a context, a source that has a file, and a
// number of tile blocks from minimum to maximum, both included; with mapsv set the file's
// experiment mode must be MAPSV too. After true, callers may use m_context and source.file without
// testing them. After false, the two outputs may be partly filled and should be ignored.
bool CImageTransCorrection::Input(images::CImageSource& source, std::vector<int>& blocks, std::size_t minimum,
                                  std::size_t maximum, bool mapsv)
{
    if (!m_context || !m_context->GetImageSource(source) || !source.file ||
        !m_context->GetActiveTileBlockIndices(blocks))
        return false;
    // With minimum 2 and maximum 1000000, a tile showing one image is turned away and one showing
    // two passes.
    if (blocks.size() < minimum || blocks.size() > maximum)
        return false;
    return !mapsv || source.file->GetExperiment().GetExperimentMode() == kModeMAPSV;
}

// Two files take part: the one behind the active images supplies the transmission correction, and
// the one with the browser selection receives it.
void CImageTransCorrection::OnApplyTransmissionFile()
{
    images::CImageSource source;
    std::string data_path;
    CVamasFile* data = nullptr;
    // The assignment stands last in the condition, so it is reached only with a valid source, and
    // data is not null once the test is passed.
    if (!m_context || !m_context->GetImageSource(source) || !source.file ||
        !(data = m_context->FindFileWithSelection(data_path)))
        return;
    const std::string question = "Transmission file:\n\n" + source.file->GetFileName() + "\n\nData File:\n\n" + data_path;
    // Without a desktop nobody can answer, which counts as "No": the data is changed only after an
    // explicit "Yes".
    if (!qx::HasDesktop() || qx::Desktop().MessageBox(question, qx::kProgramName, qx::MsgButtons::YesNo,
                                                      qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
        return;
    if (!images::ApplyTransmissionFile(*source.file, *data))
        return;
    // Commits the corrected file first and the document that holds it afterwards; a failed
    // correction has returned before either.
    images::CommitCorrectedData(*data);
    m_context->CommitDocumentWithSelection();
}

// Runs the outlier filters. The result carries two separate flags: changed asks for a record of
// the altered blocks, refresh asks for a redraw, and the message is passed on in either case.
void CImageTransCorrection::FilterImages(int code)
{
    // A value refused by the exchange stops codes 5 and 7, but code 6 goes on.
    if (!UpdateData(true) && code != 6)
        return;
    images::CImageSource source;
    std::vector<int> blocks;
    if (!m_context || !m_context->GetActiveTileBlockIndices(blocks))
        return;
    // A document without a file: the tiles are drawn again all the same.
    if (!m_context->GetImageSource(source))
        source.file = nullptr;
    // The iteration count as just read from the page.
    if (m_iterations < 1)
        m_iterations = 1;
    images::CInPlaceResult result;
    {
        // Scoped so that the wait cursor is gone before the message is shown.
        qx::WaitCursor wait;
        // Code 6 ignores the iteration count; with the starting values the others get 70 percent
        // and 5 iterations.
        result = code == 6 ? images::FilterImageOutliers(source.file, blocks, code, m_percent)
                           : images::RepeatImageOutlierFilter(source.file, blocks, code, m_percent, m_iterations);
    }
    if (result.changed)
        CImagePhSheet::RecordInPlaceChange(m_context, blocks);
    CImagePhSheet::ShowMessage(result.message);
    if (result.refresh) {
        m_context->RescaleAllTiles();
        m_context->InvalidateView(true);
        m_context->UpdateProcessingSheet();
    }
}

// Corrects images in place, using both the tile's blocks and the browser's selection. The ways out
// differ: no context or no browser does nothing, no file just repaints, and a tile without block
// indices skips the correction but still redraws.
void CImageTransCorrection::OnChargeCorrectImages()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!m_context)
        return;
    // A document without a file: only the view is repainted.
    if (!m_context->GetImageSource(source) || !source.file) {
        m_context->InvalidateView(true);
        return;
    }
    if (!m_context->HasBrowser())
        return;
    if (m_context->GetActiveTileBlockIndices(blocks)) {
        const std::vector<int> selected = m_context->GetSelectedBlocks();
        images::CInPlaceResult result;
        {
            qx::WaitCursor wait;
            result = images::ChargeCorrectImages(source.file, blocks, selected);
        }
        // The record names the selected blocks, whereas FilterImages records those of the tile.
        if (result.changed)
            CImagePhSheet::RecordInPlaceChange(m_context, selected);
        CImagePhSheet::ShowMessage(result.message);
    }
    // Rescaling drops the tiles' cached pictures of the corrected images.
    m_context->RescaleAllTiles();
    m_context->InvalidateView(true);
}

// Lets the user edit the proposed comment before it is stored. Cancelling leaves block and
// document as they were, and an index without a block does nothing. Callers must have passed
// Input, because m_context is used here without a test.
void CImageTransCorrection::PreviewCommentLines(CVamasFile& file, int index, const std::vector<std::string>& lines,
                                                bool single)
{
    CVamasBlock* block = file.GetBlock(index);
    if (!block)
        return;
    CEditBlockCommentDlg dialog("Edit VAMAS Block Comment Preview");
    dialog.m_text = images::CommentPreviewText(*block, lines, single);
    if (dialog.DoModal() != qx::IDOK)
        return;
    images::SetCommentFromText(*block, dialog.m_text);
    // The comment belongs to the document's file, so it has to be marked as changed.
    m_context->SetDocumentModified();
}

void CImageTransCorrection::OnCalcImageStDev()
{
    images::CImageSource source;
    std::vector<int> blocks;
    images::CImageStats stats;
    // Input runs first: the short-circuit keeps blocks[0] from being read while the list is empty.
    if (!Input(source, blocks, 1, 1) || !images::ImageStatistics(source.file, blocks[0], stats))
        return;
    PreviewCommentLines(*source.file, blocks[0], {images::FormatImageStatistics(stats)}, true);
}

// The counterpart of OnCalcImageStDev for zones: the statistics are split by the labels of the
// shared map, so the comment gets a list of lines in place of one.
void CImageTransCorrection::OnCalcFalseColourStDev()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks, 1, 1))
        return;
    const CImageZoneMap& map = CImageZoneMap::Instance();
    std::vector<std::string> lines;
    std::vector<double> means;
    images::ZoneStatistics(source.file, blocks[0], map.m_labels, map.m_width, map.m_height, lines, means, true);
    PreviewCommentLines(*source.file, blocks[0], lines, false);
}

void CImageTransCorrection::OnDefinedImageQuantTable()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks, 2))
        return;
    const CImageZoneMap& map = CImageZoneMap::Instance();
    const std::string table =
        images::ZoneQuantificationTable(source.file, blocks, map.m_labels, map.m_width, map.m_height);
    // An empty table opens no window.
    if (!table.empty() && qx::HasDesktop())
        CReportClipBoardSelection::Show(table);
}

// Opens a new document in every case but one: without a context, source file or document list it
// returns false. Otherwise the return value is that of OpenNewDocument.
bool CImageTransCorrection::ProfileImageStatistics()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!m_context || !m_context->GetImageSource(source) || !source.file || !source.documents)
        return false;
    std::unique_ptr<CVamasFile> file;
    std::string name;
    if (m_context->GetActiveTileBlockIndices(blocks) && blocks.size() >= 2) {
        const std::time_t now = std::time(nullptr);
        std::tm when{};
        // Fills the caller's own struct, unlike localtime with its shared static result. The local
        // time goes into the name of the new file.
        localtime_r(&now, &when);
        name = images::StatisticsFileName(source.file->GetFileName(), when);
        // May return null, which is caught below together with the case of fewer than two blocks.
        file = images::BuildImageStatisticsFile(*source.file, blocks, name);
    }
    // Fewer than two images, or an image without statistics: the new
    // document stays empty.
    if (!file)
        return source.documents->OpenNewDocument(nullptr, "");
    // Ownership of the new file passes to the document list; the local pointer is empty
    // afterwards.
    return source.documents->OpenNewDocument(std::move(file), name);
}

// Fills the shared zone map from the first image's zones or, if that yields nothing, from a
// template the user picks. Further images in the tile play no part in the size or the labels.
void CImageTransCorrection::OnDefineImageByZones()
{
    images::CImageSource source;
    std::vector<int> blocks;
    if (!Input(source, blocks, 1))
        return;
    const CVamasBlock* block = source.file->GetBlock(blocks[0]);
    int width = 0, height = 0;
    if (!block || !block->GetImageDimensions(width, height))
        return;
    CImageZoneMap& map = CImageZoneMap::Instance();
    // The map must have the image's size before labels are written; if it has none after this,
    // there is nothing to define.
    map.FitTo(width, height);
    if (map.m_labels.empty())
        return;
    // A result of zero leads to the template instead.
    if (map.DefineFromZones(*block) == 0) {
        CImagePhSheet::SetTileMaskScale(m_context);
        CSelectFalseColourTemplate dialog;
        dialog.SetTemplateIndex(m_template);
        // Only "OK" with a valid index changes the remembered template. After "Cancel" the map is
        // still filled, with the previous choice: template 0 if none was picked before.
        if (dialog.DoModal() == qx::IDOK && dialog.GetTemplateIndex() >= 0)
            m_template = dialog.GetTemplateIndex();
        map.FillTemplate(m_template);
    }
    // The bitmap is renewed from the new labels before the tiles are rescaled, so that they are
    // not drawn with the old zones.
    m_context->RefreshZoneMapBitmap();
    m_context->RescaleAllTiles();
}
