// The "Image Processing", "Image Quantification" and "VAMAS Info" pages of
// the image sheet over a small image file and a fake active view.
#include "images/ImageTestSupport.h"
#include "images/ImageZoneMap.h"
#include "images/ui/ImageContext.h"
#include "images/ui/ImagePhSheet.h"
#include "images/ui/ChemStatePeakModel.h"
#include "images/ui/ImageThresholdLimit.h"
#include "images/ui/ImageVAMASFieldsPrPage.h"
#include "app/QuorXPSApp.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "tiles/TileDisplay.h"

#include <gtest/gtest.h>

namespace {

using images_test::History;
using images_test::Values;

struct PagesContext : IImageContext {
    std::unique_ptr<CVamasFile> file;
    images_test::Documents documents;
    std::vector<int> tile;
    std::vector<int> selected;
    bool browser = true;
    CTileDisplay display;
    int rescales = 0, invalidates = 0, processing = 0, modified = 0, updates = 0, toggles = 0, zone_bitmaps = 0;

    bool GetActiveTileDisplay(CTileDisplay& out) override
    {
        out = display;
        return true;
    }
    bool SetActiveTileDisplay(const CTileDisplay& in) override
    {
        display = in;
        return true;
    }
    CVamasBlock* GetActiveBlock() override { return tile.empty() ? nullptr : file->GetBlock(tile[0]); }
    CVamasFile* GetCurrentFile() override { return file.get(); }
    void RescaleAllTiles() override { ++rescales; }
    void InvalidateView(bool) override { ++invalidates; }
    void UpdateProcessingSheet() override { ++processing; }
    void AddImageLutRanges(double, double) override {}
    bool DefineImageZone(bool) override { return false; }
    bool PlaceImageLineScan(bool) override { return false; }
    bool GetImageSource(images::CImageSource& source) override
    {
        source = images_test::Source(*file, documents);
        return true;
    }
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override
    {
        blocks = tile;
        return true;
    }
    bool HasBrowser() override { return browser; }
    std::vector<int> GetSelectedBlocks() override { return selected; }
    void SetDocumentModified() override { ++modified; }
    void UpdateAllViews() override { ++updates; }
    void ToggleBrowserBlockIndex() override { ++toggles; }
    void RefreshZoneMapBitmap() override { ++zone_bitmaps; }
    int StartPeakModelImages(int mode) override
    {
        peak_modes.push_back(mode);
        return 1;
    }
    void DisplayBlocksOnePerTile(const std::vector<int>& blocks) override { one_per_tile = blocks; }
    std::vector<int> peak_modes;
    std::vector<int> one_per_tile;
};

// A "MAPSV" file of `count` images of width x height, shown in one tile.
PagesContext MakeContext(int count, int width, int height)
{
    PagesContext context;
    std::vector<images_test::Grid> grids(static_cast<std::size_t>(count), images_test::Img(width, height));
    context.file = images_test::MakeImageFile(grids);
    for (int i = 0; i < count; ++i)
        context.tile.push_back(i);
    return context;
}

void SetValues(CVamasBlock& block, const std::vector<double>& values, int variable = 0)
{
    double* y = nullptr;
    int n = 0;
    ASSERT_TRUE(block.GetOrdinateArray(variable, n, y));
    ASSERT_EQ(static_cast<std::size_t>(n), values.size());
    std::copy(values.begin(), values.end(), y);
}

struct SheetOn {
    explicit SheetOn(IImageContext& context, int page) : sheet(&context)
    {
        EXPECT_TRUE(sheet.Create());
        EXPECT_TRUE(sheet.SetActivePage(page));
    }
    ~SheetOn() { sheet.DestroyWindow(); }
    CImagePhSheet sheet;
};

TEST(ImageProcessingPage, SquareRootAndSquareInPlaceOverEveryVariable)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(1, 3, 1);
    CVamasBlock& block = *context.file->GetBlock(0);
    block.SetNumberOfCorrespondingVariables(2);
    block.AllocateOrdinates(3);
    SetValues(block, {4.0, 1e-201, -9.0}, 0);
    SetValues(block, {9.0, 0.0, 16.0}, 1);
    SheetOn on(context, 0);
    CImageProcessing& page = on.sheet.ProcessingPage();
    page.UserClick(CImageProcessing::kSquareRoot);
    EXPECT_EQ(Values(block, 0), (std::vector<double>{2.0, 0.0, 0.0}));
    EXPECT_EQ(Values(block, 1), (std::vector<double>{3.0, 0.0, 4.0}));
    page.UserClick(CImageProcessing::kSquare);
    EXPECT_EQ(Values(block, 1), (std::vector<double>{9.0, 0.0, 16.0}));
    EXPECT_EQ(History(block),
              (std::vector<std::string>{"calc Image Processing: SQRT(vb0)", "calc Image Processing: vb0 * vb0"}));
    EXPECT_EQ(context.rescales, 2);
    // The values from before the first step come back.
    block.RestoreOriginalData();
    EXPECT_EQ(Values(block, 0), (std::vector<double>{4.0, 1e-201, -9.0}));
    // The peak-model and column commands are available.
    for (int id : {CImageProcessing::kConvertRegionsToImages, CImageProcessing::kConvertComponentsToImages,
                   CImageProcessing::kRegionsByColumns})
        EXPECT_TRUE(page.IsControlEnabled(id)) << id;
}

