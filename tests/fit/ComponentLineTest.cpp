// The component line of a block's own comment section.
#include "fit/Component.h"

#include <gtest/gtest.h>

namespace {

// Sets distinct numbers where a swapped field would show in the line. The rest stays at the
// constructor's defaults, which appear in the written line as link index -1, factor 1, RSF 1 and
// the tag NoTag.
CComponent Example()
{
    CComponent c;
    c.m_name = "C 1s";
    c.m_lineshape_text = "GL(30)";
    c.m_area = 1234.5;
    c.m_area_max = 12345;
    c.m_fwhm = 1.2;
    c.m_fwhm_min = 0.5;
    c.m_fwhm_max = 3;
    c.m_position = 285;
    c.m_position_min = 280;
    c.m_position_max = 290;
    c.m_mass = 12.011;
    return c;
}

}  // namespace

// Area, width and position are written alike: value, lower limit, upper limit, link index, link
// factor or offset. The text is compared whole because the order and spacing are part of the
// format. The shift is not written.
TEST(ComponentLine, WritesTheLineOfTheExample)
{
    CComponent c = Example();
    c.m_shift = 1.5;
    std::string line;
    EXPECT_EQ(WriteComponentComment(c, line), 1);
    EXPECT_EQ(line, "QUOR comp (*C 1s*) (*GL(30)*) Area 1234.5 0 12345 -1 1 MFWHM 1.2 0.5 3 -1 1 Position 285 280 290 -1 1 "
                    "RSF 1 MASS 12.011 INDEX -1 (*NoTag*) CONST (**) UNCORRECTEDRSF 0");
    EXPECT_EQ(c.m_shift, 1.5) << "writing leaves the component as it is";
    // The link mode has no number of its own in the line; the keyword carries it, MFWHM for mode 1
    // and FWHM for mode 0.
    c.m_fwhm_link_mode = 0;
    WriteComponentComment(c, line);
    // The leading blank matters: without it the search would also match inside MFWHM.
    EXPECT_NE(line.find(" FWHM 1.2 0.5 3 -1 1 Position"), std::string::npos);
    EXPECT_EQ(line.find("MFWHM"), std::string::npos);
}

TEST(ComponentLine, EveryFieldReadsBack)
{
    CComponent c = Example();
    c.m_area_link = 2;
    c.m_area_link_factor = 0.5;
    c.m_fwhm_link_mode = 0;
    c.m_fwhm_link = 1;
    // Nine digits, one more than the line keeps, so the value read back is the rounded 0.12345679.
    c.m_fwhm_link_value = 0.123456789;
    // The subtraction may leave a tail in the last bits of the double. Writing eight significant
    // digits removes it, and 1201.4009 reads back exactly.
    c.m_position = 1201.8009 - 0.4;  // moved by a calibration: not an 8-digit value
    c.m_position_link = 0;
    c.m_position_link_offset = -1.25;
    c.m_rsf = 0.278;
    c.m_comp_index = 3;
    c.m_tag = "Carbide";
    c.m_area_sum_text = "A * 0.5 + B * 2";
    c.m_uncorrected_rsf = 1.1;
    std::string line;
    WriteComponentComment(c, line);
    CComponent b;
    ASSERT_EQ(ReadComponentComment(b, line), 1) << line;
    EXPECT_EQ(b.m_name, c.m_name);
    EXPECT_EQ(b.m_lineshape_text, c.m_lineshape_text);
    EXPECT_EQ(b.m_area, c.m_area);
    EXPECT_EQ(b.m_area_max, c.m_area_max);
    EXPECT_EQ(b.m_area_link, 2);
    EXPECT_EQ(b.m_area_link_factor, 0.5);
    EXPECT_EQ(b.m_fwhm_link_mode, 0);
    EXPECT_EQ(b.m_fwhm_link, 1);
    EXPECT_EQ(b.m_fwhm_link_value, 0.12345679) << "eight significant digits";
    EXPECT_EQ(b.m_position, 1201.4009);
    EXPECT_EQ(b.m_position_link, 0);
    EXPECT_EQ(b.m_position_link_offset, -1.25);
    EXPECT_EQ(b.m_rsf, 0.278);
    EXPECT_EQ(b.m_mass, 12.011);
    EXPECT_EQ(b.m_comp_index, 3);
    EXPECT_EQ(b.m_tag, "Carbide");
    EXPECT_EQ(b.m_area_sum_text, "A * 0.5 + B * 2");
    // Reading also parses the sum: the letters become component indices, A to 0 and B to 1, each
    // with its factor. The component written had the text alone.
    EXPECT_EQ(b.m_area_sum_index, (std::vector<int>{0, 1}));
    EXPECT_EQ(b.m_area_sum_factor, (std::vector<double>{0.5, 2.0}));
    EXPECT_EQ(b.m_uncorrected_rsf, 1.1);
}

