// ".bbl" and ".dbb": beamline scans of six-number records (the second the
// energy, the third to fifth three signals) behind a header closed by a
// line of underscores, resampled onto the smallest energy step.
#include "formats/standard/ASCIIColumnsFile.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/AscendingInterpolator.h"
#include "formats/standard/ConversionFailure.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <cmath>
#include <string>
#include <utility>

namespace bbl_scan {

// Most records read from one scan. Further numbers behind the last of them are not an error: the
// scan is converted in part and m_scan_note says so.
constexpr int kMaxRecords = 100000;
// Bound on the resampled grid, kept as a double so that the point count can be checked before it
// is cast to int. The refusal text in ReadBblBlocks spells this number out, so change both
// together.
constexpr double kMaxPoints = 1000000.0;
// Starting value of ring current and pass energy; it reaches the blocks as it is when the header
// gives no usable number.
constexpr double kUnset = 1e37;

}  // namespace bbl_scan

bool CASCIIColumnsFile::ReadFileOrTxtTwin(const std::string& conversion, std::string& text)
{
    // The name as given comes first, so the twin is read only when that fails: "scan.bbl" falls
    // back to "scan.txt". The conversion string itself stays as it was, and the output is still
    // named after the selected file.
    if (ReadInput(conversion, text))
        return true;
    const std::size_t dot = conversion.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    return ReadInput(conversion.substr(0, dot) + ".txt", text);
}

std::string CASCIIColumnsFile::DotOutputName(const std::string& conversion)
{
    const std::size_t dot = conversion.rfind('.');
    // A dot in a folder name must not be taken for the extension: "/data.d/scan" becomes
    // "/data.d/scan.vms", while "scan.v2.bbl" becomes "scan.v2.vms".
    if (dot != std::string::npos && dot > qx::NameStart(conversion))
        return conversion.substr(0, dot) + ".vms";
    return qx::TrimRight(conversion) + ".vms";
}

std::string CASCIIColumnsFile::FromLastSeparator(const std::string& conversion)
{
    const std::size_t sep = qx::LastSeparator(conversion);
    // The separator stays in the result: "/data/scan.bbl" gives "/scan.bbl".
    return sep == std::string::npos ? conversion : conversion.substr(sep);
}

