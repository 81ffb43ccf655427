// The "Image Processing", "Image Quantification" and "VAMAS Info" pages of
// the image sheet over a small image file and a fake active view.
#include "images/ImageTestSupport.h"
#include "images/ImageZoneMap.h"
#include "images/ui/ImageContext.h"
#include "images/ui/ImagePhSheet.h"
#include "images/ui/ChemStatePeakModel.h"
#include "images/ui/HillEquationDlg.h"
#include "images/ui/ImageScales.h"
#include "images/ui/ImageThresholdLimit.h"
#include "images/ui/ImageVAMASFieldsPrPage.h"
#include "pages/calculator/CalcExpression.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/blocks/BlockTransmission.h"
#include "settings/Settings.h"
#include "tiles/TileDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using images_test::History;
using images_test::Values;

// A view that the pages can drive without a window. Tests steer it by changing tile, selected,
// browser and zones_found between clicks, and read the counters and lists to see which commands a
// click reached. Counters run on through a test, so a check after a second click sees the sum of
// both.
struct PagesContext : IImageContext {
    std::unique_ptr<CVamasFile> file;
    images_test::Documents documents;
    // Indices into file, in display order. Arithmetic depends on this order, since the first entry
    // also serves as the active block.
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
    // The active block is the tile's first entry; an empty tile has none and gives null.
    CVamasBlock* GetActiveBlock() override { return tile.empty() ? nullptr : file->GetBlock(tile[0]); }
    CVamasFile* GetCurrentFile() override { return file.get(); }
    void RescaleAllTiles() override { ++rescales; }
    void InvalidateView(bool) override { ++invalidates; }
    void UpdateProcessingSheet() override { ++processing; }
    void AddImageLutRanges(double, double) override {}
    bool DefineImageZone(bool) override { return false; }
    bool PlaceImageLineScan(bool) override { return false; }
    // The source refers to file and collects new documents in documents, so file must be set
    // before a page asks for it. Results of a command are then found in documents.files and
    // documents.titles.
    bool GetImageSource(images::CImageSource& source) override
    {
        source = images_test::Source(*file, documents);
        return true;
    }
    // Succeeds for an empty tile too, so the pages have to look at the list itself.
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
    // The mode is recorded so that a test can tell which kind of images a button asked for; the
    // return value 1 reports success in starting them.
    int StartPeakModelImages(int mode) override
    {
        peak_modes.push_back(mode);
        return 1;
    }
    void DisplayBlocksOnePerTile(const std::vector<int>& blocks) override { one_per_tile = blocks; }
    // Without data the path is emptied and null returned, as when no file has a browser selection.
    CVamasFile* FindFileWithSelection(std::string& path) override
    {
        path = data ? data->GetFileName() : std::string();
        return data.get();
    }
    void CommitDocumentWithSelection() override { ++commits; }
    void CreateImagesFromSpectra(int mode, double angle) override { conversions.emplace_back(mode, angle); }
    void RotateOrShiftImages(int mode) override { moves.push_back(mode); }
    // The returned number of zones decides whether the page goes on to LineScanFromDrawnBox, so
    // tests set zones_found to choose the branch.
    int LineScanFromZones() override
    {
        ++zone_scans;
        return zones_found;
    }
    bool LineScanFromDrawnBox() override
    {
        ++box_scans;
        return true;
    }
    std::vector<std::pair<int, double>> conversions;
    std::vector<int> moves;
    int zone_scans = 0, box_scans = 0, zones_found = 0;
    std::unique_ptr<CVamasFile> data;  // the first file with a browser selection
    int commits = 0;
    std::vector<int> peak_modes;
    std::vector<int> one_per_tile;
};

// A "MAPSV" file of `count` images of width x height, shown in one tile.
PagesContext MakeContext(int count, int width, int height)
{
    PagesContext context;
    // Unless a test calls SetValues, each image holds the values that TestImage gives for the same
    // size, and checks for unchanged images compare with it.
    std::vector<images_test::Grid> grids(static_cast<std::size_t>(count), images_test::Img(width, height));
    context.file = images_test::MakeImageFile(grids);
    // The tile starts with the whole file in block order; tests that need fewer operands replace
    // or shorten it.
    for (int i = 0; i < count; ++i)
        context.tile.push_back(i);
    return context;
}

// Overwrites the block's current values in place and adds neither a history line nor a saved copy.
// The list must have exactly as many values as the variable has points. A failed ASSERT here
// leaves only this helper, and the calling test goes on.
void SetValues(CVamasBlock& block, const std::vector<double>& values, int variable = 0)
{
    double* y = nullptr;
    int n = 0;
    ASSERT_TRUE(block.GetOrdinateArray(variable, n, y));
    ASSERT_EQ(static_cast<std::size_t>(n), values.size());
    std::copy(values.begin(), values.end(), y);
}

