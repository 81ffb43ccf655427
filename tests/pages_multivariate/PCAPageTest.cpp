// The PCA page over a file in memory, its texts applied by the dispatcher.
#include "pages/multivariate/PCAPage.h"

#include "factor/FactorCommands.h"
#include "platform/DesktopReporter.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace {

// Three-state mixtures of 40 channels with one region each; the tile holds
// every block, the browser selection the last ones.
class CMemoryContext : public IPCAPageContext {
public:
    explicit CMemoryContext(int spectra)
    {
        // The blocks must exist before the loop, which fills them through GetBlock(j).
        file.SetNumberOfBlocks(spectra);
        for (int j = 0; j < spectra; ++j) {
            std::vector<double> y(40);
            // Peaks at channels 10, 22 and 30 carry weights that change with the block: block 0
            // has 100 at channel 10 and nothing at 22, block 1 has 50 and 80. The last term is a
            // small ripple that differs between blocks, so the spectra are close to a mixture of
            // three states but not exactly one.
            for (int i = 0; i < 40; ++i)
                y[i] = 100.0 * std::exp(-0.5 * std::pow((i - 10.0) / 3.0, 2.0)) / (1.0 + j) +
                       80.0 * j * std::exp(-0.5 * std::pow((i - 22.0) / 4.0, 2.0)) +
                       50.0 * std::sin(0.5 + j) * std::sin(0.5 + j) * std::exp(-0.5 * std::pow((i - 30.0) / 2.0, 2.0)) +
                       10.0 + 0.3 * std::sin(1.3 * i + 0.7 * j * j);
            vamas_test::FillCounts(*file.GetBlock(j), 100.0, 0.5, y);
            CQuantRegion region;
            region.SetParameter(CQuantRegion::PARAM_START, 100.0);
            // 40 channels from 100.0 in steps of 0.5 end at 100 + 39 * 0.5 = 119.5, so the region
            // spans the whole spectrum.
            region.SetParameter(CQuantRegion::PARAM_END, 119.5);
            file.GetBlock(j)->AddRegion(region);
            tile.push_back(j);
        }
    }
    CVamasFile* GetCurrentFile() override { return &file; }
    bool GetActiveTileBlocks(std::vector<int>& blocks) override
    {
        blocks = tile;
        return true;
    }
    bool GetBrowserSelection(std::vector<int>& blocks) override
    {
        blocks = selection;
        return !blocks.empty();
    }
    // The text is logged before the analysis runs, so applied also holds commands that are
    // refused. CalculatePCA may then rewrite the same string, which is how a report or an error
    // text gets back to the page. A refused analysis leaves before the history loop, so no block
    // records a line for it.
    bool ApplyToActiveTile(std::string& text) override
    {
        applied.push_back(text);
        if (!CFactorCommands::CalculatePCA(qx::DesktopReporter(), text, &file, tile))
            return false;
        for (int index : tile)
            file.GetBlock(index)->InsertHistoryEntry(-1, text);
        return true;
    }
    bool ResetProcessing() override { return false; }
    void DataChanged() override { ++changes; }
    // Logs which table was asked for and answers with with_tables; false plays a table that could
    // not be opened.
    bool OpenResultsTable(EPCAResultsTable table, int, int) override
    {
        tables.push_back(table);
        return with_tables;
    }
    // Takes ownership of the new file and keeps it in documents, so that a test can still look
    // into it after the page's command has returned.
    bool OpenNewDocument(std::unique_ptr<CVamasFile> opened, const std::string& title) override
    {
        documents.push_back(std::move(opened));
        titles.push_back(title);
        return true;
    }
    std::string GetDocumentTitle() override { return "depth.vms"; }
    // Records the index lists without computing any spectra; the tests check which blocks were
    // chosen.
    bool GenerateSpectra(const std::vector<int>& basis, const std::vector<int>& targets) override
    {
        generated.push_back({basis, targets});
        return true;
    }

    CVamasFile file;
    // The constructor puts every block on the tile and leaves the selection empty, which
    // GetBrowserSelection reports as false. Tests that need targets overwrite both lists.
    std::vector<int> tile, selection;
    std::vector<std::string> applied;
    std::vector<EPCAResultsTable> tables;
    bool with_tables = false;
    int changes = 0;
    std::vector<std::unique_ptr<CVamasFile>> documents;
    std::vector<std::string> titles;
    std::vector<std::pair<std::vector<int>, std::vector<int>>> generated;
};

