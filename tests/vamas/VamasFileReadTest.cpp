// Reading VAMAS files: passes and line ends, block counts, the items of a
// block and what the reader derives from them.
#include "app/ApplicationLinks.h"
#include "app/QuorXPSApp.h"
#include "platform/DesktopReporter.h"
#include "platform/RecordingReporter.h"
#include "platform/StringUtil.h"
#include "app/ApplicationShell.h"
#include "platform/View.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessViewHost.h"
#include "dataops/MergeVamasFiles.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTextStream.h"
#include "fit/LineShape.h"
#include "fit/LineShapeServices.h"
#include "VamasTestSupport.h"
#include "settings/Settings.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace vamas_test;

namespace {

std::string VamasFileReadMinimal()
{
    return ReadText(Fixture("vamas/minimal.vms"));
}

// Reads `text` through a file; the result and the error text.
struct ReadResult {
    int ok = 0;
    std::string error;
};

// Goes through a real file, because the reader takes a path. A header-only read calls the file
// object directly; a full read goes through ReadVamasFile. Both put their message into the same
// error text.
ReadResult ReadInto(CVamasFile& file, const std::string& text, int header_only = 0)
{
    CScratchDir dir;
    const std::string path = dir / "in.vms";
    WriteText(path, text);
    ReadResult r;
    r.ok = header_only ? file.Read(path, header_only, &r.error) : ReadVamasFile(file, path, &r.error);
    return r;
}

// Copies the values out, so the result stays valid when the block changes or goes away. A variable
// without data gives an empty vector.
std::vector<double> VamasFileReadValues(const CVamasBlock& block, int variable = 0)
{
    int count = 0;
    const double* values = nullptr;
    if (!block.GetOrdinateArray(variable, count, values) || values == nullptr)
        return {};
    return std::vector<double>(values, values + count);
}

// Everything a read left in the file object, as the writer puts it.
std::string Written(CVamasFile& file)
{
    CScratchDir dir;
    const std::string path = dir / "out.vms";
    EXPECT_TRUE(file.Write(path).Ok());
    return ReadText(path);
}

// The process's address space in KiB (VmSize), -1 where it cannot be read.
long AddressSpaceKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::atol(line.c_str() + 7);
    return -1;
}

}  // namespace

// A small file of many blocks keeps its arrays with the rest of the heap:
// reading it takes address space in proportion to its data, not a large
// aligned piece for each array.
TEST(VamasFileRead, ManySmallBlocksTakeAddressSpaceInProportionToTheirData)
{
    constexpr int kBlocks = 2000;
    CScratchDir dir;
    const std::string path = dir / "small_blocks.vms";
    {
        // The inner scope destroys the written file object before the first measurement, so that
        // its blocks are not alive during the read.
        CVamasFile file;
        file.SetNumberOfBlocks(kBlocks);
        for (int b = 0; b < kBlocks; ++b) {
            CVamasBlock& block = *file.GetBlock(b);
            block.SetBlockIdentifier("b" + std::to_string(b));
            block.SetNumberOfCorrespondingVariables(1);
            block.InitialiseOrdinates(4);
        }
        ASSERT_TRUE(file.Write(path).Ok());
    }
    const long before = AddressSpaceKiB();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/status";
    CVamasFile read;
    ASSERT_EQ(ReadVamasFile(read, path), 1);
    ASSERT_EQ(read.GetNumberOfBlocks(), kBlocks);
    // The limit is 512 MiB for 2000 blocks, about 262 KiB each, though the ordinates of a block
    // need just 4 * 8 = 32 bytes. It leaves ample room for other overhead and still catches a
    // large reservation per array.
    EXPECT_LT(AddressSpaceKiB() - before, 512L * 1024) << "KiB of address space taken by the read";
}

// Reads one file with each of the three line ends and compares what the writer makes of the
// results, which covers far more than the few items checked directly.
TEST(VamasFileRead, LineEndsLfCrLfAndCrAloneGiveTheSameFile)
{
    CScopedSettings settings;
    const std::string original = ReadText(Fixture("kratos-axis-mjr9_59c.vms"));
    std::string reference;
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        // CR and CR LF start with the same character, so the second one tells them apart in the
        // trace.
        SCOPED_TRACE(eol[0] == '\r' && eol[1] == 0 ? "CR" : eol[0] == '\r' ? "CR LF" : "LF");
        CVamasFile file;
        const ReadResult r = ReadInto(file, WithLineEnds(original, eol));
        ASSERT_EQ(r.ok, 1) << r.error;
        EXPECT_EQ(r.error, "") << "a pass that failed before a good one leaves no error";
        ASSERT_EQ(file.GetNumberOfBlocks(), 9);
        EXPECT_EQ(file.GetHeaderLine(), "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4");
        EXPECT_EQ(file.GetBlock(0)->GetTransmissionVariableIndex(), 1);
        const std::string text = Written(file);
        // The first pass, with LF, supplies the reference, and the CR LF and CR passes are
        // measured against it.
        if (reference.empty())
            reference = text;
        EXPECT_EQ(text, reference);
    }
}

