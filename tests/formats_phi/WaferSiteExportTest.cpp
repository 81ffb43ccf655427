// Wafer-site export of MultiPak folders: the four table modes, the order of
// the sub-folders, and nothing written outside the chosen folder.
#include "formats/phi/PHIBinaryFile.h"

#include "formats_phi/MultiPakFixture.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "vamas/ConversionOutputs.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using phitest::Build;
using phitest::Entry;
using phitest::Region;

// Builds small MultiPak folders, exports them through ConvertOpDirectory and checks the CSV
// tables, line ends included. The place of the .op file tells which folder is exported, while the
// number passed with it picks the table mode. Mode 1 writes a table per site, modes 2 and 4 one
// per sub-folder, and mode 3 a single one that joins the sub-folders. Spectra are first converted
// to VAMAS files, and the tables are filled from those. Where a test looks at the reason of a
// failure, a CConversionOutputs made before the export collects it.
std::string WaferSiteExportContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One site: a C1s region of two points, 50 and 60 counts per 0.1 s.
std::string Site(double x, double first_energy = 290)
{
    // The x value sets both the stage position and the number in the acquisition name: 3 gives
    // site3, which mode 1 prints as the site's label. The data are rates already, 50 counts in 0.1
    // s being 500, so 500 comes out unchanged in the cps column.
    return Build({"SOFH", "Technique: XPS", "XraySource: Al 1486.6", "StagePosition: " + std::to_string(x) + " 2 0 0 0",
                  "AcqFilename: C:\\acq\\site" + std::to_string(static_cast<int>(x)) + ".pdt", "NoSpectralReg: 1",
                  Region("C1s", 2, -1, first_energy, first_energy - 1, 0.1, 20)},
                 {Entry{1, 1, 2, 1, 1, "f8", {500, 600}}});
}

// The folder tree that the first two tests share: two ordinary sub-folders and, beside them,
// things the export has to pass over. The x values of the sites all differ, so a position in a
// table tells which file its column came from. The second temporary folder lies apart from the
// first, so the link leads out of the exported tree.
struct Wafer {
    qxtest::CTempDir dir;
    qxtest::CTempDir outside;
    std::string op;

    Wafer()
    {
        // The folder "empty" gets no spectrum: modes 2 and 3 return true in spite of it, while
        // mode 4 stops there.
        for (const char* folder : {"lot/W2", "lot/W10", "lot/.hidden", "lot/empty"})
            fs::create_directories(dir.Path(folder));
        dir.Write("lot/W2/a.spe", Site(1));
        dir.Write("lot/W2/b.spe", Site(3));
        dir.Write("lot/W10/a.spe", Site(5));
        dir.Write("lot/.hidden/a.spe", Site(7));
        dir.Write("lot/W2/.h.spe", Site(9));
        fs::create_directories(outside.Path("far"));
        outside.Write("far/x.spe", Site(11));
        // The target holds a complete spectrum, so following the link would leave an x.vms there
        // for the test to find.
        fs::create_directory_symlink(outside.Path("far"), dir.Path("lot/link"));
        // Lying in lot makes the sub-folders of lot the ones exported. The tests pass this one
        // path with modes 1 to 4, so its extension does not decide the mode.
        op = dir.Write("lot/choose.op2", "");
    }
};

TEST(WaferSiteExport, FolderTablesInTextOrder)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    Wafer w;
    CPHIBinaryFile phi(ShownReporter());
    ASSERT_TRUE(phi.ConvertOpDirectory(w.op, 2));
    EXPECT_EQ(WaferSiteExportContents(w.dir.Path("lot/W2.csv")),
              "Filename: W2.csv,\r\n\r\n"
              ",Site#,a,,b,,\r\n"
              ",Positon[mm],\"1,2\",Positon[mm],\"3,2\",\r\n"
              "Species,BE[eV],int[cps],BE[eV],int[cps],\r\n"
              "C1s,290,500,290,500,\r\n"
              "C1s,289,600,289,600,\r\n"
              "\r\n");
    EXPECT_TRUE(fs::exists(w.dir.Path("lot/W10.csv")));
    EXPECT_FALSE(fs::exists(w.dir.Path("lot/.hidden.csv")));
    EXPECT_FALSE(fs::exists(w.dir.Path("lot/.hidden/a.vms")));
    EXPECT_FALSE(fs::exists(w.dir.Path("lot/W2/.h.vms")));
    // The linked folder is not followed: nothing is converted or written there.
    EXPECT_FALSE(fs::exists(w.outside.Path("far/x.vms")));
    EXPECT_FALSE(fs::exists(w.dir.Path("lot/link.csv")));

    ASSERT_TRUE(phi.ConvertOpDirectory(w.op, 3));
    const std::string combined = WaferSiteExportContents(w.dir.Path("lot/lot.csv"));
    // A search with rfind from position 0 matches at the very start or not at all. W10 comes
    // before W2 because names are ordered as text, with '1' before '2'.
    EXPECT_EQ(combined.rfind("Filename: lot.csv\r\n\r\nFilename: W10.csv,\r\n", 0), 0u);
    EXPECT_NE(combined.find("Filename: W2.csv,"), std::string::npos);
}

