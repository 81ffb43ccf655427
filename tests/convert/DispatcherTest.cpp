// The conversion dispatcher: every row of the extension table, the rules
// before it, content recognition first, and readers that are not built.
#include "convert/ConvertDispatcher.h"

#include "ConvertFixtures.h"
#include "platform/RecordingReporter.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TestPaths.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace {

using Outcome = CConvertDispatcher::Outcome;

struct Called {
    std::string reader;
    int mode = 0;
    int mode2 = 0;
    bool calibration = false;
};

class Dispatcher : public ::testing::Test {
protected:
    // Every reader the tables and rules name, once.
    static std::set<const CFormatReader*> AllReaders()
    {
        std::set<const CFormatReader*> readers(convtest::RuleReaders().begin(),
                                               convtest::RuleReaders().end());
        for (const auto* table : {&CConvertDispatcher::ExtensionTable(), &CConvertDispatcher::ListFileTable()})
            for (const auto& row : *table)
                readers.insert(row.readers.begin(), row.readers.end());
        return readers;
    }
    // Stands in for every reader; each records its call and returns
    // `result`, leaving `path + ".out"` as its output.
    void RegisterAll(int result = 1)
    {
        for (const CFormatReader* reader : AllReaders())
            dispatcher.StandIn(*reader, [this, name = std::string(reader->name), result](CReaderCall& call) {
                calls.push_back({name, call.mode, call.mode2, call.calibration});
                // The output is named even when the result is 0, so a test can see whether a
                // failed reader's output is wrongly taken up.
                call.output = call.path + ".out";
                return result;
            });
    }
    // The default content matches no known format, which keeps content recognition from taking the
    // file before the table is consulted.
    std::string File(const std::string& name, const std::string& content = "not a known format\n")
    {
        return dir.Write(name, content);
    }

    CScopedSettings settings;
    qxtest::CTempDir dir;
    CConvertDispatcher dispatcher;
    std::vector<Called> calls;
};

TEST_F(Dispatcher, EveryLiteralFindsItsOwnRow)
{
    for (const auto& row : CConvertDispatcher::ExtensionTable())
        for (const std::string& literal : row.literals) {
            // The literal goes through ShortExtension just as a file name would. If an earlier row
            // also matched it, that row would win and this one could not be reached by this
            // literal.
            const auto* found = CConvertDispatcher::FindRow(CConvertDispatcher::ShortExtension("x" + literal));
            ASSERT_NE(found, nullptr) << literal;
            // Compares addresses, not contents, so two rows with equal entries still count as
            // different.
            EXPECT_EQ(found, &row) << literal << " found the row of " << found->literals.front() << " first";
        }
}

TEST_F(Dispatcher, EveryRowNamesBuiltReaders)
{
    for (const auto* table : {&CConvertDispatcher::ExtensionTable(), &CConvertDispatcher::ListFileTable()})
        for (const auto& row : *table) {
            ASSERT_FALSE(row.literals.empty());
            // Such a row picks between two readers by the folder, so it needs both; the others
            // need at least one.
            const std::size_t wanted = row.outcome == Outcome::kFolderChoosesReader ? 2 : 1;
            EXPECT_GE(row.readers.size(), wanted) << row.literals.front();
            for (const CFormatReader* reader : row.readers) {
                ASSERT_NE(reader, nullptr) << row.literals.front();
                EXPECT_NE(reader->run, nullptr) << row.literals.front() << " " << reader->name;
            }
        }
    for (const CFormatReader* reader : convtest::RuleReaders())
        EXPECT_NE(reader->run, nullptr) << reader->name;
}

TEST_F(Dispatcher, EveryRowWithoutItsReaderSaysNotSupportedYet)
{
    for (const CFormatReader* reader : AllReaders())
        dispatcher.StandIn(*reader, nullptr);
    for (const auto& row : CConvertDispatcher::ExtensionTable()) {
        const std::string& literal = row.literals.front();
        std::string path = File("x" + literal);
        const std::string before = path;
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok()) << literal;
        EXPECT_NE(result.reason.find("not supported yet"), std::string::npos) << literal;
        EXPECT_EQ(result.kind, qx::FileResultKind::kUnsupported) << literal;
        // For a file in the plain temporary folder, a row that chooses by folder takes its second
        // reader, and the message must name that one.
        const CFormatReader* named =
            row.outcome == Outcome::kFolderChoosesReader ? row.readers[1] : row.readers.front();
        EXPECT_NE(result.reason.find(named->name), std::string::npos) << literal;
        // An unsupported file leaves the caller's path untouched, so it can still be opened or
        // named in a message.
        EXPECT_EQ(path, before) << literal;
        std::filesystem::remove(before);
    }
}

