// The "Exact Mass" page: formulae added through the edit, their masses
// against the NIST isotope table (tests/tools/formula_masses.py), bad
// formulae, the mean-Z estimate, deleting, saving, loading and moving lines.
#include "FakeElementTarget.h"
#include "platform/DesktopReporter.h"
#include "support/TempDir.h"

#include "app/QuorXPSApp.h"
#include "elements/ElementLib.h"
#include "pages/elements/ELibMiscString.h"
#include "pages/elements/ExMassTransferToLibDlg.h"
#include "pages/elements/ExactMassPropPage.h"
#include "platform/PropertySheet.h"
#include "platform/headless/HeadlessDesktop.h"
#include "sims/BlockToFPeaks.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

// The members are built in the order desktop, app, view and destroyed in reverse. The view takes
// itself out as the pages' target first, then the app goes, and the headless desktop outlives
// both.
struct ExactMassPageFixture {
    ExactMassPageFixture()
    {
        // A mass axis shown as it is stored.
        view.transform.emplace();
        view.transform->SetDataMapping(0, 0.0, 0, 1.0);
        view.transform->SetRescaleXAxis(0);
        view.GetActiveBlock()->SetTechnique(kTechniqueSIMS);
        // Sends what the library reports to the headless desktop, where the tests read it back
        // through Messages().
        app.SetLibraryReporter(qx::DesktopReporter());
    }
    CElementLib& exact() { return *app.GetExactMassLibrary(); }
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    test::CFakeElementTarget view;
};

TEST(ExactMassPropPage, EnterAddsTheFormulaOnceWithItsMass)
{
    // The fixture comes before the page, so the page is destroyed while the app and the view it
    // works on still exist.
    ExactMassPageFixture f;
    CExactMassPropPage page;
    test::RunPage(page, *f.desktop, [&](qx::CDialogDriver& d) {
        // The trailing newline plays the Enter key: the formula is added without a click on
        // kAddFormula, and the newline itself does not stay in the edit.
        d.SetText(CExactMassPropPage::kFormula, "C * 2 + H * 5\n");
        EXPECT_EQ(d.Text(CExactMassPropPage::kFormula), "C * 2 + H * 5");
        // An ASSERT inside the script returns from the lambda only. RunPage still cancels the
        // sheet, and the checks after RunPage still run.
        ASSERT_EQ(f.exact().m_entries.size(), 1u);
        // Two C at 12 and five H at 1.007825 make 24 + 5.039125 = 29.039125. The tolerance below
        // allows 2e-5 for each of the seven atoms, because the rounding of the isotope table adds
        // up atom by atom.
        const CElLibEntry& e = f.exact().m_entries[0];
        EXPECT_EQ(e.m_name, "C * 2 + H * 5");
        EXPECT_EQ(e.m_element, "C * 2 + H * 5");
        EXPECT_EQ(e.m_source, "Any");
        // formula_masses.py; the table keeps five decimals per isotope.
        EXPECT_NEAR(e.m_energy, 29.039125, 2e-5 * 7);
        // On this page's lines m_fwhm carries the time bin of a ToF spectrum, as ExactMassToFTest
        // checks. A formula added by hand has none yet and holds -1.
        EXPECT_DOUBLE_EQ(e.m_fwhm, -1.0);
        EXPECT_DOUBLE_EQ(e.m_rsf, 100.0);
        // Adding a formula also selects its line on the active block, looked up by the line's
        // name.
        EXPECT_TRUE(IsLibraryLineSelected(*f.view.GetActiveBlock(), "C * 2 + H * 5"));
        qx::CListCtrl& list = d.List(CExactMassPropPage::kList);
        ASSERT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(list.GetColumn(1).title, "Mass");
        EXPECT_EQ(list.GetItemText(0, 0), "C * 2 + H * 5");
        // The same formula entered again leaves the library at one line. This holds for typed
        // formulae; loading a file, as DeleteSaveLoadAndMove shows, does append duplicates.
        d.SetText(CExactMassPropPage::kFormula, "C * 2 + H * 5\n");
        EXPECT_EQ(f.exact().m_entries.size(), 1u);
        d.SetText(CExactMassPropPage::kFormula, "C13 + O * 2");
        d.Click(CExactMassPropPage::kAddFormula);
        ASSERT_EQ(f.exact().m_entries.size(), 2u);
        // A number written directly after the symbol picks the isotope, while "* 2" counts atoms:
        // 13.003355 + 2 * 15.994915 is about 44.99318, with three atoms in the tolerance.
        EXPECT_NEAR(f.exact().m_entries[1].m_energy, 44.993184, 2e-5 * 3);
        // Masses keep their decimals above 100 u too.
        d.SetText(CExactMassPropPage::kFormula, "Pb208 + O * 2");
        d.Click(CExactMassPropPage::kAddFormula);
        ASSERT_EQ(f.exact().m_entries.size(), 3u);
        EXPECT_NEAR(f.exact().m_entries[2].m_energy, 239.966465, 2e-5 * 3);
    });
    // Even the repeated formula is passed over without a message.
    EXPECT_TRUE(f.desktop->Messages().empty());
}

