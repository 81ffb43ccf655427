// Recognition of text formats by content: one tiny file per code.
#include "convert/InputFilter.h"

#include "support/TempDir.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Builds n lines of a number, the separator and a second number. Pairs(2, ",") gives
// "100,0\n101,3\n": the first column climbs by 1 from 100 and the second by 3 from 0. The last
// line ends with a newline too, so more text can be appended without joining two lines.
std::string Pairs(int n, const char* separator)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::to_string(100 + i) + separator + std::to_string(i * 3) + "\n";
    return text;
}

// One row of the table below. It is filled by position, so the order of the fields matters, and
// the members with defaults come last so that most rows can stop after the expected code.
struct SniffCase {
    const char* name;
    std::string content;
    int expected;
    // Second argument of SniffTextFormat. Ten blank-separated pairs give 6 when this is 1 and 0
    // when it is 0, so plain pairs are reported just to a caller that asks for them.
    int pairs_only = 0;
    // Third argument of SniffTextFormat. With technique 10 the text "anything" gives 28 when this
    // is 1 and 0 when it is 0; the technique alone does not select a ToF code.
    int allow_tof = 0;
    int technique = 2;  // FilterTechniqueState before the call
};

// Runs the recogniser on one small text per row. Rows expecting 0 are mostly near misses of a
// neighbouring row, such as a missing second name line or two lines swapped, and they pin down how
// much of a format must be present, and in what order.
TEST(SniffTextFormat, EveryCode)
{
    // After the expected code the optional values are pairs_only, allow_tof and technique, in that
    // order. A row that needs a technique must therefore spell out both flags first, as in 28, 0,
    // 1, 10.
    const SniffCase cases[] = {
        {"JCAMP-DX 4.24", "##TITLE=x\n##JCAMP-DX=4.24\n", 1},
        {"JCAMP-DX 5.01 not by its version line", "##JCAMP-DX=5.01\n", 0},
        {"JCAMPDX 6", "##JCAMPDX=6\n", 1},
        {"JCAMP_DX 5", "##JCAMP_DX=5\n", 1},
        {"region summary", ";  Scan Summary\n;  Aq. Start: 1\n", 2},
        {"infrared", "PE IR\n#HDR\n", 3},
        {"plot file", "; VERSION: CATCHER_V1\n; PVNAME x\n", 4},
        {"MDA text", "# MDA File Version = 1.3\nPV: name\n", 5},
        {"blank pairs, pairs entry", Pairs(10, " "), 6, 1},
        {"blank pairs, first entry", Pairs(10, " "), 0},
        {"comma pairs, pairs entry", Pairs(10, ","), 7, 1},
        {"five pairs in a row are not enough", Pairs(5, " "), 0, 1},
        {"six pairs in a row are", Pairs(6, " "), 6, 1},
        {"FTIR labels", "YLabel,%T\nPeakDirection,Down\n", 8},
        {"[Info] 1.2.2", "[Info]\nVersion=1.2.2\n", 9},
        {"CSIRO ISS", "CSIRO-ISS\nStart Energy:  100 eV, Stop Energy: 900 eV, Sweep Time: 2 S\n"
                      "Ion Energy: 1000, Ion Species: He, Scattering Angle: 135\ncomment\n", 10},
        {"CSIRO ISS with a bad sweep line", "CSIRO-ISS\nStart Energy: x, Sweep Time: 2 S\n", 0},
        {"e energy, N(E)", "sample\n1: e energy [eV]\n2: N(E)\n", 11},
        {"spectra ASCII", "Spectra ASCII data for data set...\n", 12},
        {"Eclipse", "Eclipse Standard Data Transfer Format\n", 13},
        {"acquisition header", "Acquisition Name: a\nSpectrum Name: b\nPrimary Energy: 3\n", 14},
        {"one name line is not enough", "Acquisition Name: a\nPrimary Energy: 3\n", 0},
        {"[Info] detector", "[Info]\nDetector First X-Channel=1\n", 15},
        {"region export", "Region\tCAE\tCRR\tDivide by Ten\n", 16},
        {"gas analyser", "Residual Gas Analyzer Software\nSoftware Version, 1\n", 17},
        {"dataset columns", "Dataset 1\nDwell Time (s)\nNumber of sweeps\n", 19},
        {"dwell time before the dataset", "Dwell Time (s)\nDataset 1\nNumber of sweeps\n", 0},
        {"PDOS", " # NEPTS 10 NPROJ 2 NSPIN 1\n", 20},
        {"PDOS without integers", " # NEPTS x NPROJ y NSPIN z\n", 0},
        {"image stack", "ImageNum_ STV_ MOBJ_ Mesh_\n", 21},
        {"sweep file", "SES Wrapper Version=2.3.2\n", 22},
        {"[Info] 1.3.1", "[Info]\nVersion=1.3.1\n", 23},
        {"scan file", "#F x\n#S 1 scan\n#D date\n#N 3\n", 24},
        {"UV-VIS", "UV/Vis/NIR\nnm;A\n", 25},
        {"wave table", "#X #Y #Wave #Intensity\n", 26},
        {"Prodigy", "# Created by:        SpecsLab Prodigy, Version 4\n", 27},
        {"SpecsLab2", "# Created by:        SpecsLab2, Version 2\n", 27},
        {"ToF uniform bins", "anything\n", 28, 0, 1, 10},
        {"ToF time bins", "anything\n", 29, 0, 1, 11},
        {"ToF text not allowed", "anything\n", 0, 0, 0, 10},
        {"key and value", "KEY,VALUE\n", 30},
        {"title lines are never tested", "##TITLE= KEY VALUE\n", 0},
        {"EasyView", "Software version 1, EasyView\n", 31},
        {"A1Soft", "MBS A1Soft\n", 32},
        {"CR line ends", "[Info]\rVersion=1.2.2\r", 9},
        {"CR LF line ends", "[Info]\r\nVersion=1.3.1\r\n", 23},
        {"nothing", "hello\nworld\n", 0},
        {"empty file", "", 0},
    };
    qxtest::CTempDir dir;
    // The cases share one folder and one file name, so the file on disk holds the text of the
    // current case.
    for (const SniffCase& c : cases) {
        // Settings and filter are made anew for each case because sniffing writes into both, as
        // the next test shows. A shared pair would let one format's technique or labels reach the
        // following case.
        CInputFilterSettings settings;
        settings.FilterTechniqueState = c.technique;
        CInputFilter filter(settings, ShownReporter());
        std::string path = dir.Write("sniff.txt", c.content);
        // The case name is streamed into the failure message, since the line number is the same
        // for all rows.
        EXPECT_EQ(filter.SniffTextFormat(path, c.pairs_only, c.allow_tof), c.expected) << c.name;
    }
}

