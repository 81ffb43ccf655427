// Scienta text exports: ".sci" regions, ".rhw" and ".nus" folders, with
// the written VAMAS files read back.
#include "formats/vendor/ScientaASCII.h"

#include "formats/vendor/VendorText.h"
#include "platform/headless/HeadlessDesktop.h"
#include "processing/ReadVamasFile.h"
#include "support/LongPathFolder.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasFile.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Copies the ordinates out of the block, so the result stays valid after the file that owns the
// block is gone; some tests pass a block of a temporary file. An empty vector stands for a
// variable the block does not give.
std::vector<double> ScientaASCIIValues(const CVamasBlock& block, int variable = 0)
{
    int count = 0;
    const double* values = nullptr;
    if (block.GetOrdinateArray(variable, count, values) == 0)
        return {};
    return {values, values + count};
}

// One ".sci" region: descending binding energies from `first` by `step`.
std::string SciRegion(const std::string& file, const std::string& region, double hv, double first, int points,
                      double step = 0.5, const std::string& separator = " ", const std::string& extra = "")
{
    // Regions with the same file name here fall into one batch, which SciRegionsAndBatches checks
    // by giving "a.dat" twice.
    std::string text = "filename " + file + ", date 2005-03-04, 13:05\n";
    text += "region name " + region + " , more\n";
    text += "pass energy 20\n";
    text += "start energy 0 end energy 0\n";
    // std::to_string writes six decimals, so a step of 0.5 appears as "0.500000". Tests that
    // search or replace parts of this text rely on that form. `extra` must bring its own line end,
    // as it goes in front of the sweeps line.
    text += "step energy " + std::to_string(step) + " time per step 0.2\n" + extra;
    text += "number of sweeps 3, X-ray energy " + std::to_string(hv) + "\n\n";
    // The ordinates count up from 100, so the last value also tells how many rows were read: five
    // rows end at 104.
    for (int i = 0; i < points; ++i)
        text += std::to_string(first - step * i) + separator + std::to_string(100 + i) + "\n";
    return text;
}

// A failed read is only recorded, because ASSERT cannot be used in a function that returns a
// value. The pointer is never null, but after a failure the file may lack the blocks a test asks
// for. The caller must hold the result for as long as it uses references to blocks.
std::unique_ptr<CVamasFile> ScientaASCIIReadBack(const std::string& path)
{
    auto file = std::make_unique<CVamasFile>();
    EXPECT_NE(ReadVamasFile(*file, path), 0) << path;
    return file;
}

TEST(ScientaASCII, SciRegionsAndBatches)
{
    qxtest::CTempDir dir;
    // The second region separates its numbers with a comma and the others use a blank; both forms
    // have to read.
    const std::string path =
        dir.Write("three.sci", SciRegion("a.dat", "C 1s", 1486.6, 290, 5) + SciRegion("a.dat", "O 1s", 1487.5, 535, 4, 0.5, ",") +
                                   SciRegion("b.dat", "N 1s", 41.5, 30, 3));
    CScientaASCII reader(ShownReporter());
    ASSERT_EQ(reader.ConvertSci(path), 1);
    const auto owner = ScientaASCIIReadBack(path + ".vms");
    CVamasFile& file = *owner;
    ASSERT_EQ(file.GetNumberOfBlocks(), 3);
    const double batch[] = {1, 1, 2};
    const char* species[] = {"C 1s", "O 1s", "N 1s"};
    const char* source[] = {"Al", "Al", "He II"};
    // 1487.5 eV is still named Al but keeps its own energy, while 41.5 eV is named He II and
    // stored as 40.8.
    const double energy[] = {1486.6, 1487.5, 40.8};
    // Kinetic energy is the photon energy minus the first binding energy, as in 1486.6 - 290 =
    // 1196.6. The third region subtracts from the 41.5 eV of the file and not from the stored
    // 40.8, which gives 11.5. As binding energies fall by 0.5 per row, the increment comes out as
    // plus 0.5.
    const double start[] = {1486.6 - 290, 1487.5 - 535, 41.5 - 30};
    const std::size_t points[] = {5, 4, 3};
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const CVamasBlock& block = *file.GetBlock(b);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), batch[b]);
        EXPECT_EQ(block.m_species_label, species[b]);
        EXPECT_EQ(block.m_analysis_source_label, source[b]);
        EXPECT_NEAR(block.m_source_energy, energy[b], 1e-9);
        EXPECT_NEAR(block.GetAbscissaStart(), start[b], 1e-9);
        EXPECT_NEAR(block.GetAbscissaIncrement(), 0.5, 1e-12);
        EXPECT_EQ(block.GetNumberOfScans(), 3);
        EXPECT_EQ(block.m_year, 2005);
        EXPECT_EQ(block.m_hours, 13);
        const auto v = ScientaASCIIValues(block);
        ASSERT_EQ(v.size(), points[b]);
        EXPECT_EQ(v.front(), 100.0);
        EXPECT_EQ(v.back(), 100.0 + static_cast<double>(points[b] - 1));
    }
}

