// Principal components, Malinowski's indicators and NIPALS against numpy
// (tests/tools/pca_reference.py).
#include "multivariate/FactorIndicators.h"
#include "multivariate/Nipals.h"
#include "multivariate/PrincipalComponents.h"

#include "../factor/PCAReferenceData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using PrincipalComponentsMatrix = std::vector<std::vector<double>>;

// Each inner vector is one spectrum of kChannels values and serves as a column of the data matrix.
// A fresh set is built on each call because the analysis writes into the columns it is given.
PrincipalComponentsMatrix Mixtures()
{
    PrincipalComponentsMatrix x;
    for (int j = 0; j < pca_ref::kSpectra; ++j)
        x.push_back(pca_ref::Spectrum(j));
    return x;
}

// The pointers refer to the storage of x and own nothing. The matrix must outlive them, and its
// columns must not be resized while they are in use.
std::vector<double*> Pointers(PrincipalComponentsMatrix& x)
{
    std::vector<double*> p;
    for (auto& column : x)
        p.push_back(column.data());
    return p;
}

// The tolerance is relative for expected values above 1 in size and absolute below. With 1e-9, an
// expected 200 may be off by 2e-7, but an expected 0.01 by 1e-9, so values near zero do not demand
// impossible precision.
void ExpectRelative(double actual, double expected, double tolerance)
{
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected)));
}

TEST(CPrincipalComponents, MatchesNumpySvdAndRebuildsTheData)
{
    for (bool unit : {false, true}) {
        SCOPED_TRACE(unit ? "unit factors" : "scaled factors");
        const PrincipalComponentsMatrix original = Mixtures();
        // Analyse overwrites these columns with the factors: afterwards x[k] is read as factor k,
        // no longer as spectrum k.
        PrincipalComponentsMatrix x = original;
        CPrincipalComponents pca;
        ASSERT_TRUE(pca.Analyse(Pointers(x), pca_ref::kChannels, unit));
        ASSERT_EQ(pca.GetFactorCount(), pca_ref::kSpectra);
        for (int k = 0; k < pca_ref::kSpectra; ++k)
            ExpectRelative(pca.GetEigenvalue(k), pca_ref::kEigenvalues[k], 1e-9);
        // SVD signs are free; numpy's and ours agree up to one sign per
        // factor, shared by the factor and its loadings.
        for (int k = 0; k < 3; ++k) {
            // The reference keeps the singular value, the root of the eigenvalue, in the factors.
            // With unit factors it sits in the loadings instead, so the factors are multiplied by
            // it and the loadings divided by it before comparing.
            const double sv = std::sqrt(pca.GetEigenvalue(k));
            const double scale = unit ? sv : 1.0;
            // Sample k * 4 + 2 is the reference at channel 20, the third entry of channels below.
            // A positive product means that both sides already agree in sign.
            const double sign = x[k][20] * pca_ref::kFactorSamples[k * 4 + 2] > 0 ? 1.0 : -1.0;
            const int channels[] = {0, 10, 20, 30};
            for (int c = 0; c < 4; ++c)
                ExpectRelative(sign * x[k][channels[c]] * scale, pca_ref::kFactorSamples[k * 4 + c], 1e-8);
            for (int j = 0; j < pca_ref::kSpectra; ++j)
                ExpectRelative(sign * pca.GetLoadings(j)[k] / (unit ? sv : 1.0),
                               pca_ref::kLoadings[j * pca_ref::kSpectra + k], 1e-8);
        }
        // Neither sign nor scale needs correcting here: a flipped sign occurs in both the factor
        // and its loadings, and the singular value is in just one of them, so the products agree
        // in both modes.
        for (int j = 0; j < pca_ref::kSpectra; ++j)
            for (int i = 0; i < pca_ref::kChannels; ++i) {
                double y = 0.0;
                for (int k = 0; k < pca_ref::kSpectra; ++k)
                    y += x[k][i] * pca.GetLoadings(j)[k];
                EXPECT_NEAR(y, original[j][i], 1e-9);
            }
    }
}

TEST(CPrincipalComponents, RefusesWiderThanTallAndNullColumns)
{
    PrincipalComponentsMatrix x = Mixtures();
    // Five channels are fewer than the spectra, which makes the matrix wider than tall. The
    // refusal must come before anything is written, as the comparison with the copy shows.
    for (auto& c : x)
        c.resize(5);
    const PrincipalComponentsMatrix before = x;
    CPrincipalComponents pca;
    EXPECT_FALSE(pca.Analyse(Pointers(x), 5, false));
    EXPECT_EQ(x, before);
    std::vector<double*> none = {nullptr};
    EXPECT_FALSE(pca.Analyse(none, 5, false));
    EXPECT_EQ(pca.GetFactorCount(), 0);
}

