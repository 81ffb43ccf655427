// The region line of a block's own comment section.
#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The line holds name, background type, start, end, RSF, width, the two end offsets, B, C, D, T0,
// tag, mass, width mode and uncorrected RSF, in that order. The reader works by position, so a
// field moved or dropped here would break files already written.
TEST(QuantRegionLine, WritesEveryDefinitionFieldSoThatItReadsBack)
{
    CQuantRegion r(2);
    r.SetName("C 1s");
    r.SetParameter(CQuantRegion::PARAM_START, 280.0);
    r.SetParameter(CQuantRegion::PARAM_END, 295.0);
    r.SetCrossSection(2866, 1643, 1, 0);
    // The shift has no field in the line, and the limits are still written as 280 and 295 with it
    // set.
    r.SetShift(1.5);
    std::string line;
    EXPECT_EQ(WriteRegionComment(r, line), 1);
    EXPECT_EQ(line, "QUOR region (*C 1s*) (*Shirley*) 280 295 1 1 0 0 2866 1643 1 0 (*NoTag*) 0 0 0");
    EXPECT_EQ(r.GetShift(), 1.5) << "writing leaves the region as it is";

    r.SetParameter(CQuantRegion::PARAM_START, 284.123456);
    r.SetAverageWidthMode(1);
    r.SetMass(12.011);
    // Goes into the last field only. The RSF after the limits stays 1.
    r.SetUncorrectedRSF(0.278);
    WriteRegionComment(r, line);
    EXPECT_EQ(line, "QUOR region (*C 1s*) (*Shirley*) 284.123456 295 1 1 0 0 2866 1643 1 0 (*NoTag*) 12.011 1 0.278");

    // A limit that a calibration moved lies a rounding error off its 8-digit
    // value (here off a channel at 1192.2): written as 1192.2 it would count
    // another channel when the file is reopened.
    r.SetParameter(CQuantRegion::PARAM_START, 1192.6 - 0.4);
    // Makes sure the subtraction really left a rounding error. If it gave 1192.2 exactly, the
    // checks below would prove nothing about the extra digits.
    ASSERT_NE(r.GetStart(), 1192.2);
    WriteRegionComment(r, line);
    EXPECT_NE(line.find("(*Shirley*) 1192.1999999999998 295 "), std::string::npos) << line;
    CQuantRegion back(2);
    ASSERT_TRUE(ReadRegionComment(back, line));
    // Compared exactly, since even the last bit can decide whether a limit on a channel includes
    // it.
    EXPECT_EQ(back.GetStart(), r.GetStart());
}

// The numbers after the type come in groups: four up to the width, then optionally both end
// offsets, then optionally B, C, D and T0 together. Counts of 4, 6 and 10 are accepted, while 5, 7
// or 9 stop inside a group and fail.
TEST(QuantRegionLine, ReadsCurrentAndOlderLines)
{
    // An accepted line without B, C, D and T0 sets them to 396, 551, 436 and 9, whereas a failed
    // line leaves the constructor's 299, 542, 275 and 9.3 wherever it read nothing. The tag is
    // trimmed, a blank one becomes NoTag, and the unsupported width mode 7 is stored as 0.
    struct Case {
        const char* line;
        int ok;
        double start, end, rsf;
        int width;
        double start_offset, end_offset, b, c, d, t0;
        const char* tag;
        double mass;
        int mode;
    } cases[] = {
        {"QUOR region (*O 1s*) (*Linear*) 525 540 0.78 1", 1, 525, 540, 0.78, 1, 0, 0, 396, 551, 436, 9, "NoTag", 0, 0},
        {"QUOR region (*O 1s*) (*Linear*) 525 540 0.78 1 2 3", 1, 525, 540, 0.78, 1, 2, 3, 396, 551, 436, 9, "NoTag", 0, 0},
        {"QUOR region (*O 1s*) (*Linear*) 525 540 0.78 3 2 3 1 2 3 4 (* O *) 16 1 0.5", 1, 525, 540, 0.78, 3, 2, 3, 1, 2,
         3, 4, "O", 16, 1},
        {"QUOR region (*O 1s*) (*Linear*) 525 540 0.78 3 2 3 1 2 3 4 (*  *) 16 7", 1, 525, 540, 0.78, 3, 2, 3, 1, 2, 3, 4,
         "NoTag", 16, 0},
        // A malformed number group fails and keeps the values read before it.
        {"QUOR region (*O 1s*) (*Linear*) 525 540 0.78 1 2", 0, 525, 540, 0.78, 1, 2, 0, 299, 542, 275, 9.3, "NoTag", 0, 0},
        {"QUOR region (*O 1s*) (*Linear*) 525 540 0.78 1 2 3 4", 0, 525, 540, 0.78, 1, 2, 3, 4, 542, 275, 9.3, "NoTag", 0,
         0},
        {"QUOR region (*O 1s*) (*Linear*) 525 540 0.78 1 2 3 4 5 6", 0, 525, 540, 0.78, 1, 2, 3, 4, 5, 6, 9.3, "NoTag", 0,
         0},
        {"QUOR region (*O 1s*) (*Linear*)", 0, 100, 80, 1, 1, 0, 0, 299, 542, 275, 9.3, "NoTag", 0, 0},
    };
    for (const Case& c : cases) {
        CQuantRegion r;
        // Gives the line without numbers a known width to keep, as it fails before reading one.
        r.SetAverageWidth(1);
        EXPECT_EQ(ReadRegionComment(r, c.line), c.ok) << c.line;
        double b = 0, cc = 0, d = 0, t0 = 0;
        r.GetCrossSection(b, cc, d, t0);
        EXPECT_EQ(r.GetName(), "O 1s");
        EXPECT_EQ(r.GetBackgroundType(), CQuantRegion::BG_LINEAR);
        EXPECT_EQ(r.GetStart(), c.start) << c.line;
        EXPECT_EQ(r.GetEnd(), c.end) << c.line;
        EXPECT_EQ(r.GetRSF(), c.rsf) << c.line;
        EXPECT_EQ(r.GetAverageWidth(), c.width) << c.line;
        EXPECT_EQ(r.GetStartOffset(), c.start_offset) << c.line;
        EXPECT_EQ(r.GetEndOffset(), c.end_offset) << c.line;
        EXPECT_EQ(b, c.b) << c.line;
        EXPECT_EQ(cc, c.c) << c.line;
        EXPECT_EQ(d, c.d) << c.line;
        EXPECT_EQ(t0, c.t0) << c.line;
        EXPECT_EQ(r.GetTag(), c.tag) << c.line;
        EXPECT_EQ(r.GetMass(), c.mass) << c.line;
        // The mode is only specified for accepted lines.
        if (c.ok) {
            EXPECT_EQ(r.GetAverageWidthMode(), c.mode) << c.line;
        }
    }
}