TEST(ComponentLine, OlderAndBrokenLines)
{
    CComponent c;
    // The line stops after RSF, so tag, mass, index and uncorrected RSF take their defaults. The
    // position is linked to component 0, and its limits 4 and 6 are discarded.
    ASSERT_EQ(ReadComponentComment(c, "QUOR comp (*A*) (*GL(30)*) Area 1 0 2 -1 1 FWHM 1 0 2 -1 1 Position 5 4 6 0 1 RSF 2"), 1);
    EXPECT_EQ(c.m_tag, "NoTag");
    EXPECT_EQ(c.m_mass, 0.0);
    EXPECT_EQ(c.m_comp_index, -1);
    EXPECT_EQ(c.m_uncorrected_rsf, 0.0);
    EXPECT_EQ(c.m_fwhm_link_mode, 0);
    EXPECT_EQ(c.m_position_min, 0.0) << "a linked position without a tag has no link window";
    EXPECT_EQ(c.m_position_max, 0.0);

    CComponent d;
    // The groups stand in another order here and are still found, so reading goes by keyword and
    // not by place. An empty name becomes "No Name".
    ASSERT_EQ(ReadComponentComment(d, "QUOR comp (**) (*LA(40)*) RSF 3 Position 5 4 6 -1 1 MFWHM 1 0 2 -1 1 Area 1 0 2 -1 1 "
                                      "INDEX 20 (*T*)"),
              1);
    EXPECT_EQ(d.m_name, "No Name");
    EXPECT_EQ(d.m_comp_index, 20) << "no range test on reading";
    EXPECT_EQ(d.m_fwhm_link_mode, 1);
    EXPECT_EQ(d.m_rsf, 3.0);

    CComponent e;
    // The field runs to the closing mark, giving A*x, and x is no factor.
    ASSERT_EQ(ReadComponentComment(e, "QUOR comp (*A*) (*GL(30)*) Area 1 0 2 -1 1 FWHM 1 0 2 -1 1 Position 5 4 6 -1 1 RSF 2 "
                                      "(*T*) CONST (*A*x*)"),
              1)
        << "an area sum that does not read is dropped, the line is kept";
    EXPECT_EQ(e.m_area_sum_text, "");
    EXPECT_TRUE(e.m_area_sum_index.empty());

    // In turn: a position group one number short, no area, no RSF, and a width that is not a
    // number. One such defect rejects the line, unlike the missing tail fields above.
    for (const char* broken : {
             "QUOR comp (*A*) (*GL(30)*) Area 1 0 2 -1 1 FWHM 1 0 2 -1 1 Position 5 4 6 -1 RSF 2",
             "QUOR comp (*A*) (*GL(30)*) FWHM 1 0 2 -1 1 Position 5 4 6 -1 1 RSF 2",
             "QUOR comp (*A*) (*GL(30)*) Area 1 0 2 -1 1 FWHM 1 0 2 -1 1 Position 5 4 6 -1 1",
             "QUOR comp (*A*) (*GL(30)*) Area 1 0 2 -1 1 FWHM x 0 2 -1 1 Position 5 4 6 -1 1 RSF 2",
         }) {
        CComponent e;
        EXPECT_EQ(ReadComponentComment(e, broken), 0) << broken;
    }
}

// The writer puts a blank between the star and the bracket, so "odd*)name" returns as "odd*
// )name". Unsplit, the mark would end the name field early and the rest of the line would be read
// out of step; the line shape, tag and position show that it is not.
TEST(ComponentLine, TextsWithTheClosingMarkReadBack)
{
    CComponent c = Example();
    c.m_name = "odd*)name";
    c.m_tag = "t*)g";
    c.m_area_sum_text = "x*)";
    std::string line;
    WriteComponentComment(c, line);
    CComponent b;
    ASSERT_EQ(ReadComponentComment(b, line), 1) << line;
    EXPECT_EQ(b.m_name, "odd* )name");
    EXPECT_EQ(b.m_lineshape_text, "GL(30)");
    EXPECT_EQ(b.m_tag, "t* )g");
    EXPECT_EQ(b.m_position, 285.0);
}
