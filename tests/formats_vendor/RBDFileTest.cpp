// RBD text exports (fixtures from tests/tools/make_vendor_fixtures.py):
// spectra per region and cycle, the kinds of record, dynamic SIMS tables,
// folder conversions, clipboard text and damaged exports.
#include "formats/vendor/RBDFile.h"

#include "VendorFixtures.h"
#include "formats/vendor/VendorText.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TestPaths.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

namespace {

using vendortest::Column;
using vendortest::Comments;


// Two regions over three cycles give six blocks, with the region changing fastest: even blocks
// hold "C 1s", odd ones "Wide", and b / 2 is the zero-based cycle. Block 3, for example, is
// "Wide[2]", with 4 points, etch time 0 and a last count of 2.
TEST(RBDFile, DepthProfileOfXpsSpectra)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    std::string path = vendortest::CopyFixture(dir, "rbd/xps.txt");
    // ConvertTxt takes its path by reference and puts the name of the written file into it, so the
    // same variable serves as input here and as the argument of ReadVamas below. A failed
    // conversion has to stop the test, since there is then nothing to read back.
    ASSERT_NE(CRBDFile(ShownReporter()).ConvertTxt(path), 0);
    EXPECT_EQ(path, dir.Path("xps.vms"));
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 6);
    // One etch time per cycle, indexed by b / 2. The first two cycles both stand at 0, so a reader
    // that simply counted up from the cycle number would not pass.
    const double etch[] = {0, 0, 30};
    for (int b = 0; b < 6; ++b) {
        SCOPED_TRACE(b);
        const CVamasBlock& block = *file->GetBlock(b);
        const int cycle = b / 2 + 1;
        EXPECT_EQ(block.m_technique, kTechniqueXPS);
        EXPECT_EQ(block.m_analysis_source_label, "Al");
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), etch[b / 2]);
        EXPECT_EQ(block.m_block_identifier, (b % 2 ? "Wide[" : "C 1s[") + std::to_string(cycle) + "]");
        EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.1);
        EXPECT_EQ(block.GetNumberOfScans(), 2);
        EXPECT_DOUBLE_EQ(block.GetAbscissaStart(), b % 2 ? 100.0 : 486.6);
        EXPECT_DOUBLE_EQ(block.GetAbscissaIncrement(), 0.5);
        EXPECT_EQ(block.GetNumberOfCorrespondingVariables(), 2);
        // The parentheses matter: this is a vector of 4 or 3 elements, all 1.0. With braces it
        // would be a list of two values. The length therefore checks the number of points as well
        // as the second variable.
        EXPECT_EQ(Column(block, 1), std::vector<double>(b % 2 ? 4 : 3, 1.0));
        EXPECT_EQ(Column(block, 0).back(), b % 2 ? cycle : 12.0);
        EXPECT_EQ(block.m_sample_identifier, "Wafer 7");
    }
    labtest::ExpectXyconvAgrees(path, *file);
}

// The four records differ in technique, and the reader has to derive source label, source energy
// and number of variables from that. The XPS block has a second variable beside its counts, while
// the two Auger blocks and the SIMS block have one. Direct and differentiated Auger spectra are
// told apart on this path; ClipboardText expects the same third record to stay a direct one.
TEST(RBDFile, KindsOfRecord)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    std::string path = vendortest::CopyFixture(dir, "rbd/kinds.txt");
    ASSERT_NE(CRBDFile(ShownReporter()).ConvertTxt(path), 0);
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    const struct {
        int technique;
        const char* source;
        double energy;
        int variables;
        double start;
    } expected[] = {{kTechniqueXPS, "Al", 1253.6, 2, 10},
                    {kTechniqueAESDir, "Electron Gun", 3000, 1, 700},
                    {kTechniqueAESDiff, "Electron Gun", 3000, 1, 700},
                    {kTechniqueSIMS, "Ion Gun", 0, 1, 27}};
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(block.m_technique, expected[b].technique);
        EXPECT_EQ(block.m_analysis_source_label, expected[b].source);
        EXPECT_DOUBLE_EQ(block.m_source_energy, expected[b].energy);
        EXPECT_EQ(block.GetNumberOfCorrespondingVariables(), expected[b].variables);
        EXPECT_DOUBLE_EQ(block.GetAbscissaStart(), expected[b].start);
        EXPECT_EQ(block.m_sample_identifier, "Steel");
    }
    EXPECT_EQ(file->GetBlock(3)->m_abscissa_label, "Mass");
    EXPECT_EQ(Comments(*file->GetBlock(3)).front(), "positive ions");
    labtest::ExpectXyconvAgrees(path, *file);
}

