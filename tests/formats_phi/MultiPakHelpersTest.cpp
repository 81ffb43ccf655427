// Byte order of MultiPak values (and the shared byte reader), source names
// and energies, region-name splitting and the transmission arithmetic.
#include "formats/ByteReader.h"
#include "formats/phi/MultiPakValues.h"
#include "formats/phi/PHIBinaryFile.h"
#include "settings/Settings.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The value types of the records in either byte order.
TEST(MultiPakHelpers, ValueTypesInBothByteOrders)
{
    struct Case {
        const char* type;
        std::vector<unsigned char> bytes;
        bool big_endian;
        double expected;
    };
    const Case cases[] = {
        {"u4", {0xFF, 0xFF, 0xFF, 0xFF}, false, 4294967295.0},  // unsigned, never -1
        {"u4", {0, 0, 0, 0x80}, true, 128.0},
        {"u4", {0, 0, 0, 1}, true, 1.0},
        {"f4", {0x3F, 0x80, 0, 0}, true, 1.0},
        {"f8", {0x40, 0x97, 0x3A, 0x66, 0x66, 0x66, 0x66, 0x66}, true, 1486.6},
        {"f8", {0x66, 0x66, 0x66, 0x66, 0x66, 0x3A, 0x97, 0x40}, false, 1486.6},
        {"u1", {200}, true, 200.0},
    };
    for (const Case& c : cases) {
        CMultiPakEntry entry;
        // Just the two type characters are copied, with no terminating zero. The width check that
        // follows must pass before decoding, since it shows that the decoder will find as many
        // bytes as the type needs.
        std::memcpy(entry.type, c.type, 2);
        ASSERT_EQ(MultiPakValueWidth(entry.type), static_cast<int>(c.bytes.size())) << c.type;
        double value = 0.0;
        DecodeMultiPakValues(c.bytes.data(), entry, c.big_endian, 1, 1.0, &value);
        EXPECT_EQ(value, c.expected) << c.type << (c.big_endian ? " big-endian" : " little-endian");
    }
}

TEST(MultiPakHelpers, ByteReaderReadsBothOrdersWithinItsBounds)
{
    // A four-byte integer 3, the eight bytes of the double 1486.6 and one last byte, all in
    // big-endian order, 13 bytes in total.
    const unsigned char data[] = {0x00, 0x00, 0x00, 0x03, 0x40, 0x97, 0x3A, 0x66, 0x66, 0x66, 0x66, 0x66, 0xFF};
    qx::CByteReader be(data, sizeof data, true);
    std::int32_t n = 0;
    double v = 0.0;
    std::uint8_t last = 0;
    ASSERT_TRUE(be.ReadInt32(n));
    EXPECT_EQ(n, 3);
    ASSERT_TRUE(be.ReadFloat64(v));
    EXPECT_EQ(v, 1486.6);
    // A read that does not fit must leave the position alone. The single remaining byte is still
    // there afterwards and can be read by a narrower call.
    EXPECT_FALSE(be.ReadInt32(n));  // one byte left
    EXPECT_EQ(be.Remaining(), 1u);
    ASSERT_TRUE(be.ReadUInt8(last));
    EXPECT_EQ(last, 0xFF);

    // The same four bytes 00 00 00 03 read from the low end give 0x03000000.
    qx::CByteReader le(data, sizeof data, false);
    ASSERT_TRUE(le.ReadInt32(n));
    EXPECT_EQ(n, 0x03000000);
    float f = 0.0f;
    unsigned char single[4];
    // 0x3F800000 is the bit pattern of 1.0f, so storing and reading with the same byte order must
    // give exactly 1.
    qx::StoreUInt32(single, 0x3F800000u, false);
    qx::CByteReader lf(single, 4, false);
    ASSERT_TRUE(lf.ReadFloat32(f));
    EXPECT_EQ(f, 1.0f);
    unsigned char stored[8];
    qx::StoreFloat64(stored, 1486.6, true);
    EXPECT_EQ(std::memcmp(stored, data + 4, 8), 0);
    // Nine bytes are left, so the skip is refused as a whole and the position stays after the
    // first integer.
    EXPECT_FALSE(le.Skip(100));
    EXPECT_EQ(le.Position(), 4u);
}