TEST(WaferSiteExport, SiteTablesAndMergedTables)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    Wafer w;
    CPHIBinaryFile phi(ShownReporter());
    ASSERT_TRUE(phi.ConvertOpDirectory(w.op, 1));
    // The label site3 comes from the acquisition name, not from b.spe. The species has a blank
    // after it, where modes 2 and 3 print it without one.
    EXPECT_EQ(WaferSiteExportContents(w.dir.Path("lot/W2/b.csv")),
              "Filename: W2/b.csv,\r\n\r\n,Site#,site3,,\r\n,Positon[mm],\"3,2\",\r\nSpecies,BE[eV],int[cps],\r\n"
              "C1s ,290,500,\r\nC1s ,289,600,\r\n\r\n");
    // Mode 4 fails at the sub-folder without spectrum files ("empty", after W10 and W2 in text order),
    // keeping the tables written before it, and says why.
    {
        CConversionOutputs conversion(w.op);
        // Capitals sort before small letters, so W10 and W2 are done by the time "empty" is
        // reached.
        EXPECT_FALSE(phi.ConvertOpDirectory(w.op, 4));
        EXPECT_EQ(conversion.GetReason(), "the sub-folder empty holds no MultiPak spectrum (\".spe\") file that converts");
    }
    EXPECT_EQ(WaferSiteExportContents(w.dir.Path("lot/W2.csv")),
              "Filename: W2.csv,\r\n\r\n"
              ",Site#,a,,b,,\r\n"
              ",Positon[mm],\"1,2\",Positon[mm],\"3,2\",\r\n"
              "Species,BE[eV],int[cps],BE[eV],int[cps],\r\n"
              "C1s ,290,500,290,500,\r\n"
              "C1s ,289,600,289,600,\r\n"
              "\r\n");
    // Regions that differ between sites stop mode 4.
    fs::remove_all(w.dir.Path("lot/empty"));
    // A shift of 0.01 eV in the energies is enough to count as a difference. The message counts
    // regions from 1 and names c.vms, as the sites are compared in their converted form.
    w.dir.Write("lot/W2/c.spe", Site(4, 290.01));
    CConversionOutputs conversion(w.op);
    EXPECT_FALSE(phi.ConvertOpDirectory(w.op, 4));
    EXPECT_EQ(conversion.GetReason(), "W2/c.vms: its region 1 (C1s ) differs from that of the first site in its name, "
                                      "points, energies or source");
}

TEST(WaferSiteExport, EmptyParentFolder)
{
    CScopedSettings settings;
    qxtest::CTempDir dir;
    const std::string op = dir.Write("x.op3", "");
    CPHIBinaryFile phi(ShownReporter());
    EXPECT_TRUE(phi.ConvertOpDirectory(op, 3));
    // With no sub-folder to list, mode 3 still writes its heading line, under the name
    // all_file.csv.
    EXPECT_EQ(WaferSiteExportContents(dir.Path("all_file.csv")), "Filename: all_file.csv\r\n\r\n");
    // Mode 4 fails on a sub-folder without spectra, yet having no sub-folder at all is no failure.
    EXPECT_TRUE(phi.ConvertOpDirectory(op, 4));
}

}  // namespace

