// The synthetic map example of examples/: its zone lines define the zone
// map, and each zone's RSF-weighted counts give back the planted atomic
// fractions within their Poisson error.
#include "images/ImageConcentrations.h"
#include "images/ImageStatistics.h"
#include "images/ImageTestSupport.h"
#include "images/ImageZoneMap.h"
#include "platform/StringUtil.h"
#include "processing/ReadVamasFile.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

TEST(SyntheticMap, ZonesRecoverThePlantedConcentrations)
{
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, std::string(QUORXPS_SOURCE_DIR) + "/examples/synthetic-map.vms"), 1);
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

// The program's own route: (P - Bg)/RSF images, the zone map from the first
// image's zone lines and the defined-image quantification table.
TEST(SyntheticMap, ZoneQuantificationTableRecoversThePlantedConcentrations)
{
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, std::string(QUORXPS_SOURCE_DIR) + "/examples/synthetic-map.vms"), 1);
    images_test::Documents documents;
    std::string message;
    ASSERT_TRUE(images::PeakMinusBackgroundImages(images_test::Source(file, documents, "synthetic-map.vms"), {0, 1, 2},
                                                  true, &message))
        << message;
    ASSERT_EQ(documents.files.size(), 1u);
    EXPECT_EQ(documents.titles[0], "synthetic-map_Peak_Minus_Bg");

    CImageZoneMap map;
    map.FitTo(64, 64);
    ASSERT_EQ(map.DefineFromZones(*file.GetBlock(0)), 3);
    const std::string table =
        images::ZoneQuantificationTable(documents.files[0].get(), {0, 1, 2}, map.m_labels, map.m_width, map.m_height);
    // Percent per line, zone after zone, Si, O and C in each.
    std::vector<double> percent;
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "%Concentration\r");
    while (std::getline(lines, line))
        if (line.size() > 1)
            percent.push_back(std::stod(line.substr(0, line.find('\t'))));
    const double planted[9] = {60, 30, 10, 10, 20, 70, 20, 60, 20};
    // Three standard deviations of the Poisson counts of the smallest zone
    // come to about 0.13 %.
    ASSERT_EQ(percent.size(), 9u) << table;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(percent[static_cast<std::size_t>(i)], planted[i], 0.13) << "zone " << i / 3 << " element " << i % 3;
}