// Opens the sheet on one page for the life of the object. The page numbers used are 0 for
// processing, 1 for colour scales, 2 for quantification and 3 for VAMAS info. Declare it after the
// desktop and the context: locals are destroyed in reverse order, so the window closes while both
// still exist.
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
    // The change to two variables comes before the new allocation, which gives both of them the
    // three points of a 3 x 1 image.
    block.SetNumberOfCorrespondingVariables(2);
    block.AllocateOrdinates(3);
    // The root of 1e-201 would still be a number above zero, about 3e-101, yet 0 is expected: tiny
    // values are cut to zero, and negative ones give 0 and not NaN. Squaring cannot bring those
    // two pixels back.
    SetValues(block, {4.0, 1e-201, -9.0}, 0);
    SetValues(block, {9.0, 0.0, 16.0}, 1);
    SheetOn on(context, 0);
    CImageProcessing& page = on.sheet.ProcessingPage();
    page.UserClick(CImageProcessing::kSquareRoot);
    EXPECT_EQ(Values(block, 0), (std::vector<double>{2.0, 0.0, 0.0}));
    EXPECT_EQ(Values(block, 1), (std::vector<double>{3.0, 0.0, 4.0}));
    page.UserClick(CImageProcessing::kSquare);
    EXPECT_EQ(Values(block, 1), (std::vector<double>{9.0, 0.0, 16.0}));
    // The history names vb0 only, although both variables were changed: a step adds one line to
    // the block, not one per variable.
    EXPECT_EQ(History(block),
              (std::vector<std::string>{"calc Image Processing: SQRT(vb0)", "calc Image Processing: vb0 * vb0"}));
    EXPECT_EQ(context.rescales, 2);
    // The values from before the first step come back.
    block.RestoreOriginalData();
    EXPECT_EQ(Values(block, 0), (std::vector<double>{4.0, 1e-201, -9.0}));
    // The peak-model and column commands are available.
    for (int id : {CImageProcessing::kConvertRegionsToImages, CImageProcessing::kConvertComponentsToImages,
                   CImageProcessing::kRegionsByColumns})
        EXPECT_TRUE(page.Control(id)->enabled) << id;
}

TEST(ImageProcessingPage, PredictFitsEveryVariableAndLeavesRefusedTargetsAlone)
{
    qx::CHeadlessDesktopScope desktop;
    // The factor settings are static and shared by later tests, so they are kept here and put back
    // at the end.
    const images::CFactorSettings settings = CImageProcessing::s_factors;
    // Four 2 x 2 images; the fourth is the target and has been processed.
    PagesContext context = MakeContext(4, 2, 2);
    // The first three images are unit vectors, each lighting one of the four pixels. Nothing in
    // them can describe the fourth pixel, which makes the prediction easy to work out by hand.
    SetValues(*context.file->GetBlock(0), {1, 0, 0, 0});
    SetValues(*context.file->GetBlock(1), {0, 1, 0, 0});
    SetValues(*context.file->GetBlock(2), {0, 0, 1, 0});
    CVamasBlock& target = *context.file->GetBlock(3);
    SetValues(target, {2, 3, 5, 7});
    // The target gets a second variable of value 1 per pixel. It shows below whether the
    // prediction treats the second variable like the first.
    ASSERT_EQ(AddTransmissionVariable(target, 1.0), 2);
    // Saved and current values now differ by a factor of two. A prediction that started from the
    // saved ones would give 2, 3, 5, so the test can tell which values were used.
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
    // The projection of (4, 6, 10, 14) on the three unit images keeps the first three pixels and
    // loses the fourth. The second variable (1, 1, 1, 1) becomes (1, 1, 1, 0) in the same way.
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
    // A map of 32 x 32 against an image of 64 x 64: the size test must refuse before a pixel is
    // written, so the image still equals its starting values.
    map.FitTo(32, 32);
    {
        SheetOn on(context, 0);
        on.sheet.ProcessingPage().UserClick(CImageProcessing::kSaveLutImage);
        ASSERT_EQ(desktop->Messages().size(), 1u);
        EXPECT_EQ(desktop->Messages()[0],
                  "False colour template image is inconsistent with image sizes found in Active Tile.");
        EXPECT_EQ(Values(*context.file->GetBlock(0)), images_test::TestImage(64, 64));
    }
    // The stored value is the label plus one: an unlabelled pixel, -1, gives 0, label 0 gives 1
    // and label 3 gives 4. Unlabelled pixels thus differ from those of zone 0.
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
    // The map is one object for the whole program; without this the next test would meet its
    // labels.
    map.Forget();
}

