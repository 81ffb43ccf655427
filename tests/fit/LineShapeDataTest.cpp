// Data line shapes: the values of a block of the current file, found by its
// identifier, through a stand-in for the open VAMAS file.
#include "LineShapeTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace lineshape_test;

namespace {

struct Block {
    std::string id;
    double start = 0.0;
    double increment = 0.1;
    std::vector<double> y;
    std::vector<double> x;  // abscissa variable of an irregular file
};

// A block of a regular file.
Block Regular(std::string id, double start, double increment, std::vector<double> y)
{
    Block b;
    b.id = std::move(id);
    b.start = start;
    b.increment = increment;
    b.y = std::move(y);
    return b;
}

class FakeFile : public CLineShapeDataFile {
public:
    int scan_mode = 0;
    std::vector<Block> blocks;

    int GetScanMode() const override { return scan_mode; }
    int GetNumberOfBlocks() const override { return static_cast<int>(blocks.size()); }
    bool GetBlockIdentifier(int block, std::string& identifier) const override
    {
        identifier = blocks.at(static_cast<std::size_t>(block)).id;
        return true;
    }
    bool GetBlockData(int block, CLineShapeBlockData& data) const override
    {
        const Block& b = blocks.at(static_cast<std::size_t>(block));
        data.identifier = b.id;
        data.has_abscissa = true;
        data.start = b.start;
        data.increment = b.increment;
        data.count = static_cast<int>(b.y.size());
        data.values = b.y;
        return true;
    }
    bool GetIrregularData(int block, std::vector<double>& x, std::vector<double>& y) const override
    {
        const Block& b = blocks.at(static_cast<std::size_t>(block));
        if (b.x.empty())
            return false;
        x = b.x;
        y = b.y;
        return true;
    }
};

class LineShapeData : public LineShapeTest {
protected:
    void Open(const FakeFile& file)
    {
        CLineShapeServices services;
        services.find_current_file = [file]() { return std::make_unique<FakeFile>(file); };
        SetLineShapeServices(services);
    }

