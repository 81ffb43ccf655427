// The main frame's factor-analysis operations over a file in memory: the
// multi-block text on the active tile, the reconstructions from n abstract
// factors and "Do PCA", with the windows they look up each time.
#include "quant/blocks/BlockBackgrounds.h"
#include "shell/FactorWindowOperations.h"

#include "factor/PCAReferenceData.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;

// Stands in for the main frame's windows: the operations ask it for the view, document, file and
// tile, and it answers from plain fields that a test can change between calls. Refresh requests
// are only counted, so a test can tell which redraws an operation asked for and how often.
class FakeWindow : public CFactorWindowOperations::IWindow {
public:
    bool HasActiveView() override { return view; }
    bool HasDocument() override { return document; }
    CVamasFile* GetCurrentFile() override { return file; }
    bool GetActiveTileBlocks(std::vector<int>& blocks) override
    {
        if (!tile)
            return false;
        blocks = *tile;
        return true;
    }
    bool IsWorkerRunning() override { return worker; }
    void UpdateProcessingSheet() override { ++sheet_updates; }
    void RescaleAllTiles() override { ++rescales; }
    void InvalidateView() override { ++invalidations; }
    // There are no image documents here; the image case in DoPCAOnSpectraAndOnImages rests on the
    // experiment mode of the file alone.
    images::IImageDocuments* GetImageDocuments() override { return nullptr; }

    bool view = true;
    bool document = true;
    bool worker = false;
    CVamasFile* file = nullptr;
    // Empty means that there is no active tile and GetActiveTileBlocks returns false; a tile
    // holding no blocks would be an engaged, empty vector and return true.
    std::optional<std::vector<int>> tile;
    int sheet_updates = 0, rescales = 0, invalidations = 0;
};

// The six mixtures of the factor tests, each with one region over channels
// 4 to 35 and its background computed.
struct Mixtures {
    explicit Mixtures(int count = pca_ref::kSpectra)
    {
        file.SetNumberOfBlocks(count);
        for (int j = 0; j < count; ++j) {
            vamas_test::FillCounts(*file.GetBlock(j), 100.0, 0.5, pca_ref::Spectrum(j));
            CQuantRegion region;
            // In energy units: channels start at 100.0 in steps of 0.5, so 102.0 is channel 4 and
            // 117.5 is channel 35.
            region.SetParameter(CQuantRegion::PARAM_START, 102.0);
            region.SetParameter(CQuantRegion::PARAM_END, 117.5);
            file.GetBlock(j)->AddRegion(region);
            CalculateBackground(*file.GetBlock(j), 0);
        }
        // The optional must be engaged before the loop below dereferences it.
        window.tile.emplace();
        for (int j = 0; j < count; ++j)
            window.tile->push_back(j);
        window.file = &file;
    }
    // The block processed: its data doubled (unprocessed copy kept), a
    // history line, a calibration shift and the background of the new data.
    void Process(int j)
    {
        CVamasBlock& block = *file.GetBlock(j);
        // Must come before the doubling, since this copy is what a later reset brings back.
        block.SaveOriginalData();
        for (double& y : Data(j))
            y *= 2.0;
        block.InsertHistoryEntry(-1, "calc scale 2 0");
        block.SetCalibrationShift(1.5, 1, 1, 0);
        // Computed after the doubling, so the stored background fits the doubled data and is out
        // of date once the data are reset.
        CalculateBackground(block, 0);
    }
    // A view of the block's own ordinates, not a copy: Process writes through it. Do not hold it
    // across an operation that may replace the data.
    std::span<double> Data(int j)
    {
        int n = 0;
        double* y = nullptr;
        file.GetBlockActiveOrdinate(j, n, y);
        return {y, static_cast<std::size_t>(n)};
    }
    Vec Background(int j)
    {
        int n = 0;
        const double* b = nullptr;
        if (!file.GetBlock(j)->GetBackgroundArray(n, b) || b == nullptr)
            return {};
        return Vec(b, b + n);
    }
    // The background the block's current data give.
    Vec FreshBackground(int j)
    {
        // Works on a local copy so that the background stored in the block under test stays as the
        // operation left it. The values are copied out before the local block is destroyed.
        CVamasBlock copy;
        copy.CopyFrom(*file.GetBlock(j), file.GetExperiment(), j, 0, 0, 1);
        for (int r = 0; r < file.GetBlock(j)->GetNumberOfRegions(); ++r)
            copy.AddRegion(*file.GetBlock(j)->GetRegion(r));
        CalculateBackground(copy, 0);
        int n = 0;
        const double* b = nullptr;
        copy.GetBackgroundArray(n, b);
        return b ? Vec(b, b + n) : Vec();
    }
    std::vector<std::string> History(int j)
    {
        std::vector<std::string> lines;
        const CVamasBlock& block = *file.GetBlock(j);
        for (int i = 0; i < block.GetNumberOfHistoryEntries(); ++i) {
            std::string line;
            block.GetHistoryEntry(i, line);
            lines.push_back(line);
        }
        return lines;
    }