TEST_F(Dispatcher, EveryRowRunsItsReaderWithItsMode)
{
    RegisterAll();
    for (const auto& row : CConvertDispatcher::ExtensionTable()) {
        if (row.outcome == Outcome::kAvantageSelector)
            continue;  // the Avantage folder rules come with their reader
        calls.clear();
        // Uses the last literal of the row, while the tests of missing and failing readers use the
        // first, so both ends of each list are exercised.
        std::string path = File("x" + row.literals.back());
        const std::string before = path;
        // A reader whose result the table ignores and that leaves the input
        // itself to open has converted nothing.
        const std::string& literal = row.literals.back();
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_EQ(result.Ok(), row.outcome != Outcome::kNotConsulted) << literal;
        // A conversion names what to open; so does a failure, whose path is the input.
        EXPECT_EQ(result.kind, result.Ok() ? qx::FileResultKind::kDone : qx::FileResultKind::kReaderFailed) << literal;
        EXPECT_EQ(result.output, path) << literal;
        // Stops here if no reader ran, since calls.front() on an empty vector is undefined.
        ASSERT_FALSE(calls.empty()) << literal;
        const CFormatReader* expected =
            row.outcome == Outcome::kFolderChoosesReader ? row.readers[1] : row.readers.front();
        EXPECT_EQ(calls.front().reader, expected->name) << literal;
        EXPECT_EQ(calls.front().mode, row.mode) << literal;
        EXPECT_EQ(calls.front().mode2, row.mode2) << literal;
        // The path stays as it was unless the outcome says otherwise. For an input p, the three
        // cases below give p.vms, the reader's own p.out, or an empty path.
        std::string expected_path = before;
        switch (row.outcome) {
        case Outcome::kZeroOnFailureAppendVms: expected_path = before + ".vms"; break;
        case Outcome::kZeroOnFailureOutput: expected_path = before + ".out"; break;
        case Outcome::kZeroOnFailureEmpty: expected_path.clear(); break;
        default: break;
        }
        if (row.outcome == Outcome::kDatasetPasses)
            expected_path = before + ".out";
        EXPECT_EQ(path, expected_path) << literal;
        // Removes the input by its saved name, because path may by now be empty or name an output.
        std::filesystem::remove(before);
    }
}

TEST_F(Dispatcher, ReaderFailureGivesZeroAlsoWhereTheResultIsNotConsulted)
{
    RegisterAll(0);
    for (const auto& row : CConvertDispatcher::ExtensionTable()) {
        if (row.outcome == Outcome::kAvantageSelector)
            continue;
        std::string path = File("x" + row.literals.front());
        // The Eclipse row judges by the path the reader leaves, which the stand-in keeps.
        const bool by_path = row.outcome == Outcome::kEmptyPathFails;
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_EQ(result.Ok(), by_path) << row.literals.front();
        // A failure has to come with a reason; the row judged by its path is exempt because it
        // succeeds here.
        EXPECT_FALSE(!by_path && result.reason.empty()) << row.literals.front();
        std::filesystem::remove(dir.Path("x" + row.literals.front()));
    }
}