TEST(ScientaASCII, SciLowLimitReferenceAndFailures)
{
    qxtest::CTempDir dir;
    // One desktop serves the whole test and is not cleared between the parts, which is why the
    // checks below look at the last message only.
    qx::CHeadlessDesktopScope desktop;
    {
        // Start 598, end 590: the pair at 590 is the last stored.
        std::string text = SciRegion("a", "Ag", 1486.6, 600, 40);
        // The replaced piece is exactly 27 characters long. The rows run from 600 down to 580.5.
        text.replace(text.find("start energy 0 end energy 0"), 27, "start energy 598 end energy 590");
        const std::string path = dir.Write("low.sci", text);
        CScientaASCII reader(ShownReporter());
        ASSERT_EQ(reader.ConvertSci(path), 1);
        // Counting starts at the first row, 600, and not at the start energy 598: (600 - 590) /
        // 0.5 + 1 = 21. Counting from 598 would give 17.
        EXPECT_EQ(ScientaASCIIValues(*ScientaASCIIReadBack(path + ".vms")->GetBlock(0)).size(), 21u);
    }
    struct Case {
        const char* name;
        std::string extra;
        double start;
    };
    // Both regions start at 1253.6 - 700 = 553.6. With the "energy type be" line that is the
    // result. Without it the value is referred to 1486.6 first, 1486.6 - 553.6 = 933, and then
    // taken from the photon energy: 1253.6 - 933 = 320.6.
    const Case cases[] = {
        {"x-zobt.sci", "", 1253.6 - (1486.6 - 553.6)},
        {"y-zobt.sci", "energy type be\n", 553.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.name, SciRegion("a", "Mg", 1253.6, 700, 4, 0.5, " ", c.extra));
        CScientaASCII reader(ShownReporter());
        ASSERT_EQ(reader.ConvertSci(path), 1);
        EXPECT_NEAR(ScientaASCIIReadBack(path + ".vms")->GetBlock(0)->GetAbscissaStart(), c.start, 1e-9);
    }
    // A file without a data section, or with a first data line that does
    // not read, fails with its reason and writes nothing.
    const struct {
        std::string text;
        const char* message;
    } bad[] = {{"filename a, date\nregion name C\n",
                "bad.sci: it holds no region with data: no \"number of sweeps\" line gives the X-ray energy"},
               {"number of sweeps 1, X-ray energy 1486.6\nabc def\n",
                "bad.sci: line 2: the first data line of a region holds neither two numbers nor two numbers around one "
                "separator"}};
    for (const auto& c : bad) {
        const std::string path = dir.Write("bad.sci", c.text);
        CScientaASCII reader(ShownReporter());
        EXPECT_EQ(reader.ConvertSci(path), 0);
        // The path is the same for both cases, so a file left by the first would also be seen in
        // the second.
        EXPECT_FALSE(fs::exists(path + ".vms"));
        EXPECT_EQ((*desktop).Messages().back(), c.message);
    }
    {
        // The line of a bad third region counts the two regions before it.
        const std::string good = SciRegion("a", "C", 1486.6, 700, 4) + "\n" + SciRegion("b", "O", 1486.6, 600, 4);
        // Each line ends in a newline, so this is the number of full lines in the two good
        // regions. The empty line, the sweeps line and the bad data line follow, which puts the
        // bad one at `before` + 3. The two good regions do not save the conversion: it returns 0.
        const auto before = std::count(good.begin(), good.end(), '\n');
        const std::string path = dir.Write("bad.sci", good + "\nnumber of sweeps 1, X-ray energy 1486.6\nabc def\n");
        EXPECT_EQ(CScientaASCII(ShownReporter()).ConvertSci(path), 0);
        EXPECT_EQ((*desktop).Messages().back(),
                  "bad.sci: line " + std::to_string(before + 3) +
                      ": the first data line of a region holds neither two numbers nor two numbers around one "
                      "separator");
    }
    // A region whose step does not match is dropped; the next one is kept.
    std::string wrong = SciRegion("a", "O", 1486.6, 535, 5, 0.25);
    // Only the header changes. The rows still lie 0.25 apart, so the first two, 535 and 534.75,
    // contradict the stated step of 0.5.
    wrong.replace(wrong.find("step energy 0.25"), 16, "step energy 0.50");
    const std::string path = dir.Write("step.sci", SciRegion("a", "C", 1486.6, 290, 5, 0.5) + wrong +
                                                       SciRegion("a", "N", 1486.6, 400, 3, 0.5));
    CScientaASCII again(ShownReporter());
    ASSERT_EQ(again.ConvertSci(path), 1);
    const auto owner = ScientaASCIIReadBack(path + ".vms");
    ASSERT_EQ(owner->GetNumberOfBlocks(), 2);
    EXPECT_EQ(owner->GetBlock(0)->m_species_label, "C");
    EXPECT_EQ(owner->GetBlock(1)->m_species_label, "N");
    EXPECT_EQ(ScientaASCIIValues(*owner->GetBlock(1)).size(), 3u);
    CScientaASCII none(ShownReporter());
    EXPECT_EQ(none.ConvertSci(dir.Path("absent.sci")), 0);
    EXPECT_EQ((*desktop).Messages().back(), "absent.sci: it cannot be opened");
}

