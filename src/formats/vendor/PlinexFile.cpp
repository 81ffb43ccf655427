// Plinex readers: helpers shared by the dump, describe and library readers.
#include "formats/vendor/PlinexFile.h"

#include "elements/ElementLib.h"
#include "platform/StringUtil.h"

// Call this before ConvertDataset: SetObjectKind uses the mode to order the first two variables,
// and ReadDatasetDump scales component areas only while m_import_regions is 1.
void CPlinexFile::SetCalibrationMode()
{
    m_calibration_mode = 1;
    m_import_regions = 0;
}

double CPlinexFile::InterpolateTransmission(const double* energies, const double* transmissions, int n, double energy)
{
    if (n < 2 || energies == nullptr || transmissions == nullptr)
        return 1.0;
    int b = 0;
    while (b + 1 < n && energies[b + 1] <= energy)
        ++b;
    // Past the last energy the walk ends on the last entry, which starts no segment, so the one
    // before it is used. With energies 100, 200, 300 and values 1, 2, 4, energy 250 gives 3 and
    // energy 350 gives 5.
    if (b >= n - 1)
        b = n - 2;
    const double x0 = energies[b], x1 = energies[b + 1];
    // The negated test also catches a descending segment and NaN, not just equal energies.
    if (!(x1 - x0 > 1e-40))
        return 1.0;
    return transmissions[b] + (energy - x0) / (x1 - x0) * (transmissions[b + 1] - transmissions[b]);
}

int CPlinexFile::WriteVamasFile(const std::string& path, const CVamasExp& header, int count,
                                std::vector<CVamasBlock>& blocks)
{
    if (path.empty() || count < 1)
        return 0;
    // A 0 from here leaves m_failure empty, which is how ConvertDataset recognises a failed write.
    return CVamasExp::WriteFileReporting(path, header, count, blocks, -1, m_reporter);
}

void CPlinexFile::SetSpeciesFromName(CVamasBlock& block, const std::string& v)
{
    std::string species = v, transition = " ";
    const std::size_t p = v.find("XPS Sp ");
    if (p != std::string::npos && p + 7 < v.size()) {
        const std::string r = v.substr(p + 7);
        const std::size_t blank = r.find(' ');
        if (blank != std::string::npos) {
            species = qx::TrimRight(r.substr(0, blank));
            transition = r.substr(blank + 1);
        } else {
            species = r;
        }
        const std::size_t slash = transition.find('/');
        if (slash != std::string::npos)
            transition.resize(slash);
    } else if (v.size() >= 3) {
        std::size_t lead = 0;
        while (lead < v.size() && !(v[lead] >= 'a' && v[lead] <= 'z'))
            ++lead;
        // A lower-case second character means a two-letter symbol: "Si2p" has lead 1 and splits
        // into "Si" and "2p", while "O1s" has lead 2 and splits into "O" and "1s".
        const std::size_t length = lead == 1 ? 2 : 1;
        const std::string symbol = v.substr(0, length);
        bool known = CElementLib::GetAtomicNumber(symbol) > 0;
        // Survey names are ruled out because their first letters can match an element: "S survey"
        // would otherwise become sulphur.
        for (const char* word : {"Wide", "wide", "Survey", "survey"})
            known = known && !qx::Contains(v, word);
        if (known) {
            species = symbol;
            transition = v.substr(length);
        } else if (qx::Contains(v, "Val") || qx::Contains(v, "val") || qx::Contains(v, "VAL")) {
            species = "V.B.";
        }
    }
    block.SetSpeciesLabel(species);
    block.SetTransitionLabel(transition);
}
