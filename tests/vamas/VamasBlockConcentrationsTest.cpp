#include "app/QuorXPSApp.h"
#include "fit/LineShapeServices.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// 100 channels from 0 eV in steps of 0.5 eV on a flat background of 10
// counts, one scan of `dwell` seconds.
class BlockEstimateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = SetLineShapeServices({});
        app.m_default_line_shape = "GL(0)";
        b.SetNumberOfCorrespondingVariables(1);
        b.InitialiseOrdinates(100);
        b.SetAbscissaStart(0.0);
        b.SetAbscissaIncrement(0.5);
        b.SetNumberOfScans(1);
        b.SetSignalCollectionTime(1.0);
        b.m_background = std::make_unique<std::vector<double>>(100, 10.0);
        Data().assign(100, 10.0);
    }
    void TearDown() override { SetLineShapeServices(m_saved); }

    std::vector<double> Data()
    {
        int n = 0;
        double* y = nullptr;
        b.GetOrdinateArray(0, n, y);
        return std::vector<double>(y, y + n);
    }
    void SetData(const std::vector<double>& values)
    {
        int n = 0;
        double* y = nullptr;
        b.GetOrdinateArray(0, n, y);
        std::copy(values.begin(), values.end(), y);
    }

    CQuorXPSApp app;
    CLineShapeServices m_saved;
    CVamasBlock b;
};

TEST_F(BlockEstimateTest, NarrowPeakTakesTenChannelSpacingsAndTheResidualHeight)
{
    std::vector<double> y(100, 10.0);
    y[49] = 60.0;
    y[50] = 110.0;
    y[51] = 60.0;
    SetData(y);
    double fwhm = 0, position = 0, height = 0;
    ASSERT_TRUE(b.EstimateNewComponent(0.0, 50.0, fwhm, position, height));
    EXPECT_DOUBLE_EQ(position, 25.0);
    EXPECT_DOUBLE_EQ(fwhm, 4.95) << "spacing 49.5 / 100";
    EXPECT_DOUBLE_EQ(height, 100.0);

    // A dip gives a negative height; a wide peak keeps its half-maximum width.
    for (int j = 30; j <= 70; ++j)
        y[j] = 10.0 - 40.0 * (1.0 - std::abs(j - 50) / 20.0);
    SetData(y);
    ASSERT_TRUE(b.EstimateNewComponent(0.0, 50.0, fwhm, position, height));
    EXPECT_DOUBLE_EQ(height, -40.0);
    EXPECT_DOUBLE_EQ(fwhm, 11.0) << "channels 39 and 61 are the first below half";

    // Existing components give their mean width (the newest, last one, excepted).
    b.SetNumberOfComponents(3);
    b.GetComponent(0)->SetParameter(5, 1.2, 0.0);
    b.GetComponent(1)->SetParameter(5, 1.6, 0.0);
    ASSERT_TRUE(b.EstimateNewComponent(0.0, 50.0, fwhm, position, height));
    EXPECT_DOUBLE_EQ(fwhm, 1.4);

    b.m_background.reset();
    EXPECT_FALSE(b.EstimateNewComponent(0.0, 50.0, fwhm, position, height));
}

TEST_F(BlockEstimateTest, ExistingComponentsAreTakenFromTheDataInTheRange)
{
    std::vector<double> y(100, 10.0);
    b.SetNumberOfComponents(2);
    CComponent& first = *b.GetComponent(0);
    first.SetParameter(3, 100.0, 0.0);
    first.SetParameter(5, 2.0, 0.0);
    first.SetParameter(7, 10.0, 0.0);
    for (int j = 0; j < 100; ++j)
        y[j] += first.GetPeakValue(j * 0.5) + (j == 80 ? 30.0 : 0.0);
    SetData(y);
    double fwhm = 0, position = 0, height = 0;
    ASSERT_TRUE(b.EstimateNewComponent(0.0, 49.5, fwhm, position, height));
    EXPECT_DOUBLE_EQ(position, 40.0) << "the modelled peak is subtracted";
    b.SetNumberOfComponents(0);
    ASSERT_TRUE(b.EstimateNewComponent(0.0, 49.5, fwhm, position, height));
    EXPECT_DOUBLE_EQ(position, 10.0);
    ASSERT_TRUE(b.EstimateNewComponent(30.0, 49.5, fwhm, position, height));
    EXPECT_DOUBLE_EQ(position, 40.0) << "outside the range the residual is the background";
}