TEST_F(Dispatcher, RulesBeforeTheTable)
{
    RegisterAll();
    // The folders must exist before File writes into them. Where the file system ignores case, the
    // second call finds the first folder, which create_directories does not treat as an error.
    std::filesystem::create_directories(dir.Path("a/SPECIFIC"));
    std::filesystem::create_directories(dir.Path("a/specific"));
    std::filesystem::create_directories(dir.Path("b/run.1"));
    // One file name with the reader, mode, result and path it must lead to. An empty reader means
    // that none may run.
    struct Case {
        std::string name;  // inside the temporary folder
        int list_only;
        const char* reader;  // "" for none
        int mode;
        int result;
        std::string path_suffix;  // what the path becomes, after the folder
    };
    // The stand-in readers convert nothing: where the table ignores their
    // result, and where no reader takes a file that is no VAMAS file, the
    // result is 0 all the same.
    const Case cases[] = {
        {"run.1", 0, "CQueshFile::Convert", 12, 1, "run.1"},
        {"run.12", 0, "CQueshFile::Convert", 12, 1, "run.12"},
        {"scan.dta", 0, "CASCIIColumnsFile::ConvertDt", 0, 1, "scan.dta"},
        {"scan.dts", 0, "CEclipseDir::Convert", 0, 1, "scan.dts"},
        {"a.calibration", 0, "CPlinexFile::ConvertDataset", 1, 1, "a.calibration.out"},
        {"p.dp_ascii", 0, "CCamecaASCIIFile::Convert", 0, 1, "p.dp_ascii.vms"},
        {"p.DP_ASCII", 0, "CCamecaASCIIFile::Convert", 0, 1, "p.DP_ASCII.vms"},
        {"p.dp_asc", 0, "CCamecaASCIIFile::Convert", 1, 1, "p.dp_asc.vms"},
        {"p.Dp_Ascii", 0, "", 0, 0, "p.Dp_Ascii"},
        {"m.Spe", 0, "CPHIBinaryFile::ConvertMultiPak", 0, 0, "m.Spe"},
        {"sample.vms", 0, "", 0, 1, "sample.vms"},
        {"noextension", 0, "", 0, 0, "noextension"},
        {"b/run.1/data", 0, "", 0, 0, "b/run.1/data"},
        {"scan_allx", 0, "CNistSTDFiles::ConvertIgorText", 0, 1, "scan_allx"},
        {"scan_allx.dat", 0, "CNistSTDFiles::ConvertIgorText", 0, 1, "scan_allx.dat"},
        {"a/SPECIFIC/x", 0, "CScientaDOS::Convert", 0, 0, "a/SPECIFIC/x.dos"},
        {"a/specific/x.bin", 0, "CScientaDOS::Convert", 0, 0, "a/specific/x.bin.dos"},
        {"a/specific/x.dos", 0, "CScientaDOS::Convert", 0, 0, "a/specific/x.dos"},
        {"t.bin", 0, "CBinaryFile::ConvertBin", 0, 1, "t.bin"},
        {"l.GRD", 1, "CTRIFTFile::ConvertGrd", 0, 1, "l.GRD"},
        {"l.grd2", 1, "", 0, 0, "l.grd2"},
        {"l.txt", 1, "", 0, 0, "l.txt"},
        {"nodot", 1, "", 0, 0, "nodot"},
        {"l.spc", 1, "CTRIFTFile::ConvertSpcSpectrum", 0, 1, "l.spc"},
    };
    // Near misses stand beside the matches. p.dp_ascii and p.DP_ASCII reach the reader but the
    // mixed p.Dp_Ascii does not, and run.1 counts as a file name but not as the folder of
    // b/run.1/data. In list mode l.GRD is taken, while l.grd2 and l.txt are left alone.
    for (const Case& c : cases) {
        calls.clear();
        std::string path = File(c.name);
        // The file holds plain text in each case, so sample.vms succeeds by its extension alone,
        // without a reader, while noextension fails.
        EXPECT_EQ(dispatcher.ConvertFile(path, c.list_only, 0, ShownReporter()).Ok() ? 1 : 0, c.result) << c.name;
        EXPECT_EQ(path, dir.Path(c.path_suffix)) << c.name;
        if (*c.reader == '\0') {
            EXPECT_TRUE(calls.empty()) << c.name << " ran " << (calls.empty() ? "" : calls.front().reader);
        } else {
            // Exactly one call: no second reader may be tried after the one that the rule chose.
            ASSERT_EQ(calls.size(), 1u) << c.name;
            EXPECT_EQ(calls.front().reader, c.reader) << c.name;
            EXPECT_EQ(calls.front().mode, c.mode) << c.name;
        }
    }
    std::string empty;
    EXPECT_FALSE(dispatcher.ConvertFile(empty, 0, 0, ShownReporter()).Ok());
    // The list was not cleared after the last case, which left one call in it, so a reader run for
    // the empty path would make two.
    EXPECT_TRUE(calls.size() <= 1u);
}