// Regions dropped by the step test, cut short of their end energy, or
// ended by a row that does not read convert without them, or with the
// values before, and the conversion names each.
TEST(ScientaASCII, SciRegionsReadShortAreSaid)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    // The number of the line that holds the n-th (from 1) occurrence of `what`.
    const auto line_of = [](const std::string& text, const std::string& what, int n = 1) {
        // Each search after the first starts one character past the last hit. `what` has to occur
        // at least n times, since the position is used without a check.
        std::size_t at = 0;
        for (int i = 0; i < n; ++i)
            at = text.find(what, i ? at + 1 : 0);
        // The newlines before the hit give the number of complete lines, and one more is the line
        // itself, counted from 1.
        return std::to_string(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1);
    };
    std::string limited = SciRegion("a", "Ag", 1486.6, 600, 40);
    limited.replace(limited.find("start energy 0 end energy 0"), 27, "start energy 598 end energy 590");
    // The text stops in front of the row at 595, which leaves the ten rows from 600 to 595.5,
    // above the end energy of 590.
    const std::string cut = limited.substr(0, limited.find("595.000000"));
    std::string wrong = SciRegion("a", "O", 1486.6, 535, 5, 0.25);
    wrong.replace(wrong.find("step energy 0.25"), 16, "step energy 0.50");
    const std::string dropped = SciRegion("a", "C", 1486.6, 290, 5) + wrong + SciRegion("a", "N", 1486.6, 400, 3);
    std::string damaged = SciRegion("a", "C", 1486.6, 290, 5);
    // The third row is damaged: 290 - 2 * 0.5 = 289 with the value 102. Two values stay in region
    // 1, and region 2 must still be found after the bad row.
    damaged.replace(damaged.find("289.000000 102"), 14, "289.000000 abc");
    damaged += SciRegion("b", "N", 1486.6, 400, 3);
    // `points` lists the values expected in each block written, so a dropped region has no number
    // there. `note` is the message without the file name in front.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::size_t> points;
        std::string note;
    } cases[] = {
        {"cut before its end energy", cut, {10},
         "region 1 (\"Ag\", line " + line_of(cut, "number of sweeps") +
             ") ends at 595.5 after 10 values, short of its end energy 590: the file ends there"},
        {"a region dropped by the step test", dropped, {5, 3},
         "region 2 (\"O\", line " + line_of(dropped, "number of sweeps", 2) +
             ") was not converted: its first two abscissa values, 535 and 534.75, do not lie one step energy (0.5) "
             "apart"},
        {"a row that does not read", damaged, {2, 3},
         "region 1 (\"C\", line " + line_of(damaged, "number of sweeps") + ") ends at 289.5 after 2 values: line " +
             line_of(damaged, "abc") + ", \"289.000000 abc\", does not read as a pair of numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case expects exactly one message, so those of the case before have to go.
        desktop->Clear();
        const std::string path = dir.Write("short.sci", c.text);
        CScientaASCII reader(ShownReporter());
        // A shortened or dropped region is reported, but the conversion still counts as done.
        ASSERT_EQ(reader.ConvertSci(path), 1);
        const auto owner = ScientaASCIIReadBack(path + ".vms");
        ASSERT_EQ(owner->GetNumberOfBlocks(), static_cast<int>(c.points.size()));
        for (std::size_t b = 0; b < c.points.size(); ++b)
            EXPECT_EQ(ScientaASCIIValues(*owner->GetBlock(static_cast<int>(b))).size(), c.points[b]);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"short.sci: " + c.note});
    }
    // A line longer than 2047 characters ends the reading: the regions
    // before it are written and the person is told.
    desktop->Clear();
    // Kept apart from the rest because its line count gives the expected number of the overlong
    // line that follows it.
    const std::string first = SciRegion("a", "C", 1486.6, 290, 5);
    const std::string overlong =
        dir.Write("long.sci", first + std::string(2048, 'x') + "\n" + SciRegion("b", "N", 1486.6, 400, 3));
    ASSERT_EQ(CScientaASCII(ShownReporter()).ConvertSci(overlong), 1);
    EXPECT_EQ(ScientaASCIIReadBack(overlong + ".vms")->GetNumberOfBlocks(), 1);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"long.sci: line " +
                                       std::to_string(std::count(first.begin(), first.end(), '\n') + 1) +
                                       " is longer than 2047 characters: the regions before it are converted, the "
                                       "rest of the file is not"});
    // Whole regions, ended by their end energy or by the next region, say nothing.
    desktop->Clear();
    // `limited` goes on to 580.5, and its rows below the end energy of 590 are passed over
    // silently. The second region has the end energy 0 and runs to the end of the file, which is
    // no reason for a message either.
    const std::string whole = dir.Write("whole.sci", limited + SciRegion("b", "N", 1486.6, 400, 3));
    ASSERT_EQ(CScientaASCII(ShownReporter()).ConvertSci(whole), 1);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{});
}