// The same short export is read twice, first in memory and then through a written file, because
// the empty positions look different on the two ways: no points in the parsed blocks, one zero
// value in the file.
TEST(RBDFile, ShortAndDamagedExports)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    // Two of four positions filled (one record lies outside).
    CVendorText in;
    in.SetText(labtest::Bytes(vendortest::Fixture("rbd/short.txt")));
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    // The return value counts the records that were placed, not the blocks. Here it is 2 while the
    // vector has 4 elements, so a caller cannot use one for the other. Positions 0 and 3 are
    // filled, and 1 and 2 stay as gaps that keep the later record at its own index.
    EXPECT_EQ(CRBDFile(ShownReporter()).ParseTxtExport(in, header, blocks), 2);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].m_species_label, "O 1s");
    EXPECT_EQ(blocks[1].GetPointsPerOrdinate(), 0);
    EXPECT_EQ(blocks[3].m_species_label, "N 1s");
    // Converted, the empty positions are default blocks of one zero value.
    std::string path = vendortest::CopyFixture(dir, "rbd/short.txt");
    ASSERT_NE(CRBDFile(ShownReporter()).ConvertTxt(path), 0);
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    EXPECT_EQ(Column(*file->GetBlock(0), 0), (std::vector<double>{2, 3}));
    for (int b : {1, 2}) {
        EXPECT_EQ(Column(*file->GetBlock(b), 0), std::vector<double>{0.0}) << b;
        // The label is compared with that of a freshly built block rather than with a literal, so
        // the check follows whatever default CVamasBlock has.
        EXPECT_EQ(file->GetBlock(b)->m_species_label, CVamasBlock().m_species_label) << b;
    }
    EXPECT_EQ(Column(*file->GetBlock(3), 0), (std::vector<double>{6, 7}));
    labtest::ExpectXyconvAgrees(path, *file);
    for (const char* name : {"rbd/notrbd.txt", "rbd/badsize.txt"}) {
        SCOPED_TRACE(name);
        std::string bad = vendortest::CopyFixture(dir, name);
        EXPECT_EQ(CRBDFile(ShownReporter()).ConvertTxt(bad), 0);
        // CopyFixture has just put the export into the folder, so this would fail if bad still
        // named it. The path is thus changed even when the conversion returns 0, and no file may
        // exist under the new name. ConvertMrs of the SSI reader differs: its tests expect the
        // path to be unchanged after a failure.
        EXPECT_FALSE(std::filesystem::exists(bad));
    }
}