// Reads a file of nine blocks and then one of two into the same object. Anything left from the
// first would show as a difference from an object that read the second file alone.
TEST(VamasFileRead, EachReadStartsFromAnEmptyFileObject)
{
    CScopedSettings settings;
    CVamasFile twice;
    ASSERT_EQ(ReadInto(twice, ReadText(Fixture("kratos-axis-mjr9_59c.vms"))).ok, 1);
    ASSERT_EQ(ReadInto(twice, VamasFileReadMinimal()).ok, 1);
    CVamasFile fresh;
    ASSERT_EQ(ReadInto(fresh, VamasFileReadMinimal()).ok, 1);
    EXPECT_EQ(twice.GetNumberOfBlocks(), 2);
    EXPECT_EQ(Written(twice), Written(fresh));
    EXPECT_EQ(twice.GetExperiment().GetSpectralRegionNames(), fresh.GetExperiment().GetSpectralRegionNames());
}

// The header gives the number of blocks, but none is created, so the count stated in the file and
// the count held by the object differ: 2 and 0. Header items ahead of the count, such as the
// institution, are filled in.
TEST(VamasFileRead, HeaderOnlyStopsAfterTheBlockCount)
{
    CScopedSettings settings;
    for (const char* eol : {"\n", "\r"}) {
        CVamasFile file;
        const ReadResult r = ReadInto(file, WithLineEnds(VamasFileReadMinimal(), eol), 1);
        ASSERT_EQ(r.ok, 1);
        EXPECT_EQ(file.GetNumberOfBlocksInFile(), 2);
        EXPECT_EQ(file.GetNumberOfBlocks(), 0);
        EXPECT_EQ(file.GetSpectralRegionCount(), 0);
        EXPECT_EQ(file.GetExperiment().m_institution_identifier, "Test Lab");
    }
}

TEST(VamasFileRead, BlockCounts)
{
    CScopedSettings settings;
    // Counts from 1 to 99999 are accepted; 0, -1 and 100000 are refused. A count larger than the
    // blocks present opens with those found and names the first missing one, counted from 0: after
    // two blocks that is block 2. A smaller count reads just that many.
    struct Case {
        const char* count;
        int ok;
        int blocks;
        const char* error;
    } cases[] = {
        {"0", 0, 0, "Illegal Number of Blocks."},
        {"100000", 0, 0, "Illegal Number of Blocks."},
        {"-1", 0, 0, "Illegal Number of Blocks."},
        {"99999", 1, 2, "End of Experiment reached\nMissing block 2"},
        {"5", 1, 2, "End of Experiment reached\nMissing block 2"},
        {"2", 1, 2, ""},
        {"1", 1, 1, ""},
    };
    // Nothing before "end of experiment": nothing to open.
    {
        CVamasFile file;
        std::string text = VamasFileReadMinimal();
        // Cuts the file in front of its first block while the header still promises two, so the
        // reader meets the end with nothing read, and that is a failure.
        text = text.substr(0, text.find("Block A")) + "end of experiment\n";
        const ReadResult r = ReadInto(file, text);
        EXPECT_EQ(r.ok, 0);
        EXPECT_EQ(r.error, "End of Experiment reached\nMissing block 0");
    }
    for (const Case& c : cases) {
        CVamasFile file;
        // The count is matched together with the start of the first block, because a 2 on a line
        // of its own can occur elsewhere in the file.
        const ReadResult r = ReadInto(file, Replace(VamasFileReadMinimal(), "\n2\nBlock A", std::string("\n") + c.count + "\nBlock A"));
        EXPECT_EQ(r.ok, c.ok) << c.count;
        EXPECT_EQ(r.error, c.error) << c.count;
        // After a refused count the number of blocks in the object is left unchecked.
        if (c.ok) {
            EXPECT_EQ(file.GetNumberOfBlocks(), c.blocks) << c.count;
        }
    }
}

