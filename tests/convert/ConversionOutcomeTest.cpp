// What a conversion tells and where it writes: the reason of a failure
// (a reader's exception, a file of no known format, a file that ends
// early, a write that fails), the outputs named from the input's own file
// name in its folder, and an unrelated file of the output's name kept.
#include "shell/ConvertCommands.h"
#include "support/TestEnvironment.h"
#include "convert/ConvertDispatcher.h"

#include "ConvertFixtures.h"
#include "formats_avantage/AvantageFixtures.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DesktopServices.h"
#include "platform/RecordingReporter.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"
#include "support/ShownReporter.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Pairs()
{
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += std::to_string(i) + " " + std::to_string(i * i) + "\n";
    return text;
}

// A PHI ASCII region file of one C 1s region.
std::string PhiAscii()
{
    std::string text = "FileName = spot1\nComment = c\nAnalTech = XPS\nNoRegions = 1\nRegionName[ 1 ][ 1 ]\nC1s\n"
                       "RegionTable[ 14 ][ 1 ]\n";
    const double rows[14] = {1, 2, 3, 4, 5, 2, 0.1, 8, 300, 280, 11, 12, 0.1, 14};
    for (double v : rows)
        text += std::to_string(v) + "\n";
    return text + "Ignored[ 1 ][ 1 ]\n7\nCounts[ 3 ][ 1 ]\n1 x\n2 x\n3 x\n";
}

class ConversionOutcome : public ::testing::Test {
protected:
    ConversionOutcome() { qx::SetDesktop(&desktop); }
    ~ConversionOutcome() override { test::RestoreEnvironmentDesktop(); }

    CScopedSettings settings;
    qx::CHeadlessDesktop desktop;
    qxtest::CTempDir dir;
    CConvertDispatcher dispatcher;
};

TEST_F(ConversionOutcome, NothingAReaderThrowsEndsTheConversionUnreported)
{
    struct Thrown {};
    using Kind = qx::FileResultKind;
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::string says;
        Kind kind;
    };
    const Case cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "m.qua: there is not enough memory to convert it",
         Kind::kNoMemory},
        {"a standard exception", [] { throw std::runtime_error("bad record"); }, "m.qua: bad record",
         Kind::kReaderThrew},
        {"anything else", [] { throw Thrown(); }, "m.qua: the reader failed without a reason", Kind::kReaderThrew},
    };
    for (const Case& c : cases) {
        dispatcher.StandIn(readers::kPHIFile2Convert, [&](CReaderCall&) -> int {
            c.raise();
            return 1;
        });
        std::string path = dir.Write("m.qua", "x\n");
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok()) << c.name;
        EXPECT_EQ(result.reason, c.says) << c.name;
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(path, dir.Path("m.qua")) << c.name;
    }
}

