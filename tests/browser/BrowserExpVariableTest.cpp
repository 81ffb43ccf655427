// Experimental-variable operations over the grid's rows, and the block
// editing commands with their dialogs.
#include "browser/BrowserGridView.h"
#include "browser/BrowserSpectrumView.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "browser/dialogs/EditExpVarRow.h"
#include "browser/dialogs/EditExpVariable.h"
#include "browser/dialogs/EditSampleIdDlg.h"
#include "browser/dialogs/EditSourceFieldsDlg.h"
#include "browser/dialogs/EditSpeciesTransDlg.h"
#include "browser/dialogs/EditVamasFields.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
// Document stub that owns the file and records what the view tells it. `changes` counts the
// BlocksChanged calls, and the two flags simply keep the last value set, so a test can check
// afterwards which notifications a command sent.
struct BrowserExpVariableDocument : IBrowserDocument {
    CVamasFile file;
    int changes = 0;
    bool reinitialise = false, order_changed = false;
    CVamasFile* GetVamasFile() override { return &file; }
    void BlocksChanged() override { ++changes; }
    bool GetReinitialiseRowLabels() const override { return reinitialise; }
    void SetReinitialiseRowLabels(bool on) override { reinitialise = on; }
    bool GetBlockOrderChanged() const override { return order_changed; }
    void SetBlockOrderChanged(bool on) override { order_changed = on; }
};

// `rows` rows of one C 1s block each, with the given label values.
void MakeRows(CVamasFile& file, const std::vector<double>& values)
{
    // There is one variable per block, and its value serves as the row label. Tests that later
    // read another label name are seeing the result of an operation, not of this setup.
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(static_cast<int>(values.size()));
    for (int i = 0; i < file.GetNumberOfBlocks(); ++i) {
        CVamasBlock& b = *file.GetBlock(i);
        b.SetNumberOfCorrespondingVariables(1);
        // Five points per block is a figure other tests count on: the acquisition times are 5 x
        // dwell x scans, the mean energy lies two steps after the start, and the acquisition
        // comment reports "#Points = 5".
        b.InitialiseOrdinates(5);
        b.SetSpeciesLabel("C");
        b.SetTransitionLabel("1s");
        b.SetBlockIdentifier("C 1s");
        b.SetExperimentalVariableValue(values[static_cast<size_t>(i)]);
    }
    // The region list is built from the species and transition labels, so this comes after the
    // loop. Whoever changes those labels later has to build it again, as TwoColumnGrid does.
    file.BuildSpectralRegionList();
}

// Reads the current label variable of each block in block order, so the result follows whichever
// variable an operation has made the label. Rounding to nine decimals lets tests compare with ==,
// since an arc sine may give 30.000000000000004 instead of 30. `v` starts at 0 for each block, so
// no value carries over from the one before.
std::vector<double> Values(const CVamasFile& file)
{
    std::vector<double> values;
    for (int i = 0; i < file.GetNumberOfBlocks(); ++i) {
        double v = 0.0;
        file.GetBlockLabelVariableValue(i, &v);
        values.push_back(std::round(v * 1e9) / 1e9);
    }
    return values;
}

// A browser view without a window over its own document. The document is declared before the view
// because the view holds its address: it is built first and destroyed last. The constructor body
// runs once both exist, so the file is filled before Rebuild reads it.
struct Grid {
    explicit Grid(const std::vector<double>& values)
    {
        MakeRows(document.file, values);
        view.Rebuild();
    }
    BrowserExpVariableDocument document;
    CBrowserView view{&document};
};

// Spectrum view that draws nothing and counts the header refreshes and rescales a command asks
// for. Its active tile holds block 0 unless a test changes `active`.
struct FakeSpectrum : IBrowserSpectrumView {
    std::vector<int> active{0};
    void SaveTileList(int) override {}
    void RestoreTileList(int) override {}
    void DisplayOnePerTile(const std::vector<int>&, bool) override {}
    void DisplayTilesByRow(const std::vector<int>&) override {}
    void DisplayManyPerTile(const std::vector<int>&, bool) override {}
    void RefreshAllTiles() override {}
    int header_refreshes = 0;
    void RefreshTileHeaders() override { ++header_refreshes; }
    int rescales = 0;
    void RescaleActiveTile() override { ++rescales; }
    std::vector<int> GetActiveTileBlocks() override { return active; }
};
}  // namespace