// The page keeps its options in static members that outlive a page object. Resetting them on entry
// and again on exit keeps the values of one test, or of one table row, out of the next, even when
// an ASSERT leaves early.
struct Settings {
    Settings() { Reset(); }
    ~Settings() { Reset(); }
    static void Reset()
    {
        CPCAPropPage::s_subtract_background = 0;
        CPCAPropPage::s_normalisation = 0;
        CPCAPropPage::s_factors = 12;
        CPCAPropPage::s_normal_factors = 0;
        CPCAPropPage::s_positive = 0;
        CPCAPropPage::s_specified_factors = 1;
        CPCAPropPage::s_use_rms = 1;
    }
};

TEST(CPCAPropPage, ComposesTheCommandTexts)
{
    struct Case {
        const char* name;
        // One value for each static option of the page, in the order in which the loop below
        // assigns them.
        int background, normalisation, factors, normal, positive, specified, rms;
        int button;
        const char* text;
    };
    // Rows in pairs show what a single option does. Generate and predict both use 3 factors, but
    // predict writes the count as -3. The two centring rows differ only in the background flag,
    // and that alone changes the text from "Mean Centre by Range" to the "Centre Data" form.
    const Case cases[] = {
        {"PCA apply, correlation, unit factors", 0, 1, 12, 1, 0, 1, 1, CPCAPropPage::kPCAApply, "PCA 2 0 Unit AF"},
        {"generate factors", 0, 0, 3, 0, 0, 1, 1, CPCAPropPage::kGenerateFactors, "PCA Eigenanalysis 2 3 0 1"},
        {"predict", 0, 0, 3, 0, 0, 0, 1, CPCAPropPage::kPredictUsingFactors, "PCA Eigenanalysis 2 -3 0 1"},
        {"transform data", 0, 0, 4, 0, 0, 0, 1, CPCAPropPage::kTransformData, "PCA Vector 0 4"},
        {"mean centre by range", 0, 0, 3, 0, 1, 0, 1, CPCAPropPage::kMeanCentreData, "Mean Centre by Range"},
        {"centre with background", 1, 0, 3, 0, 1, 0, 1, CPCAPropPage::kMeanCentreData,
         "Centre Data (subtract background ticked)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qx::CHeadlessDesktopScope desktop;
        Settings settings;
        CMemoryContext context(6);
        // The statics have to be in place before UpdateData(false) carries them to the controls;
        // set later, the click would work with the old contents.
        CPCAPropPage::s_subtract_background = c.background;
        CPCAPropPage::s_normalisation = c.normalisation;
        CPCAPropPage::s_factors = c.factors;
        CPCAPropPage::s_normal_factors = c.normal;
        CPCAPropPage::s_positive = c.positive;
        CPCAPropPage::s_specified_factors = c.specified;
        CPCAPropPage::s_use_rms = c.rms;
        CPCAPropPage page(&context);
        page.UpdateData(false);  // as the page's first showing does
        page.UserClick(c.button);
        // ASSERT rather than EXPECT, because applied[0] is read next and must exist.
        ASSERT_EQ(context.applied.size(), 1u);
        EXPECT_EQ(context.applied[0], c.text);
    }
}

TEST(CPCAPropPage, AnalysisReportAndPrediction)
{
    qx::CHeadlessDesktopScope desktop;
    Settings settings;
    CMemoryContext context(6);
    CPCAPropPage page(&context);
    page.UpdateData(false);
    page.UserClick(CPCAPropPage::kPCAApply);
    EXPECT_EQ(context.applied, std::vector<std::string>{"PCA 0 0"});
    // The results table is asked for; one that cannot be opened leaves the
    // text as the analysis left it.
    EXPECT_EQ(context.tables, std::vector<EPCAResultsTable>{EPCAResultsTable::PCAResults});
    EXPECT_EQ(page.GetText(), "PCA 0 0");
    // One line, added by ApplyToActiveTile after the analysis succeeded.
    EXPECT_EQ(context.file.GetBlock(0)->GetNumberOfHistoryEntries(), 1);

    // The eigenanalysis report comes back in place of the text.
    CPCAPropPage::s_factors = 3;
    page.UpdateData(false);
    // The eigenanalysis is to start from the original counts and not from what the first PCA left
    // in the blocks.
    for (int j : context.tile)
        context.file.GetBlock(j)->RestoreOriginalData();
    page.UserClick(CPCAPropPage::kGenerateFactors);
    const std::string& report = page.GetText();
    // The iteration count follows this prefix and is not fixed by the test, so only the beginning
    // and the end of the report are compared. The tail " Factors = 3 " is 13 characters long with
    // its spaces.
    EXPECT_EQ(report.rfind("PCA Eigenanalysis iSVD Iter = ", 0), 0u);
    EXPECT_EQ(report.substr(report.size() - 13), " Factors = 3 ");

    // Typed into the control as a user would do it, so the page has to read the value back itself
    // before it can refuse it.
    page.UserSetText(CPCAPropPage::kFactors, "1");
    page.UserClick(CPCAPropPage::kPredictUsingFactors);
    EXPECT_EQ(page.GetText(), "Predict Data Error: Factors must be > 1");
    // Still the two earlier commands: a factor count of 1 is refused by the page before the text
    // reaches ApplyToActiveTile.
    EXPECT_EQ(context.applied.size(), 2u);
}

TEST(CPCAPropPage, ErrorsShowInTheTextAndLeaveTheData)
{
    qx::CHeadlessDesktopScope desktop;
    Settings settings;
    CMemoryContext context(3);
    // A block of another length: the analysis is refused and nothing changes.
    std::vector<double> shorter(30, 5.0);
    context.file.SetNumberOfBlocks(4);
    vamas_test::FillCounts(*context.file.GetBlock(3), 100.0, 0.5, shorter);
    CQuantRegion region;
    region.SetParameter(CQuantRegion::PARAM_START, 100.0);
    // The 30 channels run from 100.0 to 114.5, so this region lies inside the data and the length
    // is what makes the block unfit.
    region.SetParameter(CQuantRegion::PARAM_END, 110.0);
    context.file.GetBlock(3)->AddRegion(region);
    context.tile.push_back(3);
    int n = 0;
    double* y = nullptr;
    context.file.GetBlockActiveOrdinate(0, n, y);
    // A copy of the values, since y points at the block's own data and would follow any change
    // made there.
    const std::vector<double> before(y, y + n);
    CPCAPropPage page(&context);
    page.UpdateData(false);
    page.UserClick(CPCAPropPage::kPCAApply);
    EXPECT_EQ(page.GetText(), "PCA Error");
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Spectra must have same number of data channels."});
    // The pointer is fetched again, in case the command replaced the array and left the old one
    // behind.
    context.file.GetBlockActiveOrdinate(0, n, y);
    EXPECT_EQ(std::vector<double>(y, y + n), before);
    EXPECT_EQ(context.file.GetBlock(0)->GetNumberOfHistoryEntries(), 0);
}

TEST(CPCAPropPage, TargetPredictionOnTheBrowserSelection)
{
    qx::CHeadlessDesktopScope desktop;
    Settings settings;
    CMemoryContext context(8);
    // Blocks 0..5 analysed; 6 and 7 are targets.
    context.tile = {0, 1, 2, 3, 4, 5};
    context.selection = {6, 7};
    CPCAPropPage page(&context);
    page.UpdateData(false);
    page.UserClick(CPCAPropPage::kPCAApply);
    page.UserSetText(CPCAPropPage::kFactors, "3");
    // A spectrum file: the prediction is the results table's.
    page.UserClick(CPCAPropPage::kTFAPredict);
    // The PCA click already logged a PCAResults request, so the last entry is the one that belongs
    // to the prediction.
    EXPECT_EQ(context.tables.back(), EPCAResultsTable::TFAResults);
    EXPECT_EQ(context.changes, 0);
    EXPECT_EQ(context.file.GetBlock(6)->GetNumberOfHistoryEntries(), 0);
    // An image file: the selection is predicted at once; without a selection
    // nothing happens.
    context.file.GetExperiment().SetExperimentMode(2);
    // An empty list makes GetBrowserSelection return false; the page must then stop without a
    // message and without touching data.
    context.selection.clear();
    page.UserClick(CPCAPropPage::kTFAPredict);
    EXPECT_TRUE(desktop->Messages().empty());
    EXPECT_EQ(context.changes, 0);
    context.selection = {6, 7};
    page.UserClick(CPCAPropPage::kTFAPredict);
    // One notification for the whole command, although two blocks were predicted.
    EXPECT_EQ(context.changes, 1);
    EXPECT_EQ(context.file.GetBlock(6)->GetNumberOfHistoryEntries(), 1);
    // With results tables present the page opens them instead.
    context.with_tables = true;
    page.UserClick(CPCAPropPage::kPCAReport);
    EXPECT_EQ(context.tables.back(), EPCAResultsTable::PCAResults);
}

TEST(CPCAPropPage, RegionProcessingWaitsForEveryRegion)
{
    qx::CHeadlessDesktopScope desktop;
    Settings settings;
    CMemoryContext context(3);
    context.file.GetBlock(1)->SetBlockIdentifier("Si 2p");
    // The middle block loses its only region. Block 0 still has one and comes first, so its
    // unchanged data and empty history below show that all regions are checked before the first
    // block is processed.
    context.file.GetBlock(1)->RemoveRegion(0);
    int n = 0;
    double* y = nullptr;
    context.file.GetBlockActiveOrdinate(0, n, y);
    const std::vector<double> before(y, y + n);
    CPCAPropPage page(&context);
    page.UpdateData(false);
    page.UserClick(CPCAPropPage::kBGSubtract);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"Warning: No Region found.\nPlease define a Region on Si 2p and try again."});
    context.file.GetBlockActiveOrdinate(0, n, y);
    EXPECT_EQ(std::vector<double>(y, y + n), before);
    EXPECT_EQ(context.file.GetBlock(0)->GetNumberOfHistoryEntries(), 0);
    // With regions everywhere each block is normalised and records the text.
    CMemoryContext regions(3);
    CPCAPropPage second(&regions);
    second.UpdateData(false);
    second.UserClick(CPCAPropPage::kNormaliseCPS);
    std::string text;
    regions.file.GetBlock(2)->GetHistoryEntry(0, text);
    EXPECT_EQ(text, "calc areascale 1.0 0.0");
    EXPECT_EQ(regions.changes, 1);
}