TEST_F(ConversionOutcome, FailuresSayWhy)
{
    using Kind = qx::FileResultKind;
    struct Case {
        const char* name;
        std::string file;
        std::string content;
        std::string says;
        Kind kind = Kind::kReaderFailed;
    };
    const std::string jcamp = "##TITLE=t\n##JCAMP-DX=4.24\n##NPOINTS=4\n##XYDATA=(X++(Y..Y))\n1 2 3\n";
    const std::string long_name = std::string(250, 'n') + ".txt";
    const Case cases[] = {
        {"no reader takes it", "notes.xyz", "some words\n", "notes.xyz: it is not a format this program converts",
         Kind::kNotAFormat},
        {"a file without extension", "notes", "some words\n", "notes: it is not a format this program converts",
         Kind::kNotAFormat},
        {"an empty file", "empty.xy", "", "empty.xy: the file is empty", Kind::kEmptyFile},
        {"a few bytes that are no pair", "seven.dat", "1234567",
         "seven.dat: line 1: it is not two numbers (separated by white space or a comma), so no VAMAS file was "
         "written"},
        {"an empty file of a text format", "empty.dx", "", "empty.dx: the file is empty", Kind::kEmptyFile},
        {"a text format cut short", "cut.dx", jcamp, "cut.dx: the file ends inside its first data table"},
        {"an XML that is no Raman spectrum", "other.xml", "<?xml version=\"1.0\"?>\n<Root/>\n",
         "other.xml: it is an XML file without Raman spectrum data (<SpectrumData>), the only XML this program converts"},
        {"a SpecsLab Prodigy XML", "specs.xml",
         "<?xml version=\"1.0\"?>\n<any version=\"1.6\"><sequence type_id=\"IDL:specs.de/SurfaceAnalysis/RegionDataSeq:1.0\"/>"
         "</any>\n",
         "specs.xml: it is a SpecsLab Prodigy XML file, which this program does not convert; export its spectra from "
         "SpecsLab Prodigy as xy text (.xy) and convert that"},
        {"a describe text whose last count is 0", "min.des",
         "Object name = C 1s\nTechnique = XPS\n# ordinate values = 5\n# ordinate values = 0\n"
         "Kinetic Energy Intensity\n1 10\n2 20\n3 30\n4 40\n5 50\n",
         "min.des: line 5: the data have no points: the last \"# ordinate values\" count, on line 4, is 0"},
        // The output's name (the input's and ".vms") is longer than a name may be.
        {"a write that fails", long_name, Pairs(),
         long_name + ": its VAMAS file could not be written: cannot write " + dir.Path(long_name) +
             ".vms: File name too long",
         Kind::kOutputFailed},
    };
    for (const Case& c : cases) {
        desktop.Clear();
        std::string path = dir.Write(c.file, c.content);
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok()) << c.name;
        EXPECT_EQ(result.reason, c.says) << c.name;
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_TRUE(desktop.Messages().empty()) << c.name;
        fs::remove(path);
    }
    // A folder named like an input file is no input, whichever reader its
    // name would choose, and is not passed on to be opened.
    for (const char* name : {"folder.xy", "folder.jdx", "folder.txt", "folder.spe", "folder.vms"}) {
        desktop.Clear();
        fs::create_directory(dir.Path(name));
        std::string path = dir.Path(name);
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok()) << name;
        EXPECT_EQ(result.reason, std::string(name) + ": it is a folder, not a file") << name;
        EXPECT_EQ(result.kind, Kind::kFolder) << name;
        EXPECT_EQ(path, dir.Path(name)) << name;
        EXPECT_TRUE(desktop.Messages().empty()) << name;
    }
    // A file that is not there, where its reader gives no reason.
    dispatcher.StandIn(readers::kPHIFile2Convert, [](CReaderCall&) { return 0; });
    std::string missing = dir.Path("missing.qua");
    const qx::CFileResult unread = dispatcher.ConvertFile(missing, 0, 0, ShownReporter());
    EXPECT_EQ(unread.reason, "missing.qua: it cannot be opened or read");
    EXPECT_EQ(unread.kind, Kind::kUnreadable);
    // A file that stands for its folder tree needs a folder in its path.
    std::string tree = "x.dth";
    EXPECT_EQ(dispatcher.ConvertFile(tree, 0, 0, ShownReporter()).reason,
              "x.dth: its path names no folder, and it stands for the folder tree to convert");
    EXPECT_TRUE(desktop.Messages().empty());
    // A file that stands for its folder need not exist: the reader's own
    // message is the reason, and nothing is added to it.
    desktop.Clear();
    fs::create_directory(dir.Path("run7"));
    std::string single = dir.Path("run7/x.ivg");
    const qx::CFileResult told = dispatcher.ConvertFile(single, 0, 0, ShownReporter());
    EXPECT_FALSE(told.Ok());
    EXPECT_EQ(told.reason, "");
    EXPECT_EQ(told.kind, Kind::kReaderFailed);
    EXPECT_EQ(desktop.Messages().size(), 1u);
    // A text file beyond what a converter takes into memory says so (sparse).
    std::string big = dir.Write("big.dx", jcamp);
    fs::resize_file(big, 3ull << 30);
    const qx::CFileResult too_big = dispatcher.ConvertFile(big, 0, 0, ShownReporter());
    EXPECT_FALSE(too_big.Ok());
    EXPECT_EQ(too_big.reason, "big.dx: it is larger than 2 GiB, more than a text file converts");
    fs::remove(big);
    // A bare file name in the working folder says the same.
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path(""));
    dir.Write("specs.xml", "<?xml version=\"1.0\"?>\n<!-- SpecsLab Prodigy -->\n<any/>\n");
    std::string bare = "specs.xml";
    const qx::CFileResult xml = dispatcher.ConvertFile(bare, 0, 0, ShownReporter());
    EXPECT_FALSE(xml.Ok());
    fs::current_path(before);
    EXPECT_EQ(xml.reason.rfind("specs.xml: it is a SpecsLab Prodigy XML file", 0), 0u)
        << xml.reason;
}