TEST(ImageProcessingPage, ChangeSizeOpensTheResultAndForgetsTheZoneMap)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(2, 4, 4);
    CImageZoneMap::Instance().FitTo(4, 4);
    // The dialog opens with this static choice, so OK alone is enough to run it.
    CImageProcessing::s_size_choice = 3;
    SheetOn on(context, 0);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    on.sheet.ProcessingPage().UserClick(CImageProcessing::kChangeSize);
    // "Split into 4 Images": four 2 x 2 images per source.
    ASSERT_EQ(context.documents.files.size(), 1u);
    // Two sources of 4 x 4 split into four images each make 2 * 4 = 8 blocks.
    EXPECT_EQ(context.documents.Last().GetNumberOfBlocks(), 8);
    // Labels for 4 x 4 pixels no longer fit the new sizes, so the map is emptied and its bitmap is
    // refreshed once.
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
    // The second image is subtracted from the first pixel by pixel and the result replaces the
    // first: 5 - 1, 6 - 2, 7 - 3 and 8 - 4 are all 4.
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
    // The statistics belong to one image, so the same button works as soon as the tile holds a
    // single block.
    context.tile = {0};
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    page.UserClick(CImageTransCorrection::kCalcImageStDev);
    std::vector<std::string> comments;
    context.file->GetBlock(0)->GetCommentLines(comments);
    ASSERT_EQ(comments.size(), 1u);
    // The squared distances from the mean 2.5 add up to 5. Divided by n - 1 = 3, not by 4, their
    // root is 1.29099.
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
    // The refused field both raises the message and stops the command, which the empty history
    // confirms. The valid 70 is typed back afterwards because later clicks on this page read the
    // field again.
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
    // This dialog types nothing: the text left by the cancelled one is calculated, and 5 * 2 = 10
    // in each of the 16 pixels proves it.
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
    // The two zones overlap from (3, 3) to (4, 4), so the test can show which one wins.
    context.file->GetBlock(0)->InsertHistoryEntry(-1, "Image ZONE ( 0 , 0 ) ( 4 , 4 )");
    context.file->GetBlock(0)->InsertHistoryEntry(-1, "Image ZONE ( 3 , 3 ) ( 9 , 9 )");
    SheetOn on(context, 2);
    CImageTransCorrection& page = on.sheet.QuantificationPage();
    page.UserClick(CImageTransCorrection::kDefineByZones);
    // A reference to the one shared map, so the checks after the second click read its new state.
    const CImageZoneMap& map = CImageZoneMap::Instance();
    ASSERT_EQ(map.m_width, 10);
    EXPECT_EQ(map.m_labels[0], 0);
    // Pixel (3, 3) lies in both zones and carries label 1, so a later zone line overwrites an
    // earlier one. Pixel (9, 0) lies in neither and stays -1.
    EXPECT_EQ(map.m_labels[3 * 10 + 3], 1);
    EXPECT_EQ(map.m_labels[9], -1);
    EXPECT_EQ(context.zone_bitmaps, 1);
    // Without zone lines the template dialog chooses the zones.
    context.tile = {1};
    CImageTransCorrection::m_template = 0;
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    page.UserClick(CImageTransCorrection::kDefineByZones);
    EXPECT_EQ(map.m_labels[99], 20);
    // Choosing zones also changes how the tile is coloured; the page does it by writing the tile's
    // display back through the context.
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
    // Only the height is typed. Apply writes to the active block, and ApplyToSelection then gives
    // block 1 both numbers on the page, the untouched 300 included.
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

    // An unset field of view shows its VAMAS value; a field whose text is no
    // number keeps its former value (the framework says so), and the fields
    // after it are not read.
    const std::vector<int> shown = context.tile;
    context.file->GetBlock(1)->SetFieldOfView(CVamasBlock::kUnset, CVamasBlock::kUnset);
    context.tile = {1};
    page.RefreshFieldOfView();
    EXPECT_EQ(page.GetDlgItemText(CImageVAMASFieldsPrPage::kFovX), "1e+37");
    context.tile = shown;
    context.file->GetBlock(0)->SetFieldOfView(300.0, 200.0);
    page.RefreshFieldOfView();
    page.UserSetText(CImageVAMASFieldsPrPage::kFovX, "");
    page.UserSetText(CImageVAMASFieldsPrPage::kFovY, "150");
    page.UserClick(CImageVAMASFieldsPrPage::kApply);
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(desktop->Messages()[0], "Enter a number.");
    context.file->GetBlock(0)->GetFieldOfView(x, y);
    EXPECT_EQ(x, 300.0);
    EXPECT_EQ(y, 200.0);
    // The messages are emptied so that the next count starts at zero, and the refresh puts the
    // block's numbers back into the two edited fields.
    desktop->Clear();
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
    // In a single row the two ends count as the corners, so 1 and 8 stay while the inner points
    // change. In a 2 x 2 image all four pixels are corners, so nothing may change.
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
    // The dialog below starts from this static flag, so it is set before the first click and again
    // at the end of the test.
    CImageProcessing::s_use_peak_models = true;
    page.UserClick(CImageProcessing::kConvertRegionsToImages);
    // Region images start at once with mode 1. Component images ask first, and the answer picks
    // the mode: 0 without peak models, 2 with them.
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

TEST(ImageProcessingPage, CreateLineScanRepaintsWhetherOrNotALineWasDrawn)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(1, 3, 2);
    SheetOn on(context, 0);
    // The context's PlaceImageLineScan returns false, as when no line was drawn, and the page must
    // still repaint once.
    on.sheet.ProcessingPage().UserClick(CImageProcessing::kCreateLineScan);
    EXPECT_EQ(context.invalidates, 1);
}

TEST(VamasInfoPage, OrderApertureImagesByFocusShowsTheSelectionInOrder)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings app_settings;
    PagesContext context = MakeContext(3, 12, 10);
    SheetOn on(context, 3);
    CImageVAMASFieldsPrPage& page = on.sheet.VamasInfoPage();
    page.UserClick(CImageVAMASFieldsPrPage::kOrderByFocus);
    EXPECT_TRUE(context.one_per_tile.empty()) << "nothing selected";
    context.selected = {0, 1, 2};
    page.UserClick(CImageVAMASFieldsPrPage::kOrderByFocus);
    // Only the number of blocks shown is checked, since the three images hold the same values and
    // give no order to expect.
    ASSERT_EQ(context.one_per_tile.size(), 3u);
    // The click with nothing selected must not mark the document as changed, so the count comes
    // from the second click alone.
    EXPECT_EQ(context.modified, 1);
}

}  // namespace