// Each case gets a fresh Grid, so no renamed label or changed value leaks into the next. The table
// cases make no selection of their own and still change every row; the part after the loop shows
// how a selection narrows the scaling.
TEST(BrowserExpVariable, RampsRescalesAndSumsOverTheRows)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        std::function<void(CBrowserView&)> run;
        std::vector<double> expected;
    };
    // The ramp ignores the old values: five rows from 0 to 100 step by 100 / 4 = 25, and a single
    // row takes the start value. By sines, the middle of 0 and 90 degrees is asin(0.5) = 30, not
    // 45. Rescaling maps 20 in 10..30 to 0.5, while equal values have no span to divide by and
    // stay. Cycle mode 2 makes running sums (2, 2 + 2, 4 + 3), and mode 0 makes differences (10,
    // 30 - 10, 60 - 30).
    const Case cases[] = {
        {"linear ramp", {9, 8, 7, 6, 5},
         [](CBrowserView& v) { v.SetExpVariableLinear("Etch Time", kUnitsSecond, 0, 100, false); },
         {0, 25, 50, 75, 100}},
        {"one row", {9}, [](CBrowserView& v) { v.SetExpVariableLinear("Etch Time", kUnitsSecond, 7, 100, false); }, {7}},
        {"angle by sines", {1, 2, 3}, [](CBrowserView& v) { v.SetExpVariableLinear("Angle", kUnitsDegree, 0, 90, true); },
         {0, 30, 90}},
        {"rescale", {10, 20, 30}, [](CBrowserView& v) { v.RescaleExpVariable("Depth", kUnitsUm, 0, 1, false); },
         {0, 0.5, 1}},
        {"rescale of equal values", {4, 4, 4},
         [](CBrowserView& v) { v.RescaleExpVariable("Depth", kUnitsUm, 0, 1, false); }, {4, 4, 4}},
        {"depth from cycles", {2, 2, 3}, [](CBrowserView& v) { v.SetCycleSputterVariable(2, 1.0); }, {2, 4, 7}},
        {"cycle sputter times", {10, 30, 60}, [](CBrowserView& v) { v.SetCycleSputterVariable(0, 1.0); },
         {10, 20, 30}},
    };
    for (const Case& c : cases) {
        Grid grid(c.values);
        c.run(grid.view);
        // `what` is printed on failure, since the loop would otherwise not tell which case went
        // wrong.
        EXPECT_EQ(Values(grid.document.file), c.expected) << c.what;
    }
    // Scaling touches the selected cells only, and the label is renamed.
    Grid grid({10, 20, 30});
    // The selection is emptied first because SelectBlocks adds to what is already selected.
    grid.view.ClearSelection(true);
    grid.view.SelectBlocks({1}, false);
    // Mode 1 multiplies by the factor: 20 x 0.5 = 10 in block 1, while 10 and 30 stay. The result
    // 1 reports a change, as opposed to the 0 returned by a view without a document.
    ASSERT_EQ(grid.view.SetCycleSputterVariable(1, 0.5), 1);
    EXPECT_EQ(Values(grid.document.file), (std::vector<double>{10, 10, 30}));
    std::string label;
    grid.document.file.GetLabelVariableName(label);
    EXPECT_EQ(label, "Scaled Cycle Sputter Time");
    // Without a file nothing happens.
    CBrowserView empty;
    EXPECT_EQ(empty.SetExpVariableLinear("x", 1, 0, 1, false), 0);
    EXPECT_EQ(empty.SetCycleSputterVariable(0, 1.0), 0);
}

// The elapsed time is counted in minutes from the first block, so 10:00 to 10:30 gives 30. The
// second half checks that the date stamp and the tilt go into variables of their own.
TEST(BrowserExpVariable, TimesFromTheAcquisitionDates)
{
    Grid grid({0, 0, 0});
    CVamasFile& file = grid.document.file;
    file.GetBlock(0)->SetDateTime(2020, 1, 1, 10, 0, 0);
    file.GetBlock(2)->SetDateTime(2020, 1, 1, 10, 30, 0);
    ASSERT_EQ(grid.view.SetElapseTimePerRow(), 1);
    // The middle row has no time and keeps its value.
    EXPECT_EQ(Values(file), (std::vector<double>{0, 0, 30}));
    // Called once before any tilt comment exists and again after two are added. The call succeeds
    // both times, and the count of three variables below shows that repeating it does not add the
    // same ones twice.
    ASSERT_EQ(grid.view.SetTiltAndDateStamp(), 1);
    // This line mentions a tilt but holds no number, so it must not end the search: the value has
    // to come from the next line, where 45.5 is taken and the text around it ignored.
    file.GetBlock(1)->AddCommentLine("Tilt : none");
    file.GetBlock(1)->AddCommentLine("Stage Tilt : 45.5 deg");
    ASSERT_EQ(grid.view.SetTiltAndDateStamp(), 1);
    std::string label;
    file.GetLabelVariableName(label);
    EXPECT_EQ(label, "Date Stamp (mins)");
    EXPECT_EQ(file.GetExperiment().GetNumberOfExperimentalVariables(), 3);
    // Variable 2 holds the tilt and variable 1 the minutes since the first block. They are read by
    // index because the label variable is now the date stamp, which would hide the tilt.
    EXPECT_EQ(file.GetBlock(1)->GetExperimentalVariableValueAt(2), 45.5);
    EXPECT_EQ(file.GetBlock(2)->GetExperimentalVariableValueAt(1), 30.0);
}

