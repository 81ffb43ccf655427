// The transmission values of a MultiPak spectrum block. Every cycle of a
// region has the same ones, so the last array computed is kept and copied
// while the parameters stay the same.
#pragma once

#include <vector>

struct CMultiPakTransmissionKey {
    double start = 0.0;
    double increment = 0.0;
    double pass_energy = 0.0;
    int points = 0;
    int analyser_mode = 0;
    int tfc_enable = 0;
    int form = 1;
    double scale = 1.0, offset = 0.0, width = 1.0;
    double calibration_a = 1.0, calibration_b = 0.0;
    std::vector<double> coefficients;

    bool operator==(const CMultiPakTransmissionKey&) const = default;
};

class CMultiPakTransmissionCache {
public:
    // Writes the transmission of every point of the key's block to `out`.
    void Fill(const CMultiPakTransmissionKey& key, double* out);
    // The value at one point: 1 without a pass energy or in FRR mode; the
    // coefficient form of the file when it has one; else the intensity
    // calibration law PE (a² / (a² + R²))^b when b > 0.
    static double Evaluate(const CMultiPakTransmissionKey& key, int point);

private:
    bool m_valid = false;
    CMultiPakTransmissionKey m_key;
    std::vector<double> m_values;
};