TEST(MultiPakHelpers, SourceLabelsAndEnergies)
{
    struct Case {
        double energy;
        const char* label_in;
        int result;
        const char* label_out;
    };
    // The first two rows sit on either side of the upper limit for Al: 1488.5 still gets the
    // label, while 1488.6 returns 0 and keeps the label passed in. At 100 eV the result depends on
    // the label given: "Unknown src" is replaced by Sync, X is kept.
    const Case cases[] = {
        {1488.5, "", 1, "Al"},  {1488.6, "X", 0, "X"},      {1253.6, "", 1, "Mg"},         {5415, "", 1, "Cr"},
        {21.0, "", 1, "He I"},  {100, "Unknown src", 1, "Sync"}, {100, "X", 0, "X"},
    };
    {
        CScopedSettings settings;
        for (const Case& c : cases) {
            std::string label = c.label_in;
            EXPECT_EQ(CPHIBinaryFile::MakeSourceLabel(c.energy, label), c.result) << c.energy;
            EXPECT_EQ(label, c.label_out) << c.energy;
        }
        // With this flag the label is made from the energy itself, cut to a whole number and not
        // rounded: 1253.6 gives 1253.
        settings.m_phi_source_label = true;
        std::string label;
        EXPECT_EQ(CPHIBinaryFile::MakeSourceLabel(1253.6, label), 1);
        EXPECT_EQ(label, "PHI1253");
    }
    // The energy is both input and output, and a default is filled in just when it is 0; hence the
    // reset before the Mg case, and -5 coming back unchanged. When both names occur, Al wins over
    // Mg.
    double e = 0.0;
    CPHIBinaryFile::DefaultSourceEnergy(e, "Al Mg");
    EXPECT_EQ(e, 1486.6);
    e = 0.0;
    CPHIBinaryFile::DefaultSourceEnergy(e, "Mg");
    EXPECT_EQ(e, 1253.6);
    e = -5.0;
    CPHIBinaryFile::DefaultSourceEnergy(e, "Al");
    EXPECT_EQ(e, -5.0);
}

TEST(MultiPakHelpers, SplitRegionName)
{
    CScopedSettings settings;
    std::string species, transition;
    // With the flag off the name passes through untouched, outer blanks included, and the
    // transition is one blank rather than an empty string.
    CPHIBinaryFile::SplitRegionName(" C1s ", species, transition);
    EXPECT_EQ(species, " C1s ");
    EXPECT_EQ(transition, " ");
    settings.m_update_phi_transition_fields = true;
    // With the flag on, outer blanks go and the name is split where the digits start, with or
    // without a blank between: "Cu2p3" and "N 1s" both divide. Names without digits stay whole, as
    // "Ni Wide" does, except that Valence is renamed V.B.
    const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
        {"C1s", {"C", "1s"}},      {"Cu2p3", {"Cu", "2p3"}},     {" O1s ", {"O", "1s"}},
        {"N 1s", {"N", "1s"}},     {"Survey", {"Survey", " "}},  {"Valence", {"V.B.", " "}},
        {"Ni Wide", {"Ni Wide", " "}}, {"Au", {"Au", " "}},
    };
    // Both strings are reused from case to case, so a name without a transition must reset it to a
    // blank; otherwise "Survey" would keep the 1s of the name before it.
    for (const auto& [name, expected] : cases) {
        CPHIBinaryFile::SplitRegionName(name, species, transition);
        EXPECT_EQ(species, expected.first) << name;
        EXPECT_EQ(transition, expected.second) << name;
    }
}

TEST(MultiPakTransmission, ParseTFCParameters)
{
    struct Case {
        const char* line;
        double pass_energy;
        bool result;
        int form;
        std::vector<double> coefficients;  // after the call, starting from {9}
    };
    // A first number of 0 or -1 stops before the coefficients are touched, while later failures
    // leave them empty. For 999 the trailing comma decides between true and false. In the 1001
    // lines the block whose PE equals the pass energy is used: 5 skips 58.7 and takes 1 and 2 from
    // the second block. Having no such block is still true, with no coefficients, but a block cut
    // off after its count is false.
    const Case cases[] = {
        {"TFCParameters: 1 , 1000 , 3 , 4 , -7.3251822210382539e-002 , 1.8344976975923888e-001 , "
         "-7.4868008005900516e-002 , -2.4300676216518033e-002",
         0, true, 1, {-7.3251822210382539e-002, 1.8344976975923888e-001, -7.4868008005900516e-002, -2.4300676216518033e-002}},
        {"TFCParameters: 0 , 1000 , 3 , 1 , 5", 0, false, 1, {9}},
        {"TFCParameters: -1 , 1000", 0, false, 1, {9}},
        {"TFCParameters: 1 , 999 ,", 0, true, 1, {9}},
        {"TFCParameters: 1 , 999", 0, false, 1, {9}},
        {"TFCParameters: 1 , 1002 , 3", 0, false, 1, {}},
        {"TFCParameters: 1 , 1000 , 2 , 1 , 5", 0, false, 1, {}},
        {"TFCParameters: 1 , 1000 , 3 , 32 , 5", 0, false, 1, {}},
        {"TFCParameters: 1 , 1001 , x , PE 58.7 , 4 , 2 1 0 1 , 7 , 8 , PE 5 , 4 , 2 2 0 1 , 1 , 2 , end", 5, true, 0, {1, 2}},
        {"TFCParameters: 1 , 1001 , x , PE 10 , 4 , 2 1 0 1 , 7 , 8", 5, true, 0, {}},
        {"TFCParameters: 1 , 1001 , PE 5", 5, true, 0, {}},
        {"TFCParameters: 1 , 1001 , PE 5 , 4", 5, false, 0, {}},
        {"no colon here", 0, false, 1, {9}},
    };
    for (const Case& c : cases) {
        // The 9 tells an untouched list from a cleared one, and the -1 in form shows that it is
        // set to 0 or 1 even when the call fails.
        std::vector<double> coefficients = {9};
        int form = -1;
        double scale = -1, offset = -1, width = -1;
        EXPECT_EQ(CPHIBinaryFile::ParseTFCParameters(c.pass_energy, c.line, coefficients, form, scale, offset, width),
                  c.result)
            << c.line;
        EXPECT_EQ(form, c.form) << c.line;
        EXPECT_EQ(coefficients, c.coefficients) << c.line;
    }
}