TEST(VamasFileRead, ReadingAndWritingShowABarAcrossTheActiveBrowserView)
{
    // The shell's active browser view, handed to the read and the write as
    // the interface does, holds a 20-pixel bar, control 105, stepped once per
    // block; without one there is none.
    class CBrowserShell : public IApplicationShell {
    public:
        qx::CDocument* OpenVamasDocument(const std::string&) override { return nullptr; }
        qx::CDocument* NewVamasDocument() override { return nullptr; }
        CVamasFile* FindOpenVamasFile(const std::string&) override { return nullptr; }
        const void* ProgressOwner() override { return owner; }
        const qx::CView* owner = nullptr;
    };
    qx::CView browser;
    // The view needs a host with a size before a bar can be laid out across it. The headless host
    // records what happens instead of drawing.
    qx::CHeadlessViewHost host(browser);
    browser.AttachHost(&host);
    host.Resize(qx::CSize(240, 300));
    CQuorXPSApp app;
    CBrowserShell shell;
    // The owner of the bar is asked for through the application's shell, so changing the owner
    // field below is enough to switch the bar on or off.
    app.SetShell(&shell);
    CScratchDir dir;
    const std::string path = dir / "in.vms";
    WriteText(path, VamasFileReadMinimal());
    // The upper limit starts at -1, so a bar that never got its range can't be mistaken for one
    // with a range of 0.
    struct Bar {
        int created = 0, height = 0, upper = -1, destroyed = 0;
        std::vector<int> positions;
    };
    // Boils the recorded desktop calls down to the few facts compared below. Creation and
    // destruction are counted separately, so a bar left behind shows up as unequal numbers.
    const auto bar = [](qx::CHeadlessDesktopScope& desktop) {
        Bar b;
        for (const qx::DesktopCall& call : desktop->Calls()) {
            if (call.kind == "ProgressCreate") {
                ++b.created;
                EXPECT_EQ(call.a, 105);
                b.height = call.b;
            }
            if (call.kind == "ProgressRange")
                b.upper = call.b;
            if (call.kind == "ProgressPos")
                b.positions.push_back(call.a);
            b.destroyed += call.kind == "ProgressDestroy";
        }
        return b;
    };
    // The run without an owner comes first and must create no bar at all; the same steps then run
    // with the browser view as owner.
    for (const bool with_browser : {false, true}) {
        SCOPED_TRACE(with_browser);
        shell.owner = with_browser ? &browser : nullptr;
        qx::CDesktopReporter reporter;
        CVamasFile file;
        file.SetReporter(reporter);
        {
            // Each step gets a desktop of its own, so the calls of the read are not counted again
            // for the write or the merge.
            qx::CHeadlessDesktopScope desktop;
            ASSERT_EQ(ReadVamasFile(file, path, nullptr, GetAppProgressOwner()), 1) << file.GetLastError();
            const Bar read = bar(desktop);
            EXPECT_EQ(read.created, with_browser ? 1 : 0);
            EXPECT_EQ(read.destroyed, read.created);
            if (with_browser) {
                EXPECT_EQ(read.height, 20);
                EXPECT_EQ(read.upper, 2);
                // Two blocks give a range up to 2 and the positions 0 and 1: the bar moves once
                // for each block and does not reach its upper end.
                EXPECT_EQ(read.positions, (std::vector<int>{0, 1}));
            }
        }
        {
            qx::CHeadlessDesktopScope desktop;
            ASSERT_TRUE(file.Write(dir / "out.vms", GetAppProgressOwner()).Ok()) << file.GetLastError();
            const Bar write = bar(desktop);
            EXPECT_EQ(write.created, with_browser ? 1 : 0);
            EXPECT_EQ(write.destroyed, write.created);
            if (with_browser) {
                EXPECT_EQ(write.upper, 2);
                EXPECT_EQ(write.positions, (std::vector<int>{0, 1}));
            }
        }
        // A merge reads its sources from their paths with the bar of the owner it is given.
        qx::CHeadlessDesktopScope desktop;
        CMergeVamasFiles merger(GetAppProgressOwner());
        merger.SetReporter(reporter, nullptr);
        // The same path is given twice, which is enough for a merge of two sources. How many bars
        // it shows is left open; what matters is that each one created is also destroyed.
        ASSERT_NE(merger.MergeByExpVariable({path, path}, false), nullptr);
        const Bar merge = bar(desktop);
        EXPECT_EQ(merge.created > 0, with_browser);
        EXPECT_EQ(merge.destroyed, merge.created);
    }
    // The host was declared after the view and is destroyed before it, so the view has to let go
    // of it here or it would be left with a dangling pointer.
    browser.AttachHost(nullptr);
}

// Looks at the second block, so its items are right only if the first was read to its exact end;
// one line too many or too few would shift them all.
TEST(VamasFileRead, MinimalFileItems)
{
    CScopedSettings settings;
    CVamasFile file;
    ASSERT_EQ(ReadInto(file, VamasFileReadMinimal()).ok, 1);
    const CVamasBlock& b = *file.GetBlock(1);
    EXPECT_EQ(b.GetBlockIdentifier(), "Block B");
    EXPECT_EQ(b.GetBlockIndex(), 1);
    EXPECT_EQ(b.m_year, 2020);
    EXPECT_EQ(b.m_seconds, 5);
    std::vector<std::string> comments;
    b.GetCommentLines(comments);
    EXPECT_EQ(comments, std::vector<std::string>{"second comment"});
    EXPECT_EQ(b.GetTechnique(), 12);
    EXPECT_EQ(b.m_exp_var_values, std::vector<double>{10.0});
    EXPECT_EQ(b.m_source_energy, 1486.6);
    // 1e37 is how the file marks an item without a value, and the reader keeps it as it is.
    EXPECT_EQ(b.m_analysis_width_x, 1e37);
    EXPECT_EQ(b.m_abscissa_start, 1200.0);
    EXPECT_EQ(b.m_abscissa_increment, 0.5);
    // In the file the values follow their count, minimum and maximum, here 3, 40 and 60, which
    // must not end up among the data.
    EXPECT_EQ(VamasFileReadValues(b), (std::vector<double>{40, 50, 60}));
    EXPECT_EQ(file.GetExperiment().GetSpectralRegionNames(), (std::vector<std::string>{"C 1s", "O 1s"}));
}