TEST(CPCAPropPage, AverageReflectDeflateAndLinearAnalysis)
{
    qx::CHeadlessDesktopScope desktop;
    Settings settings;
    CMemoryContext context(3);
    // Block 2 on another step is left out of the average.
    std::vector<double> other(40, 1.0);
    // Same start and channel count as the others, but a step of 0.25 instead of 0.5, so its
    // channels lie at other energies.
    vamas_test::FillCounts(*context.file.GetBlock(2), 100.0, 0.25, other);
    CPCAPropPage page(&context);
    page.UpdateData(false);
    page.UserClick(CPCAPropPage::kAverage);
    // The average is appended behind the three existing blocks, at index 3.
    ASSERT_EQ(context.file.GetNumberOfBlocks(), 4);
    const CVamasBlock& average = *context.file.GetBlock(3);
    EXPECT_EQ(average.GetBlockIdentifier().rfind("Pr:", 0), 0u);
    int n = 0;
    const double* a = nullptr;
    const double* b0 = nullptr;
    const double* b1 = nullptr;
    ASSERT_TRUE(average.GetOrdinateArray(0, n, a));
    context.file.GetBlock(0)->GetOrdinateArray(0, n, b0);
    context.file.GetBlock(1)->GetOrdinateArray(0, n, b1);
    // The divisor is 2: had block 2 been counted in, its ones would have pulled the mean down and
    // made it a third.
    for (int i = 0; i < n; ++i)
        EXPECT_DOUBLE_EQ(a[i], 0.5 * (b0[i] + b1[i]));

    // Reflect records its text on every tile block.
    context.tile = {0, 1};
    page.UserClick(CPCAPropPage::kReflect);
    std::string text;
    // Entry 0 is already the reflect text, so the averaging before it left no line on its source
    // blocks.
    context.file.GetBlock(1)->GetHistoryEntry(0, text);
    EXPECT_EQ(text, "calc reflect data");

    // Deflation: the tile's first block is the target; with the background
    // option the question decides for projection.
    CMemoryContext deflate(3);
    deflate.tile = {0};
    deflate.selection = {1, 2};
    CPCAPropPage::s_subtract_background = 1;
    CPCAPropPage third(&deflate);
    third.UpdateData(false);
    // Answers are queued before the click, because the question is put and answered while the
    // click runs.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    third.UserClick(CPCAPropPage::kDeflateVectors);
    EXPECT_EQ(third.GetText(), "Calc GS");
    const double* t = nullptr;
    const double* q = nullptr;
    deflate.file.GetBlock(0)->GetOrdinateArray(0, n, t);
    deflate.file.GetBlock(2)->GetOrdinateArray(0, n, q);
    double tt = 0.0, tq = 0.0;
    // Dot products of the target with itself and with a deflated block. The first must be 1, as
    // the target is scaled to unit length in place; the second must vanish, as the target's share
    // has been taken out of the other vector.
    for (int i = 0; i < n; ++i)
        tt += t[i] * t[i], tq += t[i] * q[i];
    EXPECT_NEAR(tt, 1.0, 1e-12);
    EXPECT_NEAR(tq, 0.0, 1e-9);
    // Each target's line names its block; the others get the text alone.
    deflate.file.GetBlock(0)->GetHistoryEntry(0, text);
    EXPECT_EQ(text, "Calc GS target 0");
    deflate.file.GetBlock(2)->GetHistoryEntry(0, text);
    EXPECT_EQ(text, "Calc GS");
    // Without a browser selection nothing is deflated.
    CMemoryContext alone(2);
    alone.tile = {0};
    CPCAPropPage fourth(&alone);
    fourth.UpdateData(false);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    fourth.UserClick(CPCAPropPage::kDeflateVectors);
    EXPECT_EQ(alone.file.GetBlock(0)->GetNumberOfHistoryEntries(), 0);
    alone.file.GetBlock(0)->GetOrdinateArray(0, n, t);
    // Block 0 holds about 110 counts at channel 10, its peak of 100 plus the constant 10. In a
    // vector scaled to unit length no value could exceed 1, so a large value proves the block was
    // left alone.
    EXPECT_GT(t[10], 10.0);

    // Linear analysis asks first; No runs nothing.
    context.selection = {2};
    desktop->QueueAnswer(qx::MsgAnswer::No);
    page.UserClick(CPCAPropPage::kGenerateSpectra);
    EXPECT_TRUE(context.generated.empty());
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    page.UserClick(CPCAPropPage::kGenerateSpectra);
    ASSERT_EQ(context.generated.size(), 1u);
    // The basis is the active tile and the targets are the browser selection, in that order.
    EXPECT_EQ(context.generated[0].first, (std::vector<int>{0, 1}));
    EXPECT_EQ(context.generated[0].second, std::vector<int>{2});
    const auto messages = desktop->Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.back(), "Number of Basis Spectra = 2\nNumber of Target Spectra = 1\n\nContinue LLS Analysis?");
}

TEST(CPCAPropPage, MicroFAOpensTheFilteredSpectra)
{
    qx::CHeadlessDesktopScope desktop;
    Settings settings;
    CMemoryContext context(5);
    CPCAPropPage::s_factors = 2;
    CPCAPropPage page(&context);
    page.UpdateData(false);
    page.UserClick(CPCAPropPage::kMicroFA);
    // The title "depth.vms" loses its extension before the suffix is added.
    ASSERT_EQ(context.titles, std::vector<std::string>{"depth_x4"});
    EXPECT_EQ(context.documents[0]->GetNumberOfBlocks(), 5);
    // The NIPALS entry records its text on the tile's blocks.
    ASSERT_TRUE(page.ApplyNIPALS(1));
    std::string text;
    // The line is found at entry 0, so the filtering command before it wrote nothing to the
    // history of the source blocks.
    context.file.GetBlock(0)->GetHistoryEntry(0, text);
    EXPECT_EQ(text, "PCA CV=0 NIPALS 1 2 2");
}

}  // namespace