// Whether the reader told the person why it failed is what the reporter it
// was handed kept: a box shown past it on the desktop is no reason the
// caller can keep, so the conversion gives its own.
TEST_F(ConversionOutcome, AReaderToldItsReasonOnlyThroughItsReporter)
{
    struct Case {
        const char* name;
        std::function<void(CReaderCall&)> tell;
        std::string reason;
        std::vector<std::string> kept;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"told through the reporter", [](CReaderCall& call) { call.reporter.Warn("m.qua holds no regions"); }, "",
         {"m.qua holds no regions"}, {}},
        {"a box past the reporter", [](CReaderCall&) { qx::Desktop().Message("m.qua holds no regions"); },
         "m.qua: the reader could not convert it and gave no reason", {}, {"m.qua holds no regions"}},
        {"nothing told", [](CReaderCall&) {}, "m.qua: the reader could not convert it and gave no reason", {}, {}},
    };
    for (const Case& c : cases) {
        desktop.Clear();
        dispatcher.StandIn(readers::kPHIFile2Convert, [&](CReaderCall& call) {
            c.tell(call);
            return 0;
        });
        std::string path = dir.Write("m.qua", "x\n");
        qx::CRecordingReporter kept;
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, kept);
        EXPECT_FALSE(result.Ok()) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        EXPECT_EQ(kept.Texts(), c.kept) << c.name;
        EXPECT_EQ(desktop.Messages(), c.shown) << c.name;
    }
}

// An output name taken by a symbolic link to a file elsewhere: the link and
// that file are kept, and the numbered output lies in the input's folder.
TEST_F(ConversionOutcome, ALinkOfTheOutputsNameIsKeptAndTheOutputStaysBesideTheInput)
{
    fs::create_directories(dir.Path("elsewhere"));
    fs::create_directories(dir.Path("data"));
    dir.Write("elsewhere/precious.vms", "the user's own file");
    fs::create_symlink("../elsewhere/precious.vms", dir.Path("data/run.txt.vms"));
    // A dangling link is kept alike.
    fs::create_symlink("../elsewhere/gone.vms", dir.Path("data/two.txt.vms"));
    for (const char* name : {"run.txt", "two.txt"}) {
        SCOPED_TRACE(name);
        std::string path = dir.Write(std::string("data/") + name, Pairs());
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        ASSERT_TRUE(result.Ok()) << result.reason;
        EXPECT_EQ(path, dir.Path(std::string("data/") + name + "-1.vms"));
        EXPECT_TRUE(convtest::ReadVamas(path));
        EXPECT_TRUE(fs::is_symlink(dir.Path(std::string("data/") + name + ".vms")));
    }
    EXPECT_EQ(Content(dir.Path("elsewhere/precious.vms")), "the user's own file");
    EXPECT_FALSE(fs::exists(dir.Path("elsewhere/precious-1.vms")));
    EXPECT_FALSE(fs::exists(dir.Path("elsewhere/gone.vms")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("elsewhere")), fs::directory_iterator()), 1);
}