namespace {

// Two sites whose regions differ: C1s in both (2 and 3 points), O1s and an
// XRF block in the first only; the second has no stage position.
std::string SiteWithRegions(bool first)
{
    std::vector<std::string> header = {"SOFH", "Technique: XPS", "XraySource: Al 1486.6",
                                       "AcqFilename: C:\\acq\\s.pdt"};
    std::vector<Entry> entries;
    // Several numbers have to agree here: NoSpectralReg with the regions added, the second number
    // of an Entry with its region's place, and the third with how many values it holds. The
    // energies follow from the two ends and the point count: 290 to 288 in 3 points steps by 1 eV.
    if (first) {
        header.push_back("StagePosition: 1 2 0 0 0");
        header.push_back("NoSpectralReg: 3");
        header.push_back(Region("XRF", 1, -1, 100, 100, 0.1, 20));
        header.push_back(Region("C1s", 2, -1, 290, 289, 0.1, 20));
        header.push_back(Region("O1s", 1, -1, 530, 530, 0.1, 20));
        entries = {Entry{1, 1, 1, 1, 1, "f8", {1}}, Entry{1, 2, 2, 1, 1, "f8", {50, 60}},
                   Entry{1, 3, 1, 1, 1, "f8", {70}}};
    } else {
        header.push_back("NoSpectralReg: 1");
        header.push_back(Region("C1s", 3, -1, 290, 288, 0.1, 20));
        entries = {Entry{1, 1, 3, 1, 1, "f8", {5, 6, 7}}};
    }
    return Build(header, entries);
}

TEST(WaferSiteExport, MissingRegionsShortRegionsXrfBlocksAndTablesThatCannotBeWritten)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    fs::create_directories(dir.Path("lot/S"));
    dir.Write("lot/S/a.spe", SiteWithRegions(true));
    dir.Write("lot/S/b.spe", SiteWithRegions(false));
    const std::string op = dir.Write("lot/x.op2", "");
    CPHIBinaryFile phi(ShownReporter());
    ASSERT_TRUE(phi.ConvertOpDirectory(op, 2));
    // The C1s rows run as long as the longer site: a has 2 points and b has 3, so a's cells in the
    // third row are empty. O1s is absent from b, whose cells there stay empty too. The XRF block
    // gets no rows, and the missing stage position leaves empty quotes.
    EXPECT_EQ(WaferSiteExportContents(dir.Path("lot/S.csv")),
              "Filename: S.csv,\r\n\r\n"
              ",Site#,a,,b,,\r\n"
              ",Positon[mm],\"1,2\",Positon[mm],\"\",\r\n"
              "Species,BE[eV],int[cps],BE[eV],int[cps],\r\n"
              "C1s,290,50,290,5,\r\n"
              "C1s,289,60,289,6,\r\n"
              "C1s,,,288,7,\r\n"
              "\r\n"
              "O1s,530,70,,,\r\n"
              "\r\n");
    // Mode 1 skips a block only when species and transition read "xrf"
    // together; with the setting off the transition is a blank.
    ASSERT_TRUE(phi.ConvertOpDirectory(op, 1));
    EXPECT_EQ(WaferSiteExportContents(dir.Path("lot/S/a.csv")).find("XRF"), std::string::npos);

    // A table that cannot be written fails the export and says why; the
    // other tables are still written.
    fs::create_directories(dir.Path("lot/T"));
    dir.Write("lot/T/a.spe", SiteWithRegions(true));
    // A folder takes the table's name so that the table cannot be written. The earlier table has
    // to go first, or the folder could not be made.
    fs::remove(dir.Path("lot/S.csv"));
    fs::create_directories(dir.Path("lot/S.csv"));
    {
        // The reason goes to the conversion that runs the export.
        CConversionOutputs conversion(op);
        EXPECT_FALSE(phi.ConvertOpDirectory(op, 2));
        EXPECT_NE(conversion.GetReason().find("S.csv"), std::string::npos) << conversion.GetReason();
    }
    // T sorts after S, so its table shows that the export went on past the failure.
    EXPECT_TRUE(fs::is_regular_file(dir.Path("lot/T.csv")));
}

TEST(WaferSiteExport, MergedTableWithoutHeadLinesWhenTheFirstBlockIsXrf)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    fs::create_directories(dir.Path("lot/S"));
    dir.Write("lot/S/a.spe", SiteWithRegions(true));
    // Mode 4 stops at regions that differ between sites, so both sites get the same ones here.
    dir.Write("lot/S/b.spe", SiteWithRegions(true));
    CPHIBinaryFile phi(ShownReporter());
    ASSERT_TRUE(phi.ConvertOpDirectory(dir.Write("lot/x.op4", ""), 4));
    // The first block is the skipped XRF one, and the site, position and species lines are missing
    // with it; the rows themselves are complete.
    EXPECT_EQ(WaferSiteExportContents(dir.Path("lot/S.csv")),
              "Filename: S.csv,\r\n\r\n"
              "C1s ,290,50,290,50,\r\n"
              "C1s ,289,60,289,60,\r\n"
              "\r\n"
              "O1s ,530,70,530,70,\r\n"
              "\r\n");
}

}  // namespace

