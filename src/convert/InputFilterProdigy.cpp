// CInputFilter: SpecsLab Prodigy (SpecsLab2) xy text exports.
#include "convert/InputFilter.h"

#include "convert/ConvertPaths.h"
#include "convert/TextLines.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

using qx::Has;

namespace {

constexpr int kMaxCurves = 30000;

// The value of a header keyword: the text after the first colon, trimmed.
std::string KeywordValue(std::string_view line)
{
    const std::size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : qx::Trim(line.substr(colon + 1));
}

// How a header value read: taken, not a number (the previous value
// stays), or a number outside what the field can hold (refused).
enum class ValueRead { kTaken, kNotANumber, kOutOfRange };

ValueRead ReadInt(std::string_view line, int& target, int least)
{
    const std::string value = KeywordValue(line);
    int v = 0;
    if (!qx::ParseIntPrefix(value, v))
        return qx::BeginsAsNumber(value) ? ValueRead::kOutOfRange : ValueRead::kNotANumber;
    if (v < least)
        return ValueRead::kOutOfRange;
    target = v;
    return ValueRead::kTaken;
}

ValueRead ReadReal(std::string_view line, double& target)
{
    const std::string value = KeywordValue(line);
    double v = 0.0;
    if (!qx::ParseDoublePrefix(value, v))
        return qx::BeginsAsNumber(value) ? ValueRead::kOutOfRange : ValueRead::kNotANumber;
    target = v;
    return ValueRead::kTaken;
}

// What the first column of a curve holds, by the region's scan mode and
// its column labels: energies of the export's axis, photon energies (a
// constant-final-state scan) or point indices (fixed energies).
enum class Axis { kEnergy, kPhotonEnergy, kIndex };

Axis CurveAxis(std::string_view scan_mode, std::string_view first_label)
{
    if (Has(scan_mode, "FixedEnergies") || qx::EqualsNoCase(first_label, "index"))
        return Axis::kIndex;
    if (Has(scan_mode, "ConstantFinalState"))
        return Axis::kPhotonEnergy;
    return Axis::kEnergy;
}

// The integer after `key` and the one character that follows it; 0 when none reads.
int IntAfter(std::string_view text, std::string_view key)
{
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos || at + key.size() + 1 > text.size())
        return 0;
    int v = 0;
    return qx::ParseIntPrefix(text.substr(at + key.size() + 1), v) ? v : 0;
}

// "yes" (any case) as the value of an export setting.
bool IsYes(std::string_view line)
{
    return qx::EqualsNoCase(KeywordValue(line), "yes");
}

// The region name of a "# Region:" line.
std::string RegionName(std::string_view line)
{
    return line.size() > 10 ? qx::Trim(line.substr(10)) : std::string();
}

// The VAMAS technique of an "# Analysis Method:" value: UPS, ISS, ELS and
// AES as given; anything else is the converter's XPS.
int TechniqueOfMethod(const std::string& method)
{
    if (qx::EqualsNoCase(method, "AES"))
        return kTechniqueAESDir;
    for (const char* name : {"UPS", "ISS", "ELS"})
        if (qx::EqualsNoCase(method, name))
            for (int t = 0; t < kNumberOfTechniques; ++t)
                if (std::string_view(TechniqueNames[t]) == name)
                    return t;
    return kTechniqueXPS;
}

// The source label of an "# Source:" value: "Sync" for a beamline, "UV" for
// a UV lamp ("UVS", "UV Lamp"), "X-Ray" otherwise; the last two are named
// by the excitation energy when the block is made.
std::string SourceKind(const std::string& source)
{
    if (Has(source, "Beamline"))
        return "Sync";
    if (qx::FindNoCase(source, "UV") != std::string::npos)
        return "UV";
    return "X-Ray";
}

bool IsNumberPair(std::string_view line)
{
    double x = 0.0, y = 0.0;
    return qx::ScanPair(line, 0, x, y) == 2;
}

}  // namespace