TEST_F(BlockEstimateTest, CountsUnderAComponent)
{
    b.SetSignalCollectionTime(2.0);
    CComponent c;
    c.SetParameter(3, 100.0, 0.0);
    c.SetParameter(5, 1.0, 0.0);
    c.SetParameter(7, 25.0, 0.0);
    // Sum of value x dwell over channels: about area / step x dwell = 400.
    EXPECT_NEAR(b.GetComponentCounts(c), 400.0, 1.0);
    c.SetParameter(3, 0.1, 0.0);
    EXPECT_EQ(b.GetComponentCounts(c), 0.0) << "values below one count are left out";
}

TEST_F(BlockEstimateTest, OrderByCompIndexAndPosition)
{
    b.SetNumberOfComponents(3);
    const int indices[] = {2, -1, 0};
    const double positions[] = {30.0, 10.0, 20.0};
    for (int i = 0; i < 3; ++i) {
        b.GetComponent(i)->SetCompIndex(indices[i]);
        b.GetComponent(i)->SetParameter(7, positions[i], 0.0);
    }
    std::vector<int> order;
    b.GetComponentOrder(order, 1);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    b.GetComponentOrder(order, 0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    app.m_order_by_position = true;
    b.GetComponentOrder(order, 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    b.GetComponent(1)->SetCompIndex(0);
    b.GetComponentOrder(order, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0})) << "position order within a Comp Index";

    EXPECT_EQ(b.SetComponentNameLabels(1), 3);
    EXPECT_EQ(b.GetComponent(2)->IsMarked(), 1);
    b.ScaleComponentAreas(2.0);
}

}  // namespace

namespace {

TEST(BlockPerturbation, ChangesStayWithinTheAmplitudeAndTheLimits)
{
    CQuorXPSApp app;
    CVamasBlock b;
    b.SetNumberOfComponents(40);
    for (int i = 0; i < 40; ++i) {
        CComponent& c = *b.GetComponent(i);
        c.SetParameter(3, 100.0, 0.0);
        c.SetParameter(4, 0.0, 1e6);
        c.SetParameter(5, 2.0, 0.0);
        c.SetParameter(6, 0.1, 10.0);
        c.SetParameter(7, 50.0, 0.0);
        c.SetParameter(8, 0.0, i < 20 ? 1000.0 : 50.5);  // the second half may not rise above 50.5
    }
    EXPECT_EQ(b.PerturbComponents(3, 0.5), 40);
    bool changed = false;
    for (int i = 0; i < 40; ++i) {
        const double area = b.GetComponent(i)->GetArea();
        EXPECT_GE(area, 50.0);
        EXPECT_LE(area, 150.0);
        changed = changed || area != 100.0;
    }
    EXPECT_TRUE(changed);
    b.PerturbComponents(7, 1.0);
    int clamped = 0;
    for (int i = 0; i < 40; ++i) {
        const double position = b.GetComponent(i)->GetPosition();
        EXPECT_GE(position, 46.0);
        EXPECT_LE(position, i < 20 ? 54.0 : 50.5);
        clamped += position == 50.5;
    }
    EXPECT_GT(clamped, 0) << "positions beyond the upper limit stop at it";
    b.GetComponent(0)->SetLink(5, 1.0, 1);
    b.GetComponent(0)->SetParameter(6, 2.0, 2.0);
    for (int k = 0; k < 5; ++k)
        b.PerturbComponents(5, 2.0);
    EXPECT_NE(b.GetComponent(0)->GetFwhm(), 2.0) << "a linked FWHM is not held to its limits";
    EXPECT_EQ(b.PerturbComponents(4, 1.0), 40);
}

}  // namespace