namespace {

TEST(ImageProcessingPage, HillEquationAsksOnlyWhenTheTileHoldsTwoOperands)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(2, 2, 1);
    SetValues(*context.file->GetBlock(0), {1.0, 3.0});
    SetValues(*context.file->GetBlock(1), {1.0, 1.0});
    const images::CHillParameters kept = CHillEquationDlg::s_parameters;
    SheetOn on(context, 0);
    CImageProcessing& page = on.sheet.ProcessingPage();
    // Counts the dialogs opened since the desktop was made. The number is not reset between steps,
    // so staying at 0 shows that no dialog opened, and the step to 1 belongs to the cancelled one.
    auto dialogs = [&] {
        int n = 0;
        for (const qx::DesktopCall& call : desktop->Calls())
            n += call.kind == "Dialog" ? 1 : 0;
        return n;
    };
    // One block: no parameters asked, nothing changed, the tiles redrawn.
    context.tile = {0};
    page.UserClick(CImageProcessing::kHill);
    EXPECT_EQ(dialogs(), 0);
    EXPECT_EQ(context.rescales, 1);
    EXPECT_TRUE(History(*context.file->GetBlock(0)).empty());
    // Two blocks, cancelled: no line, no change, no redraw.
    context.tile = {0, 1};
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    page.UserClick(CImageProcessing::kHill);
    EXPECT_EQ(dialogs(), 1);
    // The count is still that of the one-block click, so Cancel has returned before the redraw.
    EXPECT_EQ(context.rescales, 1);
    EXPECT_EQ(Values(*context.file->GetBlock(0)), (std::vector<double>{1.0, 3.0}));
    // OK with L = 2 at 0 degrees: 2 ln(1 + a/b).
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CHillEquationDlg::kLength, "2");
        d.SetText(CHillEquationDlg::kAngle, "0");
        d.Click(qx::IDOK);
    });
    page.UserClick(CImageProcessing::kHill);
    // The first pixel has 1 / 1, so 2 ln 2; the second has 3 / 1, so 2 ln 4. The cosine of 0
    // degrees is 1 and leaves both unscaled.
    images_test::ExpectNear(Values(*context.file->GetBlock(0)), {2.0 * std::log(2.0), 2.0 * std::log(4.0)}, 1e-12);
    EXPECT_EQ(History(*context.file->GetBlock(0)),
              std::vector<std::string>{"calc Image Processing: 2 * cos (0) log(1 + vb0 / vb1)"});
    CHillEquationDlg::s_parameters = kept;
}

TEST(ImageProcessingPage, ArithmeticWithoutAFileOnlyRedrawsTheTiles)
{
    // Has blocks in the tile but cannot supply an image source, so the page finds out only when it
    // asks for one. The file is filled by hand because MakeContext returns the base type.
    struct NoFile : PagesContext {
        bool GetImageSource(images::CImageSource&) override { return false; }
    };
    qx::CHeadlessDesktopScope desktop;
    NoFile context;
    context.file = images_test::MakeImageFile({images_test::Img(2, 2), images_test::Img(2, 2)});
    context.tile = {0, 1};
    SheetOn on(context, 0);
    on.sheet.ProcessingPage().UserClick(CImageProcessing::kSum);
    EXPECT_EQ(context.rescales, 1);
    EXPECT_EQ(context.invalidates, 1);
    EXPECT_EQ(Values(*context.file->GetBlock(0)), images_test::TestImage(2, 2));
}

TEST(ImageProcessingPage, PcaOrderingCommandsRecordTheirTextOnSuccess)
{
    qx::CHeadlessDesktopScope desktop;
    const images::CFactorSettings settings = CImageProcessing::s_factors;
    // One button press on a fresh context. tile is the number of images shown and line the history
    // text expected on each of them.
    struct Case {
        int button;
        int mode;  // experiment mode of the file
        bool use_svd;
        std::size_t tile;
        const char* line;  // nullptr: the analysis refuses, nothing is recorded
    };
    const Case cases[] = {
        {CImageProcessing::kOrderImages, 2, false, 3, "PCA Order 3 0"},
        {CImageProcessing::kOrderImages, 2, false, 2, nullptr},  // fewer images than scans
        {CImageProcessing::kSvdSort, 2, true, 3, "PCA 2x2 1 3"},
        {CImageProcessing::kSvdSort, 0, true, 3, "PCA data 2x2 1 3"},
        {CImageProcessing::kSvdSort, 0, false, 3, "PCA data 2x2 0 3"},
    };
    for (const Case& c : cases) {
        PagesContext context = MakeContext(3, 4, 3);
        for (int i = 0; i < 3; ++i) {
            std::vector<double> v = images_test::TestImage(4, 3);
            for (std::size_t k = 0; k < v.size(); ++k)
                v[k] = v[k] * (i + 1) + static_cast<double>((k * (i + 2)) % 5);
            SetValues(*context.file->GetBlock(i), v);
        }
        context.file->GetExperiment().SetExperimentMode(c.mode);
        // Cuts the tile to its first images. With three scans asked for and only two images left,
        // the analysis must refuse.
        context.tile.resize(c.tile);
        // The settings are written before the sheet exists, so the page starts with this case's
        // values and not with those of the case before.
        CImageProcessing::s_factors.scans = 3;
        CImageProcessing::s_factors.use_svd = c.use_svd;
        SheetOn on(context, 0);
        on.sheet.ProcessingPage().UserClick(c.button);
        const std::vector<std::string> expected =
            c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
        for (std::size_t i = 0; i < c.tile; ++i)
            EXPECT_EQ(History(*context.file->GetBlock(static_cast<int>(i))), expected) << c.line << " block " << i;
        EXPECT_EQ(context.rescales, c.line ? 1 : 0) << (c.line ? c.line : "refused");
        // A repaint is expected only if the analysis ran and the file is an image file; for the
        // data files of mode 0 the rescale is enough.
        EXPECT_EQ(context.invalidates > 0, c.line != nullptr && c.mode == 2) << (c.line ? c.line : "refused");
        // The wait cursor must be given back on the refused path as well as on success.
        EXPECT_EQ(desktop->WaitCursorDepth(), 0);
    }
    CImageProcessing::s_factors = settings;
}

