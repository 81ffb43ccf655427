// ASD folders and SP files (newer and older data layouts).
#include "formats/lab/UnTokyoFile.h"

#include "LabFixtures.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

std::string Asd(double photon, int n, double v0, double start = 280)
{
    std::string t = std::to_string(n) + " " + std::to_string(start) + " 0.5 0.2 3 " + std::to_string(photon) + " 20 4.5\n";
    for (int i = 0; i < n; ++i)
        t += "0 0 " + std::to_string(v0 + i) + "\n";
    return t;
}

std::string Floats(const std::vector<float>& values, bool big_endian)
{
    std::string out;
    for (float f : values) {
        unsigned char b[4];
        std::memcpy(b, &f, 4);
        if (big_endian)
            std::swap(b[0], b[3]), std::swap(b[1], b[2]);
        out.append(reinterpret_cast<const char*>(b), 4);
    }
    return out;
}

// A region of a data section: number line, skipped line, first comment
// line, name, 15 lines, then abscissae and values.
std::string SpRegion(const std::string& first, const std::string& name, const std::vector<float>& x,
                     const std::vector<float>& y, bool big_endian)
{
    std::string t = std::to_string(x.size()) + "\nskip\n" + first + "\n" + name + "\n";
    for (int i = 0; i < 15; ++i)
        t += "s\n";
    return t + Floats(x, big_endian) + Floats(y, big_endian) + "\n";
}

class UnTokyo : public ::testing::Test {
protected:
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
};

TEST_F(UnTokyo, AsdFolder)
{
    dir.Write("b.asd", Asd(1487.5, 4, 20, -290));
    dir.Write("A.asd", Asd(-1253.6, 3, 10));
    dir.Write("c.ASD", Asd(40.5, 5, 30));
    std::string path = dir.Path("c.ASD") + " -anode Mg -energy KE";
    ASSERT_EQ(CUnTokyoFile(ShownReporter()).ConvertAsd(path), 1);
    EXPECT_EQ(path, dir.Path("c.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    const char* labels[] = {"Mg", "Al", "He II"};
    const double energies[] = {1253.6, 1487.5, 40.8};
    for (int b = 0; b < 3; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), b + 1);
        EXPECT_EQ(block.m_analysis_source_label, labels[b]);
        EXPECT_DOUBLE_EQ(block.m_source_energy, energies[b]);
        EXPECT_EQ(block.GetAbscissaLabel(), "Kinetic Energy");
    }
    EXPECT_NEAR(file->GetBlock(1)->GetAbscissaStart(), 1487.5 - 290, 1e-9);
    EXPECT_EQ(labtest::Values(*file->GetBlock(2)), (std::vector<double>{30, 31, 32, 33, 34}));
    labtest::ExpectXyconvAgrees(path, *file);
    // The whole text given is recorded; one row label per file, in name order.
    std::vector<std::string> lines;
    file->m_experiment.GetCommentLines(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Conversion string = " + dir.Path("c.ASD") + " -anode Mg -energy KE"),
              lines.end());
    ASSERT_EQ(file->GetNumberOfRowLabels(), 3);
    // The row labels, identifiers and first comments name the files in lower case.
    EXPECT_EQ(file->GetRowLabel(0), qx::ToLower(dir.Path("A.asd")));
    EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), qx::ToLower(dir.Path("A.asd")));
    std::vector<std::string> first;
    file->GetBlock(2)->GetCommentLines(first);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), qx::ToLower(dir.Path("c.ASD")));

    // A file that fails stops the conversion, named with its fault.
    const std::string written = labtest::Bytes(dir.Path("c.vms"));
    const struct {
        const char* text;
        const char* why;
    } bad[] = {
        {"1 2 3 4 5 6 7\n0 0 1\n", "line 1: the header line holds fewer than eight numbers"},
        {"2 280 0.5 1 1 1486.6 20 4\n0 0 1\n0 x 2\n", "line 3: a value is not a number"},
        {"2 280 0.5 1 1 1486.6 20 4\n0 0 1\n0 0 2", "line 3: the file ends inside its values"},
    };
    for (const auto& c : bad) {
        dir.Write("d.asd", c.text);
        path = dir.Path("c.ASD");
        EXPECT_EQ(CUnTokyoFile(ShownReporter()).ConvertAsd(path), 0);
        EXPECT_EQ(desktop->Messages().back(), std::string("c.ASD: d.asd, ") + c.why + ", so no VAMAS file was written");
        EXPECT_EQ(labtest::Bytes(dir.Path("c.vms")), written);
    }
}

// At most 400 ASD files become blocks, the first in name order, and the
// conversion says how many were not read.
TEST_F(UnTokyo, FourHundredAsdFilesAtMost)
{
    std::filesystem::create_directories(dir.Path("many"));
    for (int i = 0; i < 402; ++i)
        dir.Write("many/f" + std::to_string(1000 + i) + ".asd", Asd(1486.6, 2, i));
    std::string path = dir.Path("many/f1000.asd");
    ASSERT_EQ(CUnTokyoFile(ShownReporter()).ConvertAsd(path), 1);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 400);
    EXPECT_EQ(file->GetBlock(399)->GetBlockIdentifier(), qx::ToLower(dir.Path("many/f1399.asd")));
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"f1000.asd: 2 of the 402 \".asd\" files listed in its "
                                                            "folder, the last in name order, were not converted: a "
                                                            "file holds at most 400"});
}

