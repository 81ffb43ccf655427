// Operations on all open files over a fake set of documents and browsers:
// finding and counting selections, compatibility with a target, selecting,
// key states, the label variable, copying properties, expressions and the
// number pairs of source labels.
#include "app/QuorXPSApp.h"
#include "platform/DesktopReporter.h"
#include "fit/Component.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace {

// Keeps documents and browsers in two plain vectors and addresses both by index, as the interface
// does. A browser names its document by index, so several browsers can show one document. Actions
// on windows are only counted or stored, and the tests read these counters and flags directly.
class CFakeBrowsers : public IOpenBrowsers {
public:
    struct Document {
        // Null stands for a document that has no VAMAS file; the operations under test have to
        // pass over it or handle it separately.
        std::unique_ptr<CVamasFile> file;
        std::string title;
        std::string mark;
        bool modified = false;
        int updates = 0;
    };
    struct Browser {
        int document = 0;
        std::vector<int> selected;
        bool has_view = true;
        bool control = false;
        int repaints = 0;
        int one_per_tile = 0;
        int many_per_tile = 0;
        int colours = 0;
        int view_repaints = 0;
        int rescales = 0;
        // Handed back unchecked by LeadBlocks, so a test can put in a block number that the file
        // does not have.
        std::vector<int> leads;
        std::string layout;
        CVamasBlock* active = nullptr;
    };
    std::vector<Document> documents;
    std::vector<Browser> browsers;
    bool has_template = true;

    // A document with `blocks` C 1s blocks (experiment and scan modes given).
    int AddDocument(int blocks, int experiment_mode = 4, int scan_mode = 0, const std::string& title = "doc")
    {
        Document d;
        // A negative count leaves the file null, while 0 makes a file without blocks.
        if (blocks >= 0) {
            d.file = std::make_unique<CVamasFile>();
            d.file->GetExperiment().SetExperimentMode(experiment_mode);
            d.file->GetExperiment().SetScanMode(scan_mode);
            d.file->SetNumberOfBlocks(blocks);
            // Eight ordinates start at 280 in steps of 1, so index 4 is at 284. Even blocks are C
            // 1s and odd ones O 1s, which gives the tests that match by element both a hit and a
            // miss in a file of two blocks.
            for (int b = 0; b < blocks; ++b) {
                CVamasBlock& block = *d.file->GetBlock(b);
                block.SetNumberOfCorrespondingVariables(1);
                block.InitialiseOrdinates(8);
                block.SetAbscissaStart(280.0);
                block.SetAbscissaIncrement(1.0);
                block.SetBlockIdentifier(std::string(b % 2 == 0 ? "C" : "O") + " 1s");
                d.file->GetBlock(b)->SetSpeciesLabel(b % 2 == 0 ? "C" : "O");
                d.file->GetBlock(b)->SetTransitionLabel("1s");
            }
        }
        d.title = title;
        // The document owns its file through a unique_ptr and has to be moved. The file itself
        // stays at the same address when the vector grows, so pointers taken from DocumentFile or
        // Block outlast later calls of AddDocument.
        documents.push_back(std::move(d));
        return static_cast<int>(documents.size()) - 1;
    }
    int AddBrowser(int document, std::vector<int> selected = {})
    {
        Browser b;
        b.document = document;
        b.selected = std::move(selected);
        browsers.push_back(b);
        return static_cast<int>(browsers.size()) - 1;
    }
    // There is no check: the document must have a file.
    CVamasBlock* Block(int document, int block) { return documents[document].file->GetBlock(block); }

