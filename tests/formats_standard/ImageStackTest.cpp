// Image stacks: the stack header's keywords, and folders of TIFF, bitmap
// and text images converted into image blocks.
#include "formats/standard/NistSTDFiles.h"

#include "../convert/ConvertFixtures.h"
#include "BlockValues.h"
#include "ImageFixtures.h"
#include "convert/ConvertDispatcher.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

using standardtest::Values;

std::string Transition(const CVamasBlock& block)
{
    std::string text;
    block.GetTransitionLabel(text);
    return text;
}

std::string ImageStackWriteBytes(const qxtest::CTempDir& dir, const std::string& name, const std::vector<unsigned char>& bytes)
{
    return dir.Write(name, std::string(bytes.begin(), bytes.end()));
}

// Image k of the reference stack (tests/tools/image_stack_reference.py).
std::vector<std::int64_t> StackImage(int k, int size = 24)
{
    // Row by row, x fastest, as imagefix::Tiff expects: pixel (1, 1) of image 1 is 37 + 101 + 7919
    // = 8057. The modulo keeps values within 16 bits, so image 12 starts at 95028 - 65536 = 29492.
    std::vector<std::int64_t> p(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            p[static_cast<std::size_t>(y * size + x)] = (37 * x + 101 * y + 7919 * k) % 65536;
    return p;
}

// The reader starts with an Al source at 1486.6, so a test can tell what a header changes. The
// line delimiter is chosen from the text itself, which is why the two texts below may end their
// lines in different ways.
void ReadHeader(CNistSTDFiles& reader, const std::string& text, int& result)
{
    reader.m_source_energy = 1486.6;
    reader.m_source_label = "Al";
    CColumnStream in(text, CNistSTDFiles::ChooseLineDelimiter(text), CNistSTDFiles::kMaxLine);
    result = reader.ReadStackHeader(in);
}

TEST(StackHeader, KeywordsSetTheReader)
{
    int result = 0;
    CNistSTDFiles a(ShownReporter());
    ReadHeader(a, "FILE_ID = 7\nAXIS_NAME = \"EBIN\"\nE_PH = 1486.6\nAXIS_START = 280\nAXIS_STEP = 0.1\n"
                                 "  SAMPLE =   Ag foil  \nTIMESTAMP = \"2020-01-02 03:04\"\nM_FOV = 10\nDET_SIZE = 25\n"
                                 "SAMPLE_POS_X = 1500\nN_SCAN = 3\nAXIS_N = 12\nINSTITUTION = Lab\r\n",
                                 result);
    EXPECT_EQ(result, 1);
    // The header gives binding energies, marked by EBIN, and the reader keeps kinetic ones: 1486.6
    // - 280 = 1206.6, and the step changes its sign with the axis.
    EXPECT_DOUBLE_EQ(a.m_axis_start, 1206.6);
    EXPECT_DOUBLE_EQ(a.m_axis_step, -0.1);
    EXPECT_EQ(a.m_header_texts[3], "Ag foil");
    EXPECT_EQ(a.m_header_texts[4], " 2020-01-02 03:04");
    EXPECT_EQ(a.m_header_texts[6], "Lab");
    // DET_SIZE arrives after M_FOV and is divided by it: 25 / 10 = 2.5. In the second text the
    // order is reversed and the field of view ends as M_FOV's own 10.
    EXPECT_DOUBLE_EQ(a.m_field_of_view_x, 2.5);
    EXPECT_DOUBLE_EQ(a.m_sample_position_x, 0.0015);
    EXPECT_EQ(a.m_number_of_scans, 3);
    EXPECT_EQ(a.m_axis_points, 12);

    // No EBIN: kinetic energies as read; DET_SIZE before M_FOV; no FILE_ID.
    CNistSTDFiles b(ShownReporter());
    ReadHeader(b, "E_PH = 100\rAXIS_START = 60\rAXIS_STEP = 0.5\rDET_SIZE = 25\rM_FOV = 10\r"
                                 "M_FOV =4\r",
                                 result);
    // Without FILE_ID the result is 0, yet the values below were already set on the reader. The
    // result has to be checked before they are used for any block.
    EXPECT_EQ(result, 0);
    EXPECT_DOUBLE_EQ(b.m_axis_start, 60);
    EXPECT_DOUBLE_EQ(b.m_axis_step, 0.5);
    // "M_FOV =4" has no blank after the equals sign and leaves the 10 of the line before in place.
    EXPECT_DOUBLE_EQ(b.m_field_of_view_x, 10);
    EXPECT_EQ(b.m_source_label, "Sync");

    struct Case {
        double energy;
        const char* label;
    };
    for (const Case& c : {Case{1487.5, "Al"}, Case{1490, "Sync"}, Case{40.0, "He II"}, Case{5946, "Cr"}})
        EXPECT_EQ(CNistSTDFiles::SourceLabelForEnergy(c.energy), c.label) << c.energy;
}

class ImageStacks : public ::testing::Test {
protected:
    // Runs the converter that fits the selected extension, with TIFF for everything but .bmp and
    // .mpi. Null without a test failure means that the conversion returned 0; an output that
    // cannot be read back also fails EXPECT_NE. Each call makes a new reader, so no header value
    // is carried over into the next one.
    std::unique_ptr<CVamasFile> Convert(const std::string& selected, const std::string& options = "")
    {
        // `output` goes in as path plus options and comes back as the name of the written file,
        // where tests can check it. The extension is taken from `selected`, which has no options
        // behind it.
        output = dir.Path(selected) + options;
        CNistSTDFiles reader(ShownReporter());
        const std::string ext = qx::ToLower(fs::path(selected).extension().string());
        const int result = ext == ".bmp" ? reader.ConvertBmpStack(output)
                           : ext == ".mpi" ? reader.ConvertMpiStack(output)
                                           : reader.ConvertTifStack(output);
        if (result == 0)
            return nullptr;
        auto file = convtest::ReadVamas(output);
        EXPECT_NE(file, nullptr);
        return file;
    }

    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    std::string output;
};

TEST_F(ImageStacks, BinsMatchTheNumpyReference)
{
    // The second file is big-endian and the other two little-endian, and 5 rows per strip split 24
    // rows into five strips, the last with 4 rows. Block 1, compared below, is the big-endian one.
    for (int k = 0; k < 3; ++k)
        ImageStackWriteBytes(dir, "stack_" + std::to_string(k + 1) + ".tif",
                   imagefix::Tiff({k % 2 == 1, 16, 1, 24, 24, 5}, StackImage(k)));
    // These are sums over the pixels of image 1. The first bin of 4 x 4 adds 16 x 7919 + 37 x 24 +
    // 101 x 24 = 130016; one bin to the right adds 16 x 148 = 2368 more.
    const struct {
        int bin;
        std::vector<double> values;
    } references[] = {
        {4, {130016, 132384, 134752, 137120, 139488, 141856, 136480, 138848, 141216, 143584, 145952, 148320,
             142944, 145312, 147680, 150048, 152416, 154784, 149408, 151776, 154144, 156512, 158880, 161248,
             155872, 158240, 160608, 162976, 165344, 167712, 162336, 164704, 167072, 169440, 171808, 174176}},
        {6, {297504, 305496, 313488, 321480, 319320, 327312, 335304, 343296, 341136, 349128, 357120, 365112,
             362952, 370944, 378936, 386928}},
        {12, {1249632, 1313568, 1424160, 1488096}},
    };
    for (const auto& r : references) {
        SCOPED_TRACE(r.bin);
        auto file = Convert("stack_1.tif", " -cfactor " + std::to_string(r.bin));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(output, dir.Path("stack_1.vms"));
        ASSERT_EQ(file->GetNumberOfBlocks(), 3);
        EXPECT_EQ(Values(*file->GetBlock(1)), r.values);
    }
    // Three images: binned by 4 unless told otherwise; 13 is no factor.
    for (const char* options : {"", " -cfactor 13"}) {
        auto file = Convert("stack_1.tif", options);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Values(*file->GetBlock(1)), references[0].values);
    }
}