// Rows of two regions: blocks 0 and 1 share row 0, 2 and 3 row 1, block 4
// is alone in row 2 (label values 0, 0, 1, 1, 2; species C and O).
struct TwoColumnGrid {
    // Every setting depends on the block number i, so a value that lands in the wrong block shows
    // up. Scans of i + 1 give 5, 10, 15, 20 and 25 s, pass energies run from 10 to 50, and the
    // mean abscissa is 282 + 100 x i.
    TwoColumnGrid()
    {
        MakeRows(document.file, {0, 0, 1, 1, 2});
        for (int i = 0; i < 5; ++i) {
            CVamasBlock& b = *document.file.GetBlock(i);
            b.SetSpeciesLabel(i % 2 == 0 ? "C" : "O");
            b.SetBlockIdentifier(i % 2 == 0 ? "C 1s" : "O 1s");
            b.SetSignalCollectionTime(1.0);
            b.SetNumberOfScans(i + 1);
            b.SetAnalyserPassEnergy(10.0 * (i + 1));
            b.SetTechnique(kTechniqueXPS);
            b.SetSourceEnergy(1486.6);
            b.SetAbscissaStart(280.0 + 100 * i);
            b.SetAbscissaIncrement(1.0);
        }
        // MakeRows built the region list while all blocks were "C". It is built again now that O
        // blocks exist, and only then does the view lay out its rows and columns from it.
        document.file.BuildSpectralRegionList();
        view.Rebuild();
    }
    BrowserExpVariableDocument document;
    CBrowserView view{&document};
};

// The three operations each start from a new TwoColumnGrid, because each overwrites the label
// values by which the blocks were sorted into rows.
TEST(BrowserExpVariable, PassEnergyMeanEnergyAndAcquisitionTimePerRow)
{
    {
        TwoColumnGrid grid;
        ASSERT_EQ(grid.view.GetNumberOfRows(), 3);
        // Five points of 1 s per scan: the rows took 5 + 10, 15 + 20 and 25 s.
        ASSERT_EQ(grid.view.SetAcquisitionTimePerRow(), 1);
        // Each row gets the time spent before it began, not its own duration: 0, then 5 + 10 = 15,
        // then 15 + 35 = 50. Blocks of one row share the value, and the 25 s of the last row do
        // not appear.
        EXPECT_EQ(Values(grid.document.file), (std::vector<double>{0, 0, 15, 15, 50}));
        std::string label;
        e_units units{};
        // Variable 0 is asked for directly because this call also returns the unit, which the
        // label name alone would not show.
        grid.document.file.GetExperiment().GetExperimentalVariable(0, label, units);
        EXPECT_EQ(label, "Acq. Time");
        EXPECT_EQ(units, kUnitsSecond);
    }
    {
        TwoColumnGrid grid;
        ASSERT_EQ(grid.view.SetPassEnergyVariable(), 1);
        // The pass energy is set per block, not per row: blocks 0 and 1 shared the value 0 before
        // and now hold 10 and 20.
        EXPECT_EQ(Values(grid.document.file), (std::vector<double>{10, 20, 30, 40, 50}));
        std::string label;
        grid.document.file.GetLabelVariableName(label);
        EXPECT_EQ(label, "Pass Energy");
    }
    {
        // The mean of 280..284 kinetic is 282: 1204.6 eV binding for XPS and
        // UPS; other techniques keep the mean of the abscissa itself.
        TwoColumnGrid grid;
        CVamasFile& file = grid.document.file;
        // Block 1 gets both another technique and another source energy, so its 1000 - 382 = 618
        // proves that the block's own source is used. Block 2 becomes an Auger block and keeps 482
        // as it is.
        file.GetBlock(1)->SetTechnique(kTechniqueUPS);
        file.GetBlock(1)->SetSourceEnergy(1000.0);
        file.GetBlock(2)->SetTechnique(kTechniqueAESDir);
        ASSERT_EQ(grid.view.SetMeanEnergyVariable(), 1);
        const std::vector<double> expected{1204.6, 1000 - 382, 482, 1486.6 - 582, 1486.6 - 682};
        const std::vector<double> values = Values(file);
        ASSERT_EQ(values.size(), expected.size());
        // The expected differences, such as 1486.6 - 582, are not rounded as Values rounds its
        // results, so an exact comparison could fail in the last digits.
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], expected[i], 1e-9) << i;
        std::string label;
        file.GetLabelVariableName(label);
        EXPECT_EQ(label, "Mean Energy");
    }
    CBrowserView empty;
    EXPECT_EQ(empty.SetAcquisitionTimePerRow(), 0);
    EXPECT_EQ(empty.SetPassEnergyVariable(), 0);
    EXPECT_EQ(empty.SetMeanEnergyVariable(), 0);
}

