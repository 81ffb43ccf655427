// JCAMP-DX: the ASDF forms decoded as the specification gives them, the
// header records, infrared and NMR tables.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"

#include "support/TestPaths.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using convtest::ReadVamas;

// The ordinates encoded in every form by tests/tools/jcamp_asdf.py.
const std::vector<double> kY = {0, 0, 0, 5, 12, 30, 30, 30, 30, -4, -25, -25, 100, 1234, 1233, 1232, 1232, 1232, 7, -9};

struct Form {
    const char* name;
    std::vector<std::string> lines;
};

const Form kForms[] = {
    {"AFFN", {"119 0 0 0 5 12 30", "113 30 30 30 -4 -25 -25", "107 100 1234 1233 1232 1232 1232", "101 7 -9"}},
    {"PAC", {"119+0+0+0+5+12+30", "113+30+30+30-4-25-25", "107+100+1234+1233+1232+1232+1232", "101+7-9"}},
    {"SQZ", {"119@@@EA2C0", "113C0C0C0db5b5", "107A00A234A233A232A232A232", "101Gi"}},
    {"DIF", {"119@%%NPJ8%", "113C0%%l4k1%J25", "107A00J134jj%%j225", "101Gj6", "100i"}},
    {"DIFDUP", {"119@%TNPJ8%", "113C0%Tl4k1%J25", "107A00J134jT%Tj225", "101Gj6", "100i"}},
};

std::string XyFile(const std::vector<std::string>& lines, const std::string& extra = "")
{
    std::string text = "##TITLE=test table\n##JCAMP-DX=4.24\n##DATA TYPE=INFRARED SPECTRUM\n##XUNITS=1/CM\n"
                       "##YUNITS=ABSORBANCE\n##FIRSTX=119\n##LASTX=100\n##YFACTOR=1\n##NPOINTS=20\n" + extra +
                       "##XYDATA=(X++(Y..Y))\n";
    for (const std::string& line : lines)
        text += line + "\n";
    return text + "##END=\n";
}

class Jcamp : public ::testing::Test {
protected:
    int Convert(std::string& path)
    {
        CInputFilter filter(settings, ShownReporter());
        return filter.ConvertSniffedTextFile(path, 0);
    }
    std::vector<double> Ordinates(CVamasFile& file, int block)
    {
        std::vector<double> x, y;
        convtest::BlockXY(*file.GetBlock(block), x, y);
        return y;
    }

    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
};

TEST_F(Jcamp, EveryAsdfFormDecodesToTheSameOrdinates)
{
    for (const Form& form : kForms) {
        std::string path = dir.Write("t.dx", XyFile(form.lines));
        ASSERT_EQ(Convert(path), CInputFilter::kConverted) << form.name;
        auto file = ReadVamas(path);
        ASSERT_TRUE(file) << form.name;
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        EXPECT_EQ(Ordinates(*file, 0), kY) << form.name;
        CVamasBlock& block = *file->GetBlock(0);
        EXPECT_EQ(block.GetAbscissaLabel(), "Wave Number 1/CM");
        std::string source;
        block.GetAnalysisSourceLabel(source);
        EXPECT_EQ(source, "FTIR");
    }
    EXPECT_EQ(settings.FilterTechniqueState, CInputFilter::kFTIR);
}