TEST(ImageProcessingPage, FactorAnalysisRepaintsOnlyImageFiles)
{
    qx::CHeadlessDesktopScope desktop;
    const images::CFactorSettings settings = CImageProcessing::s_factors;
    for (int mode : {2, 0}) {
        PagesContext context = MakeContext(4, 6, 5);
        // Block 0 keeps the plain test image. The others are scaled copies with a sine of their
        // own frequency added, so two factors can be drawn from images that are not multiples of
        // each other.
        for (int b = 1; b < 4; ++b) {
            std::vector<double> v = images_test::TestImage(6, 5);
            for (std::size_t i = 0; i < v.size(); ++i)
                v[i] = v[i] * (1.0 + 0.3 * b) + std::sin(0.7 * static_cast<double>(i) * b);
            SetValues(*context.file->GetBlock(b), v);
        }
        context.file->GetExperiment().SetExperimentMode(mode);
        SheetOn on(context, 0);
        on.sheet.ProcessingPage().UserSetText(CImageProcessing::kFactors, "2");
        on.sheet.ProcessingPage().UserClick(CImageProcessing::kNipals);
        EXPECT_EQ(History(*context.file->GetBlock(3)), std::vector<std::string>{"PCA data NIPALS 0 12 2 NPL"});
        EXPECT_EQ(context.rescales, 1) << mode;
        EXPECT_EQ(context.invalidates, mode == 2 ? 1 : 0) << mode;
    }
    CImageProcessing::s_factors = settings;
}

TEST(ImageQuantificationPage, ChargeCorrectionRepaintsAndNeedsABrowser)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(4, 2, 1);
    // The tile's shift image (block 0) and the selected images at 12, 10 and 11 eV.
    const double energies[] = {0, 12, 10, 11};
    const std::vector<double> values[] = {{1, 0}, {3, 7}, {1, 5}, {2, 6}};
    for (int i = 0; i < 4; ++i) {
        SetValues(*context.file->GetBlock(i), values[i]);
        context.file->GetBlock(i)->SetExperimentalVariableValueAt(0, energies[i]);
    }
    context.tile = {0};
    context.selected = {1, 2, 3};
    SheetOn on(context, 2);
    CImageTransCorrection& page = on.sheet.QuantificationPage();
    // The images to correct come from the browser selection, so without a browser the click must
    // end before changing values or redrawing.
    context.browser = false;
    page.UserClick(CImageTransCorrection::kChargeCorrect);
    EXPECT_EQ(context.rescales + context.invalidates, 0);
    EXPECT_EQ(Values(*context.file->GetBlock(2)), values[2]);
    context.browser = true;
    page.UserClick(CImageTransCorrection::kChargeCorrect);
    EXPECT_EQ(context.rescales, 1);
    EXPECT_EQ(context.invalidates, 1);
    // Each pixel's spectrum moved by the shift image: one channel at the first pixel.
    EXPECT_EQ(Values(*context.file->GetBlock(2)), (std::vector<double>{0, 5}));
    EXPECT_EQ(Values(*context.file->GetBlock(3)), (std::vector<double>{1, 6}));
    EXPECT_EQ(Values(*context.file->GetBlock(1)), (std::vector<double>{2, 7}));
    EXPECT_EQ(context.modified, 1);
    // The correction adds no history line: the processing sheet is left alone.
    EXPECT_EQ(context.processing, 0);
}

TEST(ImageQuantificationPage, ProfileStatisticsOfOneImageOpensAnEmptyDocument)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(2, 3, 2);
    SheetOn on(context, 2);
    CImageTransCorrection& page = on.sheet.QuantificationPage();
    context.tile = {0};
    // Called directly and not by its button, because the returned value is part of the check: a
    // single image counts as success although the document opened has no file.
    EXPECT_TRUE(page.ProfileImageStatistics());
    ASSERT_EQ(context.documents.files.size(), 1u);
    EXPECT_EQ(context.documents.files[0], nullptr);
    context.tile = {0, 1};
    page.UserClick(CImageTransCorrection::kProfileStatistics);
    ASSERT_EQ(context.documents.files.size(), 2u);
    // Stops the test here if the second document is empty too, since the next line reads its file.
    ASSERT_NE(context.documents.files[1], nullptr);
    EXPECT_EQ(context.documents.files[1]->GetNumberOfBlocks(), 4);
    EXPECT_NE(context.documents.titles[1].find("-stats"), std::string::npos) << context.documents.titles[1];
}