    // A Gaussian of FWHM `fwhm` and height `height` at index `centre` of `n` points.
    static std::vector<double> Peak(int n, double centre, double fwhm_points, double height = 100.0)
    {
        std::vector<double> y(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double d = (i - centre) / fwhm_points;
            y[static_cast<std::size_t>(i)] = height * std::exp(-4.0 * std::log(2.0) * d * d);
        }
        return y;
    }
};

TEST_F(LineShapeData, BlockFoundByItsIdentifier)
{
    FakeFile file;
    file.blocks.push_back(Regular("Survey", 0, 1, Peak(50, 25, 5)));
    file.blocks.push_back(Regular("Ref Peak", 280.0, 0.1, Peak(101, 50.3, 10)));
    Open(file);

    for (const char* text : {"REFPEAK", "refpeak"}) {
        CLineShape s;
        ASSERT_TRUE(s.SetFromText(text)) << s.m_text;
        EXPECT_EQ(s.m_text, text);
        EXPECT_EQ(s.m_keep_size, 1);
        EXPECT_NEAR(s.GetDataPosition(), 285.0, 1e-9);
        // Without a marker the tables hold the data as they are, centred on
        // the centroid, on the block's own abscissa.
        EXPECT_EQ(s.m_width_scale, 1.0);
        EXPECT_NEAR(s.Evaluate(0.0), file.blocks[1].y[50], 1e-9);
        EXPECT_NEAR(s.Evaluate(0.5), file.blocks[1].y[55], 1e-9);
        EXPECT_NEAR(s.EvaluateScaled(285.5, 285.0, 1.0, 1.0), file.blocks[1].y[55], 1e-9);
        // Beyond the ends of the data every entry is 0.
        EXPECT_EQ(s.Evaluate(5.2), 0.0);
        EXPECT_EQ(s.Evaluate(-5.2), 0.0);
    }

    CLineShape s;
    EXPECT_FALSE(s.SetFromText("NOSUCHBLOCK"));
    EXPECT_EQ(s.m_text, "Parameter Error");
    // A file handed to the parser is read in place of the connected one,
    // also inside a composite; without either, nothing is found.
    FakeFile other;
    other.blocks.push_back(Regular("Ref Peak", 100.0, 0.1, Peak(101, 50.3, 10)));
    ASSERT_TRUE(s.SetFromText("REFPEAK", false, false, &other)) << s.m_text;
    EXPECT_NEAR(s.GetDataPosition(), 105.0, 1e-9);
    SetLineShapeServices({});
    EXPECT_FALSE(s.SetFromText("REFPEAK"));
    ASSERT_TRUE(s.SetFromText("REFPEAK", false, false, &file)) << s.m_text;
    EXPECT_NEAR(s.GetDataPosition(), 285.0, 1e-9);
    CLineShape composite;
    EXPECT_TRUE(composite.SetFromText("KL(0.5,3,1,0.6)REFPEAK", false, false, &other)) << composite.m_text;
    EXPECT_FALSE(composite.SetFromText("KL(0.5,3,1,0.6)REFPEAK"));
}

TEST_F(LineShapeData, MarkersChooseCentreAndNormalisation)
{
    // A peak at index 40 with a long tail above it: the centroid lies higher.
    std::vector<double> y = Peak(121, 40, 8);
    for (int i = 40; i < 121; ++i)
        y[static_cast<std::size_t>(i)] += 20.0 * std::exp(-(i - 40) / 30.0);
    FakeFile file;
    for (const char* id : {"TAIL", "@TAIL", "^TAIL", "%TAIL"})
        file.blocks.push_back(Regular(id, 0.0, 0.1, y));
    Open(file);

    double moment = 0.0;
    double sum = 0.0;
    for (int i = 0; i < 121; ++i) {
        sum += y[static_cast<std::size_t>(i)];
        moment += i * y[static_cast<std::size_t>(i)];
    }
    const double centroid = std::floor(moment / sum) * 0.1;

    const struct {
        const char* text;
        double position;
        bool normalised;
    } cases[] = {
        {"TAIL", centroid, false},
        {"@TAIL", 4.0, false},
        {"^TAIL", centroid, true},
        {"%TAIL", 4.0, true},
    };
    for (const auto& c : cases) {
        const CLineShape s = Parsed(c.text);
        EXPECT_NEAR(s.GetDataPosition(), c.position, 1e-9) << c.text;
        EXPECT_EQ(s.m_width_scale, 1.0) << c.text;
        // The tables' own quadrature counts a little of the region where the
        // fine and coarse tables meet twice: unit area within about 1 %.
        if (c.normalised)
            EXPECT_NEAR(NumericArea(s), 1.0, 1.5e-2) << c.text;
        else
            EXPECT_NEAR(s.Evaluate(4.0 - c.position), 120.0, 1e-6) << c.text;
    }

    // A flat top centres on its first point, not on the middle one.
    FakeFile flat;
    flat.blocks.push_back(Regular("@FLAT", 100.0, 1.0, {1, 9, 9, 1, 0}));
    Open(flat);
    EXPECT_NEAR(Parsed("@FLAT").GetDataPosition(), 101.0, 1e-12);
}

TEST_F(LineShapeData, ValuesOfTheOtherSign)
{
    // A negative peak with a small positive ripple at index 10.
    std::vector<double> y = Peak(61, 30, 6, -50.0);
    y[10] = 3.0;
    FakeFile file;
    file.blocks.push_back(Regular("@NEG", 0.0, 0.1, y));
    file.blocks.push_back(Regular("%&<>NEG", 0.0, 0.1, y));
    Open(file);

    const CLineShape kept_negative = Parsed("@NEG");
    EXPECT_NEAR(kept_negative.Evaluate(0.0), -50.0, 1e-9);
    EXPECT_EQ(kept_negative.Evaluate(-2.0), 0.0);

    const CLineShape both = Parsed("%&<>NEG");
    EXPECT_EQ(both.m_count, 8001);
    EXPECT_GT(both.Evaluate(-2.0), 0.0);
}

TEST_F(LineShapeData, TableSizeAndSteps)
{
    FakeFile file;
    const std::vector<double> y = Peak(201, 100.3, 20);
    file.blocks.push_back(Regular("&FINE", 0.0, 0.01, y));
    file.blocks.push_back(Regular("%&$A", 0.0, 0.1, y));
    file.blocks.push_back(Regular("%&><B", 0.0, 0.1, y));
    file.blocks.push_back(Regular("%&[3]C", 0.0, 0.1, y));
    file.blocks.push_back(Regular("%&[3]SHORT", 0.0, 0.1, Peak(9, 4, 2)));
    file.blocks.push_back(Regular("DOWN", 10.0, -0.01, y));
    Open(file);

    const CLineShape fine = Parsed("&FINE");
    EXPECT_EQ(fine.m_count, 4001);
    EXPECT_DOUBLE_EQ(fine.m_step, 0.001);
    EXPECT_DOUBLE_EQ(fine.m_coarse_step, 0.04);
    EXPECT_NEAR(fine.Evaluate(0.2), y[120], 1e-6);

    EXPECT_EQ(Parsed("%&$A").m_count, 8001);
    const CLineShape wide = Parsed("%&><B");
    EXPECT_EQ(wide.m_count, 4001);
    EXPECT_DOUBLE_EQ(wide.m_step, 0.1);
    const CLineShape smoothed = Parsed("%&[3]C");
    EXPECT_EQ(smoothed.m_count, 8001);
    EXPECT_NEAR(NumericArea(smoothed), 1.0, 1.5e-2);
    CLineShape short_block;
    EXPECT_FALSE(short_block.SetFromText("%&[3]SHORT"));

    // A descending abscissa gives the same positive steps.
    const CLineShape down = Parsed("DOWN");
    EXPECT_DOUBLE_EQ(down.m_step, 0.001);
    EXPECT_NEAR(down.GetDataPosition(), 9.0, 1e-9);
    EXPECT_NEAR(down.Evaluate(0.0), y[100], 1e-9);
}

TEST_F(LineShapeData, NextParseKeepsTheDataGrid)
{
    FakeFile file;
    file.blocks.push_back(Regular("&FINE", 0.0, 0.01, Peak(201, 100, 20)));
    Open(file);
    CLineShape s = Parsed("&FINE");
    ASSERT_TRUE(s.SetFromText("GL(30)"));
    EXPECT_EQ(s.m_count, 4001);
    EXPECT_DOUBLE_EQ(s.m_step, 0.001);
    EXPECT_EQ(s.m_keep_size, 0);
    ASSERT_TRUE(s.SetFromText("GL(30)"));
    EXPECT_EQ(s.m_count, 601);
    EXPECT_DOUBLE_EQ(s.m_step, 0.001);
    EXPECT_NEAR(std::min(MeasureHalfWidths(s).left, MeasureHalfWidths(s).right), 0.5, 3e-3);
}

TEST_F(LineShapeData, IrregularFile)
{
    // Abscissae in descending order, zeros at both ends.
    Block b;
    b.id = "IRR";
    for (int i = 0; i < 80; ++i) {
        const double x = 20.0 - 0.1 * i - 0.001 * i * i;
        b.x.push_back(x);
        const double d = (x - 16.0) / 0.8;
        b.y.push_back(i < 5 || i > 74 ? 0.0 : 100.0 * std::exp(-4.0 * std::log(2.0) * d * d));
    }
    FakeFile file;
    file.scan_mode = 1;
    file.blocks.push_back(b);
    Block few = b;
    few.id = "FEW";
    std::fill(few.y.begin(), few.y.end(), 0.0);
    few.y[40] = few.y[41] = 1.0;  // four points once the zeros are trimmed
    file.blocks.push_back(few);
    Open(file);

    const CLineShape s = Parsed("IRR");
    EXPECT_EQ(s.m_text, "IRR");
    EXPECT_NEAR(s.GetDataPosition(), 16.0, 0.05);
    // Linear interpolation between samples 0.17 apart flattens the top a little.
    EXPECT_NEAR(s.Evaluate(16.0 - s.GetDataPosition()), 100.0, 4.0);
    EXPECT_NEAR(s.Evaluate(0.4), s.Evaluate(-0.4), 2.0);

    CLineShape f;
    EXPECT_FALSE(f.SetFromText("FEW"));
}

TEST_F(LineShapeData, MarkedInnerShapeOfAStepGoesThroughTheList)
{
    FakeFile file;
    file.blocks.push_back(Regular("&REF", 0.0, 0.1, Peak(101, 50, 10)));
    Open(file);
    const CLineShape s = Parsed("ST(0)&REF");
    EXPECT_EQ(s.m_text, "ST(0)&REF");
    EXPECT_EQ(CLineShape::GetListSize(), 1);
    EXPECT_EQ(CLineShape::GetListText(0), "&REF");
}

}  // namespace