    CVamasFile file;
    // Holds a pointer to the file above, and the operations below hold a reference to this window,
    // so a Mixtures must not be copied or moved. The declaration order matters too: the window has
    // to exist before the operations are bound to it.
    FakeWindow window;
    CFactorWindowOperations operations{window};
};

// A size mismatch ends only this helper, not the calling test, because ASSERT_EQ returns from the
// function it stands in. A tolerance of 0.0 demands equal values.
void ExpectNearVec(const Vec& a, const Vec& b, double tolerance)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << i;
}

TEST(FactorWindowOperations, ApplyRecordsTheTextAndRecomputesUnlessItNamesPCA)
{
    qx::CHeadlessDesktopScope desktop;
    {
        Mixtures m;
        const Vec before = m.Background(1);
        std::string text = "Mean Centre";
        // The text is passed as a variable because the call may rewrite it: the PCA case below
        // reads the report back from the same string.
        ASSERT_TRUE(m.operations.ApplyMultiBlockProcessing(text));
        EXPECT_EQ(m.History(1), std::vector<std::string>{"Mean Centre"});
        // The background follows the centred data.
        const Vec after = m.Background(1);
        ExpectNearVec(after, m.FreshBackground(1), 1e-12);
        // Shows that centring really moved the background; if it had not, the comparison above
        // would also hold for one that was never recomputed.
        EXPECT_GT(std::fabs(after[20] - before[20]), 1.0);
        EXPECT_EQ(m.window.sheet_updates, 1);
        EXPECT_EQ(m.window.rescales, 1);
    }
    {
        Mixtures m;
        const Vec before = m.Background(1);
        std::string text = "PCA Eigenanalysis 2 -2 0 1";
        ASSERT_TRUE(m.operations.ApplyMultiBlockProcessing(text));
        // The dispatcher's report is what the histories keep; nothing recomputed.
        EXPECT_EQ(text.rfind("PCA Eigenanalysis iSVD Iter = ", 0), 0u) << text;
        EXPECT_EQ(m.History(3), std::vector<std::string>{text});
        // Compared exactly, without a tolerance, since an untouched background must keep its very
        // values.
        EXPECT_EQ(m.Background(1), before);
    }
}