TEST(ImageProcessingPage, PredictFitsEveryVariableAndLeavesRefusedTargetsAlone)
{
    qx::CHeadlessDesktopScope desktop;
    const images::CFactorSettings settings = CImageProcessing::s_factors;
    // Four 2 x 2 images; the fourth is the target and has been processed.
    PagesContext context = MakeContext(4, 2, 2);
    SetValues(*context.file->GetBlock(0), {1, 0, 0, 0});
    SetValues(*context.file->GetBlock(1), {0, 1, 0, 0});
    SetValues(*context.file->GetBlock(2), {0, 0, 1, 0});
    CVamasBlock& target = *context.file->GetBlock(3);
    SetValues(target, {2, 3, 5, 7});
    ASSERT_EQ(target.AddTransmissionVariable(1.0), 2);
    target.SaveOriginalData();
    SetValues(target, {4, 6, 10, 14});
    target.InsertHistoryEntry(-1, "calc scale 2 0");
    context.selected = {3};
    SheetOn on(context, 0);
    CImageProcessing& page = on.sheet.ProcessingPage();
    // As many factors as pixels: the analysis refuses and the target keeps
    // its processed values.
    CImageProcessing::s_factors.factors = 4;
    page.UserClick(CImageProcessing::kPredict);
    EXPECT_EQ(Values(target), (std::vector<double>{4, 6, 10, 14}));
    EXPECT_EQ(History(target), std::vector<std::string>{"calc scale 2 0"});
    // Three unit images as factors rebuild the first three pixels.
    context.tile = {0, 1, 2};
    CImageProcessing::s_factors.factors = 3;
    page.UserClick(CImageProcessing::kPredict);
    EXPECT_EQ(Values(target), (std::vector<double>{4, 6, 10, 0}));
    EXPECT_EQ(Values(target, 1), (std::vector<double>{1, 1, 1, 0}));
    EXPECT_EQ(History(target), (std::vector<std::string>{"calc scale 2 0", "PCA TFA PREDICTED VECTOR"}));
    CImageProcessing::s_factors = settings;
}

TEST(ImageProcessingPage, SaveLutImageWritesZoneLabels)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(1, 64, 64);
    CImageZoneMap& map = CImageZoneMap::Instance();
    map.FitTo(32, 32);
    {
        SheetOn on(context, 0);
        on.sheet.ProcessingPage().UserClick(CImageProcessing::kSaveLutImage);
        ASSERT_EQ(desktop->Messages().size(), 1u);
        EXPECT_EQ(desktop->Messages()[0],
                  "False colour template image is inconsistent with image sizes found in Active Tile.");
        EXPECT_EQ(Values(*context.file->GetBlock(0)), images_test::TestImage(64, 64));
    }
    map.FitTo(64, 64);
    map.m_labels[1] = 0;
    map.m_labels[2] = 3;
    map.m_lut_description = "Image 0 : sample.vms";
    SheetOn on(context, 0);
    CImageProcessing& page = on.sheet.ProcessingPage();
    page.UserClick(CImageProcessing::kSaveLutImage);
    const std::vector<double> v = Values(*context.file->GetBlock(0));
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 1.0);
    EXPECT_EQ(v[2], 4.0);
    EXPECT_EQ(page.GetDlgItemText(CImageProcessing::kText), "Image 0 : sample.vms");
    map.Forget();
}