// Text of one folder file. The empty line after the sweeps line is what marks the start of the
// data, and the reader takes the first four numbers together, so at least two rows are needed. The
// ordinates are 10, 20, 30 and so on.
std::string Rhw(const std::string& region, double hv, double first, int points)
{
    std::string text = "region name " + region + "\nstep energy 0.5 time per step 1\nnumber of sweeps 2, X-ray " +
                       std::to_string(hv) + "\n\n";
    for (int i = 0; i < points; ++i)
        text += std::to_string(first - 0.5 * i) + " " + std::to_string(10 * (i + 1)) + "\n";
    return text;
}

TEST(ScientaASCII, RhwFolderGroupsByStem)
{
    // "a.rhw" and "a.rhx" share the stem "a" and so form one group, while "b.rhw" starts the next.
    // Groups count from 0 here, unlike the batches of ".sci" files, which count from 1.
    qxtest::CTempDir dir;
    dir.Write("a.rhw", Rhw("C", 1486.6, 290, 4));
    dir.Write("a.rhx", Rhw("O", 1300, 535, 3));
    dir.Write("b.rhw", Rhw("N", 1253.6, 400, 5));
    // The chosen file names only the output. The whole folder is converted either way, with the
    // blocks in the same order.
    for (const char* chosen : {"a.rhw", "b.rhw"}) {
        SCOPED_TRACE(chosen);
        std::string path = dir.Path(chosen);
        CScientaASCII reader(ShownReporter());
        ASSERT_EQ(reader.ConvertRhw(path), 1);
        // ConvertRhw changes its argument: on success it holds the path of the file written, which
        // the read back below uses.
        EXPECT_EQ(path, dir.Path(chosen) + ".vms");
        const auto owner = ScientaASCIIReadBack(path);
        CVamasFile& file = *owner;
        ASSERT_EQ(file.GetNumberOfBlocks(), 3);  // the first run's VAMAS file is not read
        const double group[] = {0, 0, 1};
        const std::size_t points[] = {4, 3, 5};
        for (int b = 0; b < 3; ++b) {
            EXPECT_DOUBLE_EQ(file.GetBlock(b)->GetExperimentalVariableValueAt(0), group[b]);
            EXPECT_EQ(ScientaASCIIValues(*file.GetBlock(b)).size(), points[b]);
        }
        EXPECT_NEAR(file.GetBlock(0)->GetAbscissaStart(), 1486.6 - 290, 1e-9);
        EXPECT_EQ(file.GetBlock(1)->m_analysis_source_label, "Al");  // 1300 eV names no source: the default stays
    }
    // A file with neither an empty line nor data fails the folder; so do
    // data numbers that do not read. The folder's file and the line are named.
    qx::CHeadlessDesktopScope desktop;
    // The folder is read whatever the extensions are, so one text file without data stops the
    // conversion of the good ones too.
    dir.Write("c.txt", "nothing here\n");
    std::string path = dir.Path("a.rhw");
    CScientaASCII reader(ShownReporter());
    EXPECT_EQ(reader.ConvertRhw(path), 0);
    // After a failure the path is left alone, so the next call can use it again.
    EXPECT_EQ(path, dir.Path("a.rhw"));
    EXPECT_EQ((*desktop).Messages(),
              std::vector<std::string>{"a.rhw: c.txt: it holds no data: no empty line comes before a data section"});
    desktop->Clear();
    // Now there is an empty line, but the data after it are no numbers, so a different reason is
    // expected, with the line counted inside c.txt.
    dir.Write("c.txt", "region name C\n\n290 x\n");
    EXPECT_EQ(CScientaASCII(ShownReporter()).ConvertRhw(path), 0);
    EXPECT_EQ((*desktop).Messages(),
              std::vector<std::string>{"a.rhw: c.txt: line 3: the four numbers that start the data do not read"});
}