TEST(FactorWindowOperations, ApplyWithoutItsWindowsOrWithAFailingText)
{
    qx::CHeadlessDesktopScope desktop;
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(FakeWindow&);
        const char* text;
        bool result;
        // The count expected of both the sheet updates and the rescales.
        int refreshes;
    };
    const Case cases[] = {
        {"no view", [](FakeWindow& w) { w.view = false; }, "Mean Centre", false, 0},
        // A view without a document: nothing runs, the views are refreshed.
        {"no document", [](FakeWindow& w) { w.document = false; }, "Mean Centre", true, 1},
        {"no file", [](FakeWindow& w) { w.file = nullptr; }, "Mean Centre", false, 0},
        {"no tile", [](FakeWindow& w) { w.tile.reset(); }, "Mean Centre", false, 0},
        {"worker running", [](FakeWindow& w) { w.worker = true; }, "Mean Centre", false, 0},
        {"failing text", [](FakeWindow&) {}, "PCA Hello", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mixtures m;
        // Runs after the constructor, which would otherwise fill in the tile and file that the
        // case takes away.
        c.set(m.window);
        std::string text = c.text;
        EXPECT_EQ(m.operations.ApplyMultiBlockProcessing(text), c.result);
        EXPECT_EQ(m.window.sheet_updates, c.refreshes);
        EXPECT_EQ(m.window.rescales, c.refreshes);
        // Checked for the row that returns true as well. The blocks are read from the fixture's
        // file, as the window's pointer may be null by now.
        for (int j = 0; j < pca_ref::kSpectra; ++j) {
            EXPECT_TRUE(m.History(j).empty());
            ExpectNearVec(Vec(m.Data(j).begin(), m.Data(j).end()), pca_ref::Spectrum(j), 0.0);
        }
    }
}

TEST(FactorWindowOperations, ReconstructionRebuildsTheResetSpectraFromNFactors)
{
    qx::CHeadlessDesktopScope desktop;
    // Both signs must give the same four-factor result.
    for (int n : {4, -4}) {
        SCOPED_TRACE(n);
        Mixtures m;
        // Only block 2 is processed, so it alone shows whether the reset came first: without it
        // the block would keep its "calc scale 2 0" line, its doubled data and the shift of 1.5.
        m.Process(2);
        m.operations.ReconstructSpectraWithFactors(n);
        // Three components on a constant level: four factors rebuild the
        // unprocessed mixtures up to their ripple.
        for (int j = 0; j < pca_ref::kSpectra; ++j) {
            const std::vector<std::string> history = m.History(j);
            // One line means that the reset dropped the earlier history before the report was
            // added. It has to be an ASSERT because the next lines index the vector.
            ASSERT_EQ(history.size(), 1u);
            EXPECT_EQ(history[0].rfind("PCA Eigenanalysis iSVD Iter = ", 0), 0u) << history[0];
            EXPECT_NE(history[0].find("Factors = 4"), std::string::npos) << history[0];
            ExpectNearVec(Vec(m.Data(j).begin(), m.Data(j).end()), pca_ref::Spectrum(j), 1.0);
            ExpectNearVec(m.Background(j), m.FreshBackground(j), 1e-9);
            std::vector<std::string> comments;
            m.file.GetBlock(j)->GetCommentLines(comments);
            ASSERT_FALSE(comments.empty());
            EXPECT_EQ(comments.back().rfind("PCA Coefs = ", 0), 0u);
        }
        EXPECT_EQ(m.file.GetBlock(2)->GetCalibrationShift(), 0.0);
    }
    // n = 0 does nothing.
    Mixtures m;
    m.Process(0);
    m.operations.ReconstructSpectraWithFactors(0);
    // The line from Process survives, so zero factors skips the reset as well as the analysis.
    EXPECT_EQ(m.History(0), std::vector<std::string>{"calc scale 2 0"});
}