TEST(ImageProcessingPage, ChangeSizeOpensTheResultAndForgetsTheZoneMap)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(2, 4, 4);
    CImageZoneMap::Instance().FitTo(4, 4);
    CImageProcessing::s_size_choice = 3;
    SheetOn on(context, 0);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    on.sheet.ProcessingPage().UserClick(CImageProcessing::kChangeSize);
    // "Split into 4 Images": four 2 x 2 images per source.
    ASSERT_EQ(context.documents.files.size(), 1u);
    EXPECT_EQ(context.documents.Last().GetNumberOfBlocks(), 8);
    EXPECT_EQ(CImageZoneMap::Instance().m_width, 0);
    EXPECT_EQ(context.zone_bitmaps, 1);
    // Cancel runs nothing.
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    on.sheet.ProcessingPage().UserClick(CImageProcessing::kChangeSize);
    EXPECT_EQ(context.documents.files.size(), 1u);
}

TEST(ImageProcessingPage, ArithmeticAndThresholdDialog)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(2, 2, 2);
    SetValues(*context.file->GetBlock(0), {5, 6, 7, 8});
    SetValues(*context.file->GetBlock(1), {1, 2, 3, 4});
    SheetOn on(context, 0);
    CImageProcessing& page = on.sheet.ProcessingPage();
    page.UserClick(CImageProcessing::kDifference);
    EXPECT_EQ(Values(*context.file->GetBlock(0)), (std::vector<double>{4, 4, 4, 4}));
    // "Quantify Peak - BG" cancelled in its dialog does nothing; a single
    // image never asks.
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    page.UserClick(CImageProcessing::kQuantifyPeakMinusBg);
    EXPECT_TRUE(context.documents.files.empty());
}

TEST(ImageQuantificationPage, StatisticsPreviewGoesIntoTheComment)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(2, 2, 2);
    SetValues(*context.file->GetBlock(0), {1, 2, 3, 4});
    SheetOn on(context, 2);
    CImageTransCorrection& page = on.sheet.QuantificationPage();
    // Two blocks in the tile: nothing.
    page.UserClick(CImageTransCorrection::kCalcImageStDev);
    EXPECT_EQ(context.modified, 0);
    context.tile = {0};
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    page.UserClick(CImageTransCorrection::kCalcImageStDev);
    std::vector<std::string> comments;
    context.file->GetBlock(0)->GetCommentLines(comments);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0], "Mean: 2.5     St Dev: 1.29099     Min: 1     Max 4");
    EXPECT_EQ(context.modified, 1);
}

TEST(ImageQuantificationPage, SettingsRangesAndRequirements)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(2, 4, 4);
    SetValues(*context.file->GetBlock(0), std::vector<double>(16, 5.0));
    SheetOn on(context, 2);
    CImageTransCorrection& page = on.sheet.QuantificationPage();
    EXPECT_EQ(page.GetDlgItemText(CImageTransCorrection::kPercent), "70");
    // A percentage of 150 is refused and the outlier filter does nothing.
    page.UserSetText(CImageTransCorrection::kPercent, "150");
    page.UserClick(CImageTransCorrection::kFilterOutliers);
    EXPECT_EQ(desktop->Messages().size(), 1u);
    EXPECT_TRUE(History(*context.file->GetBlock(0)).empty());
    page.UserSetText(CImageTransCorrection::kPercent, "70");

    // "(P - Bg)" needs a "MAPSV" file.
    context.file->GetExperiment().SetExperimentMode(0);
    page.UserClick(CImageTransCorrection::kPeakMinusBg);
    EXPECT_TRUE(context.documents.files.empty());
    // "Remove Offset" opens the offset copy; "CPBin to CPS" works on any file.
    page.UserClick(CImageTransCorrection::kRemoveOffset);
    page.UserClick(CImageTransCorrection::kCountsPerSecond);
    EXPECT_EQ(context.documents.titles, (std::vector<std::string>{"sample_OFFSET", "sample_CPS"}));

    // The calculator keeps a cancelled text for its next use.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(1477, "vb0 * 2");
        d.Click(qx::IDCANCEL);
    });
    page.UserClick(CImageTransCorrection::kImageCalculator);
    EXPECT_EQ(CImageTransCorrection::m_calc_expression, "vb0 * 2");
    context.file->GetExperiment().SetExperimentMode(2);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    page.UserClick(CImageTransCorrection::kImageCalculator);
    ASSERT_EQ(context.documents.files.size(), 3u);
    EXPECT_EQ(Values(*context.documents.Last().GetBlock(0)), std::vector<double>(16, 10.0));
    page.UserClick(CImageTransCorrection::kToggleIndex);
    EXPECT_EQ(context.toggles, 1);
}