// Every path the conversions leave is opened, a file that failed as well
// (its document shows why it does not read as VAMAS); the reasons are said once.
TEST_F(ConversionOutcome, ConvertOpensWhatEachConversionLeftAndSaysWhyOnce)
{
    struct Host : IConversionHost {
        void OpenVamasDocument(const std::string& path) override { opened.push_back(path); }
        void MergeIntoNewDocument(const std::vector<std::string>&, bool, bool) override {}
        std::vector<std::string> opened;
    } host;
    CConvertCommands commands(dispatcher, host);
    const std::string whole = "# Created by: SpecsLab2\n# Scan Mode: FixedAnalyzerTransmission\n# Region: A\n"
                              "# Values/Curve: 2\n# ColumnLabels: e c\n#\n10 1\n9 2\n";
    desktop.QueueOpenFiles({dir.Write("cut.xy", whole.substr(0, whole.find("#\n10"))),
                            dir.Write("notes.xyz", "words\n"), dir.Write("ok.txt", Pairs()),
                            dir.Write("two.xy", whole + whole.substr(whole.find("# Region:"), 20))});
    commands.ConvertFiles(0);
    EXPECT_EQ(host.opened, (std::vector<std::string>{dir.Path("cut.xy"), dir.Path("notes.xyz"), dir.Path("ok.txt.vms"),
                                                     dir.Path("two.xy.vms")}));
    EXPECT_EQ(desktop.Messages(),
              std::vector<std::string>{"cut.xy: the file ends after the column labels of region A\n\n"
                                       "notes.xyz: it is not a format this program converts\n\n"
                                       "two.xy: the file ends early, in the header of region A; the 1 curve(s) before "
                                       "it were converted"});
}

TEST_F(ConversionOutcome, OutputsLieInTheInputsFolderNamedFromItsOwnName)
{
    // A folder named like a PHI file does not name the output.
    fs::create_directories(dir.Path("Sample.PHI-exports"));
    dir.Write("Sample.vms", "the user's own file");
    std::string path = dir.Write("Sample.PHI-exports/spot1.asc", PhiAscii());
    const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_EQ(path, dir.Path("Sample.PHI-exports/spot1.asc.vms"));
    EXPECT_TRUE(convtest::ReadVamas(path));
    EXPECT_EQ(Content(dir.Path("Sample.vms")), "the user's own file");
    EXPECT_TRUE(result.warnings.empty());
}

