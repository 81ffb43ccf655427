// Source names and energies of MultiPak files, and the
// species and transition labels made from region names.
#include "formats/phi/PHIBinaryFile.h"

#include "app/AppLibraries.h"
#include "elements/ElementLib.h"
#include "settings/ImportSettings.h"
#include "sims/BlockDynamicSims.h"
#include "vamas/VamasBlock.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

using qx::Contains;

// Returns 1 when it has written a label and 0 when the incoming one stays. The label is input as
// well as output: when no table energy matches, a text containing "Unknown" becomes "Sync".
int CPHIBinaryFile::MakeSourceLabel(double energy, std::string& label)
{
    const CImportSettings* settings = GetImportSettings();
    if (settings != nullptr && settings->m_phi_source_label) {
        double whole = std::floor(energy);
        // Only NaN differs from itself. It must go before the clamp, which would let it through to
        // the int cast.
        if (!(whole == whole))
            whole = 0.0;
        // Keeps the cast within int range, where it is defined; 1486.6 gives "PHI1486".
        whole = std::clamp(whole, -2147483648.0, 2147483647.0);
        label = qx::Format("PHI%d", static_cast<int>(whole));
        return 1;
    }
    static const std::pair<double, const char*> sources[] = {
        {1486.6, "Al"}, {1253.6, "Mg"}, {21.21, "He I"}, {40.8, "He II"}, {2984.2, "Ag"}, {5946.0, "Cr"}, {5414.0, "Cr"}};
    for (const auto& [value, name] : sources) {
        // The first entry less than 2.0 away wins, so 1487.5 still reads as "Al".
        if (std::fabs(energy - value) < 2.0) {
            label = name;
            return 1;
        }
    }
    if (Contains(label, "Unknown")) {
        label = "Sync";
        return 1;
    }
    return 0;
}

int CPHIBinaryFile::DefaultSourceEnergy(double& energy, std::string label)
{
    // Only an energy of practically zero is filled in. With neither label it stays as it is, and
    // the result is 1 all the same.
    if (std::fabs(energy) < 1e-200) {
        if (Contains(label, "Al"))
            energy = 1486.6;
        else if (Contains(label, "Mg"))
            energy = 1253.6;
    }
    return 1;
}

void CPHIBinaryFile::SplitRegionName(std::string name, std::string& species, std::string& transition)
{
    // These defaults stand on each early return: the whole name, untrimmed, and a blank
    // transition.
    species = name;
    transition = " ";
    const CImportSettings* settings = GetImportSettings();
    if (settings == nullptr || !settings->m_update_phi_transition_fields)
        return;
    const std::string trimmed = qx::Trim(name);
    if (trimmed.size() <= 2)
        return;
    // A first lowercase letter at index 1 means a two-letter symbol: "Si2p" splits into "Si" and
    // "2p", while "C1s" (run 2) and "CKLL" (run 4) split after "C".
    const std::size_t run = std::strcspn(trimmed.c_str(), "abcdefghijklmnopqrstuvwxyz");
    const std::size_t symbol_length = run == 1 ? 2 : 1;
    const std::string symbol = trimmed.substr(0, symbol_length);
    const std::string rest = trimmed.substr(symbol_length);
    const int z = CElementLib::GetAtomicNumber(symbol);
    if (z > 0 && !Contains(trimmed, "Wide") && !Contains(trimmed, "wide") && !Contains(trimmed, "Survey") &&
        !Contains(trimmed, "survey")) {
        species = symbol;
        transition = qx::Trim(rest);
    } else if (Contains(trimmed, "Val") || Contains(trimmed, "val") || Contains(trimmed, "VAL")) {
        species = "V.B.";
        transition = " ";
    } else {
        species = trimmed;
        transition = " ";
    }
}

int CPHIBinaryFile::UpdateRegionNamesFromLibrary(std::string source, std::vector<std::string>& names,
                                                 const std::vector<double>& first, const std::vector<double>& last,
                                                 const std::vector<int>& atomic_numbers)
{
    const CImportSettings* settings = GetImportSettings();
    CElementLib* library = GetAppElementLibrary();
    if (settings == nullptr || library == nullptr)
        return 0;
    if (!settings->m_update_phi_transition_fields)
        return 1;
    // The index has to be built for this source before the lookups below.
    library->BuildIndex(source, nullptr);
    // The vectors are parallel: entry i of each describes the same region.
    if (names.size() != first.size() || names.size() != last.size() || names.size() != atomic_numbers.size())
        return 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Reset for each name, since a value still negative after the fuzzy lookup triggers the
        // search by atomic number and range.
        int position = -1;
        std::string found = library->FindIndexByNameFuzzy(names[i], position);
        if (position < 0)
            found = FindStrongestLineInRange(library, atomic_numbers[i], first[i], last[i]);
        if (!found.empty())
            names[i] = found;
    }
    return 1;
}
