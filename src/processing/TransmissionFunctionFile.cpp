/*
 * Fits one polynomial in the normalised basis to each usable selected block and collects the
 * results in a new file. Create and FitCurves both go through Run, which differs between them in
 * whether energies and intensities are first divided by pass energy and dwell time. Each fitted
 * block yields a block of fitted values, a block of data and a coefficient table in the header
 * comment. The new file reaches the result only at the end of Run, so a failure part way hands
 * over no file.
 */
#include "processing/TransmissionFunctionFile.h"

#include "platform/StringUtil.h"
#include "processing/TransmissionCurve.h"
#include "processing/TransmissionFit.h"
#include "quant/blocks/BlockTransmission.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <memory>

namespace {

// Copies source block `from` into place `to` of `file` as a block of one
// scan of one second, with the source's block-label value.
CVamasBlock* CopyBlock(CVamasFile& source, int from, CVamasFile& file, int to, int position)
{
    CVamasBlock* block = file.GetBlock(to);
    if (!block)
        return nullptr;
    // The source block is dereferenced unchecked, so the caller must already have found it, as Run
    // does.
    block->CopyFrom(*source.GetBlock(from), source.GetExperiment(), position, 0, 0, 0);
    double label = 0.0;
    if (source.GetBlockLabelVariableValue(from, &label))
        file.SetBlockLabelVariableValue(to, label);
    block->SetNumberOfScans(1);
    block->SetSignalCollectionTime(1.0);
    return block;
}

}  // namespace

bool CTransmissionFunctionFile::Create(CVamasFile& source, const std::vector<int>& blocks, int degree,
                                       Result& result)
{
    // A degree outside 3 to 14 is replaced by 4 and not refused: 2 becomes 4, while 14 is kept.
    return Run(source, blocks, degree < 3 || degree > 14 ? 4 : degree, true, result);
}

bool CTransmissionFunctionFile::FitCurves(CVamasFile& source, const std::vector<int>& blocks, int degree,
                                          Result& result)
{
    // The degree goes through unchanged, so one outside 1 to 19 makes the first fit fail and ends
    // the run.
    return Run(source, blocks, degree, false, result);
}