TEST_F(ConversionOutcome, AnUnrelatedFileOfTheOutputsNameIsKept)
{
    std::ifstream in(std::string(QUORXPS_TESTDATA_DIR) + "/phi-SnO2_10nm.spe", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    dir.Write("x_1.vms", "the user's own file");
    std::string path = dir.Write("x_1.spe", bytes);
    const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_EQ(path, dir.Path("x_1-1.vms"));
    EXPECT_TRUE(convtest::ReadVamas(path));
    EXPECT_EQ(Content(dir.Path("x_1.vms")), "the user's own file");
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{"x_1.vms exists and was not converted from x_1.spe: it is kept, and the "
                                       "conversion was written to x_1-1.vms"});
    // Converting again writes over its own earlier output, not beside it.
    std::string again = dir.Path("x_1.spe");
    ASSERT_TRUE(dispatcher.ConvertFile(again, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(again, dir.Path("x_1-1.vms"));
    EXPECT_FALSE(fs::exists(dir.Path("x_1-2.vms")));
}

TEST_F(ConversionOutcome, AnEarlierOutputOfTheSameInputIsReplaced)
{
    std::string path = dir.Write("run.txt", Pairs());
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    ASSERT_EQ(path, dir.Path("run.txt.vms"));
    const std::string first = Content(path);
    // The input changes: its new output replaces the old.
    std::string again = dir.Write("run.txt", Pairs() + "8 64\n");
    const qx::CFileResult converted = dispatcher.ConvertFile(again, 0, 0, ShownReporter());
    ASSERT_TRUE(converted.Ok());
    if (qx::CAtomicFileWriter::GetSource(path).empty())
        GTEST_SKIP() << "the file system keeps no extended attributes";
    EXPECT_EQ(again, dir.Path("run.txt.vms"));
    EXPECT_NE(Content(again), first);
    EXPECT_TRUE(converted.warnings.empty());
    EXPECT_FALSE(fs::exists(dir.Path("run.txt-1.vms")));
}

}  // namespace

namespace {

// Real text exports cut at half and at nine tenths of their length: each
// either fails with a reason or converts what came before the cut and says
// that the file ends early.
TEST_F(ConversionOutcome, RealTextFilesCutShortSayWhatIsMissing)
{
    for (const char* name : {"specs-mm-specs.xy", "scienta-Ag_0001.txt", "jcamp/isopropanol_ASDF.jdx"}) {
        const std::string whole = Content(std::string(QUORXPS_TESTDATA_DIR) + "/" + name);
        ASSERT_FALSE(whole.empty()) << name;
        for (const double part : {0.5, 0.9}) {
            const std::string cut = "cut-" + std::to_string(static_cast<int>(part * 100)) + "-" + fs::path(name).filename().string();
            std::string path = dir.Write(cut, whole.substr(0, static_cast<std::size_t>(whole.size() * part)));
            const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
            if (!result.Ok())
                EXPECT_NE(result.reason.find(cut + ": "), std::string::npos) << cut;
            else
                EXPECT_FALSE(result.warnings.empty()) << cut << " converted to " << path << " without a word";
        }
    }
}

// A text whose last data line has no line end converts, and says that its
// last value may be cut; with the line end it says nothing.
TEST_F(ConversionOutcome, AnUnendedLastLineConvertsAndIsSaid)
{
    std::string sweep = "[Info]\nSES Wrapper Version=2.3.2\nNumber of Sweeps=1\nNumber of Data Points=2\n[DATA 1]\n";
    sweep += "300 9 10\n301 9 11\n";
    std::string catcher = "; VERSION: CATCHER_V1\n; PVNAME x\n; SCAN Data:\ns\n4idc1:Triax:1:M:pos\ns\ns\n";
    for (int r = 0; r < 2; ++r)
        catcher += std::to_string(r) + " " + std::to_string(280 + r) + " 2 3 4 5 6 7 8 9 10 11 12 13 14\n";
    struct Case {
        const char* name;
        std::string text;  // ends with the line end of its last data line
    };
    const Case cases[] = {
        {"pairs.txt", Pairs()},
        {"sweep.txt", sweep},
        {"infrared.txt", "PE IR\n#HDR\ns\ns\ns\nCM-1\n%T\ns\ns\n4000\n-2\n2\n#DATA\n4000 1\n3998 2\n"},
        {"catcher.txt", catcher},
        {"mda.txt", "# MDA File Version = 1.3\n# PV: name\n# Column Descriptions:\n# 1 i\n# 2 x\n# 3 d\n\n"
                    "# 1-D Scan Values\n1 200 10\n2 201 11\n"},
        {"dataset.txt", "Dataset 1\nDwell Time (s) 1\nNumber of sweeps 1\ntitles\n1100 386.6 10 0.9\n1101 385.6 20 0.8\n"},
        {"five.txt", "Spectra ASCII data for data set...\nh2\n1100 386.6 500 250 0.9\n1101 385.6 600 300 0.8\n"},
        {"dos.txt", " # NEPTS 2 NPROJ 1 NSPIN 1\ns\ns\nl4\n-0.5 1\n-0.4 2\n"},
        {"scan.txt", "#S 1\n#D d\n#N 2\n#L E  C\n1 2\n2 3\n"},
        {"a1soft.txt", "MBS A1Soft\nNo. Steps 2\nNoS 1\nStart K.E. 75\nStep Size 0.1\nDATA:\n75 10\n75.1 11\n"},
        {"eclipse.txt", "Eclipse Standard Data Transfer Format\n'run' contains 1 data sets\nName (Spectrum): A\nANALYSER:\n"
                        "SOURCE:\nEnergy: 1486.6\nSIGNAL:\nAbscissa start: 280\nAbscissa increment: 0.5\n"
                        "Ordinate  data: 2\nOrdinate minimum, maximum: 1 2\n10\n11\n"},
        {"acquisition.txt", "Acquisition Name: a\nSpectrum Name: s\nAcquisition Mode: FAT\nStart Energy: 290\nx\n"
                            "Step Energy: 0.5\nDwell Time: 50\nx\nNumber of Points: 2\nNumber of Scans: 1\n"
                            "Primary Energy: 1486.6\n290 100\n290.5 200\n"},
        {"sections.txt", "KEY, VALUE\nSECTION, SpectralRegion Scalars C1s\nElement, C1s\nPassEnergy, 20\nAcqTime, 1\n"
                         "EVPerStep, 0.1\nAcqLower, 280\nAcqUpper, 290\nNoDataPts, 2\nSECTION, Data\nIntensity, 10, 20\n"},
        {"summary.txt", ";v2.01\n;  Scan Summary\n;  Aq. Start: 1\nSummary\ns\n1\ns\ns\ns\ns\n1\ns\ns\nPhiDescr\ns\ns\ns\ns\ns\ns\n"
                        "1486.6\ns\ns\nRgnInfo\n2\n1\n1000\ns\n20\ns\n1200\n1199\ns\n5\n6\n"},
    };
    for (const Case& c : cases) {
        for (const bool ended : {false, true}) {
            std::string path = dir.Write(c.name, ended ? c.text : c.text.substr(0, c.text.size() - 1));
            const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
            EXPECT_TRUE(result.Ok()) << c.name << " " << result.reason;
            const std::vector<std::string>& notes = result.warnings;
            const bool said = notes.size() == 1 &&
                              notes[0].find(std::string(c.name) + ": line ") == 0 &&
                              notes[0].find(", the last, has no line end: the file may be cut inside its last value") !=
                                  std::string::npos;
            EXPECT_EQ(said, !ended) << c.name << (notes.empty() ? "" : ": " + notes[0]);
            fs::remove(path);
        }
    }
}

}  // namespace

namespace {

// Files given by a bare name lie in the working folder: a Raman ".xml", an
// Avantage ".avg" and column files convert their folder there, and a file
// that holds no data says what it lacks, as with its full path.
TEST_F(ConversionOutcome, BareNamesAreFilesOfTheWorkingFolder)
{
    avtest::DumpText dump;
    std::string xml = "<Spectrum>\n  <SpectrumData>\n    <ActualInfo>\n    </ActualInfo>\n";
    for (int k = 0; k < 3; ++k)
        xml += "    <I WL=\"" + std::to_string(100 + k) + "\" R=\"" + std::to_string(2000 + k) + "\"/>\n";
    xml += "  </SpectrumData>\n</Spectrum>\n";
    struct Case {
        const char* name;
        std::string content;
        const char* output;  // null: refused
        std::string reason;
    };
    const Case cases[] = {
        {"e.xml", xml, "e.vms", ""},
        {"a.avg", dump.Text(), "a.vms", ""},
        {"pairs.dat", Pairs(), "pairs.vms", ""},
        {"seven.dat", "abcdefg", nullptr,
         "seven.dat: line 1: it is not two numbers (separated by white space or a comma), so no VAMAS file was written"},
    };
    const fs::path before = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir folder;
        folder.Write(c.name, c.content);
        fs::current_path(folder.Path(""));
        std::string path = c.name;
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        fs::current_path(before);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.Ok(), c.output != nullptr);
        if (c.output != nullptr) {
            EXPECT_TRUE(fs::exists(folder.Path(c.output))) << path;
        }
        EXPECT_TRUE(desktop.Messages().empty());
    }
}

}  // namespace
