// Transmission-function parameter files: lookup, evaluation and the
// existence test against the file beside the help file.
#include "formats/vendor/ScientaIgor.h"

#include "app/QuorXPSApp.h"
#include "support/TempDir.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

using TempDir = qxtest::CTempDir;

// `count` copies of `c` and a line feed.
std::string Repeated(char c, std::size_t count)
{
    // The count leaves out the line feed, so Repeated('x', 2047) is a line of 2047 characters in
    // 2048 bytes.
    std::string line(count, c);
    line.push_back('\n');
    return line;
}

// The sections differ on purpose in letter case, separators and line ends: tabs and a carriage
// return in the second, a wildcard pass energy in the third.
const char* const kSections =
    "; analyser parameters\n"
    "[Wide Angle Mode PE10 Slit 1]\n"
    "functiontype 1 1 2 3 4\n"
    "[Medium Area PE20 Slit 2]\n"
    "FunctionType2\t1\t2\t3\t4\t0.5\r\n"
    "[Low Mag pe* Slit 3]\n"
    "functiontype 5 2 0.5\n";

TEST(ScientaIgorTransmission, LookupMatchesLensModePassEnergyAndSlit)
{
    TempDir dir;
    const std::string path = dir.Write("lens.trf", kSections);
    struct Case {
        const char* match1;
        double pass;
        const char* match2;
        int type;  // -1: not found
    };
    // An empty text matches any header, so in those rows the pass energy alone decides. The last
    // row finds nothing because the wide angle header has pe10 and the wildcard header belongs to
    // another lens mode.
    const Case cases[] = {
        {"WIDE ANGLE MODE", 10.0, "slit 1", 1},
        {"medium area", 20.7, "SLIT 2", 2},   // truncated pass energy; tabs and no blank after the word
        {"low mag", 55.0, "slit 3", 5},       // "pe*" stands for any pass energy
        {"medium area", 20.0, "slit 1", -1},  // the second text must match too
        {"", 1.0, "", 5},                     // "pe1" is not "pe10": the wildcard header
        {"", 2.0, "", 5},                     // nor "pe2" "pe20"
        {"", 7.0, "", 5},                     // only the wildcard header takes 7
        {"wide angle mode", 30.0, "", -1},
    };
    // One reader serves all cases, so a lookup has to replace the result of the one before. The
    // row after "low mag" would still show type 5 if a miss left the old set in place.
    CScientaIgor reader(ShownReporter());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.match1) + " / " + std::to_string(c.pass) + " / " + c.match2);
        reader.ReadTransmissionParameters("SPECS", c.match1, c.pass, c.match2, path);
        EXPECT_EQ(reader.m_transmission_found, c.type < 0 ? 0 : 1);
        EXPECT_EQ(reader.m_function_type, c.type);
    }
    // The last case left no set, so the section is read again. Its values are separated by tabs
    // and the fifth is followed by a carriage return, which must not spoil the 0.5.
    reader.ReadTransmissionParameters("SPECS", "medium area", 20.0, "slit 2", path);
    EXPECT_EQ(reader.m_trans_coef[0], 1.0);
    EXPECT_EQ(reader.m_trans_coef[4], 0.5);
}