// The second call also returns 1, so the return value does not tell whether a line was added; the
// number of comment lines does.
TEST(BrowserExpVariable, AcquisitionCommentIsAddedOnce)
{
    Grid grid({0, 1});
    CVamasFile& file = grid.document.file;
    file.GetBlock(0)->SetAnalyserPassEnergy(20);
    ASSERT_EQ(grid.view.AddAcquisitionComment(), 1);
    ASSERT_EQ(grid.view.AddAcquisitionComment(), 1);
    std::vector<std::string> lines;
    file.GetBlock(0)->GetCommentLines(lines);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 matches at the start of the line only, which makes it a prefix test.
    // The step value that follows is left open.
    EXPECT_EQ(lines[0].rfind("PE = 20, Step = ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("#Points = 5"), std::string::npos);
}

// Runs the command for the experimental variable with each way of closing its dialog, then opens
// the dialog directly for the buttons that end it with an id of their own.
TEST(BrowserEditCommands, AdjustExperimentalVariableActsByTheWayTheDialogEnded)
{
    // Dialogs run against this headless desktop. A script has to be queued before the command that
    // opens its dialog, because the command returns only after the dialog has ended; queued
    // scripts are used up in order.
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    BrowserExpVariableDocument document;
    MakeRows(document.file, {5, 6, 7});
    CBrowserGridView view(&document);
    view.OnUpdate(nullptr, 0);
    // Cancel still marks the document changed.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CEditExpVariable::kLabelId), "Etch Time");
        // The radio buttons have consecutive ids from kFirstTypeId, and the offset is the type: 0
        // is the "Etch Time" found in the file, 1 and 3 are used below for "Depth" and "Angle".
        EXPECT_EQ(d.Checked(CEditExpVariable::kFirstTypeId), 1);
        d.Click(qx::IDCANCEL);
    });
    view.OnCmdMsg(32820);
    EXPECT_EQ(document.changes, 1);
    EXPECT_EQ(Values(document.file), (std::vector<double>{5, 6, 7}));
    // OK with "Depth": a ramp in micrometres.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.Click(CEditExpVariable::kFirstTypeId + 1);
        d.SetText(CEditExpVariable::kStartId, "1");
        d.SetText(CEditExpVariable::kEndId, "3");
        d.Click(qx::IDOK);
    });
    // Three rows from 1 to 3 give 1, 2, 3 whatever the old values 5, 6, 7 were.
    view.OnCmdMsg(32820);
    EXPECT_EQ(Values(document.file), (std::vector<double>{1, 2, 3}));
    std::string label;
    document.file.GetLabelVariableName(label);
    EXPECT_EQ(label, "Depth");
    // OK with "Angle", the radio button after the three depths.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.Click(CEditExpVariable::kFirstTypeId + 3);
        d.SetText(CEditExpVariable::kStartId, "10");
        d.SetText(CEditExpVariable::kEndId, "30");
        d.Click(qx::IDOK);
    });
    view.OnCmdMsg(32820);
    // The steps are equal in degrees here. Equal steps of the sine between 10 and 30 degrees would
    // put the middle row near 19.7 instead of 20.
    EXPECT_EQ(Values(document.file), (std::vector<double>{10, 20, 30}));
    document.file.GetLabelVariableName(label);
    EXPECT_EQ(label, "Angle");
    // "Apply VB Pass Energy" ends with its id and its label, not storing the controls.
    CEditExpVariable dlg;
    // A known value in the member shows whether the controls were stored: 99 is typed into the
    // field, yet the member must still be 4 afterwards.
    dlg.m_start = 4;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CEditExpVariable::kStartId, "99");
        d.Click(CEditExpVariable::kPassEnergyId);
    });
    EXPECT_EQ(dlg.DoModal(), CEditExpVariable::kPassEnergyId);
    EXPECT_EQ(dlg.m_label, "Pass Energy (eV)");
    EXPECT_EQ(dlg.m_start, 4);
    // "Depth (Interpolate by Selection)" is type 5; a start out of range keeps the dialog open.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.Click(CEditExpVariable::kFirstTypeId + 5);
        d.SetText(CEditExpVariable::kStartId, "2e9");
        // Unlike the pass energy button, this one stores the controls and therefore checks them
        // first. 2e9 is refused and the same click succeeds once the start is 2.
        d.Click(CEditExpVariable::kApplyLabelId);
        EXPECT_FALSE(d.Ended());
        d.SetText(CEditExpVariable::kStartId, "2");
        d.Click(CEditExpVariable::kApplyLabelId);
    });
    EXPECT_EQ(dlg.DoModal(), CEditExpVariable::kApplyLabelId);
    EXPECT_EQ(dlg.m_type, 5);
}