TEST(VamasFileRead, CodeLookupsAndTolerantItems)
{
    CScopedSettings settings;
    // Each case swaps one piece of the minimal file. Techniques and analyser modes must match in
    // case, while the signal mode may be in capitals or empty. A source named "Not Specified" or
    // "?" is recognised by its energy, 1486.7 as Al and 1253.0 as Mg, and 1000 leaves the label
    // alone. An escape depth type of 3.9 is cut to 3, and 7 falls back to 1. Ten values can't be
    // shared among three variables, so that file is refused.
    struct Case {
        const char* from;
        const char* to;
        const char* error;  // null: read succeeds and `check` holds
        std::function<bool(const CVamasBlock&)> check;
    } cases[] = {
        // A SIMS block carries the sputtering ion before the source energy.
        {"\nXPS\n10\nAl\n1486.6\n", "\nSIMS\n10\nAl\n18\n1\n1\n1486.6\n", nullptr,
         [](const CVamasBlock& b) { return b.GetTechnique() == 7 && b.GetSputteringIonAtomicNumber() == 18; }},
        // "AES diff" contains "AES" and "": such a block carries its differential width.
        {"\nXPS\n10\nAl\n1486.6\n300\n1E+37\n1E+37\n54.7\n0\nFAT\n20\n",
         "\nAES\n10\nAl\n1486.6\n300\n1E+37\n1E+37\n54.7\n0\nFAT\n20\n1.5\n", nullptr,
         [](const CVamasBlock& b) { return b.GetTechnique() == 0 && b.m_differential_width == 1.5; }},
        {"\nXPS\n10\nAl\n1486.6\n300\n1E+37\n1E+37\n54.7\n0\nFAT\n20\n",
         "\n\n10\nAl\n1486.6\n300\n1E+37\n1E+37\n54.7\n0\nFAT\n20\n1.5\n", nullptr,
         [](const CVamasBlock& b) { return b.GetTechnique() == 0; }},
        {"\nXPS\n", "\nxps\n", "Illegal or No Technique found.", nullptr},
        {"\nFAT\n", "\nFRR\n", nullptr, [](const CVamasBlock& b) { return b.GetAnalyserMode() == 1; }},
        {"\nFAT\n", "\nfat\n", "Illegal or No Analyser Mode found.", nullptr},
        {"\npulse counting\n", "\nPULSE COUNTING\n", nullptr, [](const CVamasBlock& b) { return b.GetSignalMode() == 1; }},
        {"\npulse counting\n", "\n\n", nullptr, [](const CVamasBlock& b) { return b.GetSignalMode() == 0; }},
        {"\npulse counting\n", "\nphotons\n", "Illegal or No Signal Mode found.", nullptr},
        {"\neV\n", "\nfurlong\n", "Illegal or No Abscissa Units found.", nullptr},
        {"\nIntensity\nd\n", "\nIntensity\nfurlong\n", "Illegal or No Corresponding Units found.", nullptr},
        {"\n300\n1E+37\n", "\nnot given\n1E+37\n", nullptr, [](const CVamasBlock& b) { return b.m_source_strength == 1e37; }},
        {"\nAl\n1486.6\n", "\nNot Specified\n1486.7\n", nullptr, [](const CVamasBlock& b) { return b.m_analysis_source_label == "Al"; }},
        {"\nAl\n1486.6\n", "\nnot specified\n1253.0\n", nullptr, [](const CVamasBlock& b) { return b.m_analysis_source_label == "Mg"; }},
        {"\nAl\n1486.6\n", "\nNot Specified\n1000\n", nullptr, [](const CVamasBlock& b) { return b.m_analysis_source_label == "Not Specified"; }},
        {"\nAl\n1486.6\n", "\n?\n1486.6\n", nullptr, [](const CVamasBlock& b) { return b.m_analysis_source_label == "Al"; }},
        {"\n0\n3\n10\n", "\n1\nESCAPE DEPTH TYPE\nd\n3.9\n3\n10\n", nullptr, [](const CVamasBlock& b) { return b.GetEscapeDepthType() == 3; }},
        {"\n0\n3\n10\n", "\n1\nESCAPE DEPTH TYPE\nd\n7\n3\n10\n", nullptr, [](const CVamasBlock& b) { return b.GetEscapeDepthType() == 1; }},
        {"\n1\nIntensity\nd\npulse counting\n0.1\n2\n0\n1E+37\n1E+37\n1E+37\n0\n3\n10\n30\n",
         "\n3\nA\nd\nB\nd\nC\nd\npulse counting\n0.1\n2\n0\n1E+37\n1E+37\n1E+37\n0\n10\n0\n1\n0\n1\n0\n1\n",
         "Illegal Number of Data Points per Ordinate set.", nullptr},
        {"\n3\n10\n30\n", "\n0\n10\n30\n", "Illegal Number of Data Points per Ordinate set.", nullptr},
        {"\n1\nIntensity\nd\n", "\n0\n", "Illegal Number of Corresponding Variables.", nullptr},
    };
    for (const Case& c : cases) {
        // The position in the table is the only name a case has; it is worked out from the address
        // of the element.
        SCOPED_TRACE(qx::Format("case %d", static_cast<int>(&c - cases)));
        CVamasFile file;
        const ReadResult r = ReadInto(file, Replace(VamasFileReadMinimal(), c.from, c.to));
        if (c.error != nullptr) {
            EXPECT_EQ(r.ok, 0);
            EXPECT_EQ(r.error, c.error);
        } else {
            ASSERT_EQ(r.ok, 1) << r.error;
            // The changed items are those of the first block, so that is the one handed to the
            // check.
            EXPECT_TRUE(c.check(*file.GetBlock(0)));
        }
    }
}