TEST(ImageQuantificationPage, ZonesAndTheirConcentrationTable)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(2, 10, 10);
    context.file->GetBlock(0)->InsertHistoryEntry(-1, "Image ZONE ( 0 , 0 ) ( 4 , 4 )");
    context.file->GetBlock(0)->InsertHistoryEntry(-1, "Image ZONE ( 3 , 3 ) ( 9 , 9 )");
    SheetOn on(context, 2);
    CImageTransCorrection& page = on.sheet.QuantificationPage();
    page.UserClick(CImageTransCorrection::kDefineByZones);
    const CImageZoneMap& map = CImageZoneMap::Instance();
    ASSERT_EQ(map.m_width, 10);
    EXPECT_EQ(map.m_labels[0], 0);
    EXPECT_EQ(map.m_labels[3 * 10 + 3], 1);
    EXPECT_EQ(map.m_labels[9], -1);
    EXPECT_EQ(context.zone_bitmaps, 1);
    // Without zone lines the template dialog chooses the zones.
    context.tile = {1};
    CImageTransCorrection::m_template = 0;
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    page.UserClick(CImageTransCorrection::kDefineByZones);
    EXPECT_EQ(map.m_labels[99], 20);
    EXPECT_EQ(context.display.m_colour_scale_type, 7);
    CImageZoneMap::Instance().Forget();
}

TEST(VamasInfoPage, FieldOfViewTransposeAndSpread)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(2, 5, 4);
    context.file->GetBlock(0)->SetFieldOfView(300.0, 200.0);
    SheetOn on(context, 3);
    CImageVAMASFieldsPrPage& page = on.sheet.VamasInfoPage();
    EXPECT_EQ(page.GetDlgItemText(CImageVAMASFieldsPrPage::kFovX), "300");
    page.UserSetText(CImageVAMASFieldsPrPage::kFovY, "150");
    page.UserClick(CImageVAMASFieldsPrPage::kApply);
    double x = 0, y = 0;
    context.file->GetBlock(0)->GetFieldOfView(x, y);
    EXPECT_EQ(y, 150.0);
    context.selected = {1};
    page.UserClick(CImageVAMASFieldsPrPage::kApplyToSelection);
    context.file->GetBlock(1)->GetFieldOfView(x, y);
    EXPECT_EQ(x, 300.0);
    EXPECT_EQ(y, 150.0);

    // An unset field of view shows blank, and a blank field leaves it unset.
    double unset_x = 0, unset_y = 0;
    const std::vector<int> shown = context.tile;
    context.file->GetBlock(1)->SetFieldOfView(CVamasBlock::kUnset, CVamasBlock::kUnset);
    context.tile = {1};
    page.RefreshFieldOfView();
    EXPECT_EQ(page.GetDlgItemText(CImageVAMASFieldsPrPage::kFovX), "");
    EXPECT_EQ(page.GetDlgItemText(CImageVAMASFieldsPrPage::kFovY), "");
    page.UserSetText(CImageVAMASFieldsPrPage::kFovY, "150");
    page.UserClick(CImageVAMASFieldsPrPage::kApply);
    EXPECT_TRUE(desktop->Messages().empty());
    context.file->GetBlock(1)->GetFieldOfView(unset_x, unset_y);
    EXPECT_EQ(unset_x, CVamasBlock::kUnset);
    EXPECT_EQ(unset_y, 150.0);
    context.tile = shown;
    page.RefreshFieldOfView();

    // A line length of 0 is refused with its message.
    page.OnCalculateFieldOfView();
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(desktop->Messages()[0], "Invalid Line Length 0 um.\n\n Field of View not updated.");

    // "W,H -> H,W" twice returns the images to their orientation.
    images_test::ExpectSize(*context.file->GetBlock(0), 5, 4);
    page.UserClick(CImageVAMASFieldsPrPage::kTranspose);
    images_test::ExpectSize(*context.file->GetBlock(0), 4, 5);
    page.UserClick(CImageVAMASFieldsPrPage::kTranspose);
    images_test::ExpectSize(*context.file->GetBlock(1), 5, 4);

    // Spread Intensities against tests/tools/image_view_reference.py.
    context.tile = {0};
    page.UserClick(CImageVAMASFieldsPrPage::kSpreadIntensities);
    images_test::ExpectNear(Values(*context.file->GetBlock(0)),
                            {0, 2.03567970921, 4.05045872866, 6.03567970921, 8, 1.25015036433, 2.36607893672,
                             3.46315588432, 4.53357260772, 5.58513770529, 2.50015036433, 2.69592882149, 2.87489621116,
                             3.03008915969, 3.16847103863, 3.75, 3.02522936354, 2.28567970921, 1.52522936512, 0.75},
                            1e-9);
    EXPECT_EQ(History(*context.file->GetBlock(0)).back(), "calc Image Filter 3");
}