// Recognition also fills in what it learns from the header. Each block has its own settings and
// filter, so a value seen in one cannot come from another. The filter changes the settings object
// it was given, so that object must outlive it.
TEST(SniffTextFormat, SideEffectsOnTheFilterAndSettings)
{
    qxtest::CTempDir dir;
    {
        CInputFilterSettings settings;
        CInputFilter filter(settings, ShownReporter());
        // The text has the same two axis lines as the next block; only the first line differs.
        // With "FRR" there, the data are taken as Auger on a kinetic energy scale, and E*N(E) is
        // not marked for division by the abscissa.
        std::string path = dir.Write("a.txt", "FRR run\n1: e energy [eV]\n2: E*N(E) [arb. units]\n");
        EXPECT_EQ(filter.SniffTextFormat(path, 0, 0), 11);
        EXPECT_EQ(settings.FilterTechniqueState, CInputFilter::kAuger);
        EXPECT_EQ(settings.FilterIncreasingScale, 1);
        EXPECT_EQ(filter.m_abscissa_label, "Kinetic Energy");
        EXPECT_EQ(filter.m_divide_by_abscissa, 0);
    }
    {
        CInputFilterSettings settings;
        CInputFilter filter(settings, ShownReporter());
        // Here the first line names an Mg anode in capitals. The label is stored as "Mg" with its
        // excitation energy, the scale becomes binding energy, and E*N(E) is marked for division
        // by the abscissa. The code is 11 in both blocks, so a caller has to read these members to
        // tell them apart.
        std::string path = dir.Write("b.txt", "Sample MG Anode\n1: e energy [eV]\n2: E*N(E) [arb. units]\n");
        EXPECT_EQ(filter.SniffTextFormat(path, 0, 0), 11);
        EXPECT_EQ(settings.FilterSourceLabel, "Mg");
        EXPECT_DOUBLE_EQ(settings.FilterExcitationEnergy, 1253.6);
        EXPECT_EQ(filter.m_divide_by_abscissa, 1);
        EXPECT_EQ(filter.m_abscissa_label, "Binding Energy");
    }
    {
        CInputFilterSettings settings;
        CInputFilter filter(settings, ShownReporter());
        // The date line between the sweep line and the ion line is optional: the table above has
        // the same format without it. The blanks at the ends of the date and comment lines are
        // there to show that they are trimmed.
        std::string path = dir.Write("c.txt", "CSIRO-ISS\nStart Energy:  100 eV, Stop Energy: 900 eV, Sweep Time: 2 S\n"
                                              "Date: today  \nIon Energy: 1500, Ion Species: Ar, Scattering Angle: 135\n"
                                              "a comment   \n");
        EXPECT_EQ(filter.SniffTextFormat(path, 0, 0), 10);
        EXPECT_DOUBLE_EQ(filter.m_abscissa_start, 100.0);
        EXPECT_DOUBLE_EQ(filter.m_abscissa_end, 900.0);
        EXPECT_DOUBLE_EQ(filter.m_collection_time, 2.0);
        EXPECT_DOUBLE_EQ(filter.m_ion_energy, 1500.0);
        // The scattering angle of 135 in the text is stored as 180 - 135 = 45.
        EXPECT_DOUBLE_EQ(filter.m_source_polar_angle, 45.0);
        // The species is turned from a symbol into an atomic number: Ar becomes 18.
        EXPECT_DOUBLE_EQ(filter.m_ion_atomic_number, 18.0);
        EXPECT_EQ(filter.m_comment_date, "Date: today");
        EXPECT_EQ(filter.m_comment, "a comment");
    }
}