TEST(ColourScalesPage, CalcPutsAClipLineInFrontOfTheRememberedText)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(4, 2, 2);
    SetValues(*context.file->GetBlock(3), {-5.0, 10.0, 60.0, 20.0});
    // The clip line names the image by its number, so block index 3 must appear as vb3.
    context.file->RenumberBlocks();
    context.tile = {3};
    // The limits come from the tile's display and not from the image, whose values run from -5 to
    // 60 and so pass both.
    context.display.m_colour_scale_min = 0.0;
    context.display.m_colour_scale_max = 50.0;
    CImageScales::s_calc_expression.clear();
    SheetOn on(context, 1);
    CImageScales& page = on.sheet.ScalesPage();
    const std::string clip = "(vb3 CLIP_BELOW 0) CLIP_ABOVE 50";
    // The dialog is cancelled both times, yet each press puts another clip line before the
    // remembered text. Two presses therefore leave two equal lines.
    for (int press = 0; press < 2; ++press) {
        desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
        page.UserClick(CImageScales::kCalc);
    }
    std::vector<std::string> lines;
    std::istringstream in(CImageScales::s_calc_expression);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], clip);
    EXPECT_EQ(lines[1], clip);
    EXPECT_TRUE(context.documents.files.empty());
    // OK with the clip line alone: a new image clipped to the scale limits.
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        d.SetText(CCalcExpression::kEditId, clip);
        d.Click(qx::IDOK);
    });
    page.UserClick(CImageScales::kCalc);
    ASSERT_EQ(context.documents.files.size(), 1u);
    // Below the limit -5 becomes 0, above it 60 becomes 50, and 10 and 20 pass unchanged.
    EXPECT_EQ(Values(*context.documents.Last().GetBlock(0)), (std::vector<double>{0.0, 10.0, 50.0, 20.0}));
    // A failing expression is reported and kept for the next try.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        // The file has four blocks, so vb9 refers to no image and the calculation must fail.
        d.SetText(CCalcExpression::kEditId, "vb0 / vb9");
        d.Click(qx::IDOK);
    });
    page.UserClick(CImageScales::kCalc);
    ASSERT_FALSE(desktop->Messages().empty());
    // rfind with start position 0 finds the text only at the very beginning, so this tests the
    // message's start and leaves the details after it open.
    EXPECT_EQ(desktop->Messages().back().rfind("An Error occured whilst calculating expression.\n", 0), 0u);
    EXPECT_EQ(CImageScales::s_calc_expression, "vb0 / vb9");
    CImageScales::s_calc_expression.clear();
}

TEST(ImageQuantificationPage, ResetSelectedBlocksReturnsThemToTheirRawState)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(3, 2, 2);
    // Two blocks are put into the same processed state: saved values, changed values, a history
    // line and a shift. One is reset later and the other shows that an unselected block is left
    // alone.
    for (int i : {0, 2}) {
        CVamasBlock& block = *context.file->GetBlock(i);
        SetValues(block, {1, 2, 3, 4});
        block.SaveOriginalData();
        SetValues(block, {9, 9, 9, 9});
        block.InsertHistoryEntry(-1, "calc Image Filter 2");
        block.SetCalibrationShift(2.5, 1, 1, 0);
    }
    SheetOn on(context, 2);
    CImageTransCorrection& page = on.sheet.QuantificationPage();
    // Nothing selected: nothing happens.
    page.UserClick(CImageTransCorrection::kResetSelected);
    EXPECT_EQ(context.rescales, 0);
    EXPECT_EQ(Values(*context.file->GetBlock(0)), (std::vector<double>{9, 9, 9, 9}));
    // Block 2 and a missing block selected: block 2 alone is reset.
    context.selected = {2, 7};
    page.UserClick(CImageTransCorrection::kResetSelected);
    const CVamasBlock& reset = *context.file->GetBlock(2);
    EXPECT_EQ(Values(reset), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(History(reset).empty());
    // A reset clears the calibration shift together with the values and the history.
    EXPECT_EQ(reset.GetCalibrationShift(), 0.0);
    EXPECT_EQ(Values(*context.file->GetBlock(0)), (std::vector<double>{9, 9, 9, 9}));
    EXPECT_EQ(context.file->GetBlock(0)->GetCalibrationShift(), 2.5);
    EXPECT_EQ(context.processing, 1);
    EXPECT_EQ(context.rescales, 1);
    // Without a browser nothing happens.
    context.browser = false;
    context.selected = {0};
    page.UserClick(CImageTransCorrection::kResetSelected);
    EXPECT_EQ(Values(*context.file->GetBlock(0)), (std::vector<double>{9, 9, 9, 9}));
}