TEST_F(ImageStacks, AHeaderOrdersTheImagesByEnergy)
{
    // Numbers without leading zeros make text order differ from number order, with stack_10 ahead
    // of stack_2, so sorting by path and sorting by energy give different sequences.
    for (int k = 1; k <= 12; ++k)
        ImageStackWriteBytes(dir, "stack_" + std::to_string(k) + ".tif", imagefix::Tiff({false, 8, 1, 4, 4}, StackImage(k, 4)));
    // Without a header: path order, identifiers from the builder.
    auto plain = Convert("stack_1.tif");
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->GetNumberOfBlocks(), 12);
    EXPECT_EQ(plain->GetBlock(1)->GetBlockIdentifier(), "1");
    EXPECT_EQ(plain->GetBlock(1)->GetSampleIdentifier(), "Not Specified");

    dir.Write("header.dat", "FILE_ID = 1\nMEASUREMENT_NAME = map\nSAMPLE = Cu\nAXIS_NAME = EBIN\nE_PH = 1486.6\n"
                            "AXIS_START = 280\nAXIS_STEP = 0.5\nEXPERIMENT_NAME = exp\nINSTITUTION = lab\n");
    auto file = Convert("stack_1.tif");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 12);
    for (int b = 0; b < 12; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        // Image 12 lies at 280 + 11 x 0.5 = 285.5 and comes first; each later block is one image
        // number lower. The energies pass through 1486.6 - E, so the comparison allows for
        // rounding.
        EXPECT_NEAR(block.GetExperimentalVariableValueAt(0), 285.5 - 0.5 * b, 1e-9) << b;
        EXPECT_EQ(block.GetBlockIdentifier(), "map");
        EXPECT_EQ(block.GetSampleIdentifier(), "Cu");
        EXPECT_EQ(Transition(block), "");  // " ", trimmed by the VAMAS text
    }
    // File 12 first: its 8-bit pixels summed into one bin.
    std::int64_t sum = 0;
    for (std::int64_t p : StackImage(12, 4))
        sum += p % 256;
    EXPECT_EQ(Values(*file->GetBlock(0)), std::vector<double>{static_cast<double>(sum)});
    std::string model;
    file->GetExperiment().GetInstrumentModelIdentifier(model);
    EXPECT_EQ(model, "NanoESCA");
}