TEST(CFactorIndicators, MalinowskiFunctionsMatchNumpy)
{
    const std::vector<double> ev(std::begin(pca_ref::kEigenvalues), std::end(pca_ref::kEigenvalues));
    const auto rows = CFactorIndicators::Compute(ev, pca_ref::kChannels, 0.0);
    ASSERT_EQ(rows.size(), ev.size());
    // The last row is left out of the loop. With every factor in use there is no residual
    // eigenvalue left and the divisor of the real error would be zero, so exact zeros are expected
    // for it instead.
    for (int k = 0; k + 1 < pca_ref::kSpectra; ++k) {
        ExpectRelative(rows[k].m_real_error, pca_ref::kRE[k], 1e-12);
        ExpectRelative(rows[k].m_imbedded_error, pca_ref::kIE[k], 1e-12);
        ExpectRelative(rows[k].m_indicator, pca_ref::kIND[k], 1e-12);
    }
    EXPECT_EQ(rows.back().m_real_error, 0.0);
    EXPECT_EQ(rows.back().m_indicator, 0.0);
    // IND has its minimum at the true rank, three planted components.
    EXPECT_LT(rows[2].m_indicator, rows[1].m_indicator);
    EXPECT_LT(rows[2].m_indicator, rows[3].m_indicator);

    const std::vector<double> region(std::begin(pca_ref::kRegionEigenvalues), std::end(pca_ref::kRegionEigenvalues));
    // This is the mean of the squared norms, passed as the third argument where the calls without
    // scaling pass 0.
    double n2 = 0.0;
    for (double norm : pca_ref::kRegionNorms)
        n2 += norm * norm / pca_ref::kSpectra;
    const auto scaled = CFactorIndicators::Compute(region, pca_ref::kChannels, n2);
    for (int k = 0; k + 1 < pca_ref::kSpectra; ++k)
        ExpectRelative(scaled[k].m_real_error, pca_ref::kRegionRE[k], 1e-9);

    // As many channels as eigenvalues is refused with an empty result, not with rows of zeros.
    EXPECT_TRUE(CFactorIndicators::Compute(ev, pca_ref::kSpectra, 0.0).empty());
    // Row k rests on the eigenvalues after k. Row 0 needs the negative one and is invalid, while
    // row 1 needs only the last, 1.0, and stays valid.
    const auto missing = CFactorIndicators::Compute({5.0, -1.0, 1.0}, 10, 0.0);
    EXPECT_FALSE(missing[0].m_valid);
    EXPECT_TRUE(missing[1].m_valid);
}

TEST(CNipals, FindsTheSingularValuesOfTheSvd)
{
    PrincipalComponentsMatrix x = Mixtures();
    std::vector<double> table;
    int passes = 0;
    const int found = CNipals::Run(Pointers(x), pca_ref::kChannels, 4, true, table, passes);
    ASSERT_EQ(found, 4);
    EXPECT_GT(passes, 4);
    for (int f = 0; f < 3; ++f) {
        // The table stores the factors one after another, kChannels values each. The factors carry
        // their scale, so the sum of squares of one is its eigenvalue. Only the three planted
        // components are compared; the fourth factor is merely counted.
        double ss = 0.0;
        for (int i = 0; i < pca_ref::kChannels; ++i)
            ss += table[f * pca_ref::kChannels + i] * table[f * pca_ref::kChannels + i];
        ExpectRelative(ss, pca_ref::kEigenvalues[f], 1e-6);
    }
    // Without keep-going the stop rules end the search; the first two
    // factors always run.
    PrincipalComponentsMatrix y = Mixtures();
    const int stopped = CNipals::Run(Pointers(y), pca_ref::kChannels, 6, false, table, passes);
    EXPECT_GE(stopped, 2);
    EXPECT_LE(stopped, 6);
    // A request for no factors returns 0 even with keep-going set.
    EXPECT_EQ(CNipals::Run(Pointers(y), pca_ref::kChannels, 0, true, table, passes), 0);

    // Data with nothing to extract: the scale stays at its start value, so
    // the second factor's relative size equals the first's and the search
    // stops there, with zero factors.
    std::vector<std::vector<double>> zero(3, std::vector<double>(5, 0.0));
    std::vector<double*> rows;
    for (auto& r : zero)
        rows.push_back(r.data());
    // Four factors are allowed, so a result of two comes from the stop rule and not from the
    // limit.
    EXPECT_EQ(CNipals::Run(rows, 5, 4, false, table, passes), 2);
    EXPECT_EQ(passes, 140);
    for (double v : table)
        EXPECT_EQ(v, 0.0);
}

}  // namespace