// Blocks 0 and 2 are selected throughout and block 1 is left out, so it shows whether a command
// writes beyond the selection.
TEST(BrowserEditCommands, SourceFieldsAndIdentifiersOfTheSelection)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    BrowserExpVariableDocument document;
    MakeRows(document.file, {0, 1, 2});
    CBrowserGridView view(&document);
    FakeSpectrum spectrum;
    view.SetSpectrumView(&spectrum);
    view.OnUpdate(nullptr, 0);
    view.GetBrowser().ClearSelection(true);
    view.GetBrowser().SelectBlocks({0, 2}, false);

    // X-ray anode: only the fields switched on are written.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CEditSourceFieldsDlg::kInfoId), "Apply changes to Browser Selection in Focus Window");
        EXPECT_EQ(d.Checked(CEditSourceFieldsDlg::kUpdateAbscissaStartId), 0);
        d.SetText(CEditSourceFieldsDlg::kSourceLabelId, "Mg");
        d.SetText(CEditSourceFieldsDlg::kSourceEnergyId, "1253.6");
        // The field is filled in although its update box is off. The 17 must not reach the block,
        // whereas the source label and energy are written without the script touching their boxes.
        d.SetText(CEditSourceFieldsDlg::kAbscissaStartId, "17");
        d.Click(qx::IDOK);
    });
    view.OnCmdMsg(32832);
    std::string source;
    double energy = 0.0;
    document.file.GetBlock(2)->GetAnalysisSourceLabel(source);
    document.file.GetBlock(2)->GetSourceEnergy(energy);
    EXPECT_EQ(source, "Mg");
    EXPECT_EQ(energy, 1253.6);
    EXPECT_NE(document.file.GetBlock(2)->GetAbscissaStart(), 17.0);
    document.file.GetBlock(1)->GetAnalysisSourceLabel(source);
    EXPECT_NE(source, "Mg");

    // Identifiers after the confirmation: "%&" goes in front of the identifiers.
    view.GetBrowser().ClearSelection(true);
    view.GetBrowser().SelectBlocks({0, 2}, false);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CEditSampleIdDlg::kInfoId), "Apply to ALL SELECTED VAMAS Blocks ALL Files");
        // The blanks around the text are dropped and the rest is put before each block's own
        // identifier, so "C 1s" becomes "%&C 1s". The sample identifier is replaced instead.
        d.SetText(CEditSampleIdDlg::kBlockIdId, " %& ");
        d.SetText(CEditSampleIdDlg::kSampleIdId, "wafer");
        d.Click(CEditSampleIdDlg::kUpdateSpeciesId);
        d.Click(CEditSampleIdDlg::kUpdateTransitionId);
        d.Click(qx::IDOK);
    });
    // The confirmation opens after the first dialog has ended but within the same command, so its
    // script must already be queued here.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Action Applies to Listed Blocks");
        d.Click(qx::IDOK);
    });
    view.OnCmdMsg(32917);
    EXPECT_EQ(document.file.GetBlock(0)->GetBlockIdentifier(), "%&C 1s");
    EXPECT_EQ(document.file.GetBlock(2)->GetSampleIdentifier(), "wafer");
    EXPECT_EQ(document.file.GetBlock(1)->GetBlockIdentifier(), "C 1s");
    // Two blocks changed but the headers are refreshed once, for the command as a whole. The
    // selection must also survive, so that a further command can act on the same blocks.
    EXPECT_EQ(spectrum.header_refreshes, 1);
    std::vector<int> selected;
    view.GetBrowser().GetSelectedBlocks(selected, false);
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));

    // Escape-depth settings after the confirmation; the active tile is rescaled.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        // This button ends the dialog with its own action instead of OK. It works on the selection
        // kept from the previous command and asks for the same confirmation, hence the second
        // script.
        d.SetText(CEditSampleIdDlg::kMfpExponentId, "0.75");
        d.Click(CEditSampleIdDlg::kApplyEscapeDepthId);
    });
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    view.OnCmdMsg(32917);
    EXPECT_EQ(document.file.GetBlock(2)->GetMfpExponent(), 0.75);
    EXPECT_EQ(spectrum.rescales, 1);
}