// A dynamic table becomes one block per species, with the cycles as points along the abscissa,
// instead of one block per region and cycle. Nine corresponding variables carry the counts and the
// times that belong to each point.
TEST(RBDFile, DynamicSimsCycles)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    std::string path = vendortest::CopyFixture(dir, "rbd/dynamic.txt");
    ASSERT_NE(CRBDFile(ShownReporter()).ConvertTxt(path), 0);
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    const struct {
        const char* name;
        // The etch times are running totals across species and cycles. Si takes 9.75 and Mass 2
        // takes 10.25 of each cycle, so the totals run 9.75, then 9.75 + 10.25 = 20, then 29.75,
        // then 40. Si gets the first and third of these, Mass 2 the second and fourth.
        std::vector<double> counts, etch, cycle_etch, collection;
    } expected[] = {{"Si", {100, 110}, {9.75, 29.75}, {9.75, 9.75}, {0.5, 0.5}},
                    {"Mass 2", {200, 210}, {20, 40}, {10.25, 10.25}, {1, 1}}};
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(block.m_species_label, expected[b].name);
        EXPECT_EQ(block.m_technique, kTechniqueSIMS);
        // Variables up to index 8 are fetched below, so a block with fewer must end the test here.
        ASSERT_EQ(block.GetNumberOfCorrespondingVariables(), 9);
        EXPECT_EQ(Column(block, 0), (std::vector<double>{0, 1}));
        EXPECT_EQ(Column(block, 1), expected[b].counts);
        const auto etch = Column(block, 2), cycle_etch = Column(block, 4), collection = Column(block, 8);
        for (int j = 0; j < 2; ++j) {
            EXPECT_DOUBLE_EQ(etch[j], expected[b].etch[j]);
            EXPECT_DOUBLE_EQ(cycle_etch[j], expected[b].cycle_etch[j]);
            EXPECT_DOUBLE_EQ(collection[j], expected[b].collection[j]);
        }
    }
    std::vector<std::string> comments;
    file->GetExperiment().GetCommentLines(comments);
    // The size is checked before the resize because resize would also lengthen a shorter list with
    // empty strings. Cutting to three leaves any further comment lines of the experiment out of
    // the comparison.
    ASSERT_GE(comments.size(), 3u);
    comments.resize(3);
    EXPECT_EQ(comments, (std::vector<std::string>{"Conversion string = " + dir.Path("dynamic.txt"), "Profile 3", "Wafer 9"}));
    // A number that does not read: the blocks made so far are written, and
    // the message says where the table stopped.
    std::string bad = vendortest::CopyFixture(dir, "rbd/dynamic_badnumber.txt");
    EXPECT_NE(CRBDFile(ShownReporter()).ConvertTxt(bad), 0);
    // The desktop has not been cleared since the first conversion, so exactly one message also
    // means that the intact table raised none. The return value is not 0 although a message was
    // shown: a caller that looks at the result alone does not learn that the table is incomplete.
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"dynamic_badnumber.txt: line 13: a number of the dynamic SIMS "
                                                            "table does not read; the table is written as far as it was read"});
}

// Small tables are built in memory to try the column header and the region count separately. The
// header has to begin with "Cycle" and a tab, so "Cycles" and a leading blank are both refused.
// The counts 0 and 1001 are refused although their header is good.
TEST(RBDFile, HeaderColumnsAndRegionCounts)
{
    const struct {
        const char* columns;
        int regions;
        int result;
        const char* last;
    } cases[] = {{"Cycle\tSi\tO\tC", 3, 1, "Mass 3"}, {"Cycle\tSi\tO\tC\t", 3, 1, "C"},
                 {"Cycles\tSi\t", 1, 0, ""},      {" Cycle\tSi\t", 1, 0, ""},
                 {"Cycle\tSi\t", 0, 0, ""},       {"Cycle\tSi\t", 1001, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        std::string text = std::string("title\n") + c.columns + "\n";
        // The row gets at most five columns, and the loop below at most five sections, so the case
        // with 1001 regions stays a short text. For 3 regions the row reads "1 1 1 0". The refused
        // counts have to fail on the number passed to the reader.
        for (int r = 0; r < c.regions && r < 5; ++r) {
            text += "1 ";
        }
        text += "0\n";
        for (int r = 0; r < c.regions && r < 5; ++r)
            text += std::string(r > 0 ? "x\n" : "") + "Time Per Step 100; Sweeps 1\nx\n1 2\n";
        CVendorText in;
        in.SetText(text);
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        EXPECT_EQ(CRBDFile(ShownReporter()).ReadDynamicSIMSCycles(in, header, blocks, 1, c.regions), c.result);
        // A refused table may leave no block behind, and back() on an empty vector is undefined,
        // so the label is looked at after a success alone.
        if (c.result == 1) {
            EXPECT_EQ(blocks.back().m_species_label, c.last);
        }
    }
    // NextTabField cuts one field off the front of the string it is given. From "\tA  \tB" it
    // returns the empty field before the first tab, then "A" without its trailing blanks. For "B",
    // which no tab ends, it returns an empty string and leaves the text in place. This agrees with
    // the "Mass 3" case above.
    std::string line = "\tA  \tB";
    EXPECT_EQ(CRBDFile::NextTabField(line), "");
    EXPECT_EQ(CRBDFile::NextTabField(line), "A");
    EXPECT_EQ(CRBDFile::NextTabField(line), "");
    EXPECT_EQ(line, "B");
}

// A ".rbd" file is converted by reading the ".txt" exports in its folder into one output file. The
// blocks follow the exports, and the row labels record which were read.
TEST(RBDFile, FolderConversion)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    // b.txt is copied before A.txt, yet the labels below must list A.txt first, so the result may
    // not depend on the order in which the files were created.
    for (const char* name : {"run.rbd", "b.txt", "A.txt", ".hidden.txt"})
        vendortest::CopyFixture(dir, std::string("rbd/folder/") + name);
    std::string path = dir.Path("run.rbd");
    ASSERT_NE(CRBDFile(ShownReporter()).ConvertRbd(path), 0);
    EXPECT_EQ(path, dir.Path("run.vms"));
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    EXPECT_EQ(file->GetBlock(0)->m_block_identifier, "C 1s[1]");
    EXPECT_EQ(file->GetBlock(1)->m_block_identifier, "C 1s[2]");
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetExperimentalVariableValueAt(0), 0.0);
    EXPECT_EQ(file->GetBlock(2)->m_species_label, "O 1s");
    // One row label per export read, its path in lower case; none for the hidden file.
    std::vector<std::string> labels;
    for (int i = 0; i < file->GetNumberOfRowLabels(); ++i)
        labels.push_back(file->GetRowLabel(i));
    EXPECT_EQ(labels, (std::vector<std::string>{qx::ToLower(dir.Path("A.txt")), qx::ToLower(dir.Path("b.txt"))}));
    labtest::ExpectXyconvAgrees(path, *file);

    // Two blank lines after the last record fail; so does a folder without
    // exports. Each names the export and the line, or what is missing.
    qxtest::CTempDir bad;
    vendortest::CopyFixture(bad, "rbd/badfolder/run.rbd");
    vendortest::CopyFixture(bad, "rbd/badfolder/a.txt");
    std::string bad_path = bad.Path("run.rbd");
    // Messages() is compared as a whole list, so whatever earlier conversions reported has to be
    // dropped first. The same holds for the second Clear below.
    desktop->Clear();
    EXPECT_EQ(CRBDFile(ShownReporter()).ConvertRbd(bad_path), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"run.rbd: a.txt: line 5: a record line (\"Element\") "
                                                            "belongs here: one line, and one only, ends the data before it"});
    qxtest::CTempDir empty;
    vendortest::CopyFixture(empty, "rbd/badfolder/run.rbd");
    std::string empty_path = empty.Path("run.rbd");
    desktop->Clear();
    EXPECT_EQ(CRBDFile(ShownReporter()).ConvertRbd(empty_path), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"run.rbd: no export (\".txt\") beside it holds a record"});
}

