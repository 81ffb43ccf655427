/*
 * Converts the PHI Quantum exports in a folder into one VAMAS file. Convert lists the folder's
 * ".asc" files and lets ConvertPHIAsciiFiles call ReadAsciiFile for each; that method calls
 * ReadBlock until the file has no further block. The blocks go into one shared vector, with
 * `last_block` marking the last one filled. The path given only supplies the folder and the output
 * name.
 */
#include "formats/phi/PHIFile_2.h"

#include "formats/phi/PHIFileNames.h"
#include "formats/phi/PHITextReader.h"
#include "convert/ConvertPaths.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <cmath>

namespace {

// Checked before the point count is cast to int and memory is allocated.
constexpr int kMaxQuaPoints = 300000;
constexpr int kMaxQuaBlocks = 100000;

}  // namespace

CPHIFile_2::CPHIFile_2(qx::IReporter& reporter) : m_reporter(reporter) {}
CPHIFile_2::~CPHIFile_2() = default;

// Reads one block: two comment lines, the name, four numbers, the values and an end line. Returns
// 1 for a complete block, 2 when not even a first line can be read, which ends the file normally,
// and 0 when the block breaks off or is refused.
int CPHIFile_2::ReadBlock(CPHITextReader& in, CVamasBlock& block)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    std::string line;
    if (!in.ReadLine(line))
        return 2;
    block.AddCommentLine(qx::Trim(line));
    if (!in.ReadLine(line))
        return 0;
    block.AddCommentLine(qx::Trim(line));
    if (!in.ReadLine(line))
        return 0;
    const std::string name = qx::Trim(line);
    block.SetSpeciesLabel(name);
    block.SetTransitionLabel("");
    double cycle = 0.0, start = 0.0, step = 0.0, points = 0.0;
    if (!in.ReadNumber(cycle))
        return 0;
    block.SetExperimentalVariableValue(cycle);
    // Clamped so that the cast to int is defined. Cycle 2.7 of a block named "C1s" gives "C1s/2",
    // while the experimental variable keeps 2.7.
    const double whole = std::trunc(std::fmax(-2147483647.0, std::fmin(2147483647.0, cycle)));
    block.SetBlockIdentifier(name + "/" + qx::Format("%d", static_cast<int>(whole)));
    if (!in.ReadNumber(start) || !in.ReadNumber(step) || !in.ReadNumber(points))
        return 0;
    // The sign of the step decides the technique. A negative step means XPS on a falling
    // binding-energy scale, turned into a rising kinetic one: start 600 and step -0.5 become 886.6
    // and 0.5.
    const bool xps = step < 0.0;
    block.SetTechnique(xps ? 12 : 1);
    block.SetAnalyserMode(xps ? 0 : 1);
    block.SetAbscissaStart(xps ? 1486.6 - start : start);
    block.SetAbscissaIncrement(xps ? std::fabs(step) : step);
    block.SetAbscissaUnits(kUnitsEV);
    block.SetAbscissaLabel(m_abscissa_label);
    block.SetSignalCollectionTime(1.0);
    block.SetNumberOfScans(1);
    // Written as a negated comparison so that NaN is refused too; 12.5 fails the last test.
    if (!(points >= 0.0) || points > kMaxQuaPoints || points != std::trunc(points)) {
        in.Fail("block \"" + name + "\" gives " + qx::Format("%lg", points) + " points; 0 to " +
                std::to_string(kMaxQuaPoints) + " are read");
        return 0;
    }
    const int n = static_cast<int>(points);
    m_source_energy = 1486.6;
    m_source_label = "Al";
    block.SetSourceEnergy(m_source_energy);
    block.SetAnalysisSourceLabel(m_source_label);
    // A block of 0 points is accepted without values, but still needs its end line.
    if (n > 0) {
        block.AllocateOrdinatesToFill(n);
        int count = 0;
        double* values = nullptr;
        if (!block.GetOrdinateArray(0, count, values) || count != n)
            return 0;
        for (int i = 0; i < n; ++i)
            if (!in.ReadValueLine(values[i]))
                return 0;
    }
    // The block's end: the line after its values.
    if (in.AtEnd()) {
        in.Fail("the file ends after the values of block \"" + name + "\", without the line that ends the block",
                in.LastLineStart());
        return 0;
    }
    // The end line has to be there, but its text is not examined.
    return in.ReadLine(line) ? 1 : 0;
}

bool CPHIFile_2::ReadAsciiFile(std::vector<CVamasBlock>& blocks, int position, int& last_block)
{
    m_failure.clear();
    const std::string& path = m_file_names[static_cast<std::size_t>(position)];
    if (path.empty())
        return false;
    CPHITextReader in;
    if (!in.Open(path)) {
        TellPHILeftOut(m_reporter, "cannot open " + path + ", which is left out");
        return true;
    }
    while (last_block + 1 < kMaxQuaBlocks) {
        // The slot is claimed before it is known whether another block follows, and given back
        // below if none does.
        ++last_block;
        if (last_block >= static_cast<int>(blocks.size()))
            blocks.resize(static_cast<std::size_t>(last_block) + 1);
        CVamasBlock& block = blocks[static_cast<std::size_t>(last_block)];
        const int result = ReadBlock(in, block);
        if (result == 1)
            continue;
        // ReadBlock sets fields even when it finds no block, so the slot is emptied; otherwise the
        // next file's first block would start with leftovers.
        blocks[static_cast<std::size_t>(last_block)] = CVamasBlock();
        --last_block;
        if (result == 2)
            return true;
        m_failure = qx::FileNamePart(path) + ", " + (in.FormatError() ? "File : Input format error: " : "") +
                    (in.Failure().empty() ? std::string("it is not a PHI Quantum export") : in.Failure());
        return false;
    }
    // Reached when the block limit stops the loop: what was read is kept and the rest of the file
    // is not read.
    return true;
}

int CPHIFile_2::Convert(std::string& path)
{
    m_source_label = "Al";
    m_source_energy = 1486.6;
    m_abscissa_label = "Kinetic Energy";
    m_file_names.clear();
    CVamasExp header;
    header.SetExperimentalVariable("Cycle", kUnitsDimensionless);
    header.SetInstrumentModelIdentifier("PHI Quantum");
    const CPHIPathOptions options = ParsePHIPathOptions(path);
    const std::string folder = PHIFolderOf(options.file);
    // Without a folder there is nothing to list, so the conversion ends with the path unchanged.
    if (folder.empty())
        return 0;
    m_file_names = ListPHIAsciiFiles(folder);
    std::vector<CVamasBlock> blocks;
    // The null argument means that no closing comment line is added to the experiment.
    return ConvertPHIAsciiFiles(
        m_reporter, path, PHIOutputName(path, ".qua", options), static_cast<int>(m_file_names.size()),
        [&](int u, int& last_block, std::string& reason) {
            const bool read = ReadAsciiFile(blocks, u, last_block);
            reason = m_failure;
            return read;
        },
        header, blocks, nullptr);
}