    bool HasVamasTemplate() const override { return has_template; }
    int DocumentCount() const override { return static_cast<int>(documents.size()); }
    CVamasFile* DocumentFile(int d) override { return documents[d].file.get(); }
    std::string DocumentTitle(int d) const override { return documents[d].title; }
    void SetDocumentModified(int d) override { documents[d].modified = true; }
    std::string DocumentBatchMark(int d) const override { return documents[d].mark; }
    void SetDocumentBatchMark(int d, const std::string& mark) override { documents[d].mark = mark; }
    void UpdateDocumentViews(int d) override { ++documents[d].updates; }
    // Documents after the closed one move down by one index, so a caller that closes several has
    // to allow for the shift. The browsers keep the document number they had.
    void CloseDocument(int d) override { documents.erase(documents.begin() + d); }
    int BrowserCount() const override { return static_cast<int>(browsers.size()); }
    int BrowserDocument(int i) const override { return browsers[i].document; }
    std::vector<int> SelectedBlocks(int i) const override { return browsers[i].selected; }
    // Rows of two blocks: 0 1 | 2 3 | ...
    std::vector<int> SelectedBlocksInRow(int i, int block) const override
    {
        std::vector<int> row;
        // Integer division gives the row: for block 3 it is 3 / 2 = 1, which takes blocks 2 and 3,
        // but only those that are selected.
        for (int b : browsers[i].selected)
            if (b / 2 == block / 2)
                row.push_back(b);
        return row;
    }
    void ClearSelection(int i, bool) override { browsers[i].selected.clear(); }
    void AddToSelection(int i, const std::vector<int>& blocks) override
    {
        // The selection stays sorted and without duplicates: adding 0 and 1 to {1, 3} gives {0, 1,
        // 3}.
        for (int b : blocks)
            if (std::find(browsers[i].selected.begin(), browsers[i].selected.end(), b) == browsers[i].selected.end())
                browsers[i].selected.push_back(b);
        std::sort(browsers[i].selected.begin(), browsers[i].selected.end());
    }
    // The flag follows the last key pressed: code 17 sets it and another code clears it. KeyUp
    // clears it whatever the key.
    void KeyDown(int i, int key) override { browsers[i].control = key == 17; }
    void KeyUp(int i, int) override { browsers[i].control = false; }
    void RepaintBrowser(int i) override { ++browsers[i].repaints; }
    void LoadSelectionColours(int i) override { ++browsers[i].colours; }
    bool HasSpectrumView(int i) const override { return browsers[i].has_view; }
    void DisplayOnePerTile(int i) override { ++browsers[i].one_per_tile; }
    void DisplayManyPerTile(int i) override { ++browsers[i].many_per_tile; }
    CVamasBlock* GetActiveBlock(int i) override { return browsers[i].active; }
    std::vector<int> LeadBlocks(int i) override { return browsers[i].leads; }
    void RepaintSpectrumView(int i) override { ++browsers[i].view_repaints; }
    void RescaleAllTiles(int i) override { ++browsers[i].rescales; }
    void LoadPageLayout(int i, const std::string& path) override { browsers[i].layout = path; }
};

// Each test gets its own app and an empty set of documents. SetUp connects the two before the test
// body runs, so documents added there are visible to the app at once.
struct AllFiles : ::testing::Test {
    CQuorXPSApp app;
    CFakeBrowsers open;
    void SetUp() override { app.SetOpenBrowsers(&open); }
};

TEST_F(AllFiles, FindAndCountFollowDocumentOrderAndSkipDocumentsWithoutFile)
{
    const int none = open.AddDocument(-1, 4, 0, "none");
    const int first = open.AddDocument(3, 4, 0, "first.vms");
    const int second = open.AddDocument(4, 4, 0, "second.vms");
    const int third = open.AddDocument(2, 4, 0, "third.vms");
    open.AddBrowser(none, {0});
    open.AddBrowser(first, {});
    open.AddBrowser(second, {2, 3});
    open.AddBrowser(third, {});
    // A second window on the first document: its selection counts as well.
    open.AddBrowser(first, {1});
    // The first document is not listed because its second window has a selection, and the document
    // without a file is left out altogether although its browser selects block 0.
    EXPECT_EQ(app.DocumentsWithoutSelection(), std::vector<std::string>{"third.vms"});
    open.browsers[4].selected.clear();
    EXPECT_EQ(app.DocumentsWithoutSelection(), (std::vector<std::string>{"first.vms", "third.vms"}));
    open.browsers[4].selected = {1};
    // Browser 0 has a selection but no file behind it, and browser 2 comes before browser 4, so
    // the second document is found and not the first. The count adds the two blocks of browser 2
    // and the one of browser 4, without browser 0.
    EXPECT_EQ(app.FindDocumentWithSelection(), second);
    EXPECT_EQ(app.FindFileWithSelection(), open.DocumentFile(second));
    EXPECT_EQ(app.FindFirstSelectedBlock(), open.Block(second, 2));
    EXPECT_EQ(app.CountSelectedBlocks(), 3);

    open.browsers[2].selected = {7};  // out of range: the first browser with a selection still decides
    EXPECT_EQ(app.FindFirstSelectedBlock(), nullptr);

    // Without the template the queries give their empty answers, an empty list, -1 or 0, although
    // the documents and selections are still there. The same holds for a null set of browsers,
    // which the last check covers.
    open.has_template = false;
    EXPECT_TRUE(app.DocumentsWithoutSelection().empty());
    EXPECT_EQ(app.FindDocumentWithSelection(), -1);
    EXPECT_EQ(app.CountSelectedBlocks(), 0);
    EXPECT_EQ(app.ClearSelectionAllFiles(true), 0);
    app.SetOpenBrowsers(nullptr);
    EXPECT_EQ(app.FindFileWithSelection(), nullptr);
}