// The reader turns data round where needed, so later code meets one direction for each kind of
// energy.
TEST(VamasFileRead, StoredDataRunWithAscendingKineticEnergyOrDescendingBindingEnergy)
{
    CScopedSettings settings;
    // Three points from 1200 in steps of 0.5 end at 1201. For binding energy that block is
    // reversed: start 1201, step -0.5, values 30, 20, 10. A kinetic energy block with step -0.5
    // ends at 1199 and is reversed to start there. The other two already run the right way and
    // keep start, step and values.
    struct Case {
        const char* label;
        const char* increment;
        double start, step;
        std::vector<double> values;
        int binding;
    } cases[] = {
        {"Binding Energy", "0.5", 1201.0, -0.5, {30, 20, 10}, 1},
        {"Binding Energy", "-0.5", 1200.0, -0.5, {10, 20, 30}, 1},
        {"Kinetic Energy", "-0.5", 1199.0, 0.5, {30, 20, 10}, 0},
        {"Kinetic Energy", "0.5", 1200.0, 0.5, {10, 20, 30}, 0},
    };
    for (const Case& c : cases) {
        CVamasFile file;
        std::string text = Replace(VamasFileReadMinimal(), "Kinetic Energy\neV\n1200\n0.5\n",
                                   std::string(c.label) + "\neV\n1200\n" + c.increment + "\n");
        ASSERT_EQ(ReadInto(file, text).ok, 1);
        const CVamasBlock& b = *file.GetBlock(0);
        EXPECT_EQ(b.IsBindingEnergyAbscissa(), c.binding) << c.label << c.increment;
        EXPECT_EQ(b.m_abscissa_start, c.start) << c.label << c.increment;
        EXPECT_EQ(b.m_abscissa_increment, c.step) << c.label << c.increment;
        EXPECT_EQ(VamasFileReadValues(b), c.values) << c.label << c.increment;
    }
}

// A block stored in counts per second is converted when read, and its label and units change with
// it.
TEST(VamasFileRead, CountRatesBecomeCounts)
{
    CScopedSettings settings;
    for (const char* time : {"0.1", "0"}) {
        CVamasFile file;
        std::string text = Replace(VamasFileReadMinimal(), "\nIntensity\nd\npulse counting\n0.1\n2\n",
                                   std::string("\nRate\nc/s\npulse counting\n") + time + "\n2\n");
        ASSERT_EQ(ReadInto(file, text).ok, 1);
        const CVamasBlock& b = *file.GetBlock(0);
        std::string label;
        // Starts as the unit the file states, so the check below fails if the call doesn't set it.
        e_units units = kUnitsCountsPerSecond;
        b.GetCorrespondingVariable(0, label, units);
        EXPECT_EQ(label, "Intensity");
        EXPECT_EQ(units, kUnitsDimensionless);
        // Two scans of 0.1 s give a factor of 0.2, so 10, 20, 30 become 2, 4, 6. With a time of 0
        // the product would wipe out the data; the values then stay as they are, though label and
        // units still change.
        const double f = std::string(time) == "0" ? 1.0 : 0.2;
        EXPECT_EQ(VamasFileReadValues(b), (std::vector<double>{10 * f, 20 * f, 30 * f}));
    }
}

