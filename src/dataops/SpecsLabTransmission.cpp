/*
 * Derives a transmission table from processed/raw block pairs and wraps it in a one-block file.
 * For each pair the raw data are divided in place by processed data times pass energy, and the
 * ratio is interpolated over energy divided by pass energy, which lets pairs of different pass
 * energies fill one table. The pairs are treated in file order, so where two cover the same entry
 * the later one stands. SpecsLabTransmissionFile builds the table first and makes the file only if
 * that succeeded.
 */
#include "dataops/SpecsLabTransmission.h"

#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "vamas/VamasVocabulary.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace dataops {

bool BuildSpecsLabTransmissionTable(CVamasFile& file, std::vector<double>& table, std::string& message)
{
    table.assign(kSpecsLabTableSize, -1.0);
    message.clear();
    const int blocks = file.GetNumberOfBlocks();
    if (blocks % 2 != 0) {
        message = "Error: VAMAS Blocks must appear in processed/raw pairs.";
        return false;
    }
    for (int i = 0; i + 1 < blocks; i += 2) {
        CVamasBlock* processed = file.GetBlock(i);
        CVamasBlock* raw = file.GetBlock(i + 1);
        if (!processed || !raw)
            return false;
        double pass = 0.0, raw_pass = 0.0;
        processed->GetAnalyserPassEnergy(pass);
        raw->GetAnalyserPassEnergy(raw_pass);
        // The two blocks of a pair must have exactly equal pass energies, since one value serves
        // for both.
        if (pass != raw_pass)
            return false;
        int n = 0, raw_n = 0;
        const double* p = nullptr;
        double* r = nullptr;
        if (!processed->GetOrdinateArray(0, n, p) || !raw->GetOrdinateArray(0, raw_n, r) || n != raw_n || n < 1)
            return false;
        double start = 0.0, step = 0.0;
        int count = 0;
        if (!processed->GetAbscissa(start, step, count, 0))
            return false;
        double dwell = 1.0;
        if (!processed->GetTotalDwellTime(dwell))
            dwell = 1.0;
        if (dwell < 1e-200)
            return false;
        // Saved before the loop, because `r` is written in place.
        raw->SaveOriginalData();
        for (int k = 0; k < n; ++k) {
            // The processed value is a divisor, so a zero, negative or vanishing one ends the
            // operation.
            if (p[k] < 1e-200)
                return false;
            r[k] /= p[k] * pass;
        }
        const double first = start / pass;
        const double last = (start + (n - 1) * step) / pass;
        CInterpolate interpolate;
        if (!interpolate.SetRegular(first, last, n, r))
            return false;
        for (int j = 0; j < kSpecsLabTableSize; ++j) {
            // Entry j stands for j eV at the table's pass energy. Data at 200 eV with pass energy
            // 20 have ratio 10 and land in entry 1260, as 1260 / 126 = 10.
            const double ratio = j / kSpecsLabPassEnergy;
            // Entries outside the pair's range keep what they had: -1 or the value of an earlier
            // pair.
            if (first <= ratio && ratio <= last)
                table[j] = kSpecsLabPassEnergy * interpolate.InterpolateClamped(ratio);
        }
    }
    return true;
}

CNewFileResult SpecsLabTransmissionFile(CVamasFile& file)
{
    CNewFileResult result;
    std::vector<double> table;
    if (!BuildSpecsLabTransmissionTable(file, table, result.message))
        return result;
    auto out = std::make_unique<CVamasFile>();
    if (!out->SetNumberOfBlocks(1))
        return result;
    CVamasBlock& block = *out->GetBlock(0);
    const std::string pe = qx::Format("%g", kSpecsLabPassEnergy);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    block.SetAnalyserPassEnergy(kSpecsLabPassEnergy);
    block.SetAbscissaStart(0.0);
    // Start 0 and increment 1 make the index of a table entry its kinetic energy in eV, matching
    // how the table was filled.
    block.SetAbscissaIncrement(1.0);
    block.SetSpeciesLabel("PE" + pe);
    block.SetTransitionLabel(" ");
    block.SetBlockIdentifier("TF PE" + pe);
    block.SetAbscissaLabel("Kinetic Energy");
    block.SetAbscissaUnits(kUnitsEV);
    block.SetNumberOfScans(1);
    block.SetSignalCollectionTime(1.0);
    block.InitialiseOrdinates(kSpecsLabTableSize);
    int count = 0;
    double* values = nullptr;
    // The count must equal the table size, or the copy below would run past the block's array.
    if (!block.GetOrdinateArray(0, count, values) || count != kSpecsLabTableSize)
        return result;
    std::copy(table.begin(), table.end(), values);
    out->BuildSpectralRegionList();
    out->RenumberBlocks();
    result.file = std::move(out);
    return result;
}

}  // namespace dataops