// Clipboard text is all or nothing and returns 1 for success, not a number of records. The file
// path is more lenient: ConvertTxt accepts both the short export and the table with the bad number
// and writes what it could read, while here the same two texts give 0 and no blocks.
TEST(RBDFile, ClipboardText)
{
    const std::string text = labtest::Bytes(vendortest::Fixture("rbd/kinds.txt"));
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    CRBDFile reader(ShownReporter());
    EXPECT_EQ(reader.ConvertClipboard(text.c_str(), " ", header, blocks), 1);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[2].m_technique, kTechniqueAESDir);  // no differentiated test
    // Fewer records than positions: nothing.
    const std::string shorter = labtest::Bytes(vendortest::Fixture("rbd/short.txt"));
    // One header and one block vector serve all three failing calls, so the last check also covers
    // what the calls before it might have left in the vector.
    CVamasExp h2;
    std::vector<CVamasBlock> b2;
    EXPECT_EQ(CRBDFile(ShownReporter()).ConvertClipboard(shorter.c_str(), "Mg", h2, b2), 0);
    EXPECT_TRUE(b2.empty());
    EXPECT_EQ(CRBDFile(ShownReporter()).ConvertClipboard(nullptr, "", h2, b2), 0);
    const std::string table = labtest::Bytes(vendortest::Fixture("rbd/dynamic_badnumber.txt"));
    EXPECT_EQ(CRBDFile(ShownReporter()).ConvertClipboard(table.c_str(), "", h2, b2), 0);
    EXPECT_TRUE(b2.empty());
}

