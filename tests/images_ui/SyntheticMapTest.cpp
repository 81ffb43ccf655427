// The synthetic map example of examples/: its zone lines define the zone
// map, and each zone's RSF-weighted counts give back the planted atomic
// fractions within their Poisson error.
#include "images/ImageZoneMap.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(SyntheticMap, ZonesRecoverThePlantedConcentrations)
{
    CVamasFile file;
    ASSERT_EQ(file.Read(std::string(QUORXPS_SOURCE_DIR) + "/examples/synthetic-map.vms", 0), 1);
    ASSERT_EQ(file.GetNumberOfBlocks(), 3);
    EXPECT_EQ(file.GetExperiment().GetExperimentMode(), kModeMAPSV);
    const CVamasBlock& first = *file.GetBlock(0);
    int w = 0, h = 0;
    ASSERT_TRUE(first.GetImageDimensions(w, h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);

    CImageZoneMap map;
    map.FitTo(w, h);
    ASSERT_EQ(map.DefineFromZones(first), 3);

    const double rsf[3] = {0.817, 2.93, 1.00};  // Si 2p, O 1s, C 1s
    // Planted fractions (Si, O, C) of zones 0, 1, 2.
    const double planted[3][3] = {{0.60, 0.30, 0.10}, {0.10, 0.20, 0.70}, {0.20, 0.60, 0.20}};
    for (int zone = 0; zone < 3; ++zone) {
        double sums[3] = {0.0, 0.0, 0.0}, corrected[3] = {0.0, 0.0, 0.0}, total = 0.0;
        for (int k = 0; k < 3; ++k) {
            int n = 0;
            const double* v = nullptr;
            ASSERT_TRUE(file.GetBlock(k)->GetOrdinateArray(0, n, v));
            for (int i = 0; i < n; ++i)
                if (map.m_labels[static_cast<std::size_t>(i)] == zone)
                    sums[k] += v[i];
            corrected[k] = sums[k] / rsf[k];
            total += corrected[k];
        }
        for (int k = 0; k < 3; ++k) {
            const double fraction = corrected[k] / total;
            // Poisson error of the element's sum, carried into its fraction.
            const double sigma = fraction * std::sqrt(sums[k]) / sums[k];
            EXPECT_NEAR(fraction, planted[zone][k], 4.0 * sigma + 1e-3) << "zone " << zone << " element " << k;
        }
    }
}
