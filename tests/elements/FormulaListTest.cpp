/*
 * Converts text lists of chemical formulas into library files with CElementLib::ConvertFormulaList
 * and checks both the output on disk and the refusals. The lists live in a TempDir, and masses
 * come from a CIsotopeMassTable passed with each call. The first test also loads the written file
 * into a second CElementLib, so writer and reader are checked against each other. The headless
 * desktop scope is opened before the reporter is set, and reported messages are then read back
 * from it.
 */
#include "ElementTestSupport.h"
#include "elements/ElementLib.h"
#include "elements/IsotopeMassTable.h"
#include "platform/DesktopReporter.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

namespace {

using eltest::ReadFile;
using eltest::TempDir;

TEST(FormulaList, WritesOneIonLinePerFormula)
{
    CIsotopeMassTable table;
    qx::CHeadlessDesktopScope desktop;
    TempDir dir;
    const std::string input = dir.Write("frag.d/list.txt", "  C2H5OH\n\nC13 + O * 2\r\nFe2O3\n");
    CElementLib converter;
    converter.SetReporter(qx::DesktopReporter());
    ASSERT_TRUE(converter.ConvertFormulaList(input, &table));
    EXPECT_TRUE(desktop->Messages().empty());
    const std::string output = dir.Path("frag.d/list.lib");
    const std::string text = ReadFile(output);
    EXPECT_EQ(text.substr(0, 3), "1\r\n");
    // The first field is the mass as a whole number; the fourth and sixth are the mass itself. The
    // name is the file's stem with the expanded formula in brackets, so the final H of C2H5OH
    // stays a term of its own.
    EXPECT_NE(text.find("46\tlist\tlist[C*2+H*5+O+H]\t4.604183e+01\tKE\t4.604183e+01\t-1.000000e+00\t"
                        "LA(5,4.8,0)\t1.000000e+02\tIon Gun\t\r\n"),
              std::string::npos)
        << text;

    CElementLib lib;
    lib.SetReporter(qx::DesktopReporter());
    ASSERT_EQ(lib.LoadLibrary(output), 1);
    EXPECT_EQ(lib.m_file_format, 1);
    ASSERT_EQ(lib.m_entries.size(), 3u);
    EXPECT_EQ(lib.m_entries[1].m_name, "list[C13 + O * 2]") << "a formula that evaluates is kept as written";
    // Rounded, not cut off: 13.00335 + 2 * 15.99491 is about 44.993, which truncation would turn
    // into 44.
    EXPECT_EQ(lib.m_entries[1].m_element, "45");
    EXPECT_NEAR(lib.m_entries[1].m_energy, 44.99318, 1e-4);
    EXPECT_EQ(lib.m_entries[2].m_name, "list[Fe*2+O*3]");
    // The KE column of the file is read back as kind 1.
    EXPECT_EQ(lib.m_entries[2].m_kind, 1);
    EXPECT_EQ(lib.m_entries[2].m_fwhm, -1.0);
    EXPECT_EQ(lib.m_entries[2].m_source, "Ion Gun");
}

TEST(FormulaList, BadFormulaStopsWithoutTouchingAnOldOutput)
{
    CIsotopeMassTable table;
    qx::CHeadlessDesktopScope desktop;
    TempDir dir;
    const std::string output = dir.Write("list.lib", "old library\n");
    CElementLib converter;
    converter.SetReporter(qx::DesktopReporter());
    EXPECT_FALSE(converter.ConvertFormulaList(dir.Write("list.txt", "H2O\n Xq9\nCO2\n"), &table));
    // The line is quoted untrimmed, so its own leading space follows the one that ends the message
    // text.
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"Error in Formula :  Xq9"}));
    EXPECT_EQ(ReadFile(output), "old library\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 2) << "no temporary file left";

    // Without an earlier output the lines converted before the bad one stay.
    desktop->Clear();
    EXPECT_FALSE(converter.ConvertFormulaList(dir.Write("new.txt", "H2O\n Xq9\nCO2\n"), &table));
    // Only the header and H2O are there: CO2 follows the bad line and is not converted.
    EXPECT_EQ(ReadFile(dir.Path("new.lib")), "1\r\n18\tnew\tnew[H*2+O]\t1.801055e+01\tKE\t1.801055e+01\t-1.000000e+00\t"
                                             "LA(5,4.8,0)\t1.000000e+02\tIon Gun\t\r\n");

    // A list named .lib would be its own output: it is refused and kept.
    desktop->Clear();
    const std::string same = dir.Write("frags.lib", "CO2\nH2O\n");
    EXPECT_FALSE(converter.ConvertFormulaList(same, &table));
    EXPECT_EQ(ReadFile(same), "CO2\nH2O\n");
}

TEST(FormulaList, RefusedWithoutInputOrTable)
{
    qx::CHeadlessDesktopScope desktop;
    TempDir dir;
    const std::string input = dir.Write("list", "H2O\n");
    CElementLib converter;
    converter.SetReporter(qx::DesktopReporter());
    EXPECT_FALSE(converter.ConvertFormulaList(input, nullptr)) << "no isotope table";
    CIsotopeMassTable table;
    EXPECT_FALSE(converter.ConvertFormulaList("", &table));
    EXPECT_FALSE(converter.ConvertFormulaList(dir.Path("missing.txt"), &table));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("missing.lib")));
    EXPECT_TRUE(desktop->Messages().empty());
    // Same converter and same input as the first refusal, so the null table alone caused that one.
    EXPECT_TRUE(converter.ConvertFormulaList(input, &table));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("list.lib"))) << "a name without extension gets .lib";
}

}  // namespace