TEST_F(UnTokyo, SpFileNewAndOldLayouts)
{
    const bool little = true;
    std::string sp = "head\n### MAGICNUMBER\n" + std::string("\xCD\x40\xAB\x50", 4) + "\n";
    const std::string comment = "Sample steel 12\n{internal}\nSite Lab 4";
    sp += "### ESCA COMMENT\n" + std::to_string(comment.size()) + "\n" + comment + "\n";
    sp += "### ESCA PARAMETER\n1\n0\n100\nx\n2200\n";
    sp += "### ESCA TABLE\n1\nC 1s\n1486.6\n0\n290\n0.5\n0.05\n20\n";
    sp += "### ESCA REGION TIMES\n1\n10\n";
    sp += "### DATA(NEW)\n1\na\nb\nc\nd\n" + SpRegion("first line", "Region A", {0, 0, 0}, {1, 2, 3}, !little);
    const std::string path = dir.Write("s1.SP", sp);
    std::string old = "### DATA\n1\na\nb\nc\nd\n" + SpRegion("us line", "VB", {280, 280.5, 281}, {4, 5, 6}, true);
    dir.Write("s2.sp", old);
    std::string selector = dir.Path("x.scp");
    CUnTokyoFile reader(ShownReporter());
    ASSERT_EQ(reader.ConvertScp(selector), 1);
    EXPECT_EQ(selector, dir.Path("s1.vms"));
    auto file = convtest::ReadVamas(dir.Path("s1.vms"));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    const CVamasBlock& a = *file->GetBlock(0);
    EXPECT_EQ(labtest::Values(a), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(a.GetNumberOfScans(), 200);
    EXPECT_EQ(a.GetAnalyserMode(), 1);  // FRR
    EXPECT_NEAR(a.GetAbscissaStart(), 1486.6 - 290, 1e-9);
    EXPECT_EQ(a.m_species_label, "C 1s");
    EXPECT_EQ(a.m_block_identifier, "Region A");
    std::vector<std::string> lines;
    file->m_experiment.GetCommentLines(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "steel 12"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Lab 4"), lines.end());

    file = convtest::ReadVamas(dir.Path("s2.vms"));
    ASSERT_NE(file, nullptr);
    const CVamasBlock& b = *file->GetBlock(0);
    EXPECT_EQ(b.GetTechnique(), kTechniqueUPS);
    EXPECT_EQ(b.m_analysis_source_label, "He I");
    EXPECT_NEAR(b.GetAbscissaStart(), 21.21 - 281, 1e-9);
    EXPECT_EQ(labtest::Values(b), (std::vector<double>{6, 5, 4}));
    EXPECT_EQ(b.m_species_label, "VB");
    EXPECT_EQ(b.m_block_identifier, "VB");

    // A region count of 0 writes nothing; a count past the data stops.
    std::string zero = dir.Write("z.sp", "### DATA\n0\n");
    CUnTokyoFile one(ShownReporter());
    EXPECT_EQ(one.ConvertSpFile(zero), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("z.vms")));
    std::string huge = dir.Write("h.sp", "### DATA\n1\na\nb\nc\nd\n999999999\ns\nt\nn\n" + std::string(30, '\n'));
    EXPECT_EQ(one.ConvertSpFile(huge), 0);
}

// An SP file that stops inside a section keeps what it wrote before, and
// the conversion says where and why it stopped; a file that simply ends
// says nothing.
TEST_F(UnTokyo, SpFileStoppedInsideASectionSaysWhere)
{
    std::filesystem::create_directories(dir.Path("p"));
    const std::string old = "### DATA\n1\na\nb\nc\nd\n" + SpRegion("xs line", "C", {280, 280.5}, {4, 5}, true);
    dir.Write("p/a.sp", old + "### DATA\n2001\n");
    dir.Write("p/b.sp", "### ESCA TABLE\n1\nC 1s\n1486.6\nx\n");
    dir.Write("p/c.sp", old);
    std::string selector = dir.Path("p/x.scp");
    ASSERT_EQ(CUnTokyoFile(ShownReporter()).ConvertScp(selector), 1);
    for (const char* written : {"p/a.vms", "p/c.vms"}) {
        auto file = convtest::ReadVamas(dir.Path(written));
        ASSERT_NE(file, nullptr) << written;
        EXPECT_EQ(file->GetNumberOfBlocks(), 1);
    }
    std::vector<std::string> messages = desktop->Messages();
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "a.sp: line 28: the data give 2001 regions, where they hold 1 to 2000, so its sections "
                            "after that are not converted",
                            "b.sp: line 5: the line is not a number, so it is not converted"}));
}

TEST_F(UnTokyo, ScpWithoutSpectraLeavesThePathAndSaysWhy)
{
    // No SP file at all, then only one that holds no region: the path keeps
    // naming the selector, so the dispatcher opens nothing.
    std::filesystem::create_directories(dir.Path("e"));
    const std::string folder = dir.Path("e");
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {nullptr, "No .SP file in " + folder + ", so no VAMAS file was written"},
        {"e/z.SP", "No spectra could be read from the .SP files in " + folder + ", so no VAMAS file was written"},
    };
    for (const auto& c : cases) {
        if (c.file != nullptr)
            dir.Write(c.file, "### DATA\n0\n");
        std::string selector = dir.Path("e/x.scp");
        EXPECT_EQ(CUnTokyoFile(ShownReporter()).ConvertScp(selector), 1);
        EXPECT_EQ(selector, dir.Path("e/x.scp"));
        ASSERT_FALSE(desktop->Messages().empty());
        EXPECT_EQ(desktop->Messages().back(), c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("e/z.vms")));
}

}  // namespace