TEST_F(ImageStacks, HeaderValuesReachTheBlocksOnlyFromAHeader)
{
    for (int k = 1; k <= 2; ++k)
        ImageStackWriteBytes(dir, "s_" + std::to_string(k) + ".tif", imagefix::Tiff({false, 8, 1, 4, 4}, StackImage(k, 4)));
    struct Case {
        const char* name;
        std::string dat;      // the folder's only .dat file
        std::string options;
        std::string source;   // block source label
        double energy;        // block source energy
        double first;         // experimental variable of block 0
    };
    // With " -anode mg" the first case expects 1253.6 as source, because its header names no
    // photon energy; E_PH = 100 in the second wins over the option. Image 1 has the lowest kinetic
    // energy, so its binding energy, 1253.6 - 60 = 1193.6 or 100 - 60 = 40, is the highest and
    // puts it in block 0.
    const Case cases[] = {
        // No photon energy in the header: the "-anode" source, kinetic axis 60 + 0.5 (n - 1).
        {"header without E_PH", "FILE_ID = 1\nAXIS_START = 60\nAXIS_STEP = 0.5\n", " -anode mg", "Mg", 1253.6,
         1253.6 - 60.0},
        {"header with E_PH", "FILE_ID = 1\nE_PH = 100\nAXIS_START = 60\nAXIS_STEP = 0.5\n", " -anode mg", "Sync", 100,
         100 - 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("h.dat", c.dat + "SAMPLE_POS_X = 1500\nSAMPLE_POS_Y = -2000\nM_FOV = 10\nDET_SIZE = 25\n"
                                   "COMMENT = note\nTIMESTAMP = \"t\"\nEXPERIMENT_NAME = exp\nINSTITUTION = lab\n");
        auto file = Convert("s_1.tif", c.options);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), 2);
        const CVamasBlock& block = *file->GetBlock(0);
        double energy = 0.0;
        block.GetSourceEnergy(energy);
        EXPECT_EQ(convtest::SourceLabel(block), c.source);
        EXPECT_DOUBLE_EQ(energy, c.energy);
        EXPECT_NEAR(block.GetExperimentalVariableValueAt(0), c.first, 1e-9);
        std::vector<std::string> comments;
        block.GetCommentLines(comments);
        // Positions turn from 1500 and -2000 into 0.0015 m and -0.002 m; the third one is absent
        // from the header and shows as 0. The time stamp keeps the blank put before it.
        EXPECT_EQ(comments, (std::vector<std::string>{"( 0.0015 m , -0.002 m , 0 m ) Angle: 0", "note", " t"}));
        double x = 0.0, y = 0.0;
        block.GetFieldOfView(x, y);
        EXPECT_DOUBLE_EQ(x, 2.5);
        EXPECT_DOUBLE_EQ(y, 2.5);
        std::string institution;
        file->GetExperiment().GetInstitutionIdentifier(institution);
        EXPECT_EQ(institution, "lab");
        file->GetExperiment().GetCommentLines(comments);
        // The experiment name, then the institution, behind the conversion string.
        const std::vector<std::string> tail = {"exp", "lab"};
        EXPECT_NE(std::search(comments.begin(), comments.end(), tail.begin(), tail.end()), comments.end());
    }
    // A .dat that is no header changes nothing, whatever keywords it holds.
    dir.Write("h.dat", "E_PH = 100\nSAMPLE = Cu\nAXIS_START = 60\n");
    // h.dat was overwritten and has no FILE_ID now. Even the anode option has no effect here: the
    // source below is "Al", where the header case gave "Mg".
    auto plain = Convert("s_1.tif", " -anode mg");
    ASSERT_NE(plain, nullptr);
    const CVamasBlock& block = *plain->GetBlock(0);
    EXPECT_EQ(block.GetBlockIdentifier(), "0");
    EXPECT_EQ(block.GetSampleIdentifier(), "Not Specified");
    EXPECT_EQ(convtest::SourceLabel(block), "Al");
    std::string model;
    plain->GetExperiment().GetInstrumentModelIdentifier(model);
    EXPECT_NE(model, "NanoESCA");
}