// A folder file that cannot be opened (its full path is longer than the
// system takes) gives no block and is named; the rest of the folder is
// written. An output that cannot be written fails with a message.
TEST(ScientaASCII, FolderFilesThatCannotBeOpenedOrWritten)
{
    qxtest::CTempDir dir;
    qxtest::CLongPathFolder folder(dir.Path(""));
    ASSERT_TRUE(folder.Ok());
    // A name that is too long only together with its folder: the file can be made here but not
    // opened by its full path.
    const std::string far = qxtest::CLongPathFolder::UnopenableName(".rhw");
    ASSERT_TRUE(folder.Write("a.rhw", Rhw("C", 1486.6, 290, 4)));
    ASSERT_TRUE(folder.Write(far, Rhw("N", 1253.6, 400, 5)));
    ASSERT_TRUE(folder.Write("c.rhw", Rhw("O", 1486.6, 535, 3)));
    folder.Made("a.rhw.vms");

    qx::CHeadlessDesktopScope desktop;
    std::string path = folder.Path() + "/a.rhw";
    EXPECT_EQ(CScientaASCII(ShownReporter()).ConvertRhw(path), 1);
    EXPECT_EQ(path, folder.Path() + "/a.rhw.vms");
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"a.rhw: " + far + ": it cannot be opened: the folder is converted without it"});
    desktop->Clear();
    CVamasFile file;
    ASSERT_NE(ReadVamasFile(file, path), 0);
    // Blocks come from a.rhw with four values and c.rhw with three; the five values of the file
    // that cannot be opened must not turn up.
    ASSERT_EQ(file.GetNumberOfBlocks(), 2);
    EXPECT_EQ(ScientaASCIIValues(*file.GetBlock(0)).size(), 4u);
    EXPECT_EQ(ScientaASCIIValues(*file.GetBlock(1)).size(), 3u);
    EXPECT_DOUBLE_EQ(file.GetBlock(1)->GetExperimentalVariableValueAt(0), 1.0);  // c.rhw: the second stem
    // An output that cannot be written fails with the reader's message.
    fs::remove(path);
    // The output of the first conversion has to be removed before a directory can take its name. A
    // directory there lets the conversion run through and fail only at the write.
    fs::create_directory(path);
    path = folder.Path() + "/a.rhw";
    EXPECT_EQ(CScientaASCII(ShownReporter()).ConvertRhw(path), 0);
    EXPECT_EQ(path, folder.Path() + "/a.rhw");
    // The note on the skipped file comes first, because the folder is read before the output is
    // written.
    EXPECT_EQ(desktop->Messages(),
              (std::vector<std::string>{"a.rhw: " + far + ": it cannot be opened: the folder is converted without it",
                                        "Failed to write VAMAS file"}));
}