TEST(BrowserEditCommands, AlignNamesBlocksByTheirBindingEnergy)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    BrowserExpVariableDocument document;
    MakeRows(document.file, {0, 1});
    for (int i = 0; i < 2; ++i) {
        CVamasBlock& b = *document.file.GetBlock(i);
        b.InitialiseOrdinates(21);
        b.SetTechnique(kTechniqueXPS);
        b.SetSourceEnergy(1486.5);
        b.SetAbscissaStart(1190.5);
        // With 21 points, a step of 1 spans 20 eV, here 1486.5 - 1210.5 = 276 to 1486.5 - 1190.5 =
        // 296 eV binding, and the block is named by an energy within it. A step of 60 spans 1200
        // eV, which is too broad for one energy and gives "Wide".
        b.SetAbscissaIncrement(i == 0 ? 1.0 : 60.0);
        b.SetBlockIdentifier(i == 0 ? "C 1s" : "Survey");
    }
    CBrowserGridView view(&document);
    FakeSpectrum spectrum;
    view.SetSpectrumView(&spectrum);
    view.OnUpdate(nullptr, 0);
    view.GetBrowser().SelectBlocks({0, 1}, false);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(CEditSampleIdDlg::kAlignId); });
    // Answers the question that follows the align button; like the scripts, it has to be waiting
    // before the command runs.
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    view.OnCmdMsg(32917);
    std::string species;
    document.file.GetBlock(0)->GetSpeciesLabel(species);
    EXPECT_EQ(species, "285");
    // The species label is overwritten by the energy, and the block identifier is copied into the
    // sample identifier.
    EXPECT_EQ(document.file.GetBlock(0)->GetSampleIdentifier(), "C 1s");
    document.file.GetBlock(1)->GetSpeciesLabel(species);
    EXPECT_EQ(species, "Wide");

    // Nothing selected: the message, no dialog.
    view.GetBrowser().ClearSelection(true);
    // No script is queued for this call, since the command must stop at the message before it
    // opens a dialog.
    view.OnCmdMsg(32917);
    EXPECT_EQ(desktop->Messages().back(), "No Block Selected in Active Browser");
}