TEST(VamasInfoPage, SpreadKeepsCornersAndSmallImages)
{
    std::vector<double> row = {1, 5, 2, 8};
    CImageVAMASFieldsPrPage::SpreadImage(row.data(), 4, 1);
    EXPECT_EQ(row[0], 1.0);
    EXPECT_EQ(row[3], 8.0);
    EXPECT_NE(row[1], 5.0);
    std::vector<double> square = {1, 2, 3, 4};
    CImageVAMASFieldsPrPage::SpreadImage(square.data(), 2, 2);
    EXPECT_EQ(square, (std::vector<double>{1, 2, 3, 4}));
}

}  // namespace

namespace {

TEST(ImageProcessingPage, PeakModelCommandsStartTheViewsImages)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(2, 3, 2);
    SheetOn on(context, 0);
    CImageProcessing& page = on.sheet.ProcessingPage();
    CImageProcessing::s_use_peak_models = true;
    page.UserClick(CImageProcessing::kConvertRegionsToImages);
    EXPECT_EQ(context.peak_modes, std::vector<int>{1});
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CChemStatePeakModel::kMessage), "You are about to Paste and Fit 2 Spectral Blocks.");
        EXPECT_EQ(d.Checked(CChemStatePeakModel::kUsePeakModels), 1);
        d.Click(qx::IDCANCEL);
    });
    page.UserClick(CImageProcessing::kConvertComponentsToImages);
    EXPECT_EQ(context.peak_modes, std::vector<int>{1}) << "Cancel starts nothing";
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.Click(CChemStatePeakModel::kUsePeakModels);
        d.Click(qx::IDOK);
    });
    page.UserClick(CImageProcessing::kConvertComponentsToImages);
    EXPECT_EQ(context.peak_modes, (std::vector<int>{1, 0}));
    EXPECT_FALSE(CImageProcessing::s_use_peak_models) << "the choice is remembered";
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Checked(CChemStatePeakModel::kUsePeakModels), 0);
        d.Click(CChemStatePeakModel::kUsePeakModels);
        d.Click(qx::IDOK);
    });
    page.UserClick(CImageProcessing::kConvertComponentsToImages);
    EXPECT_EQ(context.peak_modes, (std::vector<int>{1, 0, 2}));
    CImageProcessing::s_use_peak_models = true;
}

TEST(VamasInfoPage, OrderApertureImagesByFocusShowsTheSelectionInOrder)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    PagesContext context = MakeContext(3, 12, 10);
    SheetOn on(context, 3);
    CImageVAMASFieldsPrPage& page = on.sheet.VamasInfoPage();
    page.UserClick(CImageVAMASFieldsPrPage::kOrderByFocus);
    EXPECT_TRUE(context.one_per_tile.empty()) << "nothing selected";
    context.selected = {0, 1, 2};
    page.UserClick(CImageVAMASFieldsPrPage::kOrderByFocus);
    ASSERT_EQ(context.one_per_tile.size(), 3u);
    EXPECT_EQ(context.modified, 1);
}

}  // namespace