// Each region goes through a written line into a fresh one, so the type has to survive by its
// name. An empty name gets a placeholder, and a closing mark inside a name or tag is split by a
// space.
TEST(QuantRegionLine, NamesAndBackgroundsReadBack)
{
    struct Case {
        const char* name;
        const char* read_name;
        int type;
    } cases[] = {
        {"Fe 2p3/2 (metal)", "Fe 2p3/2 (metal)", 2},
        {"", "No Name", 3},
        {"a*)b", "a* )b", 12},    // the closing mark inside a name cannot end the field
        {"ends*", "ends*", 84},
        {"(*nested", "(*nested", 0},
    };
    for (const Case& c : cases) {
        CQuantRegion r(c.type);
        r.SetName(c.name);
        r.SetTag("tag*)x");
        std::string line;
        WriteRegionComment(r, line);
        CQuantRegion back;
        ASSERT_EQ(ReadRegionComment(back, line), 1) << line;
        EXPECT_EQ(back.GetName(), c.read_name) << line;
        EXPECT_EQ(back.GetBackgroundType(), c.type) << line;
        EXPECT_EQ(back.GetTag(), "tag* )x") << line;
    }
    for (const char* type : {"shirley", "S", "SHIRLEY"}) {
        CQuantRegion r;
        ASSERT_EQ(ReadRegionComment(r, std::string("QUOR region (*x*) (*") + type + "*) 1 2 3 1"), 1);
        EXPECT_EQ(r.GetBackgroundType(), CQuantRegion::BG_SHIRLEY) << type << ": names and abbreviations match without regard to case";
    }
    // A field without its "(*" runs from the second character up to its "*)";
    // a name without one stays "No Name".
    CQuantRegion unopened(7);
    ASSERT_EQ(ReadRegionComment(unopened, "QUOR region O 1s*) Shirley*) 1 2 3 1 0 0 1 2 3 4 Tag*) 5"), 1);
    EXPECT_EQ(unopened.GetName(), "No Name");
    EXPECT_EQ(unopened.GetBackgroundType(), CQuantRegion::BG_SHIRLEY);
    EXPECT_EQ(unopened.GetStart(), 1.0);
    // The mass is the last field on this line, so reading 5 shows that the reader stayed in step
    // through all the unopened fields. The mode and uncorrected RSF after it may be missing.
    EXPECT_EQ(unopened.GetMass(), 5.0);
    CQuantRegion unknown(7);
    // An unknown type is not an error: the line still returns 1 and its other fields count.
    ASSERT_EQ(ReadRegionComment(unknown, "QUOR region (*x*) (*No Such Type*) 1 2 3 1"), 1);
    EXPECT_EQ(unknown.GetBackgroundType(), CQuantRegion::BG_U_SIO2) << "an unknown name keeps the type the region had";
}

// The first two widths do not fit a 32-bit int. The third is its largest value, where adding one
// for the w + 1 check would overflow.
TEST(QuantRegionLine, WidthsFromAFileBeyondTheIntegerRangeAreHarmless)
{
    std::vector<double> y(60);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = 100.0 + static_cast<double>(i);
    for (const char* width : {"99999999999", "-99999999999", "2147483647"}) {
        CQuantRegion r;
        const std::string line = std::string("QUOR region (*O 1s*) (*Linear*) 10 40 1 ") + width + " 0 0";
        ASSERT_EQ(ReadRegionComment(r, line), 1) << line;
        std::vector<double> b = y;
        const bool wide = width[0] != '-';
        // The limits 10 and 40 cover channels 10 to 40, a span of 30. No huge width fits into
        // that, so the calculation is refused, while the negative one is stored as a width that
        // works.
        EXPECT_EQ(r.CalculateBackground(y.data(), 60, 0.0, 1.0, b.data(), false, false), !wide) << line;
        // Holds for refused calculations too: b starts as a copy of y, and no channel may end up
        // infinite or NaN.
        for (std::size_t i = 0; i < y.size(); ++i)
            ASSERT_TRUE(std::isfinite(b[i])) << line;
        std::string written;
        ASSERT_TRUE(WriteRegionComment(r, written));
        CQuantRegion back;
        ASSERT_EQ(ReadRegionComment(back, written), 1) << written;
        // Compared with the width the region holds, not the text it was read from, since that
        // number may not fit.
        EXPECT_EQ(back.GetAverageWidth(), r.GetAverageWidth());
    }
}
