// The conversion dispatcher runs the Scienta readers by extension.
#include "../convert/ConvertFixtures.h"
#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "processing/ReadVamasFile.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasFile.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each file goes in under its extension alone, and the test checks the rewritten path and the
// number of blocks in the written file. The reader names are checked first, so a reader missing
// from the build is named in the output.
TEST(VendorDispatch, ScientaFilesConvertByExtension)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    CConvertDispatcher dispatcher;
    for (const char* reader : {"CScientaASCII::ConvertSci", "CScientaASCII::ConvertRhw", "CScientaASCII::ConvertNus",
                               "CScientaIgor::ConvertPxt", "CScientaIgor::ConvertIbw"})
        EXPECT_TRUE(convtest::BuiltReader(reader)) << reader;

    struct Case {
        std::string name;
        std::string source;
        int blocks;
    };
    const std::string igor = std::string(QUORXPS_SOURCE_DIR) + "/tests/formats_vendor/data/igor/";
    // The first file is stored as ".ibw" and copied under ".IBW", so the extension must be matched
    // in either case.
    const Case cases[] = {
        {"Ag_0001.IBW", std::string(QUORXPS_TESTDATA_DIR) + "/scienta-Ag_0001.ibw", 1},
        {"packed.pxt", igor + "packed_be.pxt", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ConvertFile changes this path to that of its output, so it cannot be a constant.
        std::string path = dir.Path(c.name);
        fs::copy_file(c.source, path);
        ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
        // For these formats ".vms" is added after the old extension and does not replace it.
        EXPECT_EQ(path, dir.Path(c.name) + ".vms");
        CVamasFile file;
        ASSERT_NE(ReadVamasFile(file, path), 0);
        EXPECT_EQ(file.GetNumberOfBlocks(), c.blocks);
    }
    // ".sci": the dispatcher appends ".vms" itself.
    std::string sci = dir.Write("run.sci", "region name C 1s\nstep energy 0.5 time per step 1\n"
                                           "number of sweeps 1, X-ray energy 1486.6\n290 10\n289.5 11\n289 12\n");
    ASSERT_TRUE(dispatcher.ConvertFile(sci, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(sci, dir.Path("run.sci") + ".vms");
    CVamasFile file;
    ASSERT_NE(ReadVamasFile(file, sci), 0);
    EXPECT_EQ(file.GetNumberOfBlocks(), 1);
}

}  // namespace

namespace {

// Px440, Scienta DOS, SSI and SpecsLab I files reach their readers through
// the dispatcher and come back as the written VAMAS paths.
TEST(VendorDispatch, BinaryAndSsiFilesConvertByExtension)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    CConvertDispatcher dispatcher;
    for (const char* reader : {"CPx440File::Convert", "CScientaDOS::Convert", "CSSIFiles::ConvertSsi",
                               "CSSIFiles::ConvertMrs", "CSpecsLab1File::Convert"})
        EXPECT_TRUE(convtest::BuiltReader(reader)) << reader;
    const std::string data = std::string(QUORXPS_SOURCE_DIR) + "/tests/formats_vendor/data/";
    fs::copy_file(data + "px440/depth.mpa", dir.Path("depth.MPA"));
    // The whole set is copied because the reader needs the sibling folders of SPECIFIC as well as
    // the chosen file.
    fs::copy(data + "dos/set", dir.Path("dos"), fs::copy_options::recursive);
    fs::copy_file(data + "ssi/types.mrs", dir.Path("types.mrs"));
    // The folder with the same name as types.mrs makes its regions come from separate files. There
    // is no such folder for single.mrs, whose region must come from its own text.
    fs::copy(data + "ssi/types", dir.Path("types"), fs::copy_options::recursive);
    // The first part, up to the exclamation mark, describes the set and announces one region. The
    // second part is that region with its two data values.
    dir.Write("single.mrs", "file_version= 1\ntype= 0\nregions= 1\n!\nfile_version= 2\ntype= 11\nlo_be= 0\n"
                            "up_be= 1\narray_size= 2\ndata=Data Array\n!\n1 2\n");
    // This is a minimal input: without tag, range or closing lines, a region line and a complete
    // data section are enough for one block.
    dir.Write("run.exp", "region: 1\ndata: 2\n1 2\n");
    struct Case {
        std::string input, output;
        int blocks;
    };
    // The output name depends on the reader: ".MPA" and ".mrs" are replaced by ".vms", the file
    // without extension gets it added, and ".exp" is kept, which gives run.exp.vms. The 12 blocks
    // of run1 are those of the reader's own test.
    const Case cases[] = {
        {dir.Path("depth.MPA"), dir.Path("depth.vms"), 9},
        {dir.Path("dos/SPECIFIC/run1"), dir.Path("dos/SPECIFIC/run1.vms"), 12},  // no extension in SPECIFIC
        {dir.Path("types.mrs"), dir.Path("types.vms"), 8},                       // a folder beside: region files
        {dir.Path("single.mrs"), dir.Path("single.vms"), 1},
        {dir.Path("run.exp"), dir.Path("run.exp.vms"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // The conversion runs on a copy, since the constant case still has to supply the input for
        // the trace.
        std::string path = c.input;
        ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
        EXPECT_EQ(path, c.output);
        CVamasFile file;
        ASSERT_NE(ReadVamasFile(file, path), 0);
        EXPECT_EQ(file.GetNumberOfBlocks(), c.blocks);
    }
}

}  // namespace