TEST(ExactMassPropPage, BadFormulaeAreReportedAndAddNothing)
{
    // The cases are an unknown symbol, operators with nothing to act on, an unclosed bracket and a
    // missing count. A fresh fixture for each one keeps its message and library apart from those
    // of the others.
    for (const char* formula : {"Xx * 3", "H - - ", "(C * 2 + H", "C * "}) {
        SCOPED_TRACE(formula);
        ExactMassPageFixture f;
        CExactMassPropPage page;
        test::RunPage(page, *f.desktop, [&](qx::CDialogDriver& d) {
            d.SetText(CExactMassPropPage::kFormula, formula);
            d.Click(CExactMassPropPage::kAddFormula);
        });
        EXPECT_TRUE(f.exact().m_entries.empty());
        // Comparing the whole vector asks for exactly one message, and for the formula in it
        // exactly as typed, trailing blanks included.
        EXPECT_EQ(f.desktop->Messages(), std::vector<std::string>{std::string("Error in Formula : ") + formula});
    }
}

TEST(ExactMassPropPage, MeanZEstimateForCarbon)
{
    ExactMassPageFixture f;
    CExactMassPropPage page;
    std::string shown;
    test::RunPage(page, *f.desktop, [&](qx::CDialogDriver& d) {
        // The estimate's dialog opens and closes inside the click on kAddFormula, so its script
        // has to be queued before that click.
        f.desktop->QueueDialog([&](qx::CDialogDriver& m) {
            EXPECT_EQ(m.Text(CELibMiscString::kTitle), "C * 2");
            shown = m.Text(CELibMiscString::kMisc);
            m.Click(qx::IDOK);
        });
        // The number before the comma is the length in nm that the estimate is worked out for. It
        // is not part of the line's name, which is just "C * 2".
        d.SetText(CExactMassPropPage::kFormula, "3 , C * 2");
        d.Click(CExactMassPropPage::kAddFormula);
    });
    ASSERT_EQ(f.exact().m_entries.size(), 1u);
    EXPECT_EQ(f.exact().m_entries[0].m_name, "C * 2");
    // The mean Z of pure carbon is 6, so d is 6^0.38, about 1.976. The 3 nm then give about 5.93
    // nm multiplied and 1.52 nm divided, and eal comes to about 3.81 nm.
    const double d = std::pow(6.0, 0.38);
    const double a = std::pow(4.0 / 6.0, 0.38);
    const double eal = 0.65 + 0.007 * std::pow(1486.6, 0.93) / d;
    char expected[512];
    // The page's text is compared as a string, so the formats must match too: %g rounds to six
    // significant digits, which hides differences in the last bits of the doubles.
    std::snprintf(expected, sizeof expected,
                  "%g nm * (Mean Z)^0.38 = %g : %g / (Mean Z)^0.38 = %g nm : EAL (1486.6 eV) = %g nm : "
                  "CH Adjustment = %g (%g)",
                  3.0, 3 * d, 3.0, 3 / d, eal, a, 3 * a);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(f.exact().m_entries[0].m_misc, expected);
}