TEST_F(Jcamp, DupAndSqzDifOperations)
{
    struct Case {
        const char* line;
        const char* expanded;
        int groups;
    };
    const Case dups[] = {
        {"100A1T", "100A1A1", 1},
        {"100A1S", "100A1", 1},
        {"100J1s", "100J1J1J1J1J1J1J1J1J1", 1},
        {"100J1S0", "100J1J1J1J1J1J1J1J1J1J1", 1},
        {"100@%T%", "100@%%%", 1},
        {"1 2 3", "1 2 3", 0},
    };
    for (const Case& c : dups) {
        std::string out;
        EXPECT_EQ(CInputFilter::ExpandDup(c.line, out), c.groups) << c.line;
        EXPECT_EQ(out, c.expanded) << c.line;
    }
    // A repeat beyond what the line may hold is refused before any copy is made.
    std::string out;
    EXPECT_EQ(CInputFilter::ExpandDup("5s99999999", out), CInputFilter::kDupRefused);
    EXPECT_EQ(CInputFilter::ExpandDup("100A1T", out, 1), CInputFilter::kDupRefused);
    EXPECT_EQ(CInputFilter::ExpandDup("100A1TA2T", out, 3), CInputFilter::kDupRefused);
    EXPECT_EQ(CInputFilter::ExpandDup("100A1TA2T", out, 4), 2);
    EXPECT_EQ(out, "100A1A1A2A2");
    EXPECT_EQ(CInputFilter::DecodeSqzDif("100A0JJj", out, 0), 1);
    EXPECT_EQ(out, "100+10+11+12");
    EXPECT_EQ(CInputFilter::DecodeSqzDif("100@%%J", out, 1), 1);
    EXPECT_EQ(out, "100+0+0+0+1");  // the last difference is the check value
    EXPECT_EQ(CInputFilter::DecodeSqzDif("100A0JJj", out, 1), 1);
    EXPECT_EQ(out, "100+10+11+12+11");
    EXPECT_EQ(CInputFilter::DecodeSqzDif("100A0T", out, 0), 0);
}

