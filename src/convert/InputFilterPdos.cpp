// CInputFilter: projected density-of-states tables (hartree energies, one
// column per projection, one or two spins).
#include "convert/InputFilter.h"

#include "convert/ConvertPaths.h"
#include "convert/TextLines.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Applied to the energy axis only; the densities are stored as they are read.
constexpr double kEvPerHartree = 27.212;

}  // namespace

int CInputFilter::ConvertProjectedDos(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    qx::CTextLines lines(m_text, m_line_end, kMaxLine);
    std::string_view line;
    const auto refuse = [this](int code, std::string why) { return Refuse(code, std::move(why)); };
    int points = 0, projections = 0, spins = 0;
    if (!lines.Next(line) ||
        qx::Scan(std::string(line).c_str(), " # NEPTS %d NPROJ %d NSPIN %d ", &points, &projections, &spins) != 3)
        return refuse(kNotConverted, "line 1 does not read as \"# NEPTS <points> NPROJ <projections> NSPIN <spins>\"");
    std::string_view skipped;
    if (!lines.Next(skipped) || !lines.Next(skipped))
        return refuse(kNotConverted, "the file ends inside its four header lines");
    m_abscissa_label = "Energy (eV)";
    if (!lines.Next(line))
        return refuse(kNotConverted, "the file ends inside its four header lines");
    m_ordinate_label = "Intensity";
    // The marker is 13 characters long, so the label is what follows it, without its quotes but
    // with its leading blank: `@ YAXIS LABEL "PDOS"` gives " PDOS".
    if (line.find("@ YAXIS LABEL") != std::string_view::npos) {
        std::string label(line.size() > 13 ? line.substr(13) : std::string_view());
        label.erase(std::remove(label.begin(), label.end(), '"'), label.end());
        m_ordinate_label = label;
    }
    // Spins beyond the second are not read, so they get no blocks.
    const long long read_spins = std::min(spins, 2);
    // Computed in 64 bits because the counts are still unchecked here and their product could
    // exceed an int.
    const long long blocks = static_cast<long long>(projections) * read_spins;
    if (projections < 1)
        return refuse(kNotConverted, "line 1 gives " + std::to_string(projections) + " projections (\"NPROJ\")");
    if (spins < 1)
        return refuse(kNotConverted, "line 1 gives " + std::to_string(spins) + " spins (\"NSPIN\")");
    if (blocks > 10000)
        return refuse(kNotConverted, "line 1 gives " + std::to_string(projections) + " projections of " +
                                         std::to_string(read_spins) + " spins, more than the 10000 blocks it converts");
    if (points < 1 || points > 100000)
        return refuse(kNotConverted,
                      "line 1 gives " + std::to_string(points) + " points (\"NEPTS\"); 1 to 100000 convert");
    // Every value takes at least two characters of what remains: more
    // values than that means the text ends inside the table.
    std::size_t pos = lines.Position();
    // A row holds one energy besides its projections. For 2 points, 3 projections and 1 spin that
    // is 8 values, which take at least 15 characters with single separators, and 15 / 2 + 1 = 8
    // just passes.
    if (static_cast<long long>(points) * (projections + 1) * read_spins > static_cast<long long>(m_text.size() - pos) / 2 + 1)
        return refuse(kNotConverted, "line 1 gives " + std::to_string(points) + " points of " +
                                         std::to_string(projections) + " projections, more values than the rest of "
                                                                       "the file holds");

    m_settings.FilterExcitationEnergy = 0.0;
    m_vamas_file = std::make_unique<CVamasFile>();
    CVamasFile& file = *m_vamas_file;
    file.GetExperiment().SetExperimentalVariable("Data Set", kUnitsDimensionless);
    if (!file.SetNumberOfBlocks(static_cast<int>(blocks)))
        return NoVamasBlocks(static_cast<int>(blocks));
    std::vector<double*> arrays(static_cast<std::size_t>(blocks), nullptr);
    for (int b = 0; b < blocks; ++b) {
        CVamasBlock* block = file.GetBlock(b);
        std::vector<double*> array;
        if (block == nullptr || !SetUpVariables(*block, {m_ordinate_label}, points, array))
            return NoVamasBlocks(static_cast<int>(blocks));
        arrays[static_cast<std::size_t>(b)] = array[0];
    }
    // Where a number of the table does not read: its line, or the end of the file.
    const auto unread = [&](const std::string& what, int i, int spin) {
        const std::string of = " " + std::to_string(i + 1) + " of spin " + std::to_string(spin + 1);
        const std::size_t bad = m_text.find_first_not_of(" \t\r\n", pos);
        if (bad == std::string::npos)
            return "the file ends inside the table, at point" + of;
        return "line " + std::to_string(LineNumberAt(bad)) + ": " + what + of + " does not read as a number";
    };
    double e0 = 0.0, e1 = 0.0;
    for (int spin = 0; spin < read_spins; ++spin) {
        if (spin == 1) {
            // The end of the last row's line and one more line are skipped.
            for (int k = 0; k < 2; ++k) {
                // `pos` stands just after the last number of spin 1. The first round therefore
                // finishes that row's line and the second drops the line between the tables.
                const std::size_t end = m_text.find(m_line_end, pos);
                if (end == std::string::npos)
                    return refuse(kNoVamas, "the file ends before the table of spin 2");
                pos = end + 1;
            }
        }
        // Numbers are taken from the text as a stream, not line by line, so a long row may run
        // over several lines.
        for (int i = 0; i < points; ++i) {
            double energy = 0.0;
            if (!qx::ScanNumber(m_text, pos, energy))
                return refuse(kNotConverted, unread("the energy of point", i, spin));
            // The scale comes from the first two energies of spin 1. The other energies are read
            // only to step past them. With a single point e1 equals e0 and the increment is 0.
            if (spin == 0 && i == 0)
                e0 = e1 = energy;
            else if (spin == 0 && i == 1)
                e1 = energy;
            for (int j = 0; j < projections; ++j) {
                double v = 0.0;
                if (!qx::ScanNumber(m_text, pos, v))
                    return refuse(kNotConverted,
                                  unread("the value of projection " + std::to_string(j + 1) + " at point", i, spin));
                // Blocks are ordered by spin, then projection: with 3 projections, the last one of
                // spin 2 is 1 * 3 + 2 = 5.
                arrays[static_cast<std::size_t>(spin * projections + j)][i] = v;
            }
        }
    }
    if (InUnendedLastLine(pos))
        m_warning_text = UnendedLastLineWarning();
    const std::string name = qx::FileNamePart(path);
    for (int b = 0; b < blocks; ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        // Energies of -0.5 and -0.4 hartree give a start of -13.606 and an increment of 2.7212.
        block.SetAbscissaStart(e0 * kEvPerHartree);
        block.SetAbscissaIncrement((e1 - e0) * kEvPerHartree);
        block.SetAbscissaLabel(m_abscissa_label);
        block.SetAbscissaUnits(kUnitsDimensionless);
        block.SetSignalCollectionTime(1.0);
        block.SetNumberOfScans(1);
        block.SetAnalysisSourceLabel("NONE");
        block.SetSourceEnergy(m_settings.FilterExcitationEnergy);
        block.SetTechnique(kTechniqueAESDir);
        block.SetSampleIdentifier(name);
        block.SetBlockIdentifier(name);
        block.SetSpeciesLabel("Col ");
        // Column numbers run on across spins: with 3 projections, the first one of spin 2 is
        // labelled "4".
        block.SetTransitionLabel(qx::Format("%d", b + 1));
    }
    return WriteMemberFile(path);
}
