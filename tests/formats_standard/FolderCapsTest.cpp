// Folder and table converters that keep a fixed number of files or species:
// the first in name order are converted and the conversion says how many
// were left out.
#include "../convert/ConvertFixtures.h"
#include "convert/ConvertDispatcher.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// These three lines precede the species-name line of both ndp cases, so each table only appends
// its names, the "h" line and its rows.
const std::string kNdpHead = "Sample\nsecond\nthird\n";

// One converter pushed past its limit: fill writes more input than is converted, blocks is what
// must remain, and selected and note together form the expected warning.
struct CapCase {
    const char* name;
    // Fills the folder; returns the conversion string.
    std::function<std::string(qxtest::CTempDir&)> fill;
    // Equal to the converter's limit, since each case supplies at least one input too many and
    // each converted input gives one block.
    int blocks;        // blocks written
    std::string note;  // after "<selected name>: "
    // The warning's prefix. It is the conversion string without its folder, so options typed after
    // the file name belong to it, as in the aif case.
    const char* selected;
};

// Each case must still convert successfully, give exactly one warning and leave a file with
// exactly as many blocks as the limit allows.
TEST(FolderCaps, TheFirstInNameOrderAreConvertedAndTheRestNamed)
{
    const CapCase cases[] = {
        {"ndp tables",
         [](qxtest::CTempDir& dir) {
             // The bound is inclusive: 0 to 2000 makes 2001 files, one too many. The zero padding
             // makes name order equal number order.
             for (int i = 0; i <= 2000; ++i)
                 dir.Write(qx::Format("t%04d.txt", i), kNdpHead + "Si\nh\n0\t1\n5\t2\n");
             // The lambda writes no run.ndp; the path only names the folder and the kind of
             // conversion.
             return dir.Path("run.ndp");
         },
         2000,
         "only the first 2000 of the 2001 \".txt\" files in its folder, in name order, were converted: a conversion "
         "takes at most 2000, 1 left out",
         "run.ndp"},
        {"ndp species",
         [](qxtest::CTempDir& dir) {
             // Here the limit applies to the columns of a single table. The name line and both
             // data rows grow together so that every species has a value in each row.
             std::string names, first, second;
             for (int i = 1; i <= 2002; ++i) {
                 // Names get a tab between them only, while the values below always start with one
                 // because the row's 0 or 5 stands before them.
                 names += qx::Format("%sS%d", i > 1 ? "\t" : "", i);
                 first += qx::Format("\t%d", i);
                 // One more than in the first row, so S1 reads 1 then 2 and S2 reads 2 then 3.
                 second += qx::Format("\t%d", i + 1);
             }
             dir.Write("t.txt", kNdpHead + names + "\nh\n0" + first + "\n5" + second + "\n");
             return dir.Path("run.ndp");
         },
         2000, "t.txt names 2002 species, only the first 2000 were converted, 2 left out", "run.ndp"},
        {"agt files",
         [](qxtest::CTempDir& dir) {
             // Again 2001 files, but this time the selected file is itself one of those counted.
             for (int i = 0; i <= 2000; ++i)
                 dir.Write(qx::Format("s%04d.agt", i), "StartEnergy 0\nEndEnergy 2\n}}\nEnergy Counts\n0 1\n1 2\n2 3\n");
             return dir.Path("s0000.agt");
         },
         2000,
         "only the first 2000 of the 2001 \".agt\" files in its folder, in name order, were converted: a conversion "
         "takes at most 2000, 1 left out",
         "s0000.agt"},
        {"aif images",
         [](qxtest::CTempDir& dir) {
             // 0 to 2001 makes 2002 images, so the warning must say 2 left out and not a fixed 1.
             for (int i = 0; i <= 2001; ++i)
                 dir.Write(qx::Format("i%04d.dat", i), "1 2 3 4\n5 6 7 8\n1 2 3 4\n5 6 7 8\n");
             return dir.Path("x.aif") + " -rows 4 -cols 4";
         },
         2000,
         "only the first 2000 of the 2002 \".dat\" images in its folder, in name order, were converted: a conversion "
         "takes at most 2000, 2 left out",
         "x.aif -rows 4 -cols 4"},
        {"raman xml files",
         [](qxtest::CTempDir& dir) {
             const std::string spectrum = "<Spectrum>\n<SpectrumData>\n<ActualInfo>\n</ActualInfo>\n<I WL=\"1\" R=\"2\"/>\n"
                                          "<I WL=\"2\" R=\"3\"/>\n<I WL=\"3\" R=\"4\"/>\n</SpectrumData>\n</Spectrum>\n";
             // Five digits are needed for the last index, 65536; with fewer, name order would no
             // longer follow number order.
             for (int i = 0; i <= 65536; ++i)
                 dir.Write(qx::Format("r%05d.xml", i), spectrum);
             return dir.Path("r00000.xml");
         },
         65536,
         "only the first 65536 of the 65537 \".xml\" files in its folder, in name order, were converted: a conversion "
         "takes at most 65536, 1 left out",
         "r00000.xml"},
        {"column file blocks",
         [](qxtest::CTempDir& dir) {
             std::string text;
             // 65538 blocks in one file, each closed by a blank line. That is two over the limit,
             // yet the expected note gives no number for the rest.
             for (int i = 0; i <= 65537; ++i)
                 text += "1 1\n2 2\n3 3\n\n";
             return dir.Write("s.tsf", text);
         },
         65536,
         "only the first 65536 blocks were converted: a conversion takes at most 65536; the further blocks of s.tsf "
         "were left out",
         "s.tsf"},
    };
    for (const CapCase& c : cases) {
        // Settings, desktop and folder are new for each case, so files of one case cannot be
        // counted in the next.
        CScopedSettings settings;
        qx::CHeadlessDesktopScope desktop;
        qxtest::CTempDir dir;
        std::string path = c.fill(dir);
        CConvertDispatcher dispatcher;
        const qx::CFileResult converted = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        ASSERT_TRUE(converted.Ok()) << c.name;
        // Comparing the whole vector also rejects a second warning or a missing one.
        EXPECT_EQ(converted.warnings, std::vector<std::string>{std::string(c.selected) + ": " + c.note})
            << c.name;
        // ConvertFile has replaced path by that of the written file, so the result is opened here
        // and not the input.
        auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(file->GetNumberOfBlocks(), c.blocks) << c.name;
    }
}

}  // namespace