// Follows one file through three edits, so each step starts from the values the one before left
// behind.
TEST(BrowserEditCommands, EditByRowSetsTheSelectedValueAndSortsTheRows)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    BrowserExpVariableDocument document;
    MakeRows(document.file, {5, 6, 7});
    CBrowserGridView view(&document);
    view.OnUpdate(nullptr, 0);
    // Nothing selected: the message and no dialog.
    view.GetBrowser().ClearSelection(true);
    view.OnCmdMsg(32865);
    EXPECT_EQ(desktop->Messages().back(), "No Block Selected in Browser");
    EXPECT_EQ(document.changes, 0);

    // The first selected block's value and the label are preset; "Set Value
    // (No Sort)" keeps the block order.
    view.GetBrowser().SelectBlocks({2, 0}, false);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Edit Experimental Variable by Row");
        EXPECT_EQ(d.Text(CEditExpVarRow::kLabelId), "Etch Time");
        EXPECT_EQ(d.Text(CEditExpVarRow::kValueId), "5");
        d.SetText(CEditExpVarRow::kLabelId, "Dose");
        d.SetText(CEditExpVarRow::kValueId, "9");
        d.Click(CEditExpVarRow::kFirstSortId);
        d.Click(qx::IDOK);
    });
    view.OnCmdMsg(32865);
    // Both selected blocks take the 9 and block 1 keeps its 6. Both flags are set below even
    // though this option leaves the blocks where they are.
    EXPECT_EQ(Values(document.file), (std::vector<double>{9, 6, 9}));
    std::string label;
    document.file.GetLabelVariableName(label);
    EXPECT_EQ(label, "Dose");
    EXPECT_EQ(document.changes, 1);
    EXPECT_TRUE(document.reinitialise);
    EXPECT_TRUE(document.order_changed);

    // The option is remembered; "Decreasing Order" sets the value and moves
    // the blocks; a value beyond 1e37 keeps the dialog open.
    view.GetBrowser().ClearSelection(true);
    view.GetBrowser().SelectBlocks({1}, false);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Checked(CEditExpVarRow::kFirstSortId), 1);
        // The limit is tested with a number that parses correctly, so it is the range and not the
        // format that keeps the dialog open.
        d.SetText(CEditExpVarRow::kValueId, "2e37");
        d.Click(qx::IDOK);
        EXPECT_FALSE(d.Ended());
        d.SetText(CEditExpVarRow::kValueId, "1");
        d.Click(CEditExpVarRow::kFirstSortId + 2);
        d.Click(qx::IDOK);
    });
    view.OnCmdMsg(32865);
    // Block 1 goes from 6 to 1, which gives 9, 1, 9. Sorting in decreasing order then moves that
    // block to the end.
    EXPECT_EQ(Values(document.file), (std::vector<double>{9, 9, 1}));
    // Cancel changes nothing.
    view.GetBrowser().ClearSelection(true);
    view.GetBrowser().SelectBlocks({0}, false);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    view.OnCmdMsg(32865);
    EXPECT_EQ(Values(document.file), (std::vector<double>{9, 9, 1}));
    // The two confirmed edits are counted and the cancelled one is not. The command 32820 differs
    // here, as it reports a change on Cancel too.
    EXPECT_EQ(document.changes, 2);
}

// Checks the assignment through the command, where the dialog is preset from the selected blocks,
// and then through the dialog alone with its transition part switched off.
TEST(BrowserEditCommands, SpeciesAndTransitionOfTheSelection)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    BrowserExpVariableDocument document;
    MakeRows(document.file, {0, 1, 2});
    CBrowserGridView view(&document);
    view.OnUpdate(nullptr, 0);
    view.GetBrowser().ClearSelection(true);
    view.OnCmdMsg(32831);
    EXPECT_EQ(desktop->Messages().back(), "No Block Selected in Browser");

    view.GetBrowser().SelectBlocks({0, 2}, false);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Species/Transition Assignment");
        EXPECT_EQ(d.Text(CEditSpeciesTransDlg::kSpeciesId), "C");
        EXPECT_EQ(d.Text(CEditSpeciesTransDlg::kTransitionId), "1s");
        EXPECT_TRUE(d.Visible(CEditSpeciesTransDlg::kTransitionId));
        d.SetText(CEditSpeciesTransDlg::kSpeciesId, "N");
        d.SetText(CEditSpeciesTransDlg::kTransitionId, "1s");
        d.Click(qx::IDOK);
    });
    view.OnCmdMsg(32831);
    std::string species;
    document.file.GetBlock(2)->GetSpeciesLabel(species);
    EXPECT_EQ(species, "N");
    document.file.GetBlock(1)->GetSpeciesLabel(species);
    EXPECT_EQ(species, "C");
    // The blocks now fall into two columns, and the row labels are redone.
    EXPECT_EQ(document.file.GetSpectralRegionCount(), 2);
    EXPECT_TRUE(document.reinitialise);
    EXPECT_TRUE(document.order_changed);

    // Species only: the transition and its label are hidden, and the
    // transition comes back as the opener set it.
    CEditSpeciesTransDlg dlg;
    dlg.m_species = "Fe";
    dlg.m_transition = "2p3/2";
    // Has to be set before DoModal, as it decides which controls are visible when the dialog
    // opens. The hidden transition must not be lost or emptied by OK.
    dlg.m_show_transition = false;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_TRUE(d.Visible(CEditSpeciesTransDlg::kSpeciesId));
        EXPECT_FALSE(d.Visible(CEditSpeciesTransDlg::kTransitionId));
        EXPECT_FALSE(d.Visible(CEditSpeciesTransDlg::kTransitionLabelId));
        d.SetText(CEditSpeciesTransDlg::kSpeciesId, "Co");
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
    EXPECT_EQ(dlg.m_species, "Co");
    EXPECT_EQ(dlg.m_transition, "2p3/2");
}