TEST_F(Dispatcher, DatasetTwoPasses)
{
    struct Case {
        const char* name;
        int first_result, first_count, second_result, second_count;
        int expected;
        const char* output;  // which pass's output the path names
    };
    const Case cases[] = {
        {"one pass", 1, 0, 0, 0, 1, "first"},
        {"second pass done", 1, 2, 1, 0, 1, "second"},
        {"second pass wants more", 1, 2, 1, 1, 1, "first"},
        {"second pass fails", 1, 2, 0, 0, 0, "first"},
        {"first fails, no count", 0, 0, 0, 0, 0, ""},
        {"first fails, second runs", 0, 3, 1, 0, 1, "second"},
    };
    for (const Case& c : cases) {
        CConvertDispatcher d;
        int pass = 0;
        d.StandIn(readers::kPlinexFileConvertDataset, [&](CReaderCall& call) {
            ++pass;
            // The mode tells the reader which pass it is in, 1 and then 2.
            EXPECT_EQ(call.mode, pass) << c.name;
            call.output = pass == 1 ? "first" : "second";
            call.count = pass == 1 ? c.first_count : c.second_count;
            return pass == 1 ? c.first_result : c.second_result;
        });
        std::string path = File("d.pzr");
        EXPECT_EQ(d.ConvertFile(path, 0, 0, ShownReporter()).Ok() ? 1 : 0, c.expected) << c.name;
        // The path is compared only where the conversion is meant to succeed.
        if (c.expected == 1) {
            EXPECT_EQ(path, c.output) << c.name;
        }
    }
}