TEST(ScientaIgorTransmission, FailedLookupsLeaveNoSet)
{
    TempDir dir;
    const std::string header = "[Mode PE10 Slit]\n";
    // The text holds a0 to a4 and b1 to b3 and stops before b4, the last value type 6 needs. One
    // case ends the file there, the other supplies a b4 that is not a number.
    const std::string nine_lines =
        "response function parameter a0 1\nresponse function parameter a1 2\n"
        "response function parameter a2 3\nresponse function parameter a3 4\n"
        "response function parameter a4 5\nresponse function parameter b1 0.5\n"
        "response function parameter b2 0\nresponse function parameter b3 0\n";
    struct Case {
        const char* name;
        std::string content;
    };
    // The function line must come directly after the matching header and start in its first
    // column. In "first header wins" a comment follows the first header, and the search does not
    // go on to the second, which would have succeeded. Type 3 needs five values even though its
    // result does not depend on the fifth.
    const Case cases[] = {
        {"indented function line", header + "  functiontype 1 1 2 3 4\n"},
        {"first header wins", header + "comment\n" + header + "functiontype 1 1 2 3 4\n"},
        {"type 3 with four values", header + "functiontype 3 1 2 3 4\n"},
        {"unknown type", header + "functiontype 9 1 2 3 4 5\n"},
        {"bad number", header + "functiontype 1 1 x 3 4\n"},
        {"no type", header + "functiontype x 1 2 3 4\n"},
        {"header at the end", header},
        {"response line fails", header + "functiontype 6\n" + nine_lines + "response function parameter b4 ?\n"},
        {"response lines end early", header + "functiontype 6\n" + nine_lines},
        {"line too long", Repeated('x', 2048) + header + "functiontype 1 1 2 3 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScientaIgor reader(ShownReporter());
        // A good set first, so that a failed lookup must clear it.
        reader.ReadTransmissionParameters("SPECS", "mode", 10.0, "slit", dir.Write("good.trf", header + "functiontype 8 3 2\n"));
        ASSERT_EQ(reader.m_transmission_found, 1);
        reader.ReadTransmissionParameters("SPECS", "mode", 10.0, "slit", dir.Write("bad.trf", c.content));
        EXPECT_EQ(reader.m_transmission_found, 0);
        EXPECT_EQ(reader.m_function_type, -1);
        // Without a set the evaluation returns 1, which leaves intensities unchanged when used as
        // a factor.
        EXPECT_EQ(reader.EvaluateTransmission(500.0, 10.0), 1.0);
    }
    // A reader that has not looked anything up behaves like one whose lookup failed, and a file
    // that does not exist counts as a failed lookup.
    CScientaIgor reader(ShownReporter());
    EXPECT_EQ(reader.EvaluateTransmission(500.0, 10.0), 1.0);
    reader.ReadTransmissionParameters("SPECS", "mode", 10.0, "slit", dir.Path("missing.trf"));
    EXPECT_EQ(reader.m_transmission_found, 0);
    EXPECT_EQ(reader.m_function_type, -1);
    // A line of exactly 2047 characters is still read.
    reader.ReadTransmissionParameters("SPECS", "mode", 10.0, "slit",
                                      dir.Write("edge.trf", Repeated('x', 2047) + header + "functiontype 8 3 2"));
    // The function line of this file also ends without a line feed, so an unterminated last line
    // is accepted.
    EXPECT_EQ(reader.m_function_type, 8);
}

TEST(ScientaIgorTransmission, EachFunctionTypeEvaluates)
{
    TempDir dir;
    struct Point {
        double e, p, expected;
    };
    struct Case {
        const char* function;
        std::vector<Point> points;
    };
    // Types 2 and 3 share four coefficients: 24.5 and 5 are half of 49 and 10, so the fifth value
    // 0.5 scales type 2, while 99 has no effect in type 3. In type 4 a pass energy of 0 leaves the
    // energy itself as the ratio, so 4 gives 60 just as 40 / 10 does. Type 6 is a quotient in (E -
    // 1000) / 1000: at 2000 it is 15 / 1.5 = 10, and at -1000 the denominator 1 + 0.5 * -2 is 0,
    // so the result is 1.
    const Case cases[] = {
        {"functiontype 1 1 2 3 4\n", {{2000.0, 10.0, 26.0}}},
        // Energies at or below zero, where a function is not finite, give 1.
        {"functiontype 2 1 2 3 4 0.5\n", {{300.0, 10.0, 24.5}, {1200.0, 10.0, 5.0}, {0.0, 10.0, 1.0}, {-300.0, 10.0, 1.0}}},
        {"functiontype 3 1 2 3 4 99\n", {{300.0, 10.0, 49.0}, {1200.0, 10.0, 10.0}, {0.0, 10.0, 1.0}}},
        // The fourth value is the overall factor; the ratio counts from 0.4 to 40.
        {"functiontype 4 1 2 3 10\n",
         {{40.0, 10.0, 60.0},
          {4.0, 10.0, 101.43416490252569},
          {400.0, 10.0, 405.2434164902526},
          {3.9, 10.0, 1.0},
          {401.0, 10.0, 1.0},
          {4.0, 0.0, 60.0}}},
        {"functiontype 5 2 0.5\n", {{400.0, 100.0, 4.0}, {400.0, 0.0, 1.0}, {-400.0, 100.0, 1.0}}},
        {"functiontype 5 2 -1\n", {{0.0, 100.0, 1.0}}},
        {"FUNCTIONTYPE 6\n"
         "  Response Function Parameter A0 1\n\tresponse function parameter a1 2  \n"
         "response function parameter a2 3\nresponse function parameter a3 4\n"
         "response function parameter a4 5\nresponse function parameter b1 0.5\n"
         "response function parameter b2 0\nresponse function parameter b3 0\n"
         "response function parameter b4 0\n",
         {{2000.0, 10.0, 10.0}, {1000.0, 10.0, 1.0}, {-1000.0, 10.0, 1.0}}},
        {"functiontype 7 0.5 0.5\n", {{40.0, 10.0, 80.0}, {40.0, 0.0, 1.0}}},
        {"functiontype 8 3 2\n", {{10.0, 5.0, 300.0}, {10.0, 0.0, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        CScientaIgor reader(ShownReporter());
        // The pass energy 23.9 is cut to 23 to match the header, and the empty second text accepts
        // a header without a slit.
        reader.ReadTransmissionParameters("SPECS", "mode", 23.9, "",
                                          dir.Write("f.trf", std::string("[Mode PE23]\n") + c.function));
        ASSERT_EQ(reader.m_transmission_found, 1);
        for (const Point& p : c.points)
            EXPECT_NEAR(reader.EvaluateTransmission(p.e, p.p), p.expected, 1e-9 * std::fabs(p.expected))
                << "E " << p.e << " P " << p.p;
    }
}

TEST(ScientaIgorTransmission, DefaultFileBesideTheHelpFile)
{
    TempDir dir;
    dir.Write("QuorXPS.trf", "[Lens PE50 Slit A]\nfunctiontype 8 3 2\n");
    CScientaIgor reader(ShownReporter());
    // The file is already in place, so the 0 comes from the lack of an application object to
    // supply the help path.
    EXPECT_EQ(reader.HasTransmissionFunction("SPECS", "lens", 50.0), 0);  // no application
    CQuorXPSApp app;
    // The help file itself is not created. Its path serves to find the directory in which
    // QuorXPS.trf is looked up.
    app.SetHelpPath(dir.Path("QuorXPS.hlp"));
    // Leaving out the path argument selects the default file.
    reader.ReadTransmissionParameters("SPECS", "LENS", 50.0, "slit a");
    EXPECT_EQ(reader.m_function_type, 8);
    EXPECT_EQ(reader.HasTransmissionFunction("SPECS", "LENS", 50.0), 1);
    EXPECT_EQ(reader.HasTransmissionFunction("SPECS", "lens", 5.0), 0);  // "pe5" is not "pe50"
    EXPECT_EQ(reader.HasTransmissionFunction("SPECS", "lens", 20.0), 0);
    EXPECT_EQ(reader.HasTransmissionFunction("SPECS", "other", 50.0), 0);
    EXPECT_EQ(reader.m_function_type, 8);  // the existence test changes nothing

    // This help path has no directory part, so the default file is not found. The existence test
    // then reports 0, and the lookup after it clears the type 8 set that was still loaded.
    app.SetHelpPath("hlp");
    EXPECT_EQ(reader.HasTransmissionFunction("SPECS", "lens", 50.0), 0);
    reader.ReadTransmissionParameters("SPECS", "lens", 50.0, "");
    EXPECT_EQ(reader.m_transmission_found, 0);
}

}  // namespace