TEST(ExactMassPropPage, DeleteSaveLoadAndMove)
{
    // The script is one long chain in which each part starts from the lines the previous one left:
    // 3 added, 6 after loading, 7 after the broken file, 6 again for moving and deleting.
    ExactMassPageFixture f;
    qxtest::CTempDir dir;
    const std::string path = dir.Path("ExactMass.lib");
    CExactMassPropPage page;
    test::RunPage(page, *f.desktop, [&](qx::CDialogDriver& d) {
        for (const char* formula : {"C * 2 + H * 5", "Au", "Si + O * 2"}) {
            d.SetText(CExactMassPropPage::kFormula, formula);
            d.Click(CExactMassPropPage::kAddFormula);
        }
        ASSERT_EQ(f.exact().m_entries.size(), 3u);
        d.Click(CExactMassPropPage::kDeleteEntry);  // nothing marked
        EXPECT_EQ(f.exact().m_entries.size(), 3u);

        // File names and answers are queued before the click that asks for them, because the
        // question is put and answered within that click.
        f.desktop->QueueSaveFile(path);
        d.Click(CExactMassPropPage::kSave);
        f.desktop->QueueOpenFiles({path});
        d.Click(CExactMassPropPage::kLoad);
        EXPECT_EQ(f.exact().m_entries.size(), 6u);  // appended
        EXPECT_EQ(d.List(CExactMassPropPage::kList).GetItemCount(), 6);
        // A file broken after its first line adds that line and says why.
        f.desktop->QueueOpenFiles({dir.Write("broken.lib", "0\nC\n1s\nC 1s\n0\nBE\n284.8\n1\nGL(30)\n1\nAl\n\n")});
        d.Click(CExactMassPropPage::kLoad);
        // The C 1s record is complete and is kept. The next record breaks off after "Al" and adds
        // nothing, so 6 lines become 7 and not 8.
        ASSERT_EQ(f.exact().m_entries.size(), 7u);
        EXPECT_EQ(f.exact().m_entries.back().m_name, "C 1s");
        EXPECT_EQ(f.desktop->Messages().back(), "File : Input format error");
        EXPECT_EQ(d.List(CExactMassPropPage::kList).GetItemCount(), 7);
        // The line is taken out of the library behind the page's back, so the list has to be
        // rebuilt before its rows are used again.
        f.exact().m_entries.pop_back();
        page.RefreshList();
        // The format error is dropped here so that Messages().front() at the end of the test is
        // the complaint about the symbol "Xx".
        f.desktop->Clear();

        // Move to Lib: a bad symbol moves nothing; Au moves every line.
        f.desktop->QueueDialog([](qx::CDialogDriver& g) {
            g.SetText(CExMassTransferToLibDlg::kElement, "Xx");
            g.Click(qx::IDOK);
        });
        d.Click(CExactMassPropPage::kMoveToLib);
        EXPECT_TRUE(f.app.GetElementLibrary()->m_entries.empty());
        f.desktop->QueueDialog([](qx::CDialogDriver& g) {
            // The dialog opens with the last symbol typed, even one that was refused. It is kept
            // in the static s_move_symbol.
            EXPECT_EQ(g.Text(CExMassTransferToLibDlg::kElement), "Xx");
            g.SetText(CExMassTransferToLibDlg::kElement, "Au");
            g.Click(qx::IDOK);
        });
        d.Click(CExactMassPropPage::kMoveToLib);
        // The lines reach the main library under the element Au, but they also stay in the exact
        // mass library, which still counts 6 further down.
        EXPECT_EQ(f.app.GetElementLibrary()->m_entries.size(), 6u);
        for (const CElLibEntry& e : f.app.GetElementLibrary()->m_entries)
            EXPECT_EQ(e.m_element, "Au");

        page.GetListCtrl().OnLButtonDown(0);
        // List rows follow the index, which is sorted by mass, while m_entries keeps the order of
        // adding. SiO2 at about 60 u is listed before Au at 197 u although it was added later, so
        // a row must go through GetEntryIndex.
        const std::string first = f.exact().m_entries[static_cast<std::size_t>(f.exact().GetEntryIndex(0))].m_name;
        EXPECT_EQ(d.Text(CExactMassPropPage::kFormula), first);
        f.desktop->QueueAnswer(qx::MsgAnswer::No);
        d.Click(CExactMassPropPage::kDeleteAll);
        EXPECT_EQ(f.exact().m_entries.size(), 6u);
        // The row clicked above is still marked after the refused "delete all", so exactly one
        // line goes.
        d.Click(CExactMassPropPage::kDeleteEntry);
        EXPECT_EQ(f.exact().m_entries.size(), 5u);
        EXPECT_EQ(d.List(CExactMassPropPage::kList).GetItemCount(), 5);
        f.desktop->QueueAnswer(qx::MsgAnswer::Yes);
        d.Click(CExactMassPropPage::kDeleteAll);
        EXPECT_TRUE(f.exact().m_entries.empty());
        // Deleting the lines must also take their selections off the block, or it would go on
        // naming lines the library no longer has.
        EXPECT_EQ(f.view.GetActiveBlock()->GetNumberOfSelectedLibraryLines(), 0);
    });
    ASSERT_FALSE(f.desktop->Messages().empty());
    EXPECT_EQ(f.desktop->Messages().front(), "Please enter a valid Element Symbol (e.g. C for carbon or Au for gold)");
    // The symbol is static and outlives the fixture; left at "Au" it would be carried into
    // whichever test opens the dialog next.
    CExactMassPropPage::s_move_symbol = "C";
}