namespace {

TEST(WaferSiteExport, TablesReadTheConvertedFileNotAnUnrelatedOneOfItsName)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    fs::create_directories(dir.Path("lot/S"));
    dir.Write("lot/S/a.spe", Site(1));
    // The user's own document beside the spectrum, from another site.
    {
        // A separate reader converts this file, so that the list checked in phi below holds just
        // the file of the export.
        CPHIBinaryFile other(ShownReporter());
        // With x at 8 and energies from 300, a table filled from this file would show "8,2" and
        // 300 in place of "1,2" and 290.
        std::string path = dir.Write("elsewhere.spe", Site(8, 300));
        ASSERT_EQ(other.ConvertMultiPak(path), 1);
        fs::copy_file(path, dir.Path("lot/S/a.vms"));
    }
    const std::string op = dir.Write("lot/x.op2", "");
    CConversionOutputs record(op);
    CPHIBinaryFile phi(ShownReporter());
    ASSERT_TRUE(phi.ConvertOpDirectory(op, 2));
    // The size has to be 1 before index 0 is used. As the name a.vms was taken, the export's own
    // file must carry another.
    ASSERT_EQ(phi.m_converted_files.size(), 1u);
    EXPECT_NE(phi.m_converted_files[0], dir.Path("lot/S/a.vms"));
    const std::string table = WaferSiteExportContents(dir.Path("lot/S.csv"));
    EXPECT_NE(table.find("\"1,2\""), std::string::npos) << table;
    EXPECT_NE(table.find("C1s,290,500,"), std::string::npos) << table;
}

}  // namespace

namespace {

// A site whose regions are C1s then O1s, and a second C1s when asked.
std::string SiteWithBadRegion(bool second_c1s)
{
    std::vector<std::string> header = {"SOFH", "Technique: XPS", "XraySource: Al 1486.6", "StagePosition: 1 2 0 0 0",
                                       "AcqFilename: C:\\acq\\s.pdt"};
    // The stated count has to match the regions that follow, 3 with the second C1s and 2 without.
    // The reader refuses a header that gives more regions than it defines, and the test would then
    // fail for another reason.
    header.push_back(second_c1s ? "NoSpectralReg: 3" : "NoSpectralReg: 2");
    header.push_back(Region("C1s", 2, -1, 290, 289, 0.1, 20));
    header.push_back(Region("O1s", 1, -1, 530, 530, 0.1, 20));
    std::vector<Entry> entries = {Entry{1, 1, 2, 1, 1, "f8", {50, 60}}, Entry{1, 2, 1, 1, 1, "f8", {70}}};
    if (second_c1s) {
        // This region differs from the first C1s in energy and length; the shared name is what
        // makes the lookup by species ambiguous.
        header.push_back(Region("C1s", 1, -1, 280, 280, 0.1, 20));
        entries.push_back(Entry{1, 3, 1, 1, 1, "f8", {80}});
    }
    return Build(header, entries);
}

TEST(WaferSiteExport, ATableThatCannotGoOnKeepsWhatItHolds)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    fs::create_directories(dir.Path("lot/S"));
    dir.Write("lot/S/a.spe", SiteWithBadRegion(false));
    dir.Write("lot/S/b.spe", SiteWithBadRegion(true));
    dir.Write("lot/S/c.spe", SiteWithBadRegion(false));
    CPHIBinaryFile phi(ShownReporter());
    // b holds C1s twice: the table ends at b's cell of the first C1s line.
    const std::string head = ",Site#,a,,b,,c,,\r\n"
                             ",Positon[mm],\"1,2\",Positon[mm],\"1,2\",Positon[mm],\"1,2\",\r\n"
                             "Species,BE[eV],int[cps],BE[eV],int[cps],BE[eV],int[cps],\r\n"
                             "C1s,290,50,";
    // The export still returns true. The head lines are written before the rows, so c has its
    // columns there although no value of it follows. In the first row a's cells 290 and 50 go out,
    // then b is found to hold two C1s regions and the text stops without a line end.
    ASSERT_TRUE(phi.ConvertOpDirectory(dir.Write("lot/x.op2", ""), 2));
    EXPECT_EQ(WaferSiteExportContents(dir.Path("lot/S.csv")), "Filename: S.csv,\r\n\r\n" + head);
    ASSERT_TRUE(phi.ConvertOpDirectory(dir.Write("lot/x.op3", ""), 3));
    // Mode 3 puts the same cut-off table behind its own heading line, and returns true as well.
    EXPECT_EQ(WaferSiteExportContents(dir.Path("lot/lot.csv")),
              "Filename: lot.csv\r\n\r\nFilename: S.csv,\r\n\r\n" + head);
}

}  // namespace