int CInputFilter::ConvertProdigyFile(std::string& path, int /*option*/)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;

    // First pass: count the curves to convert and the lines of the first.
    bool binding_axis = true, count_rate = true, snapshot = true, scan_mode_seen = false;
    bool inside_header = false, counting = false, region_seen = false;
    long long curves = 0, first_curve_lines = 0;
    std::string last_region;
    {
        qx::CTextLines lines(m_text, m_line_end, kMaxLine);
        std::string_view line;
        while (lines.Next(line)) {
            if (Has(line, "# Region:") && !inside_header) {
                inside_header = counting = region_seen = true;
                last_region = RegionName(line);
            } else if (Has(line, "# External Channel Data Cycle:")) {
                counting = false;
            } else if (Has(line, "#   Energy Axis:") && !region_seen) {
                binding_axis = Has(line, "Binding Energy");
            } else if (Has(line, "#   Kinetic Energy Axis:") && !region_seen) {
                // The older exports' spelling of the two settings.
                binding_axis = !IsYes(line);
            } else if (Has(line, "#   Count Rate:") && !region_seen) {
                count_rate = Has(line, "Counts per Second");
            } else if (Has(line, "#   Counts Per Second:") && !region_seen) {
                count_rate = IsYes(line);
            } else if (Has(line, "# Scan Mode:") && !scan_mode_seen) {
                scan_mode_seen = true;
                snapshot = Has(line, "SnapshotFAT");
            } else if (Has(line, "# ColumnLabels:")) {
                inside_header = false;
                if (counting)
                    ++curves;
            }
            if (curves == 1 && counting && IsNumberPair(line))
                ++first_curve_lines;
        }
    }
    if (curves > kMaxCurves) {
        m_error_text = "it holds more than 30000 curves";
        return kNotConverted;
    }
    // A region whose header the text ends in has no curve.
    const bool ends_in_header = inside_header && counting;
    if (curves < 1) {
        m_error_text = ends_in_header ? "the file ends in the header of region " + last_region + ", before any curve"
                                      : "it holds no curve to convert";
        return kNotConverted;
    }
    if (ends_in_header)
        m_warning_text = "the file ends early, in the header of region " + last_region + "; the " +
                         std::to_string(curves) + " curve(s) before it were converted";

    m_vamas_file = std::make_unique<CVamasFile>();
    CVamasFile& file = *m_vamas_file;
    CVamasExp& exp = file.GetExperiment();
    exp.SetExperimentalVariable("Channel", kUnitsDimensionless);
    exp.AddExperimentalVariable("Scan", kUnitsDimensionless);
    if (snapshot) {
        exp.SetScanMode(kScanIrregular);
        exp.SetExperimentMode(kModeNORM);
    }
    if (!file.SetNumberOfBlocks(static_cast<int>(curves)))
        return NoVamasBlocks(static_cast<int>(curves));

    // Second pass: fill one block per counted curve.
    CInputFilterSettings& s = m_settings;
    s.FilterExcitationEnergy = 1486.61;
    std::string source_label = "Sync";
    int values_per_curve = 0, channel = 0, scan = 0;
    double region_start = 0.0, pass_energy = 1.0;
    std::string scan_mode;
    int technique = kTechniqueXPS;
    std::string non_energy_ordinate;  // the next curve's angle or other non-energy ordinate
    std::size_t last_value_end = 0;  // where the last curve line read ends
    m_collection_time = 1.0;
    m_num_scans = 1;
    m_comment.clear();
    inside_header = counting = false;
    const std::string file_name = qx::FileNamePart(path);
    int filled = 0;
    // Why the pass ended before every counted curve was filled.
    std::string pass_end;
    qx::CTextLines lines(m_text, m_line_end, kMaxLine);
    std::string_view line;
    const auto line_number = [&](std::string_view at) {
        return LineNumberAt(static_cast<std::size_t>(at.data() - m_text.data()));
    };
    while (filled < curves && lines.Next(line)) {
        if (Has(line, "# Region:") && !inside_header) {
            inside_header = counting = true;
            m_block_id = RegionName(line);
        } else if (Has(line, "# External Channel Data Cycle:")) {
            counting = false;
        } else if (Has(line, "# Cycle:") && (Has(line, "Scan:") || Has(line, "Channel:"))) {
            std::string_view rest = line;
            if (Has(line, "Scan:")) {
                scan = IntAfter(line, "Scan:");
                const std::size_t cut = line.find("Scan:") + 6;
                rest = cut < line.size() ? line.substr(cut) : std::string_view();
            }
            if (Has(rest, "Channel:"))
                channel = IntAfter(rest, "Channel:");
        } else if (Has(line, "# Cycle:") && Has(line, "Curve:")) {
            channel = IntAfter(line, "Cycle:");
            scan = IntAfter(line, "Curve:");
        } else if (Has(line, "# NonEnergyOrdinate:")) {
            non_energy_ordinate = KeywordValue(line);
        } else if (Has(line, "# ColumnLabels:")) {
            inside_header = false;
            const std::string ordinate = std::exchange(non_energy_ordinate, std::string());
            if (!counting)
                continue;
            const std::vector<std::string> columns = qx::Split(KeywordValue(line), " \t", false);
            const Axis axis = CurveAxis(scan_mode, columns.empty() ? std::string() : columns.front());
            std::string_view skipped;
            if (!lines.Next(skipped)) {
                pass_end = "the file ends after the column labels of region " + m_block_id;
                break;
            }
            long long points = values_per_curve;
            if (snapshot && values_per_curve == 1)
                points = first_curve_lines;
            if (points < 1) {
                m_error_text = "region " + m_block_id + " gives " + std::to_string(points) +
                               " values a curve (\"# Values/Curve:\"), which is no count of values";
                m_vamas_file.reset();
                return kBadValue;
            }
            if (!RowsFitCutText(points, m_text.size() - lines.Position())) {
                // Far more values than the rest of the text holds: the curve
                // takes the pairs that follow, as many as there are.
                qx::CTextLines ahead = lines;
                std::string_view pair;
                long long held = 0;
                while (held < points && ahead.Next(pair) && IsNumberPair(pair))
                    ++held;
                AddWarning("region " + m_block_id + " gives " + std::to_string(points) +
                           " values a curve (\"# Values/Curve:\"); its curve " + std::to_string(filled + 1) +
                           " has the " + std::to_string(held) + " the file holds");
                points = std::max(held, 1LL);
            }
            const int n = static_cast<int>(points);
            CVamasBlock* block = file.GetBlock(filled);
            if (block == nullptr)
                return NoVamasBlocks(static_cast<int>(curves));
            block->SetNumberOfExperimentalVariables(2);
            block->SetExperimentalVariableValueAt(0, channel);
            block->SetExperimentalVariableValueAt(1, scan);
            m_num_points = n;
            const char* axis_label = axis == Axis::kIndex         ? "Point Index"
                                     : axis == Axis::kPhotonEnergy ? "Photon Energy"
                                                                   : "Kinetic Energy";
            std::vector<std::string> labels = {"Intensity", "Transmission"};
            if (snapshot)
                labels.insert(labels.begin(), axis_label);
            std::vector<double*> arrays;
            if (!SetUpVariables(*block, labels, n, arrays))
                return NoVamasBlocks(static_cast<int>(curves));
            double* kinetic = snapshot ? arrays[0] : nullptr;
            double* intensity = arrays[snapshot ? 1 : 0];
            double* transmission = arrays[snapshot ? 2 : 1];

            block->SetSignalCollectionTime(m_collection_time);
            block->SetNumberOfScans(m_num_scans);
            block->SetAnalyserMode(0);
            block->AddCommentLine(m_comment);
            // The curve's angle (or other ordinate) of a two-dimensional detector.
            if (!ordinate.empty())
                block->AddCommentLine("NonEnergyOrdinate: " + ordinate);
            std::string label = source_label;
            if (label == "X-Ray") {
                if (std::fabs(s.FilterExcitationEnergy - 1486.6) < 2.0)
                    label = "Al";
                else if (std::fabs(s.FilterExcitationEnergy - 1253.6) < 2.0)
                    label = "Mg";
            } else if (label == "UV") {
                if (std::fabs(s.FilterExcitationEnergy - 21.21) < 2.0)
                    label = "He I";
                else if (std::fabs(s.FilterExcitationEnergy - 40.8) < 2.0)
                    label = "He II";
            }
            block->SetAnalysisSourceLabel(label);
            block->SetSourceEnergy(s.FilterExcitationEnergy);
            block->SetTechnique(technique);
            block->SetAnalyserPassEnergy(pass_energy);
            m_sample_id = file_name;
            block->SetSampleIdentifier(file_name);
            block->SetBlockIdentifier(m_block_id);
            block->SetSpeciesLabel(m_block_id);
            block->SetTransitionLabel(" ");

            const double factor = count_rate ? m_collection_time * m_num_scans : 1.0;
            double first_x = 0.0, last_x = 0.0;
            int got = 0;
            bool ended = false;
            std::string_view data;
            for (; got < n; ++got) {
                double x = 0.0, y = 0.0;
                ended = !lines.Next(data);
                if (ended || qx::ScanPair(data, 0, x, y) != 2) {
                    // A part line at the very end is where the text was cut.
                    std::string_view after;
                    qx::CTextLines rest = lines;
                    ended = ended || !rest.Next(after);
                    break;
                }
                last_value_end = lines.Position();
                if (kinetic != nullptr)
                    kinetic[got] = binding_axis && axis == Axis::kEnergy ? s.FilterExcitationEnergy - x : x;
                intensity[got] = y * factor;
                transmission[got] = 1.0;
                if (got == 0)
                    first_x = x;
                last_x = x;
            }
            // The reading ends at the end of the text or at a line that is
            // not two numbers: the curve keeps the values read before it.
            // Said only for a curve cut short: finding a line's number counts
            // the lines before it.
            const int curve_number = filled + 1;
            const auto stop = [&] {
                const std::string curve = "curve " + std::to_string(curve_number) + " (region " + m_block_id + ")";
                return ended ? "the file ends inside " + curve
                             : "line " + std::to_string(line_number(data)) + " is not two numbers, inside " + curve;
            };
            if (got == 0) {
                pass_end = stop() + ", before its first value";
                break;
            }
            double step = got > 1 ? (last_x - first_x) / (got - 1) : 1.0;
            double start = region_start;
            if (axis != Axis::kEnergy) {
                // The curve's own first column: the header's energy is the fixed one.
                start = first_x;
            } else if (binding_axis) {
                start = s.FilterExcitationEnergy - region_start;
                step = -step;
            }
            m_abscissa_start = start;
            m_abscissa_step = step;
            m_abscissa_label = axis_label;
            block->SetAbscissaStart(start);
            block->SetAbscissaIncrement(step);
            block->SetAbscissaLabel(m_abscissa_label);
            block->SetAbscissaUnits(axis == Axis::kPhotonEnergy ? kUnitsEV : kUnitsDimensionless);
            ++filled;
            if (got < n) {
                // The points not read: intensity 0 on the curve's scale.
                for (int i = got; i < n; ++i) {
                    transmission[i] = 1.0;
                    if (kinetic != nullptr)
                        kinetic[i] = start + i * step;
                }
                AddWarning(stop() + ", after " + std::to_string(got) + " of its " + std::to_string(n) +
                           " values; the rest are 0");
                break;
            }
        } else if (inside_header) {
            ValueRead read = ValueRead::kTaken;
            if (Has(line, "# Analyzer:"))
                exp.SetInstrumentModelIdentifier(KeywordValue(line));
            else if (Has(line, "# Comment:"))
                m_comment = KeywordValue(line);
            else if (Has(line, "# Source:"))
                source_label = SourceKind(KeywordValue(line));
            else if (Has(line, "# Analysis Method:"))
                technique = TechniqueOfMethod(KeywordValue(line));
            else if (Has(line, "# Values/Curve:"))
                read = ReadInt(line, values_per_curve, 0);
            else if (Has(line, "# Number of Scans:"))
                read = ReadInt(line, m_num_scans, 1);
            else if (Has(line, "# Dwell Time:"))
                read = ReadReal(line, m_collection_time);
            else if (Has(line, "# Binding Energy:") || Has(line, "# Kinetic Energy:"))
                read = ReadReal(line, region_start);
            else if (Has(line, "# Pass Energy:"))
                read = ReadReal(line, pass_energy);
            else if (Has(line, "# Excitation Energy:"))
                read = ReadReal(line, s.FilterExcitationEnergy);
            else if (Has(line, "# Scan Mode:"))
                scan_mode = KeywordValue(line);
            if (read == ValueRead::kOutOfRange) {
                m_error_text = "line " + std::to_string(line_number(line)) + " (\"" + qx::Trim(line) +
                               "\") holds a number out of range";
                return DropVamas(kBadValue);
            }
        }
    }
    if (filled < curves) {
        // The curves the pass did not reach have no values: the file holds
        // those before them, and says so.
        if (filled == 0) {
            m_error_text = pass_end.empty() ? "it holds no curve to convert" : pass_end;
            return DropVamas(kNotConverted);
        }
        file.SetNumberOfBlocks(filled);
        const std::string dropped =
            pass_end.empty() ? "the " + std::to_string(curves - filled) + " curve(s) after it were not converted"
                             : pass_end + "; the " + std::to_string(filled) + " curve(s) before it were converted";
        AddWarning(dropped);
    }
    if (last_value_end == m_text.size() && LastLineUnended())
        AddWarning(UnendedLastLineWarning());
    return WriteMemberFile(path);
}