// Options after the file name, the record line's photon energy and anode,
// the two forms of the sputter-time header, and the bound on counts.
TEST(RBDFile, OptionsHeadersAndRecordSources)
{
    const std::string record = "Element C 1s ; Region 1 of 1 ; Depth Cycle 1 of 1 ; Time Per Step 100; Sweeps 1 ; XPS ;";
    // The interval and total columns fit these sums. "Continuous 100" over 5 cycles is 100 / (5 -
    // 1) = 25 per interval, with the total kept at 100. "Interval 30" with 5 cycles and 2 regions
    // totals 30 * 5 * 2 = 300. A single cycle keeps the whole time, 40, as its interval, where the
    // first formula would divide by zero. Without a sputter time both are 0.
    const struct {
        const char* what;
        std::string options, header, photon;
        const char* anode;
        double energy, interval, total;
    } cases[] = {
        {"defaults", "", "Depth Cycles 5 ; Regions 2 ; SputterTime Continuous 100 ; ", "", "Al", 1486.6, 25, 100},
        {"-anode mg", " -anode mg", "Depth Cycles 5 ; Regions 2 ; SputterTime Interval 30 ; ", "", "Mg", 1253.6, 30, 300},
        {"-anode Al", " -anode Al -energy KE", "Depth Cycles 1 ; Regions 1 ; SputterTime Continuous 40 ; ", "", "Al",
         1486.6, 40, 40},
        // The record's photon energy without an anode text: "Al", after any option.
        {"photon energy", " -anode Mg", "Cycles 1 ; Regions 1 ; ", " Photon Energy 1253.6 ;", "Al", 1253.6, 0, 0},
        {"photon energy and anode", "", "Cycles 1 ; Regions 1 ; ", " Photon Energy 21.2 ; Anode He I ;", "He I", 21.2,
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        dir.Write("run.txt", c.header + "\n" + record + c.photon + "\n1000\t5\n999.5\t6\n\n");
        // Options travel in the same string as the file name. ConvertTxt has to split them off
        // before opening the file, and the path it hands back must be the output name without
        // them. The full string survives in the first experiment comment, which is checked at the
        // end of the loop.
        std::string path = dir.Path("run.txt") + c.options;
        // The reader is a named object here because the anode, photon energy and sputter times are
        // asked of it after the conversion; a temporary would be gone by then.
        CRBDFile reader(ShownReporter());
        ASSERT_NE(reader.ConvertTxt(path), 0);
        EXPECT_EQ(path, dir.Path("run.vms"));
        EXPECT_EQ(reader.GetAnodeName(), c.anode);
        EXPECT_DOUBLE_EQ(reader.GetPhotonEnergyValue(), c.energy);
        EXPECT_DOUBLE_EQ(reader.GetSputterInterval(), c.interval);
        EXPECT_DOUBLE_EQ(reader.GetTotalSputterTime(), c.total);
        const auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        const CVamasBlock& block = *file->GetBlock(0);
        EXPECT_EQ(block.m_analysis_source_label, c.anode);
        EXPECT_DOUBLE_EQ(block.m_source_energy, c.energy);
        // The first row of data is at 1000, and the start is the photon energy less that value:
        // 1486.6 - 1000 = 486.6 for Al and 21.2 - 1000 = -978.8 for He I. The case with "-energy
        // KE" expects the same rule, so that option does not change the abscissa here.
        EXPECT_DOUBLE_EQ(block.GetAbscissaStart(), c.energy - 1000);
        std::vector<std::string> comments;
        file->GetExperiment().GetCommentLines(comments);
        ASSERT_FALSE(comments.empty());
        EXPECT_EQ(comments.front(), "Conversion string = " + dir.Path("run.txt") + c.options);
    }
    // A record keeps at most 65,536 counts.
    std::string text = "Element Fe ; Region 1 of 1 ; Depth Cycle 1 of 1 ; Time Per Step 1; Sweeps 1 ; SIMS ;\n+\n";
    // Ten rows more than a block keeps. The reader has to stop storing at the bound and still
    // deliver the record, so the block ends up with exactly kMaxCounts points.
    for (int i = 0; i < CRBDFile::kMaxCounts + 10; ++i)
        text += std::to_string(i) + " 1\n";
    CVendorText in;
    in.SetText(text);
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    CRBDFile(ShownReporter()).ParseTxtExport(in, header, blocks);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].GetPointsPerOrdinate(), CRBDFile::kMaxCounts);
    EXPECT_EQ(blocks[0].GetAbscissaLabel(), "Mass");
}

