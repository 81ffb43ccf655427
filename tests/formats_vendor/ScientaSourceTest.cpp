// Source rows of the Scienta readers against X-ray and helium line energies
// (tests/tools/source_lines_reference.py: xraylib and the NIST ASD).
#include "formats/vendor/ScientaSource.h"

#include <gtest/gtest.h>

#include <string>

TEST(ScientaSource, LinesNameTheirSources)
{
    struct Case {
        double energy;
        const char* label;  // null: no row
        double stored;      // the source energy a reader stores
    };
    const Case cases[] = {
        {1486.9, "Al", 1486.9},               // Al K-alpha1
        {1253.6000000000001, "Mg", 1253.6000000000001},  // Mg K-alpha1
        {2984.4, "Ag", 2984.2},               // Ag L-alpha1
        {5946.7, "Cr", 5946.0},               // Cr K-beta1
        {5414.7, nullptr, 0.0},               // Cr K-alpha1 is not the "Cr" row
        {21.218035917814127, "He I", 21.21},  // He I
        {40.81367761644079, "He II", 40.8},   // He II
        {1487.5, "Al", 1487.5},
        {41.5, "He II", 40.8},
        {1488.6, nullptr, 0.0},               // 2 eV off is outside
        {1300.0, nullptr, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energy);
        const CScientaSource* row = CScientaSource::Find(c.energy);
        if (c.label == nullptr) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::string(row->label), c.label);
        EXPECT_DOUBLE_EQ(row->keeps_energy ? c.energy : row->energy, c.stored);
    }
}