TEST(ExactMassPropPage, MassTableFromFormulaeNeverOverwritesUnasked)
{
    ExactMassPageFixture f;
    qxtest::CTempDir dir;
    const std::string list = dir.Write("ions.txt", "C * 2 + H * 5\r\nFe2O3\r\n");
    // The table's path is not asked for: it is the list's path with the extension .lib, so
    // ions.txt gives ions.lib in the same directory.
    const std::string table = dir.Path("ions.lib");
    // This list already ends in .lib, so its table would have the very same path.
    const std::string own = dir.Write("mine.lib", "C * 2\r\n");
    // Binary mode keeps the \r\n pairs, so the comparisons are byte for byte. A file that cannot
    // be opened reads as an empty string.
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    CExactMassPropPage page;
    test::RunPage(page, *f.desktop, [&](qx::CDialogDriver& d) {
        f.desktop->QueueOpenFiles({list});
        d.Click(CExactMassPropPage::kExactMassTable);
        ASSERT_TRUE(std::filesystem::exists(table));
        const std::string written = read(table);
        // A line's name joins the list's file name and the formula rewritten with explicit
        // operators, so Fe2O3 from ions.txt becomes ions[Fe*2+O*3].
        EXPECT_NE(written.find("ions[Fe*2+O*3]"), std::string::npos) << written;

        // An existing table is replaced only on Yes.
        std::ofstream(table, std::ios::binary) << "kept";
        f.desktop->QueueOpenFiles({list});
        f.desktop->QueueAnswer(qx::MsgAnswer::No);
        d.Click(CExactMassPropPage::kExactMassTable);
        EXPECT_EQ(f.desktop->Messages().back(), table + " exists.\n\nReplace it?");
        EXPECT_EQ(read(table), "kept");
        f.desktop->QueueOpenFiles({list});
        f.desktop->QueueAnswer(qx::MsgAnswer::Yes);
        d.Click(CExactMassPropPage::kExactMassTable);
        // The same bytes as the first time show that the file is replaced and not appended to.
        EXPECT_EQ(read(table), written);

        // A list that is itself a .lib file is refused and stays as it was.
        f.desktop->QueueOpenFiles({own});
        d.Click(CExactMassPropPage::kExactMassTable);
        // rfind with position 0 matches at the start only, so this tests the beginning of the
        // message and leaves the rest open.
        EXPECT_EQ(f.desktop->Messages().back().rfind("The mass table would replace the formulae file", 0), 0u);
        EXPECT_EQ(read(own), "C * 2\r\n");
    });
}

}  // namespace