TEST(MultiPakTransmission, EvaluateAndFit)
{
    // Fewer than two coefficients mean no correction, so the result is 1 in either form.
    EXPECT_EQ(CPHIBinaryFile::EvaluateTransmission({}, 2.0, 1, 1, 0, 1), 1.0);
    EXPECT_EQ(CPHIBinaryFile::EvaluateTransmission({3.0}, 2.0, 1, 1, 0, 1), 1.0);
    EXPECT_EQ(CPHIBinaryFile::EvaluateTransmission({3.0}, 2.0, 0, 1, 0, 1), 1.0);
    // In form 1 the polynomial works on logarithms. The log of 1 is 0, so the coefficient 2.0 adds
    // nothing and 10 to the power 0.5 remains.
    EXPECT_NEAR(CPHIBinaryFile::EvaluateTransmission({0.5, 2.0}, 1.0, 1, 1, 0, 1), std::pow(10.0, 0.5), 1e-12);
    // Normalised form: (1 + 2 t) / scale with t = (R - offset) / width; a scale of 0 gives 1.
    EXPECT_NEAR(CPHIBinaryFile::EvaluateTransmission({1.0, 2.0}, 5.0, 0, 4.0, 1.0, 2.0), 5.0 / 4.0, 1e-12);
    EXPECT_EQ(CPHIBinaryFile::EvaluateTransmission({1.0, 2.0}, 5.0, 0, 0.0, 1.0, 2.0), 1.0);
    // 10 to the power log10(2) + 2 log10(3) is 2 times 9, or 18.
    EXPECT_NEAR(CPHIBinaryFile::EvaluateLogLogPolynomial({std::log10(2.0), 2.0}, 3.0), 18.0, 1e-9);

    std::vector<double> c;
    const std::vector<double> x = {1, 2, 3, 4, 5};
    std::vector<double> y;
    // y = 2x² is a straight line in log-log form, with intercept log10(2) and slope 2, so a fit of
    // degree 1 must recover both numbers.
    for (double v : x)
        y.push_back(2 * v * v);
    ASSERT_TRUE(CPHIBinaryFile::FitLogLogPolynomial(1, x, y, c));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c[0], std::log10(2.0), 1e-10);
    EXPECT_NEAR(c[1], 2.0, 1e-10);
    // Degree 3 has four unknowns and three points cannot fix them. The refusal also empties c,
    // which still held the earlier fit. Degrees 0 and 20 are refused below as well, and so is an x
    // of 0, which has no logarithm.
    EXPECT_FALSE(CPHIBinaryFile::FitLogLogPolynomial(3, {1, 2, 3}, {1, 2, 3}, c));
    EXPECT_TRUE(c.empty());
    EXPECT_FALSE(CPHIBinaryFile::FitLogLogPolynomial(0, x, y, c));
    EXPECT_FALSE(CPHIBinaryFile::FitLogLogPolynomial(20, x, y, c));
    EXPECT_FALSE(CPHIBinaryFile::FitLogLogPolynomial(1, {1, 0, 3}, {1, 2, 3}, c));
    // A solution that does not succeed (an infinite abscissa from the file's
    // text) leaves zero coefficients, not a NaN that every transmission takes.
    ASSERT_TRUE(CPHIBinaryFile::FitLogLogPolynomial(1, {1, 2, HUGE_VAL, 4}, {1, 2, 3, 4}, c));
    EXPECT_EQ(c, (std::vector<double>{0.0, 0.0}));
}

}  // namespace