std::string Nus(bool flux, int points)
{
    std::string text = "l1\nl2\nIdent\nfirst\nsecond\nl6\nl7\nCu 2p (Region name)\n";
    for (int n = 9; n <= 14; ++n)
        text += "h\n";
    text += "900 20 0.1 7 0.5\n";
    for (int i = 0; i < points; ++i)
        text += std::to_string(100 - 0.1 * i) + " " + std::to_string(5 * (i + 1)) + " rest\n";
    text += "end of spectrum\n";
    // The flux comes in one of two layouts: after a "Flux" line with one value per line, or after
    // 22 other lines as the second number of each row. The bases 1000 and 2000 show which one was
    // read.
    if (flux) {
        text += "Flux\n";
        for (int i = 0; i < points; ++i)
            text += std::to_string(1000 + i) + "\n";
    } else {
        for (int n = 0; n < 22; ++n)
            text += "x\n";
        for (int i = 0; i < points; ++i)
            text += "0 " + std::to_string(2000 + i) + "\n";
    }
    return text;
}

TEST(ScientaASCII, NusSpectrumAndFlux)
{
    for (const bool flux : {true, false}) {
        SCOPED_TRACE(flux);
        qxtest::CTempDir dir;
        dir.Write("s1.nus", Nus(flux, 6));
        std::string path = dir.Path("s1.nus");
        CScientaASCII reader(ShownReporter());
        ASSERT_EQ(reader.ConvertNus(path), 1);
        // `path` now names the VAMAS file, as ConvertNus replaces it just as ConvertRhw does.
        const auto owner = ScientaASCIIReadBack(path);
        CVamasFile& file = *owner;
        ASSERT_EQ(file.GetNumberOfBlocks(), 2);
        const CVamasBlock& s = *file.GetBlock(0);
        const CVamasBlock& f = *file.GetBlock(1);
        EXPECT_EQ(s.m_block_identifier, "Ident");
        EXPECT_EQ(s.m_species_label, "Cu 2p");
        EXPECT_EQ(f.m_transition_label, "Flux");
        // The flux layout also decides the scale. With a "Flux" line the abscissa is kinetic
        // energy and starts at 900 - 100 = 800; without it the abscissa is photon energy and
        // starts at 900.
        EXPECT_EQ(s.GetAbscissaLabel(), flux ? "Kinetic Energy" : "Photon Energy");
        EXPECT_EQ(s.GetTechnique(), flux ? kTechniqueXPS : kTechniqueAESDir);
        EXPECT_NEAR(s.GetAbscissaStart(), flux ? 800.0 : 900.0, 1e-9);
        EXPECT_NEAR(s.GetAbscissaIncrement(), 0.1, 1e-9);
        EXPECT_EQ(ScientaASCIIValues(s), (std::vector<double>{5, 10, 15, 20, 25, 30}));
        const double base = flux ? 1000 : 2000;
        EXPECT_EQ(ScientaASCIIValues(f), (std::vector<double>{base, base + 1, base + 2, base + 3, base + 4, base + 5}));
    }
    // A spectrum that runs to the end of the file fails.
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    std::string text = Nus(true, 3);
    dir.Write("cut.nus", text.substr(0, text.find("end of spectrum")));
    std::string path = dir.Path("cut.nus");
    CScientaASCII reader(ShownReporter());
    EXPECT_EQ(reader.ConvertNus(path), 0);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"cut.nus: line 19: the spectrum runs to the end of the file: no line ends "
                                       "it before the flux values"});
}

