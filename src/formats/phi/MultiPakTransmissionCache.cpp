/*
 * Computes the transmission of each point of a spectrum block and hands out copies of the last
 * array as long as an equal key comes in.
 */
#include "formats/phi/MultiPakTransmissionCache.h"

#include "formats/phi/PHIBinaryFile.h"

#include <algorithm>
#include <cmath>

double CMultiPakTransmissionCache::Evaluate(const CMultiPakTransmissionKey& key, int point)
{
    const double pe = key.pass_energy;
    if (pe < 1e-20 || key.analyser_mode == 1)
        return 1.0;
    // The ratio is the point's energy over the pass energy. In the calibration law below, a = 1, b
    // = 1, ratio 1 and pe 20 give 20 * 0.5 = 10.
    const double ratio = (key.start + point * key.increment) / pe;
    if (key.tfc_enable != 0)
        return pe * CPHIBinaryFile::EvaluateTransmission(key.coefficients, ratio, key.form, key.scale, key.offset,
                                                         key.width);
    if (key.calibration_b > 0.0) {
        const double a2 = key.calibration_a * key.calibration_a;
        return pe * std::pow(a2 / (a2 + ratio * ratio), key.calibration_b);
    }
    return 1.0;
}

void CMultiPakTransmissionCache::Fill(const CMultiPakTransmissionKey& key, double* out)
{
    if (!m_valid || !(m_key == key)) {
        m_key = key;
        // A negative point count gives an empty array, so nothing is copied to out.
        m_values.resize(static_cast<std::size_t>(std::max(key.points, 0)));
        for (int i = 0; i < key.points; ++i)
            m_values[static_cast<std::size_t>(i)] = Evaluate(key, i);
        m_valid = true;
    }
    std::copy(m_values.begin(), m_values.end(), out);
}