namespace {

// From tests/tools/tof_reference.py: t = 1234.5 + 2100.25 sqrt(m), moved a
// little, and numpy.polyfit of the masses on the times.
const char* const kFormulae[] = {"H", "C", "Na", "K", "Fe", "Ga"};
// For H the formula gives 1234.5 + 2100.25 * 1.003905 = 3342.95, and the value used is 3343.25,
// moved by 0.3. The shifts keep the points off an exact curve, so the three terms have to come
// from a real fit.
const double kTimes[] = {3343.25121575982,   8509.77941719307,   11304.804883484776,
                         14344.203296283396, 16942.343788106875, 18671.1285688549};
constexpr double kThreeTerm[3] = {2.2668766294327917e-07, -0.0005594057849922029, 0.34428402130587454};

TEST(ExactMassPropPage, TimeBinsPickedInTheSpectrumCalibrateTheMassScale)
{
    ExactMassPageFixture f;
    CVamasBlock& block = *f.view.GetActiveBlock();
    block.SetAbscissaLabel("Time Bin");
    block.SetNumberOfCorrespondingVariables(1);
    // With start 0 and step 1 a channel's number is its time bin, and 20000 channels reach past
    // the last time, 18671.
    block.InitialiseOrdinates(20000);
    block.SetAbscissaStart(0.0);
    block.SetAbscissaIncrement(1.0);
    CExactMassPropPage page;
    test::RunPage(page, *f.desktop, [&](qx::CDialogDriver& d) {
        for (const char* formula : kFormulae) {
            d.SetText(CExactMassPropPage::kFormula, formula);
            d.Click(CExactMassPropPage::kAddFormula);
        }
        ASSERT_EQ(f.exact().GetIndexCount(), 6);
        // Index order is mass order, as the times are.
        for (int row = 0; row < 6; ++row) {
            // kDefineTime arms one pick: the next SelectNearestMass gives its time to the marked
            // line and unchecks the button. The button therefore has to be clicked again for each
            // row.
            page.GetListCtrl().SetMarkedRow(row);
            d.Click(CExactMassPropPage::kDefineTime);
            page.SelectNearestMass(0.0, kTimes[row]);
            EXPECT_EQ(d.Checked(CExactMassPropPage::kDefineTime), 0);
            if (row == 1) {
                // Two lines with a time bin are too few for the three-point adjustment.
                d.Click(CExactMassPropPage::kThreePointCalib);
                ASSERT_FALSE(f.desktop->Messages().empty());
                EXPECT_EQ(f.desktop->Messages().back(), "Adjustment requires at least three calibration points");
                EXPECT_TRUE(block.m_additional_values.empty()) << "the calibration is unchanged";
            }
        }
        // With the button unchecked the same call picks by mass instead. The line nearest to 23.1
        // is Na at 22.99, and the time argument plays no part.
        page.SelectNearestMass(23.1, 0.0);
        EXPECT_EQ(page.m_selected_row, f.exact().FindIndexByEnergy(23.1));
        d.Click(CExactMassPropPage::kThreePointCalib);
    });
    ASSERT_EQ(block.m_additional_values.size(), 3u);
    // The terms differ by about six powers of ten, so the tolerance is relative, 0.2 percent of
    // each. For the first term that is about 4.5e-10.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(block.m_additional_values[static_cast<std::size_t>(i)], kThreeTerm[i],
                    std::fabs(kThreeTerm[i]) * 2e-3)
            << i;
}

}  // namespace