TEST_F(ImageStacks, OnlyTheFileNameNumbersTheImage)
{
    // A folder name with "_<number>" is not a scan number.
    fs::create_directories(dir.Path("run_5"));
    ImageStackWriteBytes(dir, "run_5/img_7.bmp", imagefix::Bmp(24, 4, 4, std::vector<int>(16, 5), false));
    auto bmp = Convert("run_5/img_7.bmp");
    ASSERT_NE(bmp, nullptr);
    const CVamasBlock& block = *bmp->GetBlock(0);
    EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), 7);
    EXPECT_EQ(block.GetBlockIdentifier(), "BMP 7");
    EXPECT_NE(Transition(block), "Scan 5");
}

TEST_F(ImageStacks, BitmapAndTextNamesGiveNumbers)
{
    std::vector<int> blue(16, 5);
    // With two numbers in the name, the last one becomes the variable and the identifier, and the
    // one before it the scan.
    ImageStackWriteBytes(dir, "img_3_7.bmp", imagefix::Bmp(24, 4, 4, blue, false));
    auto bmp = Convert("img_3_7.bmp");
    ASSERT_NE(bmp, nullptr);
    const CVamasBlock& block = *bmp->GetBlock(0);
    EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), 7);
    EXPECT_EQ(block.GetBlockIdentifier(), "BMP 7");
    EXPECT_EQ(Transition(block), "Scan 3");
    // 16 pixels of blue 5 in a single 4 x 4 bin make 80. The green channel's 7 must not get in.
    EXPECT_EQ(Values(block), std::vector<double>{80});

    dir.Write("a_2.txt", "1\t2\t3\t4\n1\t2\t3\t4\n1\t2\t3\t4\n1\t2\t3\t4");
    dir.Write("b_x.txt", "1\t1\t1\t1\n1\t1\t1\t1\n1\t1\t1\t1\n1\t1\t1\t1");
    // The folder's .txt files are read; s.mpi itself does not exist. Bins of 2 x 2 over the rows 1
    // 2 3 4 give 1 + 2 + 1 + 2 = 6 and 3 + 4 + 3 + 4 = 14.
    auto text = Convert("s.mpi", " -cfactor 2");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(output, dir.Path("s.vms"));
    ASSERT_EQ(text->GetNumberOfBlocks(), 2);
    EXPECT_EQ(text->GetBlock(0)->GetBlockIdentifier(), "TXT 2");
    EXPECT_EQ(Values(*text->GetBlock(0)), (std::vector<double>{6, 14, 6, 14}));
    EXPECT_EQ(Transition(*text->GetBlock(1)), "ALL");
    // b_x.txt has no number after its underscore, so its variable is 1e37 in place of one.
    EXPECT_DOUBLE_EQ(text->GetBlock(1)->GetExperimentalVariableValueAt(0), 1e37);
}