// What a written export lacks is told with it: spectra its record lines
// announce that are not in it, a record that does not read, a line too long,
// counts beyond what a block keeps.
TEST(RBDFile, ExportsReadShortAreTold)
{
    const auto record = [](int region, const std::string& data) {
        return "Element C 1s ; Region " + std::to_string(region) +
               " of 2 ; Depth Cycle 1 of 1 ; Time Per Step 100; Sweeps 1 ; XPS ;\n" + data + "\n\n";
    };
    // The two rows here and the kMaxCounts rows of the loop make two counts too many. The note for
    // this case speaks of the counts alone, so the reader must pass over the surplus rows and
    // still find the second record behind them.
    std::string many = "1000 1\n999.5 2\n";
    for (int i = 0; i < CRBDFile::kMaxCounts; ++i)
        many += "999 3\n";
    const struct {
        const char* what;
        std::string text;
        std::string note;
    } cases[] = {
        {"a spectrum not in it", record(1, "1000 1\n999.5 2"),
         "run.txt: 1 of the 2 spectra its record lines announce are not in it: their blocks hold one value 0"},
        {"a record that does not read", record(1, "1000 1\n999.5 2") + record(2, "x y\n1 2"),
         "run.txt: line 6: a record does not read there, and the export is not read on; 1 of the 2 spectra its "
         "record lines announce are not in it: their blocks hold one value 0"},
        {"a line too long", record(1, "1000 1\n999.5 2\n999 " + std::string(2048, '3')) + record(2, "1 2\n2 3"),
         "run.txt: line 4 is longer than 2047 characters: the rest of the export is not read; 1 of the 2 spectra its "
         "record lines announce are not in it: their blocks hold one value 0"},
        {"more counts than a block keeps", record(1, many) + record(2, "1 2\n2 3"),
         "run.txt: a record holds more than " + std::to_string(CRBDFile::kMaxCounts) +
             " counts: those after them were not converted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        dir.Write("run.txt", c.text);
        std::string path = dir.Path("run.txt");
        ASSERT_NE(CRBDFile(ShownReporter()).ConvertTxt(path), 0);
        const auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetNumberOfBlocks(), 2);
        // Several findings are joined with "; " into one message per conversion, so the list has a
        // single element even where two things went wrong.
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.note});
    }
}

// A folder file's records: exactly one line without two numbers between
// the data of one record and the next record line.
TEST(RBDFile, FolderRecordsNeedOneLineBetween)
{
    const std::string record = "Element C 1s ; Region 1 of 1 ; Depth Cycle 1 of 1 ; Time Per Step 100; Sweeps 1 ; AES ;\n"
                               "100 1\n101 2\n";
    const struct {
        const char* between;
        std::vector<int> results;
    } cases[] = {{"", {1, 0}}, {"\n", {1, 1, 2}}, {"\n\n", {1, 0}}, {"end of data\n", {1, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        CVendorText in;
        in.SetText(record + c.between + record + "\n");
        CRBDFile reader(ShownReporter());
        CVamasExp header;
        std::vector<int> results;
        // Four calls are more than the longest expected sequence of three, so a reader that kept
        // returning 1 would show up as a wrong list instead of an endless loop.
        for (int call = 0; call < 4; ++call) {
            CVamasBlock block;
            results.push_back(reader.ReadRecord(in, header, block));
            if (results.back() != 1)
                break;
            EXPECT_EQ(Column(block, 0), (std::vector<double>{1, 2}));
        }
        EXPECT_EQ(results, c.results);
    }
}

// The seeds are read straight from the source tree and must be accepted as clipboard text. They
// include a dynamic SIMS table, so ConvertClipboard has to recognise that layout beside the one
// with record lines.
TEST(RBDFile, FuzzSeedsRead)
{
    qx::CHeadlessDesktopScope desktop;
    for (const char* name : {"rbd_xps.txt", "rbd_kinds.txt", "rbd_dynamic.txt"}) {
        const std::string text = labtest::Bytes(std::string(QUORXPS_SOURCE_DIR) + "/fuzz/seeds/VendorText/" + name);
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        EXPECT_EQ(CRBDFile(ShownReporter()).ConvertClipboard(text.c_str(), "", header, blocks), 1) << name;
    }
}

}  // namespace