TEST(ImageQuantificationPage, ApplyTransmissionFileAsksFirstAndCommitsOnYes)
{
    qx::CHeadlessDesktopScope desktop;
    // The active file: transmission images at kinetic energies 100 and 200.
    PagesContext context = MakeContext(2, 2, 1);
    SetValues(*context.file->GetBlock(0), {1, 2});
    SetValues(*context.file->GetBlock(1), {3, 4});
    for (int i = 0; i < 2; ++i)
        context.file->GetBlock(i)->SetExperimentalVariableValueAt(0, 100.0 * (i + 1));
    context.file->SetPath("trans.vms");
    // The data: one image at kinetic energy 150 (source 1000).
    context.data = images_test::MakeImageFile({{2, 1, {12, 12}}});
    CVamasBlock& image = *context.data->GetBlock(0);
    // The image's axis value is taken from the source energy: 1000 - 850 = 150, halfway between
    // the two transmission images. Interpolation there gives (1 + 3) / 2 = 2 and (2 + 4) / 2 = 3.
    image.SetSourceEnergy(1000.0);
    image.SetExperimentalVariableValueAt(0, 850.0);
    context.data->SetPath("data.vms");
    SheetOn on(context, 2);
    CImageTransCorrection& page = on.sheet.QuantificationPage();
    // The answer is queued before the click because the question is put during it. No must leave
    // both the values and the commit count alone.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    page.UserClick(CImageTransCorrection::kApplyTransmissionFile);
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(desktop->Messages()[0], "Transmission file:\n\ntrans.vms\n\nData File:\n\ndata.vms");
    EXPECT_EQ(Values(image), (std::vector<double>{12, 12}));
    EXPECT_EQ(context.commits, 0);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    page.UserClick(CImageTransCorrection::kApplyTransmissionFile);
    // The counts are divided by the interpolated transmission: 12 / 2 = 6 and 12 / 3 = 4.
    EXPECT_EQ(Values(image), (std::vector<double>{6, 4}));
    EXPECT_EQ(context.commits, 1);
    // The corrected values are what a reset returns to.
    image.RestoreOriginalData();
    EXPECT_EQ(Values(image), (std::vector<double>{6, 4}));
}

TEST(ImageProcessingPage, OperationsNoButtonRuns)
{
    // The methods tested here are called on the page directly. They still read its typed fields
    // and the context's tile and selection, as the button commands do.
    qx::CHeadlessDesktopScope desktop;
    const images::CFactorSettings settings = CImageProcessing::s_factors;
    PagesContext context = MakeContext(6, 2, 2);
    SetValues(*context.file->GetBlock(0), {1, 0, 0, 0});
    SetValues(*context.file->GetBlock(1), {0, 1, 0, 0});
    SetValues(*context.file->GetBlock(2), {0, 0, 1, 0});
    SetValues(*context.file->GetBlock(3), {2, 3, 5, 7});
    SetValues(*context.file->GetBlock(4), {2, 1, 0, 4});
    SheetOn on(context, 0);
    CImageProcessing& page = on.sheet.ProcessingPage();

    // Prediction from one factor row: a row beyond the factors is refused.
    page.UserSetText(CImageProcessing::kFactors, "3");
    context.tile = {0, 1, 2};
    context.selected = {3};
    // Three factors have rows 0, 1 and 2, so row 3 is the first one refused.
    page.PredictTargetsForFactorRow(3);
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(desktop->Messages()[0], "Please increase the number of abstract factors.");
    EXPECT_EQ(Values(*context.file->GetBlock(3)), (std::vector<double>{2, 3, 5, 7}));
    // Within the factors the analysis runs; plain images are not factors.
    page.PredictTargetsForFactorRow(1);
    // Messages add up until Clear, so 2 means one new message from this call.
    ASSERT_EQ(desktop->Messages().size(), 2u);
    EXPECT_EQ(desktop->Messages()[1], "First Block in Active Tile is not an Abstract Factor!");
    EXPECT_EQ(Values(*context.file->GetBlock(3)), (std::vector<double>{2, 3, 5, 7}));

    // The angle comparison changes nothing; a mismatch is told.
    desktop->Clear();
    context.tile = {0};
    context.selected = {4};
    page.CompareImageVectors();
    EXPECT_TRUE(desktop->Messages().empty());
    CVamasBlock& two = *context.file->GetBlock(5);
    // Block 5 alone gets two variables, so adding it to the selection is what makes the comparison
    // refuse. Block 4 on its own passed without a message.
    two.SetNumberOfCorrespondingVariables(2);
    two.AllocateOrdinates(4);
    context.selected = {4, 5};
    page.CompareImageVectors();
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(desktop->Messages()[0], "VAMAS blocks must have one corresponding variables.");
    EXPECT_EQ(Values(*context.file->GetBlock(4)), (std::vector<double>{2, 1, 0, 4}));
    EXPECT_TRUE(History(*context.file->GetBlock(4)).empty());

    // The proportion shares the tile's one image over the selection.
    SetValues(*context.file->GetBlock(0), {10, 10, 10, 10});
    context.selected = {3, 4};
    page.ImageArithmetic(CImageProcessing::kProportion);
    // Each pixel of the tile's image is divided in the ratio of the selected images. At the first
    // pixel 10 * 2 / (2 + 2) = 5, at the second 10 * 1 / (3 + 1) = 2.5, and at the last 10 * 4 /
    // (7 + 4) = 40 / 11.
    EXPECT_EQ(Values(*context.file->GetBlock(4)), (std::vector<double>{5, 2.5, 0, 40.0 / 11.0}));
    EXPECT_EQ(History(*context.file->GetBlock(4)), std::vector<std::string>{"calc Image Processing: proportion vb0"});
    context.tile = {0, 1};
    // With two images in the tile it is unclear which one to share out, so the call refuses with a
    // message.
    page.ImageArithmetic(CImageProcessing::kProportion);
    EXPECT_EQ(desktop->Messages().back(), "Please enter one and only one image in the Active Tile.");
    CImageProcessing::s_factors = settings;
}