// Places the same keyword line just past the scan limit and then exactly on it, so that an
// off-by-one change in the limit fails one of the two checks.
TEST(SniffTextFormat, OnlyTheFirstThousandLinesAreScanned)
{
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    CInputFilter filter(settings, ShownReporter());
    std::string filler;
    for (int i = 0; i < 1000; ++i)
        filler += "text\n";
    // A thousand filler lines come first, which makes the keyword line number 1001 and leaves it
    // unread.
    std::string late = dir.Write("late.txt", filler + "MBS A1Soft\n");
    EXPECT_EQ(filter.SniffTextFormat(late, 0, 0), 0);
    std::string in_time = dir.Write("in_time.txt", filler.substr(5) + "MBS A1Soft\n");
    EXPECT_EQ(filter.SniffTextFormat(in_time, 0, 0), 32);
}

// The ten pairs would give 6 by themselves with pairs_only set. The [Info] header is met before
// six of them have been counted, so its code 9 is returned.
TEST(SniffTextFormat, AKeywordDecidesBeforeSixPairsFollow)
{
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    CInputFilter filter(settings, ShownReporter());
    std::string path = dir.Write("info.txt", "[Info]\nVersion=1.2.2\n" + Pairs(10, " "));
    EXPECT_EQ(filter.SniffTextFormat(path, 1, 0), 9);
    // The pairs entry converts nothing here, because the text was recognised as something other
    // than pairs.
    EXPECT_EQ(filter.ConvertSniffedPairsFile(path), CInputFilter::kNotConverted);
}

TEST(ConvertSniffedTextFile, AMissingFileIsNotConvertedAndKeepsItsPath)
{
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    CInputFilter filter(settings, ShownReporter());
    // The path is a plain variable and not const because the call can replace it with the name of
    // a written file, as the last test shows. Here it must come back unchanged.
    std::string missing = dir.Path("missing.txt");
    EXPECT_EQ(filter.ConvertSniffedTextFile(missing, 0), CInputFilter::kNotConverted);
    EXPECT_EQ(missing, dir.Path("missing.txt"));
    // Not "it reads as a JCAMP-DX file", which recognition code 1 also stands
    // for: the dispatcher says why, after the extension's reader has tried.
    EXPECT_EQ(filter.m_error_text, "");
    // A folder named like a text file is said to be one, not read as a
    // file of unknown length.
    std::filesystem::create_directory(dir.Path("folder.txt"));
    std::string folder = dir.Path("folder.txt");
    EXPECT_EQ(filter.ConvertSniffedTextFile(folder, 0), CInputFilter::kNotConverted);
    EXPECT_EQ(filter.m_error_text, "it is a folder, not a file");
}

// ToF-SIMS text (uniform mass bins): the entry returns 1 whether the text
// converted or not; after a conversion the path names the VAMAS file, which
// the dispatcher then passes on to be opened.
TEST(ConvertSniffedTextFile, ToFTextReturnsOneAndLeavesTheWrittenPath)
{
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    // Set before the call because the ToF codes depend on the technique and not on the content of
    // the text.
    settings.FilterTechniqueState = CInputFilter::kTofUniformBins;
    CInputFilter filter(settings, ShownReporter());
    // Twelve pairs separated by a comma and a blank supply the data for the ToF conversion; the
    // flag 1 in the call below allows it.
    std::string path = dir.Write("tof.txt", Pairs(12, ", "));
    EXPECT_EQ(filter.ConvertSniffedTextFile(path, 1), CInputFilter::kNotConverted);
    // The changed path is the only sign of success here, as the return value does not tell the two
    // outcomes apart. The new name keeps the old extension and adds .vms to it.
    EXPECT_EQ(path, dir.Path("tof.txt.vms"));
}

}  // namespace