TEST(VendorText, LineNumberFollowsTheReadsAndStartsAgainWithNewText)
{
    CVendorText in;
    // The third line is empty and the fourth holds a character and two numbers, so reads that end
    // inside a line can be told from reads that finish one.
    in.SetText("a\nb\n\nc 1 2\n");
    std::string line;
    char c = 0;
    double value = 0.0;
    EXPECT_EQ(in.LineNumber(), 1);
    ASSERT_TRUE(in.Line(line) && in.Line(line));
    EXPECT_EQ(in.LineNumber(), 3);
    // Asking again gives the same number: the query does not move the reading position.
    EXPECT_EQ(in.LineNumber(), 3);
    ASSERT_TRUE(in.Line(line) && in.Char(c) && in.Number(value));
    EXPECT_EQ(in.LineNumber(), 4);
    // After the second number only the line end is left. Line consumes it, and that moves the
    // count to 5.
    ASSERT_TRUE(in.Number(value) && in.Line(line));
    EXPECT_EQ(in.LineNumber(), 5);
    in.SetText("x\ny\n");
    EXPECT_EQ(in.LineNumber(), 1);
    ASSERT_TRUE(in.Line(line));
    EXPECT_EQ(in.LineNumber(), 2);
}

}  // namespace

namespace {

// The text fuzz target's seeds read without a fault.
TEST(VendorText, FuzzSeeds)
{
    qx::CHeadlessDesktopScope desktop;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QUORXPS_SOURCE_DIR) / "fuzz" / "seeds" / "VendorText")) {
        // Binary mode hands the bytes over unchanged, so line ends in the seeds reach the parser
        // as they are stored.
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra brackets around the first iterator keep this from being parsed as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        CVendorText in;
        in.SetText(text);
        CVamasBlock block;
        // The result is not checked, since a seed may be refused; what counts is that the parser
        // returns.
        CScientaASCII(ShownReporter()).ParseRhw(in, block);
        // ParseRhw has moved the reading position, so the text is set again to let ParseNus start
        // at the beginning.
        in.SetText(text);
        CVamasBlock spectrum, flux;
        CScientaASCII(ShownReporter()).ParseNus(in, spectrum, flux, false);
        ++files;
    }
    // Without this check an empty seed folder would let the test pass with nothing read.
    EXPECT_GT(files, 0);
}

}  // namespace