TEST(ImageQuantificationPage, OutlierFiltersRunAsOftenAsTheTypedIterationCount)
{
    qx::CHeadlessDesktopScope desktop;
    const int iterations = CImageTransCorrection::m_iterations;
    PagesContext context = MakeContext(1, 5, 5);
    std::vector<double> flat(25, 10.0);
    // Index 12 is pixel (2, 2), the centre of the 5 x 5 image, so the one outlier has neighbours
    // on all sides.
    flat[12] = 100.0;
    SetValues(*context.file->GetBlock(0), flat);
    SheetOn on(context, 2);
    CImageTransCorrection& page = on.sheet.QuantificationPage();
    struct Case {
        int button;
        const char* typed;
        std::size_t lines;
    };
    const Case cases[] = {
        {CImageTransCorrection::kFilterOutliers, "3", 3},
        {CImageTransCorrection::kFilterOutlierB, "2", 2},
        {CImageTransCorrection::kFilterSpikes, "4", 1},  // once, whatever the count
    };
    for (const Case& c : cases) {
        CVamasBlock& block = *context.file->GetBlock(0);
        // Only the history is cleared between the cases; the pixels keep what the filter before
        // left. The test counts lines and so does not depend on how much a later filter still
        // finds to change.
        block.ClearProcessingHistory();
        page.UserSetText(CImageTransCorrection::kIterations, c.typed);
        // The counter runs on over the cases, so the value from before this click is needed to see
        // a new repaint.
        const int invalidates = context.invalidates;
        page.UserClick(c.button);
        EXPECT_EQ(History(block), std::vector<std::string>(c.lines, "calc Image Filter Outliers [70]")) << c.typed;
        EXPECT_GT(context.invalidates, invalidates) << "the view is repainted";
    }
    CImageTransCorrection::m_iterations = iterations;
}

TEST(VamasInfoPage, ButtonsReachTheViewsCommandsWithTheirModes)
{
    qx::CHeadlessDesktopScope desktop;
    PagesContext context = MakeContext(1, 4, 4);
    SheetOn on(context, 3);
    CImageVAMASFieldsPrPage& page = on.sheet.VamasInfoPage();
    using Page = CImageVAMASFieldsPrPage;
    // Pairs each button with the mode number the view must receive. Mode 5 is not in the table
    // because its button also passes an angle and is tested on its own below.
    const std::pair<int, int> conversions[] = {
        {Page::kSpectraToImages, 0}, {Page::kIgorSpectraToImages, 1}, {Page::kSsiXR, 2},
        {Page::kSsiXY, 3},           {Page::kThermoXY, 4},            {Page::kPzrIntensity, 6},
        {Page::kPzrPosition, 7},     {Page::kPzrFwhm, 8},             {Page::kSpectraToImageSeries, 9},
        {Page::kCovarianceImage, 10}, {Page::kAngleImage, 12}};
    for (const auto& [id, mode] : conversions) {
        // Emptied before each click, so the comparison also shows that one click makes exactly one
        // conversion.
        context.conversions.clear();
        page.UserClick(id);
        EXPECT_EQ(context.conversions, (std::vector<std::pair<int, double>>{{mode, 0.0}})) << id;
    }
    // "PZR/PHI x y" passes the typed line length as its angle.
    context.conversions.clear();
    page.UserSetText(Page::kLength, "30");
    page.UserClick(Page::kPzrXY);
    EXPECT_EQ(context.conversions, (std::vector<std::pair<int, double>>{{5, 30.0}}));
    page.UserSetText(Page::kLength, "0");
    page.UserClick(Page::kPzrXY);

    for (int id : {Page::kRotate, Page::kShift, Page::kLinearShift})
        page.UserClick(id);
    EXPECT_EQ(context.moves, (std::vector<int>{0, 1, 2}));
    // The drawn box is scanned only when the first image has no zone.
    context.zones_found = 2;
    page.UserClick(Page::kLineScanFromBox);
    EXPECT_EQ(context.box_scans, 0);
    context.zones_found = 0;
    page.UserClick(Page::kLineScanFromBox);
    // The zones are tried first on both clicks, which gives 2 in total, while the box follows only
    // on the second.
    EXPECT_EQ(context.zone_scans, 2);
    EXPECT_EQ(context.box_scans, 1);

    // "(P - Bg)" needs two images of a "MAPSV" file; a single image makes nothing.
    page.UserClick(Page::kPeakMinusBg);
    page.UserClick(Page::kThresholdPeakMinusBg);
    EXPECT_TRUE(context.documents.files.empty());
    // "rSVD" with 0 factors: the range prompt, 0 kept as the last number, nothing made.
    const int last = Page::s_last_factors;
    page.UserSetText(Page::kFactors, "0");
    page.UserClick(Page::kRandomSVD);
    EXPECT_EQ(Page::s_last_factors, 0);
    EXPECT_TRUE(context.documents.files.empty());
    Page::s_last_factors = last;
}

}  // namespace