// Works in one pass: header lines, two skipped lines, records, then the grid. `blocks` is replaced
// only after every check has passed, but `header` and the abscissa label may already have changed
// when it returns false.
bool CASCIIColumnsFile::ReadBblBlocks(std::string_view text, const std::string& conversion, CVamasExp& header,
                                      std::vector<CVamasBlock>& blocks)
{
    header.SetScanMode(kScanRegular);
    header.SetExperimentMode(kModeNORM);
    header.SetExperimentalVariable(m_variable_label, m_variable_units);
    const auto refuse = [this](std::string why) {
        m_failure = std::move(why);
        return false;
    };

    qx::CTextLines lines(text, '\n', kMaxLine);
    std::string_view line;
    double ring_current = bbl_scan::kUnset;
    bool ring_on_line_3 = false;
    double pass_energy = bbl_scan::kUnset;
    // Lines are counted from 1 because the place of a ring current line decides its meaning. The
    // loop ends only at the line of underscores or at the end of the text.
    for (int number = 1;; ++number) {
        if (!lines.Next(line))
            return refuse("it ends before the line of underscores that closes its header");
        // Scan needs a terminated string, which a view into the text does not give.
        const std::string raw(line);
        header.AddCommentLine(qx::Trim(raw));
        double value = 0.0;
        if (qx::Has(line, "Ring current (mA):")) {
            // A ring current line without a readable number is passed over, wherever it stands.
            if (qx::Scan(raw.c_str(), "Ring current (mA): %lg ", &value) == 1) {
                if (number == 3) {
                    ring_current = value;
                    ring_on_line_3 = true;
                } else if (number == 5) {
                    // Without a line-3 value there is nothing to average.
                    if (ring_on_line_3)
                        ring_current = (ring_current + value) / 2.0;
                } else {
                    return refuse(qx::Format("line %d: a ring current stands on a header line other than 3 or 5",
                                             number));
                }
            }
        } else if (qx::Has(line, "SCAN TYPE: PHOTON ENERGY")) {
            m_abscissa_label = "Photon Energy";
        } else if (qx::Has(line, "SCAN TYPE: ELECTRON ANALYZER")) {
            m_abscissa_label = "Binding Energy";
        } else if (qx::Has(line, "Current Photon Energy (eV):") || qx::Has(line, "Current Kinetik energy (eV):")) {
        } else if (qx::Has(line, "Pass Energy (eV):")) {
            if (qx::Scan(raw.c_str(), "Pass Energy (eV): %lg ", &value) == 1)
                pass_energy = value;
        }
        // Tested after the keywords, so the closing line has already joined the comment lines.
        if (qx::Has(line, "___________________________"))
            break;
    }
    for (int skip = 0; skip < 2; ++skip)
        if (!lines.Next(line))
            return refuse("it ends within the two lines that follow its header");

    // Records: six numbers each, over line ends; a record cut short is dropped.
    std::vector<double> xs;
    std::vector<double> signals[3];
    // From here numbers are read straight from the text, so the line length limit no longer
    // applies and a record may span lines.
    std::size_t pos = lines.Position();
    for (int record = 0; record < bbl_scan::kMaxRecords; ++record) {
        double values[6];
        int read = 0;
        // The bound is tested first, so nothing is written behind values[5].
        while (read < 6 && qx::ScanNumber(text, pos, values[read]))
            ++read;
        // Text that is no number ends the data in the same way as the end of the file; the
        // complete records before it are kept.
        if (read < 6)
            break;
        xs.push_back(values[1]);
        // Signals are the third to fifth numbers, values[2] to values[4]; the first and the sixth
        // are not used.
        for (int l = 0; l < 3; ++l)
            signals[l].push_back(values[l + 2]);
    }
    if (xs.size() < 3)
        return refuse("it holds fewer than 3 records of six numbers after its header");
    double further = 0.0;
    // One more number is tried only when the limit was reached, which tells a scan of exactly
    // kMaxRecords records from a longer one.
    if (static_cast<int>(xs.size()) == bbl_scan::kMaxRecords && qx::ScanNumber(text, pos, further))
        m_scan_note = qx::Format("only its first %d records were converted: the records from line %d on were left "
                                 "out",
                                 bbl_scan::kMaxRecords, standard_formats::LineNumberAt(text, pos, '\n'));

    double step = 1e200;
    // Energies 10, 10.4 and 11.1 give differences of 0.4 and 0.7, so the step is 0.4. A repeated
    // energy gives 0 and a falling one a negative step; both are refused below.
    for (std::size_t k = 1; k < xs.size(); ++k)
        step = std::min(step, xs[k] - xs[k - 1]);
    // An abscissa that falls anywhere gives no grid: nothing to write.
    if (!(step > 1e-200))
        return refuse("its energies (the second number of each record) do not rise from record to record");
    const double count = 1.0 + (xs.back() - xs.front()) / step;
    // Written as a negated comparison so that a count that is not a number is refused too, before
    // the cast to int.
    if (!(count <= bbl_scan::kMaxPoints))
        return refuse(qx::Format("its energies from %g to %g in steps of %g give more than 1000000 points",
                                 xs.front(), xs.back(), step));
    // The cast drops the fraction and so keeps the grid inside the measured range: 10 to 11.1 in
    // steps of 0.4 gives 3.75, hence 3 points ending at 10.8.
    m_row_count = static_cast<int>(count);
    m_abscissa_start = xs.front();
    m_abscissa_increment = step;
    // Replaces the energy set by ConvertOneBbl, so the blocks carry 0 here.
    m_source_energy = 0.0;

    const std::string identifier = FromLastSeparator(conversion);
    blocks = std::vector<CVamasBlock>(3);
    for (int l = 0; l < 3; ++l) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(l)];
        block.SetExperimentalVariableValue(ring_current);
        // Numbered by place in the record, from 1: Column3 to Column5.
        block.SetSpeciesLabel(qx::Format("Column%d", l + 3));
        block.SetTransitionLabel("");
        block.SetBlockIdentifier(identifier);
        block.SetSampleIdentifier(identifier);
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
        block.SetTechnique(kTechniqueAESDir);
        block.SetAnalyserMode(0);
        block.SetSignalCollectionTime(m_dwell_time);
        block.SetNumberOfScans(m_number_of_scans);
        block.SetAbscissaLabel(m_abscissa_label);
        block.SetAbscissaUnits(kUnitsEV);
        block.SetAbscissaStart(m_abscissa_start);
        block.SetAbscissaIncrement(m_abscissa_increment);
        block.SetAnalysisSourceLabel(m_source_label);
        block.SetSourceEnergy(m_source_energy);
        block.SetAnalyserPassEnergy(pass_energy);
        // The ordinates must exist before GetOrdinateArray hands out the pointer that the loop
        // below fills.
        block.AllocateOrdinates(m_row_count);
        int points = 0;
        double* values = nullptr;
        block.GetOrdinateArray(0, points, values);
        const auto& ys = signals[l];
        standard_formats::CAscendingInterpolator at(xs.data(), ys.data(), static_cast<int>(xs.size()));
        // Each abscissa is computed from the start, not by adding steps up, so rounding errors do
        // not pile up. The positions rise with i, as do the energies in xs.
        for (int i = 0; i < points; ++i)
            values[i] = at.At(m_abscissa_start + i * step);
    }
    return true;
}