bool CTransmissionFunctionFile::Run(CVamasFile& source, const std::vector<int>& blocks, int degree,
                                    bool per_pass_energy, Result& result)
{
    result = Result();
    if (blocks.empty())
        return result.Fail("No blocks selected");
    auto file = std::make_unique<CVamasFile>();
    CVamasExp& header = file->GetExperiment();
    header = source.GetExperiment();
    file->CopyFileInfo(&source);
    // Must come after the header is copied and before the loop adds its own tables, which it would
    // otherwise take out as well.
    CTransmissionCurve::DropCoefficientTables(header);
    const int n = static_cast<int>(blocks.size());
    // Fits fill the first half and data the second: with three blocks, source i = 1 gives fit
    // block 1 and data block 4.
    file->SetNumberOfBlocks(2 * n);
    std::string parameters = "TFCParameters: 1 , 1001";
    for (int i = 0; i < n; ++i) {
        const int index = blocks[static_cast<std::size_t>(i)];
        CVamasBlock* block = source.GetBlock(index);
        if (!block)
            continue;
        // Read before the checks below, so a block that is then skipped can still supply the lens
        // mode.
        if (result.lens_mode.empty())
            GetLensModeName(*block, result.lens_mode);
        int abscissa_count = 0, ordinate_count = 0;
        double* abscissa_values = nullptr;
        double* ordinate_values = nullptr;
        if (!source.GetAbscissaValues(block, abscissa_count, abscissa_values) || !abscissa_values)
            continue;
        // A copy of its own, so the values used further down do not depend on the buffer that
        // source releases at the end.
        const std::vector<double> abscissa(abscissa_values, abscissa_values + abscissa_count);
        if (!CVamasFile::GetActiveOrdinate(block, ordinate_count, ordinate_values) || !ordinate_values ||
            ordinate_count < 2 || ordinate_count != abscissa_count)
            continue;
        // Both stay 1 when fitting by region, which turns the divisions below into no-ops and lets
        // the two modes share the code.
        double pe = 1.0, dwell = 1.0;
        if (per_pass_energy) {
            block->GetAnalyserPassEnergy(pe);
            if (!(pe >= 1e-200) || !block->GetTotalDwellTime(dwell) || !(dwell > 0.0))
                continue;
        }
        std::vector<double> x(abscissa), y(ordinate_values, ordinate_values + ordinate_count);
        // At pass energy 20 and dwell 0.5, an energy of 1000 with intensity 5000 becomes x = 50
        // and y = 500.
        for (std::size_t j = 0; j < x.size(); ++j) {
            x[j] /= pe;
            y[j] /= pe * dwell;
        }
        std::vector<double> c;
        TransmissionNormalisation norm;
        // Unlike an unusable block, which is passed over, one failed fit ends the whole run.
        if (!CTransmissionFit::Fit(degree, x, y, c, false, &norm))
            return result.Fail("A transmission function could not be fitted");

        // The fit block: the fitted function on the block's abscissa.
        const int variable = block->GetActiveVariableIndex();
        CVamasBlock* fit = CopyBlock(source, index, *file, i, i);
        int count = 0;
        double* values = nullptr;
        if (!fit || !fit->GetOrdinateArray(variable, count, values) || !values)
            return result.Fail("A fit block could not be made");
        if (count != abscissa_count)
            continue;
        // The abscissa is divided by pe again because the fit was made in that ratio; the copied
        // intensities are overwritten in place.
        for (int j = 0; j < count; ++j)
            values[j] = CTransmissionFit::Evaluate(c, abscissa[static_cast<std::size_t>(j)] / pe, false, norm);
        // Seventeen significant digits let each double be read back exactly.
        std::string summary = "TF Coefficients: ";
        for (std::size_t k = 0; k < c.size(); ++k)
            summary += (k ? ", " : "") + qx::Format("%.16e", c[k]);
        fit->SetSampleIdentifier(fit->GetSampleIdentifier() + " " + summary);

        // The coefficients belong to the normalised basis, so their count, scale, centre and range
        // must travel with them.
        const std::string triple =
            qx::Format("%d %.16e %.16e %.16e", static_cast<int>(c.size()), norm.scale, norm.centre, norm.range);
        // Each table is a title line, a "4" line, the count with the normalisation, one
        // coefficient per line from the constant term up, and an end line that repeats the pass
        // energy or region name.
        header.AddCommentLine(per_pass_energy ? qx::Format("TF Coefficients for Pass Energy %lg", pe)
                                              : "TF Coefficients for Region " + block->GetBlockIdentifier());
        header.AddCommentLine("4");
        header.AddCommentLine(triple);
        for (double value : c)
            header.AddCommentLine(qx::Format("%.16e", value));
        header.AddCommentLine(per_pass_energy ? qx::Format("End of TF Parameters for Pass Energy %lg", pe)
                                              : "End of TF Coefficients for Region " + block->GetBlockIdentifier());
        // Gathers the same numbers for all fitted blocks on one line, which is written after the
        // last table and only in pass energy mode.
        parameters += qx::Format(" , PE %lg , 4 , ", pe) + triple;
        for (double value : c)
            parameters += qx::Format(" , %.16e", value);

        // The data block: the measured intensity per eV of pass energy per second.
        CVamasBlock* data = CopyBlock(source, index, *file, n + i, i);
        if (!data || !data->GetOrdinateArray(variable, count, values) || !values)
            return result.Fail("A data block could not be made");
        data->SetTransitionLabel("TF Data");
        // Puts the data on the scale of the fitted values, so both blocks can be compared
        // directly; by region the copied intensities already match.
        if (per_pass_energy)
            for (int j = 0; j < count; ++j)
                values[j] /= pe * dwell;
    }
    if (per_pass_energy)
        header.AddCommentLine(parameters);
    source.FreeAbscissaBuffer();
    file->FreeAbscissaBuffer();
    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    result.file = std::move(file);
    return true;
}