TEST(VamasFileRead, InclusionListLeavesParametersToTheFirstBlock)
{
    CScopedSettings settings;
    // Only parameter 9 (technique) is carried by the second block.
    std::string text = Replace(VamasFileReadMinimal(), "\ns\n0\n0\n0\n0\n2\n", "\ns\n1\n9\n0\n0\n0\n2\n");
    const std::size_t second = text.find("Block B");
    const std::size_t technique = text.find("\nXPS\n", second);
    const std::size_t ordinates = text.find("\n3\n40\n60\n", second);
    // Shortens the second block to its identifier, sample, technique and ordinates. SIMS differs
    // from the first block's XPS, so a technique copied over by mistake would be noticed, and no
    // sputtering ion follows it because the list leaves that out.
    text = text.substr(0, second) + "Block B\nSample 2\nSIMS" + text.substr(ordinates);
    (void)technique;
    CVamasFile file;
    const ReadResult r = ReadInto(file, text);
    ASSERT_EQ(r.ok, 1) << r.error;
    const CVamasBlock& a = *file.GetBlock(0);
    const CVamasBlock& b = *file.GetBlock(1);
    EXPECT_EQ(b.GetSampleIdentifier(), "Sample 2");
    EXPECT_EQ(b.GetTechnique(), 7);
    EXPECT_EQ(b.m_year, a.m_year);
    std::vector<std::string> comments;
    b.GetCommentLines(comments);
    // "plain comment" belongs to the first block. The second block's own comment was cut out
    // above, so the first one's takes its place.
    EXPECT_EQ(comments, std::vector<std::string>{"plain comment"});
    EXPECT_EQ(b.m_species_label, "C");
    EXPECT_EQ(b.m_abscissa_start, 1200.0);
    EXPECT_EQ(b.m_exp_var_values, a.m_exp_var_values);
    // Ordinates are never inherited: the second block still has its own 40, 50, 60.
    EXPECT_EQ(VamasFileReadValues(b), (std::vector<double>{40, 50, 60}));
}

TEST(VamasFileRead, LaterBlocksTakeTheFirstBlocksSputterSource)
{
    CScopedSettings settings;
    // A depth profile whose second block carries only its technique: the
    // sputter source of the first block, cyclic mode included, holds for it.
    std::string text = Replace(VamasFileReadMinimal(), "\nNORM\n", "\nSDP\n");
    // The inclusion list now names item 9 alone, the technique, so it is the one optional item a
    // later block brings along.
    text = Replace(text, "\ns\n0\n0\n0\n0\n2\n", "\ns\n1\n9\n0\n0\n0\n2\n");
    // In this experiment mode the first block must carry the sputtering ion ahead of the source
    // energy, and further down the six sputter values and the mode. Each insertion has to stand
    // exactly where the reader expects it, or all later items would shift.
    text = Replace(text, "\nAl\n1486.6\n", "\nAl\n18\n1\n1\n1486.6\n");
    text = Replace(text, "\n0.1\n2\n0\n1E+37\n", "\n0.1\n2\n0\n4000\n2.5\n300\n200\n45\n90\ncyclic\n1E+37\n");
    const std::size_t second = text.find("Block B");
    text = text.substr(0, second) + "Block B\nSample 2\nAES diff" + text.substr(text.find("\n3\n40\n60\n", second));
    CVamasFile file;
    const ReadResult r = ReadInto(file, text);
    ASSERT_EQ(r.ok, 1) << r.error;
    ASSERT_EQ(file.GetNumberOfBlocks(), 2);
    const CVamasBlock& a = *file.GetBlock(0);
    const CVamasBlock& b = *file.GetBlock(1);
    EXPECT_EQ(a.m_sputter_mode, 1);
    EXPECT_EQ(a.m_sputter_energy, 4000.0);
    // The two techniques have to differ, otherwise a plain copy of the whole first block would
    // pass the checks that follow.
    EXPECT_NE(b.GetTechnique(), a.GetTechnique());
    EXPECT_EQ(b.m_sputter_mode, 1);
    EXPECT_EQ(b.GetSputteringIonAtomicNumber(), 18);
    // In the order of the file: energy, beam current, the two widths, polar angle and azimuth.
    const std::vector<double> expected{4000, 2.5, 300, 200, 45, 90};
    EXPECT_EQ((std::vector<double>{b.m_sputter_energy, b.m_sputter_beam_current, b.m_sputter_width_x, b.m_sputter_width_y,
                                   b.m_sputter_polar_angle, b.m_sputter_azimuth}),
              expected);
    EXPECT_EQ(VamasFileReadValues(b), (std::vector<double>{40, 50, 60}));
}

TEST(VamasFileRead, LocationIdentifiersJoinTheSampleIdentifier)
{
    CScopedSettings settings;
    // Switches on the joining of locations for this test.
    settings.m_update_sample_id_with_location = true;
    CVamasFile file;
    std::string text = Replace(VamasFileReadMinimal(), "\n1\nplain comment\n",
                               "\n4\nLocation ID : first line stays\nLocation ID : spot 7\nother\nLocation ID : spot 7\n");
    ASSERT_EQ(ReadInto(file, text).ok, 1);
    // The first comment line is left out even though it has the location prefix, and "spot 7" is
    // added once although two lines give it.
    EXPECT_EQ(file.GetBlock(0)->GetSampleIdentifier(), "Sample 1[spot 7]");
}