int CASCIIColumnsFile::ReadBblScan(std::string_view text, std::string& conversion)
{
    return WriteBlocksBeside(text, conversion, &CASCIIColumnsFile::ReadBblBlocks);
}

int CASCIIColumnsFile::OpenBblFile(std::string& conversion)
{
    return OpenFileOrTxtTwin(conversion, &CASCIIColumnsFile::ReadBblScan);
}

int CASCIIColumnsFile::WriteBlocksBeside(std::string_view text, std::string& conversion, BlocksReader read)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    if (!(this->*read)(text, conversion, header, blocks))
        return 0;
    const std::string output = DotOutputName(conversion);
    if (CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1) == 0)
        return 0;
    // Renamed only after the file was written; on failure the caller still holds the selected
    // name.
    conversion = output;
    return 1;
}

int CASCIIColumnsFile::OpenFileOrTxtTwin(std::string& conversion,
                                         int (CASCIIColumnsFile::*read_file)(std::string_view, std::string&))
{
    std::string text;
    if (conversion.empty() || !ReadFileOrTxtTwin(conversion, text))
        return 0;
    try {
        return (this->*read_file)(text, conversion);
    } catch (...) {
        // m_failure is not set here, so ConvertDbb lists such a file as one that cannot be read.
        return 0;
    }
}

int CASCIIColumnsFile::OpenTellingWhy(std::string& conversion, int (CASCIIColumnsFile::*open)(std::string&))
{
    // Cleared first, so that a reason left by an earlier conversion is not told for this one.
    m_failure.clear();
    const std::string selected = conversion;
    const int result = (this->*open)(conversion);
    if (result == 0 && !m_failure.empty())
        return standard_formats::TellFailure(m_reporter, selected, m_failure + ", so no VAMAS file was written");
    return result;
}

int CASCIIColumnsFile::ConvertBbl(std::string& conversion)
{
    const std::string selected = conversion;
    const int result = ConvertOneBbl(conversion);
    if (result == 0 && !m_failure.empty())
        return standard_formats::TellFailure(m_reporter, selected, m_failure + ", so no VAMAS file was written");
    // The note is set before the grid checks, so a scan may have one and still be refused; it is
    // told only for a written file.
    if (result != 0 && !m_scan_note.empty())
        TellConversionNote(m_reporter, selected, m_scan_note);
    return result;
}

int CASCIIColumnsFile::ConvertOneBbl(std::string& conversion)
{
    // ConvertDbb runs many scans through one object, so everything a scan can change is set again.
    // Without this, a "Photon Energy" label would carry over to a next scan that names no scan
    // type.
    m_failure.clear();
    m_scan_note.clear();
    m_source_label = "Al";
    m_source_energy = 1486.6;
    m_abscissa_label = "Binding Energy";
    m_number_of_scans = 1;
    m_dwell_time = 1.0;
    m_variable_label = "Ring Current (mA)";
    m_variable_units = kUnitsDimensionless;
    return OpenBblFile(conversion);
}

int CASCIIColumnsFile::ConvertDbb(std::string& conversion)
{
    if (!ScanFolder(conversion))
        return 0;
    const std::string selected = conversion;
    int converted = 0;
    std::string failed;  // each scan not converted, with its reason
    std::string cut;     // each scan converted only in part
    for (const std::string& path : m_file_list) {
        // ConvertOneBbl renames its argument to the output file, so it gets a copy and the list
        // entry stays usable for the messages.
        std::string copy = path;
        if (ConvertOneBbl(copy) != 0) {
            ++converted;
            // After several scans the string names the last one converted; `selected` keeps the
            // original name for the notes.
            conversion = copy;
            if (!m_scan_note.empty())
                cut += (cut.empty() ? "" : "; ") + qx::FileNamePart(path) + ": " + m_scan_note;
        } else {
            failed += (failed.empty() ? "" : "; ") + qx::FileNamePart(path) +
                      (m_failure.empty() ? " cannot be read" : " was not converted: " + m_failure);
        }
    }
    m_reporter.Warn(qx::Format("%d Files converted to .vms files", converted));
    // Nothing converted: the selected file is no VAMAS file to open.
    if (converted == 0) {
        if (!failed.empty())
            TellConversionFailure(m_reporter, selected, failed);
        return 0;
    }
    // With at least one scan converted, the failures are a note and the result is still 1.
    if (!failed.empty())
        TellConversionNote(m_reporter, selected, failed);
    if (!cut.empty())
        TellConversionNote(m_reporter, selected, cut);
    TellFilesLeftOut(selected);
    return 1;
}