TEST_F(Dispatcher, ContentComesFirst)
{
    RegisterAll();
    // A Prodigy export named .txt is converted by the input filter.
    std::string xy = File("export.txt", "# Created by: SpecsLab2\n# Scan Mode: FixedAnalyzerTransmission\n"
                                        "# Region: A\n# Values/Curve: 2\n# ColumnLabels: e c\n#\n10 1\n9 2\n");
    EXPECT_TRUE(dispatcher.ConvertFile(xy, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(xy, dir.Path("export.txt.vms"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatcher, TextFilesFallBackToNumberPairs)
{
    std::string pairs;
    // Eight lines from "0 0" to "7 49": bare number pairs without any header.
    for (int i = 0; i < 8; ++i)
        pairs += std::to_string(i) + " " + std::to_string(i * i) + "\n";
    std::string path = File("pairs.txt", pairs);
    EXPECT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("pairs.txt.vms"));
    // Reading the output back shows that a real VAMAS file was written and not just a name
    // returned.
    EXPECT_TRUE(convtest::ReadVamas(path));

    // The text reader runs first; its failure restores the path.
    int rbd_calls = 0;
    dispatcher.StandIn(readers::kRBDFileConvertTxt, [&](CReaderCall& call) {
        ++rbd_calls;
        // Spoils the path and then fails. The fallback must still start from the original name, or
        // the output could not be pairs2.txt.vms.
        call.path = "changed";
        return 0;
    });
    std::string again = File("pairs2.txt", pairs);
    EXPECT_TRUE(dispatcher.ConvertFile(again, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(rbd_calls, 1);
    EXPECT_EQ(again, dir.Path("pairs2.txt.vms"));
    // Neither the text reader nor the number pairs fit, so the conversion fails and the path is
    // left as it was.
    std::string other = File("other.txt", "words\n");
    EXPECT_FALSE(dispatcher.ConvertFile(other, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(other, dir.Path("other.txt"));
}

TEST_F(Dispatcher, BuiltReadersAreRegisteredByName)
{
    for (const char* reader : {"CPHIFile_1::Convert", "CPHIFile_2::Convert", "CPHIBinaryFile::ConvertMultiPak",
                               "CPHIBinaryFile::ConvertOpDirectory"})
        EXPECT_TRUE(convtest::BuiltReader(reader)) << reader;
    // The real MultiPak file goes to its reader by extension.
    std::ifstream in(std::string(QUORXPS_TESTDATA_DIR) + "/phi-SnO2_10nm.spe", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that could not be opened yields an empty string without an error, so a lacking test
    // file is caught here and not as a reader failure.
    ASSERT_FALSE(bytes.empty());
    // The conversion works on a copy, which keeps the test data folder out of it.
    std::string path = File("SnO2.spe", bytes);
    EXPECT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    // A changed path is the sign of a conversion: it names the VAMAS file that is read back next.
    EXPECT_NE(path, dir.Path("SnO2.spe"));
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    EXPECT_GT(file->GetNumberOfBlocks(), 0);
}

TEST_F(Dispatcher, AMultiPakFileThatFailsWithAnOptionOpensNothing)
{
    // The reader cuts the option off the path; the input that is left is
    // no conversion.
    for (const char* options : {"", " -counts"}) {
        // The option is added to the path string only; the file on disk is plain bad.spe in both
        // rounds.
        std::string path = File("bad.spe", "SOFH\nTechnique: XPS\n") + options;
        EXPECT_FALSE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok()) << options;
        // The failed attempt must not leave a partial output behind.
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.vms"))) << options;
    }
}

// The .xtp reader runs inside a wait cursor of its own, in the table and
// in list-file mode; other readers only inside the dispatcher's.
TEST_F(Dispatcher, TheXtpReaderHasItsOwnWaitCursor)
{
    qx::CHeadlessDesktopScope desktop;
    std::vector<int> depths;
    for (const CFormatReader* reader : {&readers::kTRIFTFileConvertXtp, &readers::kTRIFTFileConvertGrd})
        dispatcher.StandIn(*reader, [&](CReaderCall&) {
            // The depth is taken while the reader runs, which is the only time the cursors are
            // open.
            depths.push_back(desktop->WaitCursorDepth());
            return 1;
        });
    for (int list_only : {0, 1})
        for (const char* name : {"a.xtp", "a.grd"}) {
            std::string path = File(name);
            static_cast<void>(dispatcher.ConvertFile(path, list_only, 0, ShownReporter()));  // only the cursor counts
        }
    // The order is .xtp then .grd, first through the table and then in list mode: the dispatcher's
    // cursor counts 1, and the .xtp reader's own makes it 2.
    EXPECT_EQ(depths, (std::vector<int>{2, 1, 2, 1}));
    EXPECT_EQ(desktop->WaitCursorDepth(), 0);
}

// The busy stretches are the reporter's: one nobody watches keeps the
// desktop's cursor as it is.
TEST_F(Dispatcher, BusyStretchesGoToTheReporter)
{
    // Counts the open stretches, so nesting shows as a depth and an unmatched begin or end leaves
    // it different from 0.
    struct BusyReporter : qx::CRecordingReporter {
        void BeginBusy() override { ++depth; }
        void EndBusy() override { --depth; }
        int depth = 0;
    } reporter;
    qx::CHeadlessDesktopScope desktop;
    std::vector<int> depths;
    for (const CFormatReader* reader : {&readers::kTRIFTFileConvertXtp, &readers::kTRIFTFileConvertGrd})
        dispatcher.StandIn(*reader, [&](CReaderCall&) {
            depths.push_back(reporter.depth);
            // The reporter here does not pass its busy calls on, so the desktop's cursor must stay
            // untouched even inside a reader.
            EXPECT_EQ(desktop->WaitCursorDepth(), 0);
            return 1;
        });
    for (int list_only : {0, 1})
        for (const char* name : {"a.xtp", "a.grd"}) {
            std::string path = File(name);
            static_cast<void>(dispatcher.ConvertFile(path, list_only, 0, reporter));  // only the busy depth counts
        }
    EXPECT_EQ(depths, (std::vector<int>{2, 1, 2, 1}));
    EXPECT_EQ(reporter.depth, 0);
    // A reader that throws leaves no stretch open.
    dispatcher.StandIn(readers::kTRIFTFileConvertXtp, [](CReaderCall&) -> int { throw std::runtime_error("bad"); });
    std::string path = File("b.xtp");
    // The exception has to come back as a failed result; if it escaped ConvertFile, the test
    // itself would fail.
    EXPECT_FALSE(dispatcher.ConvertFile(path, 0, 0, reporter).Ok());
    EXPECT_EQ(reporter.depth, 0);
}

TEST_F(Dispatcher, SettingsCarryFromOneFileToTheNext)
{
    // The order of the two files matters: this one sets the technique state in the dispatcher's
    // filter settings, and the plain pairs converted later say nothing about a technique.
    std::string rga = File("rga.csv", "Residual Gas Analyzer Software\nSoftware Version, 3\n1, 5\n2, 6\n");
    ASSERT_TRUE(dispatcher.ConvertFile(rga, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(dispatcher.GetFilterSettings().FilterTechniqueState, 5);
    std::string pairs;
    for (int i = 0; i < 8; ++i)
        pairs += std::to_string(i) + " 1\n";
    std::string next = File("next.txt", pairs);
    // Uses the same dispatcher on purpose, since the settings live in it between calls.
    ASSERT_TRUE(dispatcher.ConvertFile(next, 0, 0, ShownReporter()).Ok());
    auto file = convtest::ReadVamas(next);
    ASSERT_TRUE(file);
    // The technique can only come from the state that the first file left behind.
    EXPECT_EQ(file->GetBlock(0)->GetTechnique(), kTechniqueSIMS);
}

}  // namespace