// The count is all or nothing: in the MAPSV case the first source would fit, but the second does
// not and the result is 0, not 2. In the mode 8 case the sources fit although their scan mode 1
// differs from the target's 0, because the first source sets the modes that later ones are
// compared with.
TEST_F(AllFiles, CompatibleSelectionsWithATarget)
{
    struct Case {
        const char* name;
        int target_mode, target_scan;
        std::vector<std::pair<int, int>> sources;  // experiment and scan mode, two blocks selected each
        int expected;
    };
    const Case cases[] = {
        {"curve-like modes mix", 4, 0, {{0, 0}, {5, 0}}, 4},
        {"MAPSV only with MAPSV", 2, 0, {{2, 0}, {0, 0}}, 0},
        {"SDPSV with SDPSV", 6, 0, {{6, 0}}, 2},
        {"another scan mode", 4, 0, {{4, 1}}, 0},
        {"mode 8 takes the first source", 8, 0, {{2, 1}, {2, 1}}, 4},
        {"mode 8, a later scan mode differs", 8, 0, {{4, 1}, {4, 0}}, 0},
        {"SEM is never compatible", 7, 0, {{7, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that each case starts without documents, and before the
        // sources, which hold plain pointers to the files it owns.
        CFakeBrowsers fake;
        std::vector<CQuorXPSApp::SelectedBlocks> sources;
        for (const auto& [mode, scan] : c.sources)
            sources.push_back({fake.DocumentFile(fake.AddDocument(3, mode, scan)), {0, 2}});
        // No selection: not looked at.
        sources.push_back({fake.DocumentFile(fake.AddDocument(3, 0, 2)), {}});
        // The target's modes come from the case, while its blocks play no part and are left out.
        CVamasFile target;
        target.GetExperiment().SetExperimentMode(c.target_mode);
        target.GetExperiment().SetScanMode(c.target_scan);
        EXPECT_EQ(CQuorXPSApp::CountCompatibleSelectedBlocks(sources, &target), c.expected);
    }
    // With no sources a null target is accepted and nothing is counted.
    EXPECT_EQ(CQuorXPSApp::CountCompatibleSelectedBlocks({}, nullptr), 0);
}

TEST_F(AllFiles, SelectingInAllFiles)
{
    const int a = open.AddDocument(4);
    const int b = open.AddDocument(3);
    open.AddBrowser(a, {});
    open.AddBrowser(b, {1});
    open.browsers[1].has_view = false;

    // The reference needs only its element and transition to match: O 1s picks blocks 1 and 3 of
    // the first file and block 1 of the second. The second argument below chooses the display, 2
    // for many per tile, 1 for one per tile and 0 for none; the third is the match mode.
    CVamasBlock reference;
    reference.SetSpeciesLabel("O");
    reference.SetTransitionLabel("1s");
    EXPECT_EQ(app.SelectBlocksAllFiles(&reference, 2, 0), 1);
    EXPECT_EQ(open.browsers[0].selected, (std::vector<int>{1, 3}));
    EXPECT_EQ(open.browsers[1].selected, (std::vector<int>{1}));
    EXPECT_EQ(open.browsers[0].many_per_tile, 1);
    EXPECT_EQ(open.browsers[1].many_per_tile, 0);  // no spectrum view beside it
    EXPECT_EQ(open.browsers[0].repaints, 1);

    // Match mode 5 redisplays without changing the selections.
    EXPECT_EQ(app.SelectBlocksAllFiles(&reference, 1, 5), 1);
    EXPECT_EQ(open.browsers[0].selected, (std::vector<int>{1, 3}));
    EXPECT_EQ(open.browsers[0].one_per_tile, 1);
    // Still 1 from the first call: when the selection is left alone, the browser is not repainted
    // either.
    EXPECT_EQ(open.browsers[0].repaints, 1);

    // Without a reference every block; display mode 0 shows nothing.
    EXPECT_EQ(app.SelectBlocksAllFiles(nullptr, 0, 0), 1);
    EXPECT_EQ(open.browsers[1].selected, (std::vector<int>{0, 1, 2}));
    // Unchanged from the step before, since display mode 0 selects blocks without displaying them.
    EXPECT_EQ(open.browsers[0].one_per_tile, 1);

    EXPECT_EQ(app.ClearSelectionAllFiles(false), 1);
    EXPECT_EQ(app.CountSelectedBlocks(), 0);
}

TEST_F(AllFiles, MarkedDocumentsKeysLabelVariableAndDisplayDefaults)
{
    const int marked = open.AddDocument(2);
    const int other = open.AddDocument(2);
    const int empty = open.AddDocument(-1);
    open.documents[marked].mark = "Batch";
    open.documents[empty].mark = "Batch";
    // The trailing blank is deliberate test data: marks are compared exactly, so this document is
    // neither selected nor set to "Done".
    open.documents[other].mark = "Batch ";
    open.AddBrowser(marked);
    open.AddBrowser(marked);
    open.AddBrowser(other);
    open.AddBrowser(empty);
    // Both windows on the marked document get the whole selection. The marked document without a
    // file has nothing to select, yet its mark moves on to "Done" as well.
    EXPECT_EQ(app.SelectAllBlocksOfMarkedDocuments("Batch"), 1);
    EXPECT_EQ(open.documents[marked].mark, "Done");
    EXPECT_EQ(open.documents[empty].mark, "Done");
    EXPECT_EQ(open.documents[other].mark, "Batch ");
    EXPECT_EQ(open.browsers[0].selected, (std::vector<int>{0, 1}));
    EXPECT_EQ(open.browsers[1].selected, (std::vector<int>{0, 1}));
    EXPECT_TRUE(open.browsers[2].selected.empty());

    // Keys reach every browser, also that of the document without a file.
    EXPECT_EQ(app.BroadcastKeyState(17, 2), 1);
    EXPECT_TRUE(open.browsers[3].control);
    // Code 17 is the one that the fake's KeyDown takes as control, and this second call has to
    // leave the flag cleared in a browser where the first had set it.
    EXPECT_EQ(app.BroadcastKeyState(0, 1), 1);
    EXPECT_FALSE(open.browsers[0].control);

    // The label variable steps in every file, modulo the number of variables.
    open.documents[marked].file->GetExperiment().AddExperimentalVariable("Etch", kUnitsSecond);
    open.documents[marked].file->GetExperiment().AddExperimentalVariable("Angle", kUnitsDimensionless);
    // The starting index is read, not assumed. With the two variables just added the step wraps at
    // 2, so 0 becomes 1 and 1 becomes 0.
    const int before = open.documents[marked].file->GetExperiment().GetLabelVariableIndex();
    EXPECT_EQ(app.NextExpVarAllFiles(), 1);
    EXPECT_EQ(open.documents[marked].file->GetExperiment().GetLabelVariableIndex(), (before + 1) % 2);
    EXPECT_EQ(open.documents[marked].updates, 1);
    // Stepping the variable needs a file, so this document's views are not updated. Applying the
    // display defaults below does not need one and updates them.
    EXPECT_EQ(open.documents[empty].updates, 0);

    EXPECT_EQ(app.ApplyDisplayDefaultsAllFiles(), 1);
    for (const CFakeBrowsers::Browser& b : open.browsers) {
        EXPECT_EQ(b.colours, 1);
        EXPECT_EQ(b.one_per_tile, 1);
    }
    EXPECT_EQ(open.documents[empty].updates, 1);
}

// A block with regions and components named after `prefix`.
void AddItems(CVamasBlock& block, const std::string& prefix, int regions, int components, double area = 1.0)
{
    // Values grow with the index so that a mix-up of items shows: region 1 gets RSF 3 and the
    // range 281 to 291, and component 1 gets twice the area and index 4. A component slot has to
    // be inserted before GetComponent can fill it.
    for (int r = 0; r < regions; ++r) {
        CQuantRegion region;
        region.SetName(prefix + "R" + std::to_string(r));
        region.SetTag(prefix + "T");
        region.SetParameter(CQuantRegion::PARAM_RSF, 2.0 + r);
        region.SetParameter(CQuantRegion::PARAM_START, 280.0 + r);
        region.SetParameter(CQuantRegion::PARAM_END, 290.0 + r);
        block.AddRegion(region);
    }
    for (int c = 0; c < components; ++c) {
        block.InsertComponentSlot(c);
        CComponent& component = *block.GetComponent(c);
        component.SetName(prefix + "C" + std::to_string(c));
        component.SetParameter(CComponent::PARAM_AREA, area * (c + 1), 0.0);
        component.SetCompIndex(c + 3);
    }
}

TEST_F(AllFiles, CopyingAPropertyTakesOnlyTargetsWithAsManyItems)
{
    const int a = open.AddDocument(3);
    const int b = open.AddDocument(2);
    open.AddBrowser(a, {0, 1, 2});
    open.AddBrowser(b, {0});
    CVamasBlock source;
    // Two regions and two components in the source decide which targets take part: blocks 0 and 2
    // of the first file match in regions, blocks 0 and 1 in components, and the block of the
    // second file in neither.
    AddItems(source, "s", 2, 2);
    AddItems(*open.Block(a, 0), "a", 2, 2);
    AddItems(*open.Block(a, 1), "a", 1, 2);
    AddItems(*open.Block(a, 2), "a", 2, 0);
    AddItems(*open.Block(b, 0), "b", 3, 3);

    // The result counts the targets that took the property. Codes 3 and 7 copy names and tags of
    // regions and compare region counts; codes 2 and 14 copy names and indices of components and
    // compare component counts.
    EXPECT_EQ(app.CopyItemPropertyToSelection(&source, 3), 2);
    EXPECT_EQ(open.Block(a, 0)->GetRegion(1)->GetName(), "sR1");
    EXPECT_EQ(open.Block(a, 1)->GetRegion(0)->GetName(), "aR0");
    EXPECT_EQ(open.Block(a, 2)->GetRegion(0)->GetName(), "sR0");
    EXPECT_TRUE(open.documents[a].modified);
    EXPECT_EQ(open.browsers[0].view_repaints, 1);
    // No target of the second file took the names: its flag stays.
    EXPECT_FALSE(open.documents[b].modified);
    EXPECT_EQ(open.browsers[1].view_repaints, 0);

    EXPECT_EQ(app.CopyItemPropertyToSelection(&source, 2), 2);
    EXPECT_EQ(open.Block(a, 1)->GetComponent(1)->GetName(), "sC1");
    EXPECT_EQ(app.CopyItemPropertyToSelection(&source, 14), 2);
    EXPECT_EQ(open.Block(a, 0)->GetComponent(1)->GetCompIndex(), 4);
    EXPECT_EQ(app.CopyItemPropertyToSelection(&source, 7), 2);
    EXPECT_EQ(open.Block(a, 0)->GetRegion(0)->GetTag(), "sT");

    EXPECT_EQ(app.CopyItemPropertyToSelection(nullptr, 3), 0);
    EXPECT_EQ(app.CopyItemPropertyToSelection(&source, 8), 0);  // not a copy code
}

TEST_F(AllFiles, ReversingTheSmallestComponentAreaTakesTheFirstOfEquals)
{
    const int a = open.AddDocument(2);
    open.AddBrowser(a, {0, 1});
    CVamasBlock source;
    AddItems(source, "s", 0, 3);
    AddItems(*open.Block(a, 0), "a", 0, 3);
    for (int c = 0; c < 3; ++c)
        open.Block(a, 1)->InsertComponentSlot(c);
    for (int c = 0; c < 3; ++c)
        open.Block(a, 1)->GetComponent(c)->SetParameter(CComponent::PARAM_AREA, 5.0, 0.0);
    // The source areas 1, 2 and 3 are not copied. In each target the smallest area changes its
    // sign: 1 of 1, 2, 3 becomes -1, and of three equal areas of 5 the first becomes -5 while the
    // next stays at 5.
    EXPECT_EQ(app.CopyItemPropertyToSelection(&source, 15), 2);
    EXPECT_DOUBLE_EQ(open.Block(a, 0)->GetComponent(0)->GetArea(), -1.0);
    EXPECT_DOUBLE_EQ(open.Block(a, 0)->GetComponent(1)->GetArea(), 2.0);
    EXPECT_DOUBLE_EQ(open.Block(a, 1)->GetComponent(0)->GetArea(), -5.0);
    EXPECT_DOUBLE_EQ(open.Block(a, 1)->GetComponent(1)->GetArea(), 5.0);
}

TEST_F(AllFiles, ExpressionsListAndEvaluateEachSelectedFile)
{
    CVamasBlock active;
    // An empty title is listed as "No File", although this document has a file.
    const int a = open.AddDocument(2, 4, 0, "");
    const int b = open.AddDocument(2, 4, 0, "second.vms");
    const int c = open.AddDocument(2, 4, 0, "third.vms");
    open.AddBrowser(a, {0});
    open.AddBrowser(b, {1});
    open.AddBrowser(c, {});  // no selection
    for (CFakeBrowsers::Browser& browser : open.browsers)
        browser.active = &active;
    // Filled beforehand to show that the list is replaced and not appended to.
    std::vector<std::string> results = {"stale"};
    app.EvaluateExpressionAllFiles(8, nullptr, "", results);
    EXPECT_EQ(results, (std::vector<std::string>{"No File", "second.vms"}));

    CVamasFile target;
    std::vector<int> starts;
    // The evaluator is static and this one captures locals by reference, so it has to be reset to
    // nullptr before the test ends. It advances the counter by 2 and fails for the second file,
    // which makes the starts 0 and 2 and the results OK and ERROR: the counter runs on from file
    // to file, and a failure in one is reported in its own entry.
    CQuorXPSApp::SetDocumentExpressionEvaluator(
        [&](CVamasFile* file, const std::string& expression, CVamasFile* into, int& next) {
            starts.push_back(next);
            next += 2;
            return into == &target && expression == "a+b" && file != open.DocumentFile(b);
        });
    app.EvaluateExpressionAllFiles(13, &target, "a+b", results);
    CQuorXPSApp::SetDocumentExpressionEvaluator(nullptr);
    EXPECT_EQ(results, (std::vector<std::string>{"OK", "ERROR"}));
    EXPECT_EQ(starts, (std::vector<int>{0, 2}));

    open.browsers[0].active = nullptr;  // no active block: passed over
    app.EvaluateExpressionAllFiles(8, nullptr, "", results);
    EXPECT_EQ(results, (std::vector<std::string>{"second.vms"}));
    // A code that is neither the listing nor the evaluation still clears the list.
    app.EvaluateExpressionAllFiles(3, nullptr, "", results);
    EXPECT_TRUE(results.empty());
}

// The worker's steps: the targets listed, each propagated until `stop_after`
// targets are done, then their documents marked modified.
void Propagate(CQuorXPSApp& app, CVamasBlock* source, const std::array<int, CQuorXPSApp::kPropagateOptions>& options,
               size_t stop_after = SIZE_MAX)
{
    // The targets are collected once, before the first copy. The number done is passed on so that
    // documents whose turn never came are not marked as modified; with no limit given, the loop
    // runs to the end of the list.
    const std::vector<CQuorXPSApp::PropagationTarget> targets = app.CollectPropagationTargets();
    size_t done = 0;
    for (; done < targets.size() && done < stop_after; ++done)
        app.PropagateToTarget(source, options, targets[done]);
    app.MarkPropagatedDocuments(targets, static_cast<int>(done));
}

TEST_F(AllFiles, PropagationTakesMatchingTargetsAndStopsBetweenBlocks)
{
    const int a = open.AddDocument(3);
    const int b = open.AddDocument(2);
    const int c = open.AddDocument(2);
    open.AddBrowser(a, {0, 1, 2});
    open.AddBrowser(b, {0});
    open.AddBrowser(c, {1});
    CVamasBlock& source = *open.Block(a, 0);
    AddItems(source, "s", 2, 0);
    // The braces set all options to 0, so just the two named below are on.
    std::array<int, CQuorXPSApp::kPropagateOptions> options{};
    options[CQuorXPSApp::kPropagateRegions] = 1;
    options[CQuorXPSApp::kPropagateMatch] = 1;
    // Stopped after the third target, as the worker stops between blocks:
    // the second document's block is not reached.
    Propagate(app, &source, options, 3);
    // The list runs browser by browser: blocks 0, 1 and 2 of the first document, then one block
    // each of the other two. Three steps therefore finish the first document exactly.
    EXPECT_EQ(open.Block(a, 2)->GetNumberOfRegions(), 2);
    EXPECT_EQ(open.Block(a, 2)->GetRegion(1)->GetName(), "sR1");
    // Another element: not copied to, but its document is still changed.
    EXPECT_EQ(open.Block(a, 1)->GetNumberOfRegions(), 0);
    EXPECT_TRUE(open.documents[a].modified);
    EXPECT_EQ(open.Block(b, 0)->GetNumberOfRegions(), 0);
    EXPECT_FALSE(open.documents[b].modified);
    EXPECT_FALSE(open.documents[c].modified);

    // Components alone take the regions too unless the setting says otherwise.
    options = {};
    options[CQuorXPSApp::kPropagateComponents] = 1;
    Propagate(app, &source, options);
    EXPECT_EQ(open.Block(b, 0)->GetNumberOfRegions(), 2);
    EXPECT_TRUE(open.documents[c].modified);
    // With the setting on, components no longer bring the regions along. One of the two regions is
    // removed first, so a copy would show as 2 again.
    app.m_propagate_components_only = true;
    open.Block(b, 0)->RemoveRegion(0);
    Propagate(app, &source, options);
    EXPECT_EQ(open.Block(b, 0)->GetNumberOfRegions(), 1);

    // The count of exactly 1 also shows that the propagation above did not rescale the views
    // itself.
    app.RescaleAllSpectrumViews();
    for (const CFakeBrowsers::Browser& browser : open.browsers)
        EXPECT_EQ(browser.rescales, 1);
}

TEST_F(AllFiles, FirstComponentCalibrationOfEveryFile)
{
    const int a = open.AddDocument(4, 4, 0, "a.vms");
    const int b = open.AddDocument(2, 4, 0, "");
    const int c = open.AddDocument(2, 4, 0, "c.vms");
    open.AddBrowser(a, {0, 1, 3});
    open.AddBrowser(b, {0, 1});
    open.AddBrowser(c, {0});
    open.Block(a, 1)->SetBlockIdentifier("");
    AddItems(*open.Block(a, 0), "a", 1, 1);
    open.Block(a, 0)->GetComponent(0)->SetParameter(CComponent::PARAM_POSITION, 285.5, 0.0);
    open.browsers[0].active = open.Block(a, 0);
    // The active block supplies the measured position. The M in the text does not replace it, so
    // this file stays as it is when the calibration is applied.
    open.browsers[1].active = open.Block(b, 1);  // no component: nothing changes in that file
    open.browsers[2].active = nullptr;

    std::vector<std::string> files, blocks;
    // Code 8 only lists what would be calibrated. The two lists run in parallel, one entry for
    // each selected block, and the active block carries the source mark even where it has no
    // component. The file without an active block is not listed.
    app.CalibrateAllFilesBySelection(8, "Calib M = 285.5 A = 284.8", 0, 0, files, blocks);
    EXPECT_EQ(blocks,
              (std::vector<std::string>{"C 1s [Calib Source]", "No Block Id", "O 1s", "C 1s", "O 1s [Calib Source]"}));
    EXPECT_EQ(files, (std::vector<std::string>{"a.vms", "a.vms", "a.vms", "No File", "No File"}));
    for (const auto& d : open.documents)
        EXPECT_FALSE(d.modified);

    // Code 1 applies the calibration and leaves both lists empty. The history line names what
    // moved with the block: block 0 has a region and a component and gets both words, block 3 has
    // neither and gets the plain text.
    app.CalibrateAllFilesBySelection(1, "Calib M = 285.5 A = 284.8", 0, 0, files, blocks);
    EXPECT_TRUE(files.empty() && blocks.empty());
    std::string line;
    ASSERT_EQ(open.Block(a, 0)->GetNumberOfHistoryEntries(), 1);
    open.Block(a, 0)->GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Calib M = 285.5 A = 284.8 Regions Comps");
    ASSERT_EQ(open.Block(a, 3)->GetNumberOfHistoryEntries(), 1);
    open.Block(a, 3)->GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Calib M = 285.5 A = 284.8");
    EXPECT_EQ(open.Block(a, 2)->GetNumberOfHistoryEntries(), 0);
    EXPECT_TRUE(open.documents[a].modified);
    EXPECT_EQ(open.browsers[0].rescales, 1);
    EXPECT_EQ(open.Block(b, 0)->GetNumberOfHistoryEntries(), 0);
    EXPECT_FALSE(open.documents[b].modified);

    // By row: the lead blocks 0 and 1 share a row, which is calibrated twice.
    open.browsers[0].leads = {0, 1, 9};
    open.Block(a, 1)->InsertComponentSlot(0);
    open.Block(a, 1)->GetComponent(0)->SetParameter(CComponent::PARAM_POSITION, 286.0, 0.0);
    // The M = 0 in the text is replaced by the measured position. The first calibration moved the
    // component of block 0 from 285.5 to 284.8, so the first lead now measures 284.8.
    app.CalibrateAllFilesByRow(1, "Calib M = 0 A = 284.8", 0, 0, files, blocks);
    EXPECT_EQ(open.Block(a, 0)->GetNumberOfHistoryEntries(), 3);
    ASSERT_EQ(open.Block(a, 1)->GetNumberOfHistoryEntries(), 3);
    // The first lead measured its own component, which the first step moved.
    open.Block(a, 1)->GetHistoryEntry(1, line);
    EXPECT_EQ(line, "Calib M = 284.8 A = 284.8 Comps");
    EXPECT_EQ(open.Block(a, 3)->GetNumberOfHistoryEntries(), 1);  // another row

    // A text without "A =" changes nothing.
    app.CalibrateAllFilesBySelection(1, "Calib M = 285.5", 0, 0, files, blocks);
    EXPECT_EQ(open.Block(a, 3)->GetNumberOfHistoryEntries(), 1);
}

// A range calibration: the source keeps the page's own text, measured again
// when applied; the other targets take the measured peak and the source's index.
TEST_F(AllFiles, RangeCalibrationOfTheSelection)
{
    const int a = open.AddDocument(3, 4, 0, "a.vms");
    open.AddBrowser(a, {0, 1, 2});
    for (int b = 0; b < 3; ++b) {
        int n = 0;
        double* y = nullptr;
        // The pointer leads into the block's own ordinates, so writing through it changes the
        // block. Index 4 is at 280 + 4 = 284, inside the range from 282 to 286.
        ASSERT_TRUE(open.Block(a, b)->GetOrdinateArray(0, n, y));
        y[4] = 100.0;  // a peak at 284
    }
    AddItems(*open.Block(a, 2), "r", 1, 0);
    open.browsers[0].active = open.Block(a, 0);
    std::vector<std::string> files, blocks;
    const std::string text = "Calib M = 282 , 286 A = 284.8";
    app.CalibrateAllFilesBySelection(0, text, 282.0, 286.0, files, blocks);
    // The source keeps the range in its line, while the others get the peak found in it, 284, and
    // the source's block number after vb. Only the third block has a region, which adds the last
    // word.
    const std::string expected[] = {text, "Calib M = 284 A = 284.8 vb = 0", "Calib M = 284 A = 284.8 vb = 0 Regions"};
    for (int b = 0; b < 3; ++b) {
        std::string line;
        ASSERT_EQ(open.Block(a, b)->GetNumberOfHistoryEntries(), 1) << b;
        open.Block(a, b)->GetHistoryEntry(0, line);
        // One entry per block shows that the source is not calibrated a second time as one of the
        // targets.
        EXPECT_EQ(line, expected[b]) << b;
    }
    EXPECT_TRUE(open.documents[a].modified);
}

TEST_F(AllFiles, AllWindowsLayoutsAndClosing)
{
    // Replaces the dialogs for the length of the test. An answer has to be queued before the call
    // that asks, since CloseAllFiles puts its question while it runs.
    qx::CHeadlessDesktopScope desktop;
    const int a = open.AddDocument(2);
    open.AddDocument(-1);
    open.AddBrowser(a);
    open.AddBrowser(1);
    open.browsers[1].has_view = false;

    EXPECT_EQ(app.LoadTileFormatAllFiles(""), 0);  // none chosen
    // Only the browser with a spectrum view receives the layout; the path is handed on and no file
    // has to exist.
    EXPECT_EQ(app.LoadTileFormatAllFiles("/tmp/page.tff"), 1);
    EXPECT_EQ(open.browsers[0].layout, "/tmp/page.tff");
    EXPECT_EQ(open.browsers[1].layout, "");

    EXPECT_EQ(app.RecalculateRegionAreasAllFiles(), 1);

    // Answering No leaves both documents open, also the one without a file. After Yes both are
    // gone, and the wording checked below is the one used when a document is modified.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    app.CloseAllFiles(qx::DesktopReporter());
    EXPECT_EQ(open.DocumentCount(), 2);
    open.documents[a].modified = true;
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    app.CloseAllFiles(qx::DesktopReporter());
    EXPECT_EQ(open.DocumentCount(), 0);
    EXPECT_EQ(desktop->Messages().back(), "Close ALL UNMODIFIED and MODIFIED (No Save) files?");

    open.has_template = false;
    EXPECT_EQ(app.RecalculateRegionAreasAllFiles(), 0);
}
}  // namespace