TEST(VamasFileRead, SsiFilesWarnAndTakeTheirMfpExponent)
{
    CScopedSettings settings;
    qx::CRecordingReporter reporter;
    CVamasFile file;
    // The reporter has to be set before the read, since the warning is given while reading.
    file.SetReporter(reporter);
    ASSERT_EQ(ReadInto(file, Replace(VamasFileReadMinimal(), "\nEtch Time\ns\n", "\nSENFACTOREXP \nd\n")).ok, 1);
    EXPECT_EQ(reporter.Texts(), std::vector<std::string>{"Warning: SSI quantification correction NOT referenced to C 1s "
                                                            "energy.\nPlease adjust ParameterFile.txt to include: mfp use c 1s"});
    // The variable's value in block 0 is 10, and the exponent is that value with its sign turned.
    EXPECT_EQ(file.GetBlock(0)->GetMfpExponent(), -10.0);
}

TEST(VamasFileRead, LargeImagesAreBinnedWhileRead)
{
    CScopedSettings settings;
    // Turns the minimal file into one image block. The MAPSV header goes without the line that
    // follows REGULAR in the NORM header, and the block count drops to 1 along with the second
    // block.
    std::string text = Replace(VamasFileReadMinimal(), "\nNORM\nREGULAR\n1\n", "\nMAPSV\nREGULAR\n");
    text = Replace(text, "\n2\nBlock A", "\n1\nBlock A");
    text = text.substr(0, text.find("Block B"));
    // Field of view and linescans follow the beam widths in a MAPSV block.
    text = Replace(text, "\n1E+37\n1E+37\n54.7\n", "\n1E+37\n1E+37\n100\n100\n0\n0\n599\n0\n599\n599\n54.7\n");
    // The ordinates open with their count, 600 * 600 = 360000, and their minimum and maximum.
    std::string data = "360000\n0\n1\n";
    // Only two opposite corner pixels are not 0, so a shifted or transposed start or end of the
    // image would show in the first or last value.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x)
            data += (x == 0 && y == 0) ? "1\n" : (x == 599 && y == 599) ? "5\n" : "0\n";
    text = Replace(text, "3\n10\n30\n10\n20\n30\n", data) + "end of experiment\n";
    for (int compress : {1, 0}) {
        settings.m_compress_image_pixel_resolution = compress != 0;
        CVamasFile file;
        const ReadResult r = ReadInto(file, text);
        ASSERT_EQ(r.ok, 1) << r.error;
        const CVamasBlock& b = *file.GetBlock(0);
        const std::vector<double> v = VamasFileReadValues(b);
        // Binning by 3 takes 600 pixels a side down to 200; with the setting off the image keeps
        // its full size.
        const int side = compress ? 200 : 600;
        ASSERT_EQ(static_cast<int>(v.size()), side * side);
        // The binned image gives its new side length, 200, as the finish coordinate, whereas the
        // untouched one keeps the 599 from the file.
        EXPECT_EQ(b.m_first_linescan_finish_x, compress ? 200 : 599);
        // A bin is the sum of its pixels, not their mean: the corner bin holds one 1 and eight
        // zeros and still gives 1. The same goes for the 5 in the last bin.
        EXPECT_EQ(v.front(), 1.0);
        EXPECT_EQ(v.back(), 5.0);
    }
}

TEST(VamasFileRead, ABinnedImageCutShortInTheLastBlockOpensWithWhatWasRead)
{
    // A 256 by 256 XPS image is binned by 2; its last two rows are missing.
    CScopedSettings settings;
    std::string text = Replace(VamasFileReadMinimal(), "\nNORM\nREGULAR\n1\n", "\nMAPSV\nREGULAR\n");
    text = Replace(text, "\n2\nBlock A", "\n1\nBlock A");
    text = text.substr(0, text.find("Block B"));
    text = Replace(text, "\n1E+37\n1E+37\n54.7\n", "\n1E+37\n1E+37\n100\n100\n0\n0\n255\n0\n255\n255\n54.7\n");
    // Announces 256 * 256 = 65536 values, of which the loop below supplies only 254 rows.
    std::string data = "65536\n0\n1\n";
    for (int i = 0; i < 254 * 256; ++i)
        data += "1.0\n";
    text = Replace(text, "3\n10\n30\n10\n20\n30\n", data);
    CVamasFile file;
    const ReadResult r = ReadInto(file, text);
    ASSERT_EQ(r.ok, 1) << r.error;
    // The shortfall is passed on as a read warning, not as a failure, so the caller still gets the
    // file.
    EXPECT_NE(file.GetReadWarning(), "");
    const std::vector<double> v = VamasFileReadValues(*file.GetBlock(0));
    ASSERT_EQ(v.size(), 128u * 128u);
    // Each bin adds up four pixels of 1.0. The 254 rows present make 127 binned rows, so row 126
    // is the last with data and row 127 stays 0.
    EXPECT_EQ(v.front(), 4.0);
    EXPECT_EQ(v[126 * 128], 4.0);
    EXPECT_EQ(v.back(), 0.0) << "the missing rows are 0";
}