TEST(FactorWindowOperations, AFailedReconstructionLeavesTheBlocksResetWithTheirBackgrounds)
{
    qx::CHeadlessDesktopScope desktop;
    {
        // Spectra of unequal length: the analysis refuses them.
        Mixtures m(2);
        Vec longer = pca_ref::Spectrum(1);
        longer.push_back(10.0);
        // Refills block 1 with one channel more than block 0, which is all it takes to make the
        // analysis fail.
        vamas_test::FillCounts(*m.file.GetBlock(1), 100.0, 0.5, longer);
        m.Process(0);
        // Taken after Process, so this is the background of the doubled data.
        const Vec stale = m.Background(0);
        m.operations.ReconstructSpectraWithFactors(2);
        ASSERT_EQ(desktop->Messages(), std::vector<std::string>{"Spectra must have same number of data channels."});
        // Neither the old line nor the composed text is left: the reset ran before the analysis
        // failed, and a failed analysis records nothing.
        EXPECT_TRUE(m.History(0).empty());
        EXPECT_EQ(m.file.GetBlock(0)->GetCalibrationShift(), 0.0);
        ExpectNearVec(Vec(m.Data(0).begin(), m.Data(0).end()), pca_ref::Spectrum(0), 0.0);
        // The background is that of the reset data, not of the doubled data.
        ExpectNearVec(m.Background(0), m.FreshBackground(0), 1e-12);
        // Guards the check above: the doubled and the reset data must give clearly different
        // backgrounds, or a stale one could pass.
        EXPECT_GT(std::fabs(m.Background(0)[20] - stale[20]), 1.0);
    }
    {
        // One block: the dispatcher does nothing and succeeds, so the reset
        // block keeps the composed text as its only history line.
        Mixtures m(1);
        m.Process(0);
        m.operations.ReconstructSpectraWithFactors(3);
        // The requested count appears negated in the composed text: 3 factors become -3. With
        // nothing to analyse, no report replaces that text.
        EXPECT_EQ(m.History(0), std::vector<std::string>{"PCA Eigenanalysis 2 -3 0 1"});
        ExpectNearVec(Vec(m.Data(0).begin(), m.Data(0).end()), pca_ref::Spectrum(0), 0.0);
    }
}

TEST(FactorWindowOperations, DoPCAOnSpectraAndOnImages)
{
    qx::CHeadlessDesktopScope desktop;
    {
        Mixtures m;
        m.Process(4);
        m.operations.CalculateAbstractFactors();
        const std::vector<std::string> history = m.History(4);
        // As with the reconstruction, a single line shows that the spectra were reset first, since
        // Process had already written one.
        ASSERT_EQ(history.size(), 1u);
        // No count is passed in, and the six mixtures give six factors.
        EXPECT_NE(history[0].find("Factors = 6"), std::string::npos) << history[0];
        EXPECT_EQ(m.window.invalidations, 0);
    }
    {
        // One block in the tile: nothing.
        Mixtures m(1);
        m.Process(0);
        m.operations.CalculateAbstractFactors();
        EXPECT_EQ(m.History(0), std::vector<std::string>{"calc scale 2 0"});
    }
    {
        // An image file: the ordering process of type 5 by NIPALS, recorded
        // and redrawn, nothing reset.
        Mixtures m;
        // This mode alone sends the same command down the image path; the blocks are those of the
        // spectra case.
        m.file.GetExperiment().SetExperimentMode(kModeMAPSV);
        m.Process(0);
        m.operations.CalculateAbstractFactors();
        EXPECT_EQ(m.History(0), (std::vector<std::string>{"calc scale 2 0", "PCA data NIPALS 5 30 1 NPL"}));
        EXPECT_EQ(m.window.invalidations, 1);
        EXPECT_EQ(m.window.rescales, 1);
    }
    {
        Mixtures m;
        m.operations.RunOrderingProcess(2, 40);
        // Type 2 is recorded as ORTHOSORT, with the 40 passed in written twice. The file is not in
        // image mode here, so no redraw is asked for.
        EXPECT_EQ(m.History(5), std::vector<std::string>{"PCA data ORTHOSORT 2 40 40"});
        EXPECT_EQ(m.window.invalidations, 0);
        m.window.document = false;
        m.operations.RunOrderingProcess(2, 40);
        // Still the one line from the first run: without a document the second call records
        // nothing.
        EXPECT_EQ(m.History(5).size(), 1u);
    }
}

}  // namespace