TEST_F(ImageStacks, FailuresWriteNothing)
{
    // No image, an image that does not read, an image smaller than one bin:
    // the reason, naming the image, and no file.
    EXPECT_EQ(Convert("x.tif"), nullptr);
    ImageStackWriteBytes(dir, "a_1.tif", imagefix::Tiff({false, 8, 1, 4, 4}, StackImage(1, 4)));
    dir.Write("a_2.tif", "not a tiff");
    // One image that opens but does not read stops the entire stack, unlike one that cannot be
    // opened, which the next test sees left out.
    EXPECT_EQ(Convert("a_1.tif"), nullptr);
    EXPECT_FALSE(fs::exists(dir.Path("a_1.vms")));
    // Takes the bad file away so that the next call gets as far as the binning, where 4 x 4 pixels
    // cannot fill a bin of 5.
    fs::remove(dir.Path("a_2.tif"));
    EXPECT_EQ(Convert("a_1.tif", " -cfactor 5"), nullptr);
    EXPECT_EQ((*desktop).Messages(),
              (std::vector<std::string>{
                  "x.tif: its folder holds no .tif file, so no VAMAS file was written",
                  "a_1.tif: a_2.tif, it is no TIFF image of uncompressed 8- or 16-bit grey samples, so no VAMAS file "
                  "was written",
                  "a_1.tif: it is smaller than one bin of 5 x 5 pixels, so no VAMAS file was written"}));
}

TEST_F(ImageStacks, AnImageThatCannotBeOpenedIsLeftOut)
{
    // The stack goes on without it, in energy order with a header.
    for (int k = 1; k <= 3; ++k)
        ImageStackWriteBytes(dir, "s_" + std::to_string(k) + ".tif", imagefix::Tiff({false, 8, 1, 4, 4}, StackImage(k, 4)));
    // The link's target does not exist, so the folder lists s_4.tif but opening it fails.
    fs::create_symlink(dir.Path("gone.tif"), dir.Path("s_4.tif"));
    dir.Write("header.dat", "FILE_ID = 1\nE_PH = 100\nAXIS_START = 10\nAXIS_STEP = 1\n");
    auto file = Convert("s_1.tif");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    // The axis starts at kinetic energy 10 and steps by 1, so images 1 to 3 have 100 - 10 = 90, 89
    // and 88.
    for (int b = 0; b < 3; ++b)
        EXPECT_DOUBLE_EQ(file->GetBlock(b)->GetExperimentalVariableValueAt(0), 90 - b) << b;

    // Nothing to write when no image opens.
    for (int k = 1; k <= 3; ++k)
        fs::remove(dir.Path("s_" + std::to_string(k) + ".tif"));
    EXPECT_EQ(Convert("s_4.tif"), nullptr);
    EXPECT_EQ((*desktop).Messages(),
              (std::vector<std::string>{"s_1.tif: s_4.tif cannot be opened and is left out of the stack",
                                        "s_4.tif: no .tif file of its folder can be opened, so no VAMAS file was written"}));
}

TEST_F(ImageStacks, TheDefaultBinGrowsWithTheStack)
{
    // 251 images of 12 x 12 pixels are binned by 6.
    for (int k = 0; k < 251; ++k)
        ImageStackWriteBytes(dir, "s_" + std::to_string(k) + ".tif", imagefix::Tiff({false, 8, 1, 12, 12}, StackImage(k, 12)));
    auto file = Convert("s_0.tif");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 251);
    // 12 x 12 pixels in bins of 6 give 2 x 2 = 4 values; the bin of 4 used for small stacks would
    // give 9.
    EXPECT_EQ(file->GetBlock(0)->GetPointsPerOrdinate(), 4);
}

TEST_F(ImageStacks, TheDispatcherRunsTheStacks)
{
    CConvertDispatcher dispatcher;
    ImageStackWriteBytes(dir, "m_1.tif", imagefix::Tiff({true, 16, 1, 8, 8}, StackImage(1, 8)));
    std::string path = dir.Path("m_1.tif");
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("m_1.vms"));
    EXPECT_TRUE(convtest::ReadVamas(path));
}

}  // namespace
