// Scienta Igor reader: analytic transmission functions looked up by
// analyser setting in a text parameter file.
#pragma once

#include <optional>
#include <string>

class CScientaIgor {
public:
    CScientaIgor();

    // Looks up the first section whose header line holds match1, "pe" with
    // the truncated pass energy (or "pe*") and match2, and reads its
    // function line. Without a path the file beside the help file is read.
    // The outcome is left in m_transmission_found and the parameters.
    void ReadTransmissionParameters(std::string analyser, std::string match1, double passEnergy, std::string match2,
                                    std::optional<std::string> path = std::nullopt);

    // Transmission of the set last read at a kinetic energy; 1.0 without one.
    double EvaluateTransmission(double kineticEnergy, double passEnergy) const;

    // 1 when the default parameter file has a header for the lens mode and
    // the pass energy; changes nothing.
    int HasTransmissionFunction(std::string analyser, std::string lensMode, double passEnergy) const;

    int m_transmission_found = 0;
    int m_function_type = -1;
    double m_trans_coef[5] = {};
    double m_response_a[5] = {};
    double m_response_b[4] = {};
};
