// CInputFilter: MBS A1Soft step tables (one block per detector slice).
#include "convert/InputFilter.h"

#include "convert/ConvertPaths.h"
#include "convert/TextLines.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cstdint>
#include <vector>

using qx::Has;

namespace {

// Upper bound for the slice count of the header; it also keeps slices + 1 and the value count
// computed from it from overflowing.
constexpr int kMaxSlices = 30000;

// The text after `keyword` in the line, trimmed.
std::string After(std::string_view line, std::string_view keyword)
{
    // The keyword must be in the line, as the result of find is not checked. For "RegName VB 80
    // eV" and "RegName" the result is "VB 80 eV".
    return qx::Trim(line.substr(line.find(keyword) + keyword.size()));
}

}  // namespace

// Reads the header up to the "DATA:" line, checks its counts against the text that is left, builds
// one block per slice and then fills all blocks together, since a table row holds one energy step
// across the slices. A refusal after the blocks are made drops them, so no partial file is
// written.
int CInputFilter::ConvertA1SoftFile(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    // The settings outlive this call, so the energy of an earlier file is cleared; it stays 0 when
    // the region name gives none.
    m_settings.FilterExcitationEnergy = 0.0;
    m_settings.FilterSourceLabel = "Sync";
    m_abscissa_label = "Kinetic Energy";

    std::vector<std::string> header;
    int steps = 0, slices = 0;
    bool have_steps = false, have_slices = false;
    double scale_mult = 1.0, scale_min = 0.0, pass_energy = 1.0;
    // The lines are views into m_text, which must not change while they are in use.
    qx::CTextLines lines(m_text, m_line_end, kMaxLine);
    std::string_view line;
    while (lines.Next(line)) {
        // The "DATA:" line is stored too, before the loop ends; the comment loop below relies on
        // it being the last entry.
        header.emplace_back(line);
        const std::string text(line);
        if (Has(line, "DATA:"))
            break;
        if (Has(line, "No. Steps")) {
            // Once a count has been read, a later line that does not read leaves have_steps true.
            have_steps = qx::Scan(text.c_str(), "No. Steps %d ", &steps) == 1 || have_steps;
        } else if (Has(line, "NoS")) {
            have_slices = qx::Scan(text.c_str(), "NoS %d ", &slices) == 1 || have_slices;
        } else if (Has(line, "Frames Per Step")) {
            // The collection time changes only together with a frame count that reads; otherwise
            // both members keep their values.
            if (qx::Scan(text.c_str(), "Frames Per Step %d ", &m_num_scans) == 1)
                m_collection_time = 0.025;
        } else if (Has(line, "Start K.E.")) {
            qx::Scan(text.c_str(), "Start K.E. %lg ", &m_abscissa_start);
        } else if (Has(line, "Step Size")) {
            qx::Scan(text.c_str(), "Step Size %lg ", &m_abscissa_step);
        } else if (line.substr(0, 9) == "ScaleMult") {
            qx::Scan(text.c_str(), "ScaleMult %lg ", &scale_mult);
        } else if (line.substr(0, 8) == "ScaleMin") {
            qx::Scan(text.c_str(), "ScaleMin %lg ", &scale_min);
        } else if (Has(line, "RegName")) {
            m_block_id = After(line, "RegName");
            // The photon energy is taken from the first digit of the region name, provided "eV"
            // follows somewhere: "VB 80 eV" gives the part "80 eV" and the energy 80.
            const std::size_t digit = m_block_id.find_first_of("0123456789");
            if (digit != std::string::npos) {
                const std::string part = m_block_id.substr(digit);
                const std::size_t ev = part.find("eV");
                double energy = 0.0;
                if (ev != std::string::npos && ev > 0 && qx::Scan(part.c_str(), "%lg", &energy) == 1)
                    m_settings.FilterExcitationEnergy = energy;
            }
        } else if (Has(line, "NameString")) {
            m_sample_id = After(line, "NameString");
        } else if (Has(line, "Pass Energy")) {
            // The value is expected with a "PE" prefix, as in "PE20"; in another form the pass
            // energy stays at 1.
            qx::Scan(After(line, "Pass Energy").c_str(), "PE%lg ", &pass_energy);
        }
    }
    const auto refuse = [this](std::string why) { return Refuse(kNotConverted, std::move(why)); };
    if (!have_steps)
        return refuse("its header has no \"No. Steps\" line that reads");
    if (!have_slices)
        return refuse("its header has no \"NoS\" line that reads");
    if (steps <= 0)
        return refuse("its header gives " + std::to_string(steps) + " steps (\"No. Steps\")");
    if (slices <= 0)
        return refuse("its header gives " + std::to_string(slices) + " slices (\"NoS\")");
    if (slices > kMaxSlices)
        return refuse("its header gives " + std::to_string(slices) + " slices (\"NoS\"), more than the " +
                      std::to_string(kMaxSlices) + " it can convert");
    // Each value of the table takes at least two characters of the text:
    // more than that means the text ends inside the table.
    std::size_t pos = lines.Position();
    // Checked before any block is allocated, and in 64 bits. 100 steps of 9 slices are 1000 values
    // with the energies, which need at least 1998 characters by this count. A header without a
    // "DATA:" line leaves nothing after it and is refused here as well.
    if (static_cast<long long>(steps) * (slices + 1) > static_cast<long long>(m_text.size() - pos) / 2 + 1)
        return refuse("its header gives " + std::to_string(steps) + " steps of " + std::to_string(slices) +
                      " slices, more values than the rest of the file holds");

    m_vamas_file = std::make_unique<CVamasFile>();
    CVamasFile& file = *m_vamas_file;
    CVamasExp& exp = file.GetExperiment();
    exp.SetScanMode(kScanRegular);
    exp.SetExperimentMode(kModeNORM);
    exp.SetExperimentalVariable("Angle (degrees)", kUnitsDimensionless);
    exp.AddExperimentalVariable("Row Index", kUnitsDimensionless);
    // Stops one short, to leave out the "DATA:" line.
    for (std::size_t i = 0; i + 1 < header.size(); ++i)
        exp.AddCommentLine(header[i]);
    m_comment.clear();
    if (!file.SetNumberOfBlocks(slices))
        return NoVamasBlocks(slices);
    // One pointer per slice, kept side by side because the table runs across the slices; they are
    // valid while m_vamas_file holds its blocks.
    std::vector<double*> arrays(static_cast<std::size_t>(slices), nullptr);
    for (int k = 0; k < slices; ++k) {
        CVamasBlock* block = file.GetBlock(k);
        if (block == nullptr)
            return NoVamasBlocks(slices);
        block->SetAbscissaFromVariable(0);
        block->SetNumberOfExperimentalVariables(2);
        // The indices follow the order in which the experiment declared its variables: 0 the
        // angle, 1 the row. With a minimum of -7 and a multiplier of 0.5, k = 3 gives -5.5 and row
        // 4.
        block->SetExperimentalVariableValueAt(0, scale_min + k * scale_mult);
        block->SetExperimentalVariableValueAt(1, k + 1);
        std::vector<double*> array;
        if (!SetUpVariables(*block, {"Counts"}, steps, array))
            return NoVamasBlocks(slices);
        arrays[static_cast<std::size_t>(k)] = array[0];
        block->SetSignalCollectionTime(m_collection_time);
        block->SetNumberOfScans(m_num_scans);
        block->SetAnalysisSourceLabel(m_settings.FilterSourceLabel);
        block->SetSourceEnergy(m_settings.FilterExcitationEnergy);
        block->SetTechnique(kTechniqueXPS);
        block->SetAbscissaLabel(m_abscissa_label);
        block->SetAbscissaUnits(kUnitsDimensionless);
        block->SetBlockIdentifier(m_block_id);
        block->SetSampleIdentifier(m_sample_id);
        block->SetSpeciesLabel("Wide");
        block->SetTransitionLabel(" ");
        // The energy axis comes from the header, not from the energy column: with start 80 and
        // step 0.05, point 10 lies at 80.5.
        block->SetAbscissaStart(m_abscissa_start);
        block->SetAbscissaIncrement(m_abscissa_step);
        block->AddCommentLine("");
        block->SetAnalyserPassEnergy(pass_energy);
    }
    // Takes slices + 1 numbers a step. The energy in v is read to move past it and to check it,
    // but is not stored.
    for (int j = 0; j < steps; ++j) {
        double v = 0.0;
        // The number that did not read: 0 the energy, k + 1 the value of slice k.
        int failed = qx::ScanNumber(m_text, pos, v) ? -1 : 0;
        // Ends at the first value that does not read, so `failed` names that one and not a later
        // one.
        for (int k = 0; failed < 0 && k < slices; ++k) {
            if (qx::ScanNumber(m_text, pos, v))
                arrays[static_cast<std::size_t>(k)][j] = v;
            else
                failed = k + 1;
        }
        if (failed >= 0) {
            // A short table would leave points unset.
            const std::size_t at = m_text.find_first_not_of(" \t\r\n", pos);
            // Nothing but blanks left means the text ended early; otherwise `at` is on the text
            // that did not read, so the line number given is its line and not that of the blanks
            // before it.
            if (at == std::string::npos)
                return refuse("the file ends inside the table, at step " + std::to_string(j + 1) + " of " +
                              std::to_string(steps));
            const std::string what = failed == 0 ? "the energy" : "the value of slice " + std::to_string(failed);
            return refuse("line " + std::to_string(LineNumberAt(at)) + ": " + what + " of step " +
                          std::to_string(j + 1) + " does not read as a number");
        }
    }
    // The last value was read but may have lost digits, so the file is still converted, with a
    // warning. A line end anywhere after that value prevents the warning.
    if (InUnendedLastLine(pos))
        m_warning_text = UnendedLastLineWarning();
    // The output name is passed explicitly, so "a.txt" gives "a.vms" and not the default
    // "a.txt.vms".
    return WriteMemberFile(path, StemVmsPath(path));
}