namespace {

TEST(VamasFileRead, DataLineShapesReadTheBlocksOfTheFileBeingRead)
{
    // No connected service and another current file: only the file being
    // read can give the shapes.
    const CLineShapeServices saved = SetLineShapeServices({});
    // Empties the list of known shapes, so a shape loaded earlier can't answer in place of the
    // blocks in the file.
    CLineShape::ClearList();
    CQuorXPSApp app;
    app.SetCurrentFilePath("/elsewhere.vms");

    // Block 0 a peak a component names, block 1 a reference spectrum a
    // region's tag names, block 2 the measured block with both.
    CVamasFile source;
    ASSERT_EQ(ReadInto(source, VamasFileReadMinimal()).ok, 1);
    // Adds copies at the end so that there is a block 2 to serve as the measured one; blocks 0 to
    // 2 are then given new names or data.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(source.AppendBlockCopy(*source.GetBlock(0), true), 1);
    // A Gaussian of height 100 centred on channel 20 with a standard deviation of 3 channels,
    // which makes its values easy to work out below.
    std::vector<double> peak(41);
    for (std::size_t i = 0; i < peak.size(); ++i)
        peak[i] = 100.0 * std::exp(-0.5 * std::pow((static_cast<double>(i) - 20.0) / 3.0, 2.0));
    source.GetBlock(0)->SetBlockIdentifier("Shape Read");
    FillBlock(*source.GetBlock(0), peak);
    source.GetBlock(1)->SetBlockIdentifier("%&<>Ref Read");
    FillBlock(*source.GetBlock(1), peak);
    CVamasBlock& measured = *source.GetBlock(2);
    // A flat 10 with a single channel of 50 at the peak's centre, so the largest value in the
    // region is known and lies in channel 20.
    std::vector<double> data(41, 10.0);
    data[20] = 50.0;
    FillBlock(measured, data);
    const double step = measured.GetDisplayAbscissaStep();
    const double start = measured.GetDisplayAbscissaStart();
    measured.SetNumberOfComponents(1);
    measured.AddRegion(CQuantRegion(1));
    CQuantRegion& region = *measured.GetRegion(0);
    region.SetBackgroundType(CQuantRegion::BG_NULL);
    region.SetTag("%&<>Ref Read");
    // The region covers channels 5 to 35, which takes in the peak channel. The limits come from
    // the display abscissa, so they hold whichever way it runs.
    region.SetParameter(CQuantRegion::PARAM_START, start + 5 * step);
    region.SetParameter(CQuantRegion::PARAM_END, start + 35 * step);
    std::string text = Written(source);
    // Puts the block's name where the component's line shape stands in the written text. "Shape
    // Read" is found as SHAPEREAD, without the blank and in capitals.
    const std::string shape = "(*" + measured.GetComponent(0)->GetLineShapeText() + "*)";
    text = Replace(text, shape, "(*SHAPEREAD*)");

    CVamasFile file;
    ASSERT_EQ(ReadInto(file, text).ok, 1);
    const CComponent& component = *file.GetBlock(2)->GetComponent(0);
    EXPECT_EQ(component.GetParsedLineShapeText(), "SHAPEREAD");
    EXPECT_EQ(component.GetLineShapeKeepSize(), 1);
    EXPECT_NEAR(component.EvaluateShape(0.0), 100.0, 1e-9);
    // Three steps from the centre is one standard deviation, so the shape has fallen to 100 *
    // exp(-0.5), about 60.65.
    EXPECT_NEAR(component.EvaluateShape(3.0 * step), 100.0 * std::exp(-0.5), 1e-9);
    // The reference scaled to the region's largest value: the peak channel's.
    int count = 0;
    const double* background = nullptr;
    ASSERT_TRUE(file.GetBlock(2)->GetBackgroundArray(count, background));
    ASSERT_EQ(count, 41);
    // The reference peaks at 100 and the region at 50, which gives a scale of 0.5. Three channels
    // further on the background is 50 * exp(-0.5), about 30.33.
    EXPECT_NEAR(background[20], 50.0, 1e-9);
    EXPECT_NEAR(background[23], 50.0 * std::exp(-0.5), 1e-6);
    // Loading the shapes during the read must not change which file the application regards as
    // current.
    EXPECT_EQ(app.m_current_file_path, "/elsewhere.vms");
    SetLineShapeServices(saved);
}

}  // namespace