// Checks which buttons validate the fields and which let the dialog end regardless.
TEST(BrowserEditDialogs, VamasFieldsRefuseScansAndDwellOutsideTheirRange)
{
    qx::CHeadlessDesktopScope desktop;
    CEditVAMASFields dlg;
    dlg.m_scans = 3;
    dlg.m_dwell_time = 0.1;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CEditVAMASFields::kScansId, "0");
        d.Click(qx::IDOK);
        EXPECT_FALSE(d.Ended());
        // Scans are made valid before the dwell time is spoiled, so the second refusal can only
        // come from the dwell time.
        d.SetText(CEditVAMASFields::kScansId, "4");
        d.SetText(CEditVAMASFields::kDwellTimeId, "0");
        d.Click(qx::IDOK);
        EXPECT_FALSE(d.Ended());
        d.SetText(CEditVAMASFields::kDwellTimeId, "0.5");
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
    EXPECT_EQ(dlg.m_scans, 4);
    EXPECT_EQ(dlg.m_dwell_time, 0.5);

    CEditSampleIdDlg ids;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        // Identifiers take at most 1024 characters.
        d.SetText(CEditSampleIdDlg::kBlockIdId, std::string(1025, 'x'));
        // Text that is too long is cut to the limit rather than refused.
        EXPECT_EQ(d.Text(CEditSampleIdDlg::kBlockIdId).size(), 1024u);
        d.SetText(CEditSampleIdDlg::kMfpExponentId, "abc");
        d.Click(CEditSampleIdDlg::kApplyEscapeDepthId);
        EXPECT_FALSE(d.Ended());
        // The exponent field still holds "abc", which stopped the escape-depth button. This button
        // ends the dialog all the same, so it does not check that field.
        d.Click(CEditSampleIdDlg::kReassignPhiId);
    });
    EXPECT_EQ(ids.DoModal(), CEditSampleIdDlg::kReassignPhiId);
}

// A lineshape block is recognised by "%" or "&" as the first character after any blanks. "C%"
// contains the sign further on and must not be picked.
TEST(BrowserAllFiles, LineshapeBlocksAndTheSelectionShownInEveryFile)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    BrowserExpVariableDocument first, second;
    MakeRows(first.file, {0, 1, 2});
    MakeRows(second.file, {0, 1});
    first.file.GetBlock(1)->SetBlockIdentifier("%GL(30)");
    second.file.GetBlock(0)->SetBlockIdentifier("  &ref");  // leading blanks do not count
    second.file.GetBlock(1)->SetBlockIdentifier("C%");
    // Keeps the last list of blocks displayed and how often a display was requested, which the
    // plain fake ignores.
    struct Shown : FakeSpectrum {
        std::vector<int> shown;
        int displays = 0;
        void DisplayOnePerTile(const std::vector<int>& blocks, bool) override
        {
            shown = blocks;
            ++displays;
        }
    } spectrum_a, spectrum_b;
    // The views are declared after the documents and spectrum views they point to, so they are
    // destroyed before them.
    CBrowserGridView a(&first), b(&second);
    a.SetSpectrumView(&spectrum_a);
    b.SetSpectrumView(&spectrum_b);
    a.OnUpdate(nullptr, 0);
    b.OnUpdate(nullptr, 0);
    // Taken after the first updates, so any display they may cause is not counted with those of
    // the commands.
    const int before = spectrum_a.displays;
    // Sent to `a` only, yet `b` must show its own lineshape block as well: the command reaches the
    // views of both open files.
    a.OnCmdMsg(32965);
    EXPECT_EQ(spectrum_a.shown, std::vector<int>{1});
    EXPECT_EQ(spectrum_b.shown, std::vector<int>{0});
    b.GetBrowser().SelectBlocks({1}, false);
    b.OnCmdMsg(32990);  // redisplays every file's selection, changing none
    EXPECT_EQ(spectrum_a.shown, std::vector<int>{1});
    // Block 0 is still selected in `b` from the lineshape command, so selecting block 1 gives
    // both. `a` keeps its selection and is merely displayed again, once per command, which makes
    // the two extra displays below.
    EXPECT_EQ(spectrum_b.shown, (std::vector<int>{0, 1}));
    EXPECT_EQ(spectrum_a.displays, before + 2);
}