TEST_F(Jcamp, ExponentsOfPlainNumbersAreNoSqzDigits)
{
    std::string out;
    EXPECT_EQ(CInputFilter::DecodeSqzDif("100 1.5E+03 2.5e-01 -3E-1", out, 0), 1);
    EXPECT_EQ(out, "100 1.5E+03 2.5e-01 -3E-1");
    std::string path = dir.Write("e.dx", "##TITLE=e\n##JCAMP-DX=5.00\n##FIRSTX=4\n##LASTX=1\n##NPOINTS=4\n"
                                         "##XYDATA=(X++(Y..Y))\n4 1.5E+03 2.5e-01 -3E-1 4e+0\n##END=\n");
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertJcampDx(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(Ordinates(*file, 0), (std::vector<double>{1500, 0.25, -0.3, 4}));
}

TEST_F(Jcamp, InfraredTableWithoutDeltaX)
{
    std::string text = "##TITLE=ir\n##JCAMP-DX=4.24\n##DATA TYPE=INFRARED SPECTRUM\n##XUNITS=1/CM\n##FIRSTX=4000\n"
                       "##LASTX=400\n##NPOINTS=3601\n##YFACTOR=0.5\n##XYDATA=(X++(Y..Y))\n";
    for (int i = 0; i < 3601; i += 10) {
        text += std::to_string(4000 - i);
        for (int k = i; k < std::min(i + 10, 3601); ++k)
            text += " " + std::to_string(k % 97);
        text += "\n";
    }
    text += "##END=\n";
    std::string path = dir.Write("ir.jdx", text);
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    CVamasBlock& block = *file->GetBlock(0);
    double start = 0.0, step = 0.0;
    int n = 0;
    block.GetAbscissa(start, step, n, 1);
    EXPECT_DOUBLE_EQ(start, -4000.0);
    EXPECT_DOUBLE_EQ(step, 1.0);
    const std::vector<double> y = Ordinates(*file, 0);
    ASSERT_EQ(y.size(), 3601u);
    EXPECT_DOUBLE_EQ(y[3600], (3600 % 97) * 0.5);
    if (!convtest::HaveProgram("python3"))
        GTEST_SKIP() << "python3 not installed";
    const auto oracle = convtest::ReadWithPython(path);
    ASSERT_EQ(oracle.size(), 1u);
    ASSERT_EQ(oracle[0].columns.at(1).size(), 3601u);
    EXPECT_DOUBLE_EQ(oracle[0].columns[0][0], -4000.0);
    EXPECT_EQ(oracle[0].columns[1], y);
}

TEST_F(Jcamp, NmrRealAndImaginaryPages)
{
    std::string path = dir.Write("nmr.jdx",
                                 "##TITLE=nmr\n##JCAMP-DX=5.00\n##DATA TYPE=NMR SPECTRUM\n##.OBSERVE FREQUENCY=100\n"
                                 "##NTUPLES=NMR SPECTRUM\n##VAR_NAME=FREQUENCY, SPECTRUM/REAL, SPECTRUM/IMAG, PAGE NUMBER\n"
                                 "##UNITS=HZ, ARBITRARY UNITS, ARBITRARY UNITS, \n##VAR_DIM=4, 4, 4, 2\n"
                                 "##FACTOR=1, 2, 3, 1\n##FIRST=1000, 0, 0, 1\n##LAST=700, 0, 0, 2\n"
                                 "##PAGE=N=1\n##DATA TABLE= (X++(R..R)), XYDATA\n1000 1 2 3 4\n"
                                 "##PAGE=N=2\n##DATA TABLE= (X++(I..I)), XYDATA\n1000 5 6 7 8\n##END NTUPLES=\n##END=\n");
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(Ordinates(*file, 0), (std::vector<double>{2, 4, 6, 8}));
    EXPECT_EQ(Ordinates(*file, 1), (std::vector<double>{15, 18, 21, 24}));
    std::string label0, label1;
    e_units units = kUnitsDimensionless;
    file->GetBlock(0)->GetCorrespondingVariable(0, label0, units);
    file->GetBlock(1)->GetCorrespondingVariable(0, label1, units);
    EXPECT_EQ(label0, "SPECTRUM/REAL (ARBITRARY UNITS)");
    EXPECT_EQ(label1, "SPECTRUM/IMAG, PAGE NUMBER (ARBITRARY UNITS)");
    for (int b = 0; b < 2; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(block.GetAbscissaLabel(), "Chemical Shift [ppm]");
        double start = 0.0, step = 0.0;
        int n = 0;
        block.GetAbscissa(start, step, n, 1);
        EXPECT_DOUBLE_EQ(start, -10.0) << b;
        EXPECT_DOUBLE_EQ(step, 1.0) << b;
        std::string source;
        block.GetAnalysisSourceLabel(source);
        EXPECT_EQ(source, "NMR");
    }
}

TEST_F(Jcamp, FailuresAndPartialFiles)
{
    struct Case {
        const char* name;
        std::string content;
        int expected;
        int blocks;          // written blocks when converted
        const char* says;    // the reason of a failure, the warning of a conversion
    };
    const std::string table = "##JCAMP-DX=4.24\n##NPOINTS=2\n##XYDATA=(X++(Y..Y))\n";
    const Case cases[] = {
        {"declared version 3", "##TITLE=x\n##JCAMP-DX=3  \n", CInputFilter::kNotThisFormat, 0,
         "line 2: \"##JCAMP-DX=3\" declares a version it does not read (4.24, 5 or 6)"},
        {"no table", "##TITLE=x\n##JCAMP-DX=4.24\n", CInputFilter::kNotConverted, 0,
         "it holds no data table (##XYDATA= or ##DATA TABLE=)"},
        {"no point count", "##JCAMP-DX=4.24\n##XYDATA=(X++(Y..Y))\n1 2\n##END=\n", CInputFilter::kBadValue, 0,
         "line 2: its data table declares 0 points (\"##NPOINTS=\" or \"##VAR_DIM=\"), where it needs at least 1"},
        // A count beyond what the text holds allocates only for the values read.
        {"points beyond the text",
         "##JCAMP-DX=4.24\n##FIRSTX=1\n##LASTX=3\n##NPOINTS=2000000000\n##XYDATA=(X++(Y..Y))\n1 2\n##END=\n", 4, 1,
         "data table 1 holds 1 of the 2000000000 points it declares; only those were kept"},
        {"points beyond the text and none held", "##JCAMP-DX=4.24\n##NPOINTS=2000000000\n##XYDATA=(X++(Y..Y))\n##END=\n",
         CInputFilter::kBadValue, 0,
         "line 3: its data table declares 2000000000 points (\"##NPOINTS=\" or \"##VAR_DIM=\") and holds none"},
        {"unreadable factor", "##JCAMP-DX=4.24\n##YFACTOR=abc\n", CInputFilter::kBadValue, 0,
         "line 2: \"##YFACTOR=abc\" does not give a number"},
        // Refusals name the record and what it lacks, and a table of another
        // form is named as such, not as no table.
        {"an NTUPLES page of two columns", "##JCAMP-DX=5.00\n##NTUPLES=NMR SPECTRUM\n##VAR_DIM=4, 4\n",
         CInputFilter::kBadValue, 0,
         "line 3: \"##VAR_DIM=4, 4\" does not give three whole numbers (the points of its abscissa, real and "
         "imaginary columns)"},
        {"NTUPLES factors of two columns", "##JCAMP-DX=5.00\n##NTUPLES=NMR SPECTRUM\n##FACTOR= 1, 2\n",
         CInputFilter::kBadValue, 0,
         "line 3: \"##FACTOR= 1, 2\" does not give three numbers (the factors of its abscissa, real and imaginary "
         "columns)"},
        {"a table of x-y pairs", "##TITLE=x\n##JCAMP-DX=4.24\n##NPOINTS=2\n##XYDATA=(XY..XY)\n1, 2; 3, 4\n##END=\n",
         CInputFilter::kNotConverted, 0,
         "line 4: \"##XYDATA=(XY..XY)\" is a data table in a form this converter does not read: it reads "
         "\"##XYDATA=(X++(Y..Y))\" and the NMR pages \"##DATA TABLE= (X++(R..R)), XYDATA\" and \"(X++(I..I)), "
         "XYDATA\""},
        {"an NMR page of pairs", "##TITLE=x\n##JCAMP-DX=5.00\n##DATA TABLE= (XY..XY), PEAKS\n1, 2\n##END=\n",
         CInputFilter::kNotConverted, 0,
         "line 3: \"##DATA TABLE= (XY..XY), PEAKS\" is a data table in a form this converter does not read: it reads "
         "\"##XYDATA=(X++(Y..Y))\" and the NMR pages \"##DATA TABLE= (X++(R..R)), XYDATA\" and \"(X++(I..I)), "
         "XYDATA\""},
        {"ends inside the first table", table + "1 2\n", CInputFilter::kNotConverted, 0,
         "the file ends inside its first data table"},
        {"ends right after the table record", table, CInputFilter::kNotConverted, 0,
         "the file ends inside its first data table"},
        {"ends inside the second table", table + "1 2 3\n##END=\n##XYDATA=(X++(Y..Y))\n1 4\n", 4, 1,
         "the file ends inside data table 2; the 1 table(s) before it were converted"},
        {"a table shorter than it declares", table + "1 2\n##END=\n", 4, 1,
         "data table 1 holds 1 of the 2 points it declares; the rest are 0"},
        // A few bytes that would repeat a value a hundred million times.
        {"a repeat beyond the declared points", table + "1 5s99999999\n2 6\n##END=\n", CInputFilter::kBadValue, 0,
         "line 4 repeats a value beyond the 2 points its table declares"},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("f.dx", c.content);
        const std::string before = path;
        CInputFilter filter(settings, ShownReporter());
        EXPECT_EQ(filter.ConvertJcampDx(path), c.expected) << c.name;
        EXPECT_EQ(c.expected == CInputFilter::kConverted ? filter.m_warning_text : filter.m_error_text, c.says) << c.name;
        if (c.expected == CInputFilter::kConverted) {
            auto file = ReadVamas(path);
            ASSERT_TRUE(file) << c.name;
            EXPECT_EQ(file->GetNumberOfBlocks(), c.blocks) << c.name;
            std::filesystem::remove(path);
        } else {
            EXPECT_EQ(path, before) << c.name;
            EXPECT_FALSE(std::filesystem::exists(before + ".vms")) << c.name;
        }
    }
}

// A table compressed by repeats holds more points than its bytes: all are
// read, and a count beyond what the text holds keeps only what it holds.
TEST_F(Jcamp, CountsBeyondTheTextKeepTheValuesRead)
{
    struct Case {
        const char* name;
        const char* records;
        const char* data;
        std::vector<double> y;  // in rising abscissa, the block's order
    };
    const Case cases[] = {
        {"a thousand repeats in a few bytes", "##FIRSTX=1\n##LASTX=1000\n##NPOINTS=1000\n", "1 AS000\n",
         std::vector<double>(1000, 1.0)},
        {"a count far beyond the values", "##FIRSTX=1\n##DELTAX=1\n##NPOINTS=1500000000\n", "1 1 2 3\n4 4 5 6\n",
         {6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("r.dx", std::string("##TITLE=r\n##JCAMP-DX=4.24\n") + c.records +
                                                 "##XYDATA=(X++(Y..Y))\n" + c.data + "##END=\n");
        ASSERT_EQ(Convert(path), CInputFilter::kConverted) << c.name;
        auto file = ReadVamas(path);
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(Ordinates(*file, 0), c.y) << c.name;
    }
}

// FIRSTX, LASTX and NPOINTS fix the step; a rounded DELTAX does not move
// the last point away from LASTX.
TEST_F(Jcamp, TheStepComesFromTheFirstAndLastAbscissaWhereTheFileGivesThem)
{
    struct Case {
        const char* name;
        const char* records;
        double step;  // in the file's terms
    };
    const Case cases[] = {
        {"rounded DELTAX", "##FIRSTX=400.96424\n##LASTX=400\n##NPOINTS=5\n##DELTAX=-0.2410\n", -0.24106},
        {"DELTAX alone", "##FIRSTX=400.96424\n##NPOINTS=5\n##DELTAX=-0.2410\n", -0.2410},
        {"no DELTAX", "##FIRSTX=400.96424\n##LASTX=399.96424\n##NPOINTS=5\n", -0.25},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("s.dx", std::string("##TITLE=s\n##JCAMP-DX=4.24\n##DATA TYPE=INFRARED SPECTRUM\n") +
                                                 c.records + "##XYDATA=(X++(Y..Y))\n400.96424 1 2 3 4 5\n##END=\n");
        ASSERT_EQ(Convert(path), CInputFilter::kConverted) << c.name;
        auto file = ReadVamas(path);
        ASSERT_TRUE(file) << c.name;
        double start = 0.0, step = 0.0;
        int n = 0;
        file->GetBlock(0)->GetAbscissa(start, step, n, 1);
        // The block holds the negated abscissa.
        EXPECT_DOUBLE_EQ(start, -400.96424) << c.name;
        EXPECT_NEAR(step, -c.step, 1e-12) << c.name;
    }
}

// A real infrared spectrum in ASDF form: its points span FIRSTX to LASTX,
// and its first value is the first SQZ number times YFACTOR.
TEST_F(Jcamp, RealInfraredSpectrum)
{
    std::ifstream in(std::string(QUORXPS_TESTDATA_DIR) + "/jcamp/isopropanol_ASDF.jdx", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    std::string path = dir.Write("isopropanol.jdx", bytes);
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    CVamasBlock& block = *file->GetBlock(0);
    EXPECT_EQ(block.GetAbscissaLabel(), "Wave Number 1/CM");
    // Stored negated, -FIRSTX to -LASTX.
    std::vector<double> x, y;
    convtest::BlockXY(block, x, y);
    ASSERT_EQ(y.size(), 9541u);
    const bool first_at_front = std::fabs(x.front() + 400.1963) < std::fabs(x.back() + 400.1963);
    EXPECT_NEAR(first_at_front ? x.front() : x.back(), -400.1963, 1e-6);
    EXPECT_NEAR(first_at_front ? x.back() : x.front(), -5000.042, 1e-6);
    EXPECT_NEAR(first_at_front ? y.front() : y.back(), 1058 * 2.840445172462317941e-05, 1e-12);
}

// A real FTIR export that declares version 5.01: only 4.24, 5 and 6 are
// read, so it is not taken as JCAMP-DX by the recognition nor converted.
TEST_F(Jcamp, ARealFileOfVersion501IsNotConverted)
{
    std::ifstream in(std::string(QUORXPS_TESTDATA_DIR) + "/jcamp/scientific_notation_example.jdx", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(bytes.find("##JCAMP-DX= 5.01"), std::string::npos);
    std::string path = dir.Write("ftir.jdx", bytes);
    const std::string before = path;
    CInputFilter filter(settings, ShownReporter());
    EXPECT_EQ(filter.SniffTextFormat(path, 0, 0), 0);
    EXPECT_EQ(filter.ConvertJcampDx(path), CInputFilter::kNotThisFormat);
    EXPECT_EQ(path, before);
    EXPECT_FALSE(std::filesystem::exists(before + ".vms"));
}

// One NMR spectrum written plain (AFFN), squeezed (SQZ) and as differences
// with repeats (DIF/DUP, its last line a Y check with a comment): AFFN and
// SQZ hold the same 16384 points; the DIF file holds its own rounding of
// them (its ##FIRSTY= is 2254931 where the others give 2259260), within
// 2e-5 of the largest value.
TEST_F(Jcamp, OneSpectrumInThreeFormsDecodesAlike)
{
    std::vector<std::vector<double>> forms;
    for (const char* name : {"BRUKAFFN.DX", "BRUKSQZ.DX", "BRUKDIF.DX"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(QUORXPS_TESTDATA_DIR) + "/jcamp/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        std::string path = dir.Write(name, bytes);
        CInputFilter filter(settings, ShownReporter());
        ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted) << filter.m_error_text;
        EXPECT_EQ(filter.m_warning_text, "");
        auto file = ReadVamas(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        forms.push_back(Ordinates(*file, 0));
        ASSERT_EQ(forms.back().size(), 16384u);
    }
    // The last line of BRUKAFFN.DX: "3  7145886  11400102  5012684  1505988".
    EXPECT_EQ(std::vector<double>(forms[0].end() - 4, forms[0].end()),
              (std::vector<double>{7145886, 11400102, 5012684, 1505988}));
    EXPECT_EQ(forms[1], forms[0]);
    // BRUKDIF.DX ends "1 E014255l501078" and its Y check "0 A513177".
    EXPECT_EQ(forms[2].front(), 2254931);
    EXPECT_EQ(std::vector<double>(forms[2].end() - 2, forms[2].end()), (std::vector<double>{5014255, 1513177}));
    double largest = 0.0, off = 0.0;
    for (std::size_t i = 0; i < forms[0].size(); ++i) {
        largest = std::max(largest, std::fabs(forms[0][i]));
        off = std::max(off, std::fabs(forms[2][i] - forms[0][i]));
    }
    EXPECT_LT(off, 2e-5 * largest);
}

// An infrared DIF table whose last line of values ends in the last point
// (82.83 at 4000, "J3" after 82.70) and has no Y-check line after it: a
// blank or comment line before the table's end leaves that value the last
// point, as the end itself or a Y-check line does, not a point at 0.
TEST_F(Jcamp, TheLastValueOfADifTableStandsBeforeBlankAndCommentLines)
{
    const std::string head = "##TITLE=spectrum\n##JCAMP-DX=4.24\n##DATA TYPE=INFRARED SPECTRUM\n##XUNITS=1/CM\n"
                             "##YUNITS=TRANSMITTANCE\n##FIRSTX=3900\n##LASTX=4000\n##DELTAX=10\n##YFACTOR=0.01\n"
                             "##NPOINTS=11\n##XYDATA=(X++(Y..Y))\n3900H100K0L0K0L0\n3940H200J0K0K0J0\n3980H260J0J3\n";
    const std::vector<double> want = {81.0, 81.2, 81.5, 81.7, 82.0, 82.1, 82.3, 82.5, 82.6, 82.7, 82.83};
    for (const char* tail : {"##END=\n", "$$ end of data\n##END=\n", "\n##END=\n", "4000H283\n##END=\n",
                             "4000H283\n$$ checked\n\n##END=\n"}) {
        SCOPED_TRACE(tail);
        std::string path = dir.Write("spec.dx", head + tail);
        CInputFilter filter(settings, ShownReporter());
        ASSERT_EQ(filter.ConvertJcampDx(path), CInputFilter::kConverted) << filter.m_error_text;
        EXPECT_EQ(filter.m_warning_text, "");
        auto file = ReadVamas(path);
        ASSERT_TRUE(file);
        // The block holds the negated abscissa, -3900 to -4000.
        std::vector<double> x, y;
        convtest::BlockXY(*file->GetBlock(0), x, y);
        ASSERT_EQ(y.size(), want.size());
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], want[static_cast<std::size_t>(std::lround((-x[i] - 3900) / 10))], 1e-9) << x[i];
        std::filesystem::remove(path);
    }
}

// Damaged tables: each data line's abscissa check value is compared with
// the running abscissa, and a table holds no more values than it declares.
TEST_F(Jcamp, DamagedTablesAreRefusedWithTheirLine)
{
    std::ifstream in(std::string(QUORXPS_TESTDATA_DIR) + "/jcamp/isopropanol_ASDF.jdx", std::ios::binary);
    const std::string real((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto line_of = [&real](const std::string& start) {
        const std::size_t at = real.find("\n" + start) + 1;
        return real.substr(at, real.find('\n', at) + 1 - at);
    };
    const auto without = [&real](const std::string& line) {
        std::string t = real;
        t.erase(t.find(line), line.size());
        return t;
    };
    const auto doubled = [&real](const std::string& line) {
        std::string t = real;
        t.insert(t.find(line), line);
        return t;
    };
    std::string flipped = real;
    flipped.replace(flipped.find("\n2771E227"), 9, "\n2871E227");
    const std::string missing = "; a line of data table 1 is missing, repeated or damaged";
    struct Case {
        const char* name;
        std::string text;
        std::string starts, ends;  // of the reason
    };
    const Case cases[] = {
        {"a line lost", without(line_of("2666D54")), "line 24: its abscissa check value 424.691 is not the abscissa of point ",
         missing},
        {"a line repeated", doubled(line_of("2610D769")), "line 24: its abscissa check value 407.816 is not the abscissa of point ",
         missing},
        {"a check value damaged", flipped, "line 26: its abscissa check value 448.598 is not the abscissa of point ", missing},
        // Check values that agree, and more values than NPOINTS.
        {"values beyond NPOINTS",
         "##TITLE=t\n##JCAMP-DX=4.24\n##FIRSTX=1\n##LASTX=3\n##NPOINTS=3\n##XYDATA=(X++(Y..Y))\n1 10 20 30\n4 40 50\n##END=\n",
         "line 8: data table 1 holds more values than the 3 points its header declares", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("damaged.jdx", c.text);
        CInputFilter filter(settings, ShownReporter());
        EXPECT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kBadValue);
        const std::string& why = filter.m_error_text;
        EXPECT_EQ(why.rfind(c.starts, 0), 0u) << why;
        EXPECT_TRUE(why.size() >= c.ends.size() && why.compare(why.size() - c.ends.size(), c.ends.size(), c.ends) == 0)
            << why;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("damaged.jdx.vms")));
    }
}

// A line whose abscissa check is one step ahead (the abscissa of the point
// after the repeated one, as some writers give it) is taken where the Y
// check holds; without a Y check, or where it fails, one step is too far.
// A line whose abscissa check is one step ahead (the abscissa of the point
// after the repeated one, as some writers give it) is taken where the Y
// check holds; without a Y check, or where it fails, one step is too far.
// The abscissae are written in tenths, so that one step is more than the
// rounding an abscissa check is allowed.
TEST_F(Jcamp, AnAbscissaCheckOneStepOffIsTakenWhereTheYCheckHolds)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool converts;
    };
    const Case cases[] = {
        {"DIF, every check one step ahead", {"1190@%%NPJ8%", "1120C0%%l4k1%J25", "1060A00J134jj%%j225", "1000Gj6", "990i"}, true},
        {"DIFDUP, every check one step ahead", {"1190@%TNPJ8%", "1120C0%Tl4k1%J25", "1060A00J134jT%Tj225", "1000Gj6", "990i"},
         true},
        {"DIF, a Y check that fails", {"1190@%%NPJ8%", "1120C1%%l4k1%J25", "1060A00J134jj%%j225", "1000Gj6", "990i"}, false},
        {"DIF, two steps ahead", {"1190@%%NPJ8%", "1110C0%%l4k1%J25", "1060A00J134jj%%j225", "1000Gj6", "990i"}, false},
        {"AFFN has no Y check", {"1190 0 0 0 5 12 30", "1120 30 30 30 -4 -25 -25", "1060 100 1234 1233 1232 1232 1232", "1000 7 -9"},
         false},
        {"the first line one step off", {"1180@%%NPJ8%", "1130C0%%l4k1%J25", "1070A00J134jj%%j225", "1010Gj6", "1000i"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("step.dx", XyFile(c.lines, "##XFACTOR=0.1\n"));
        CInputFilter filter(settings, ShownReporter());
        const int result = filter.ConvertSniffedTextFile(path, 0);
        if (!c.converts) {
            EXPECT_EQ(result, CInputFilter::kBadValue);
            EXPECT_NE(filter.m_error_text.find("a line of data table 1 is missing, repeated or damaged"), std::string::npos);
            continue;
        }
        ASSERT_EQ(result, CInputFilter::kConverted);
        auto file = ReadVamas(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(Ordinates(*file, 0), kY);
    }
}

// A table line takes every value it holds, however many.
TEST_F(Jcamp, ALineOfThousandsOfValuesKeepsThemAll)
{
    std::string text = "##TITLE=w\n##JCAMP-DX=4.24\n##NPOINTS=2500\n##XYDATA=(X++(Y..Y))\n1";
    for (int i = 0; i < 2500; ++i)
        text += " " + std::to_string(i);
    std::string path = dir.Write("wide.dx", text + "\n##END=\n");
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    const std::vector<double> y = Ordinates(*file, 0);
    ASSERT_EQ(y.size(), 2500u);
    EXPECT_EQ(y[2000], 2000);
    EXPECT_EQ(y[2499], 2499);
}

TEST_F(Jcamp, WithoutDataTypeTheTechniqueStateChoosesTheSource)
{
    std::string path = dir.Write("r.dx", "##TITLE=r\n##JCAMP-DX=4.24\n##FIRSTX=2\n##LASTX=1\n##NPOINTS=2\n"
                                         "##XYDATA=(X++(Y..Y))\n1 5 6\n##END=\n");
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    std::string source;
    file->GetBlock(0)->GetAnalysisSourceLabel(source);
    EXPECT_EQ(source, "Raman");
}

}  // namespace
