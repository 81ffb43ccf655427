// CInputFilter: single spectra with an eleven-line acquisition header.
#include "convert/InputFilter.h"

#include "convert/ConvertPaths.h"
#include "convert/TextLines.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The value after the first colon of a header line holding `keyword`.
bool HeaderValue(std::string_view line, const char* keyword, std::string& value)
{
    // The value starts after the line's first colon, wherever the keyword stands, and keeps its
    // blanks. On failure `value` is left as it was.
    const std::size_t colon = line.find(':');
    if (line.find(keyword) == std::string_view::npos || colon == std::string_view::npos)
        return false;
    value = std::string(line.substr(colon + 1));
    return true;
}

// False can mean a missing keyword or text that is no number. The caller runs HeaderValue on the
// same line first, so there it means the number.
bool HeaderNumber(std::string_view line, const char* keyword, double& value)
{
    std::string text;
    return HeaderValue(line, keyword, text) && qx::Scan(text.c_str(), " %lg ", &value) == 1;
}

}  // namespace

// Takes the eleven header lines by position, settles the number of points, then builds one VAMAS
// block with two arrays and fills it from the rows that follow. The steps depend on this order:
// the arrays and the abscissa start are both worked out from the final point count.
int CInputFilter::ConvertAcquisitionFile(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    qx::CTextLines lines(m_text, m_line_end, kMaxLine);
    std::string_view line[11];
    for (std::size_t i = 0; i < 11; ++i) {
        if (!lines.Next(line[i])) {
            m_error_text = "the file ends after line " + std::to_string(i) + ", inside its eleven header lines";
            return kNotConverted;
        }
    }
    const std::string name = qx::FileNamePart(path);
    std::string text;
    double start = 0.0, dwell = 0.0, points = 0.0, scans = 0.0, primary = 0.0;
    const struct {
        std::size_t line;
        const char* keyword;
        double* number;  // null for a name
    } header[] = {{0, "Acquisition Name:", nullptr}, {1, "Spectrum Name:", nullptr}, {2, "Acquisition Mode:", nullptr},
                  {3, "Start Energy:", &start},      {5, "Step Energy:", &m_abscissa_step},
                  {6, "Dwell Time:", &dwell},        {8, "Number of Points:", &points},
                  {9, "Number of Scans:", &scans},   {10, "Primary Energy:", &primary}};
    for (const auto& h : header) {
        const std::string where = "line " + std::to_string(h.line + 1);
        if (!HeaderValue(line[h.line], h.keyword, text)) {
            m_error_text = where + " is no \"" + h.keyword + "\" line";
            return kNotConverted;
        }
        if (h.line == 0)
            m_block_id = qx::Trim(text);
        else if (h.line == 1)
            m_sample_id = qx::Trim(text);
        if (h.number != nullptr && !HeaderNumber(line[h.line], h.keyword, *h.number)) {
            m_error_text = where + ": the \"" + std::string(h.keyword) + "\" value does not read as a number";
            return kNotConverted;
        }
    }
    // A header name that is blank after trimming falls back to the file name, so neither
    // identifier is left empty by the header.
    if (m_block_id.empty())
        m_block_id = name;
    if (m_sample_id.empty())
        m_sample_id = name;
    // Written as a negated >= so that a NaN, which fails every comparison, is refused as well.
    if (!(points >= 1.0)) {
        m_error_text = qx::Format("line 9: \"Number of Points:\" gives %g, no count of points", points);
        return kBadValue;
    }
    std::string held_note;
    // The cap at 1e18 keeps the cast to long long in range for a huge or infinite count.
    if (!RowsFitCutText(static_cast<long long>(std::min(points, 1e18)), m_text.size() - lines.Position())) {
        // Far more points than the rest of the text holds: a table cut short
        // (only pairs, or blanks, up to the end) takes the pairs there are.
        qx::CTextLines ahead = lines;
        std::string_view pair;
        long long held = 0;
        std::size_t held_end = lines.Position();
        double e = 0.0, y = 0.0;
        // Reads on a copy, so `lines` still stands at the first row for the fill below. held_end
        // moves only past whole pairs. With 1000000 points announced and three pairs followed by
        // blank lines, held ends at 3 and the table is taken as 3 points.
        while (held < points && ahead.Next(pair) && qx::ScanPair(pair, 0, e, y) == 2) {
            ++held;
            held_end = ahead.Position();
        }
        // Anything but blanks after the last whole pair means that the table is not simply cut
        // short, so the file is refused.
        if (held < 1 || !OnlyBlanksFrom(held_end)) {
            m_error_text = "its \"Number of Points:\" is more than the rest of the file can hold";
            return kNotConverted;
        }
        held_note = qx::Format("its \"Number of Points:\" gives %.0f points; the table has the %lld the file holds",
                               std::floor(points), held);
        points = static_cast<double>(held);
    }
    // A fraction is dropped: 10.7 points become 10. From here on the count sizes the arrays and
    // places the abscissa start.
    m_num_points = static_cast<int>(points);
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined.
    m_num_scans = static_cast<int>(std::clamp(scans, -2e9, 2e9));
    m_collection_time = dwell / 1000.0;
    m_settings.FilterExcitationEnergy = primary;

    m_vamas_file = std::make_unique<CVamasFile>();
    CVamasFile& file = *m_vamas_file;
    file.GetExperiment().SetExperimentalVariable("Data Set", kUnitsDimensionless);
    if (!file.SetNumberOfBlocks(1) || file.GetBlock(0) == nullptr)
        return NoVamasBlocks(1);
    CVamasBlock& block = *file.GetBlock(0);
    m_ordinate_label = "CPS";
    std::vector<double*> arrays;
    // The arrays come back in the order of the labels, which the two pointers below rely on.
    if (!SetUpVariables(block, {m_ordinate_label, "Transmission"}, m_num_points, arrays))
        return NoVamasBlocks(1);
    double* cps = arrays[0];
    double* transmission = arrays[1];
    // The points are stored in reverse order, so the first stored point is
    // the last data line, at binding energy start + (n - 1) x step.
    m_abscissa_start = primary - (start + (m_num_points - 1) * m_abscissa_step);
    m_abscissa_label = "Kinetic Energy";
    block.SetAbscissaStart(m_abscissa_start);
    block.SetAbscissaIncrement(m_abscissa_step);
    block.SetAbscissaLabel(m_abscissa_label);
    block.SetAbscissaUnits(kUnitsDimensionless);
    block.SetSignalCollectionTime(m_collection_time);
    block.SetNumberOfScans(m_num_scans);
    // An energy strictly between 1251.6 and 1255.6 is labelled Mg, any other Al.
    m_settings.FilterSourceLabel = std::fabs(primary - 1253.6) < 2.0 ? "Mg" : "Al";
    block.SetAnalysisSourceLabel(m_settings.FilterSourceLabel);
    block.SetSourceEnergy(primary);
    block.SetTechnique(kTechniqueXPS);
    block.SetBlockIdentifier(m_block_id);
    block.SetSampleIdentifier(m_sample_id);
    const std::size_t txt = m_block_id.find(".txt");
    // The species is the identifier up to its first ".txt", so "C1s.txt" gives "C1s". An
    // identifier that begins with ".txt" is kept whole, as the cut would leave nothing.
    block.SetSpeciesLabel(txt != std::string::npos && txt > 0 ? m_block_id.substr(0, txt) : m_block_id);
    block.SetTransitionLabel(" ");
    std::fill(transmission, transmission + m_num_points, 1.0);
    int got = 0;
    std::string_view data;
    bool unended = false;
    for (; got < m_num_points; ++got) {
        double e = 0.0, y = 0.0;
        if (!lines.Next(data))
            break;
        // The line is a view into m_text, so the pointer difference is its offset there, used for
        // the line number and the end-of-text checks.
        const std::size_t offset = static_cast<std::size_t>(data.data() - m_text.data());
        if (qx::ScanPair(data, 0, e, y) != 2) {
            // Only the end of the text cuts the table short: a part line or
            // blank lines there.
            if (OnlyBlanksFrom(offset + data.size()))
                break;
            m_error_text = "line " + std::to_string(LineNumberAt(offset)) + " of the table is not two numbers";
            // The VAMAS file has been built by now, so a bad row has to drop it as well as return
            // the code.
            return DropVamas(kNotConverted);
        }
        // Fills from the back: of 5 points, the first row goes to index 4. If rows are missing, it
        // is the lowest indexes that get no value.
        cps[m_num_points - 1 - got] = y;
        // Overwritten on each row, so after the loop it speaks for the last row stored.
        unended = InUnendedLastLine(offset);
    }
    // This assigns the warning text, so it has to run before the AddWarning calls below or it
    // would wipe out their notes.
    if (got < m_num_points)
        m_warning_text = "the file ends inside the table, after " + std::to_string(got) + " of its " +
                         std::to_string(m_num_points) + " points; the rest are 0";
    if (!held_note.empty())
        AddWarning(held_note);
    if (unended)
        AddWarning(UnendedLastLineWarning());
    return WriteMemberFile(path);
}
