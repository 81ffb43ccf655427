// CInputFilter: the x-y paired data converter and its header keywords.
#include "convert/InputFilter.h"

#include "convert/ConvertPaths.h"
#include "convert/TextLines.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <vector>

using qx::Has;

namespace {

// Appends CR LF and the trimmed line without its first two characters.
void AppendCommentTail(std::string& comment, const std::string& trimmed)
{
    // The separator goes in front of the tail, so a comment that starts out empty becomes
    // "\r\nI0_cts: 5" for the line "# I0_cts: 5", and AddCommentPieces then gives it an empty
    // first line.
    comment += "\r\n";
    // A line of two characters or fewer has no tail and adds only the separator.
    if (trimmed.size() > 2)
        comment += trimmed.substr(2);
}

// Adds `text` to the block comment: one line per CR LF-separated piece,
// empty pieces kept, a non-empty tail as the last line, at most 100 pieces.
void AddCommentPieces(CVamasBlock& block, const std::string& text)
{
    // `start` is the first character not yet handed to the block. With empty text, or text that
    // ends in CR LF, it equals the size when the search fails, so no empty tail line is added.
    std::size_t start = 0;
    for (int pieces = 0; pieces < 100; ++pieces) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size())
                block.AddCommentLine(text.substr(start));
            return;
        }
        block.AddCommentLine(text.substr(start, end - start));
        start = end + 2;
    }
}

// Takes any char value, negative ones included, and does not depend on the locale.
bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number as a table with decimal commas writes it: a sign, digits, at
// most one comma with digits after it, an exponent ("-0,75", "41110,0001736",
// "12"). `comma` says whether it has a comma; `thousands` whether that comma
// could as well separate thousands ("1,200").
bool IsCommaNumber(std::string_view t, bool& comma, bool& thousands)
{
    // One left-to-right scan in which `i` moves past each accepted part. The token counts as a
    // number only if the scan ends exactly at its end, so "1.5", "1,2,3" and "12eV" are all
    // refused.
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    const std::size_t int_start = i;
    while (i < t.size() && IsDecimalDigit(t[i]))
        ++i;
    const std::size_t int_digits = i - int_start;
    if (int_digits == 0)
        return false;
    // The flags are written only once integer digits are found, and a later failure can leave them
    // set, so a caller may use them only when the result is true.
    comma = thousands = false;
    if (i < t.size() && t[i] == ',') {
        const std::size_t frac_start = ++i;
        while (i < t.size() && IsDecimalDigit(t[i]))
            ++i;
        // A comma needs a digit on both sides: ",5" fails for want of integer digits, and "100,"
        // fails here. That keeps pairs written "100, 200" from passing as decimal-comma numbers.
        if (i == frac_start)
            return false;
        comma = true;
        // Thousands grouping needs exactly three digits after the comma and one to three before
        // it, not starting with 0. So "1,200" is ambiguous, while "0,290", "1,20" and "41110,000"
        // can only be decimals.
        thousands = i - frac_start == 3 && int_digits <= 3 && t[int_start] != '0';
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        const std::size_t exp_start = i;
        while (i < t.size() && IsDecimalDigit(t[i]))
            ++i;
        if (i == exp_start)
            return false;
    }
    return i == t.size();
}

// A row of at least two blank-separated numbers that may carry decimal
// commas; `commas` counts those with a comma, `thousands` those whose comma
// could as well separate thousands.
bool IsCommaNumberRow(std::string_view line, int& commas, int& thousands)
{
    // The counts grow token by token and the first token that is no number ends the scan, so on a
    // false result they may be partial and must not be added up. Carriage returns count as blanks,
    // which lets lines ending in CR LF pass.
    int tokens = 0;
    commas = thousands = 0;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        // A single token is not enough: "100,200" on its own may be a comma-joined pair, so it is
        // not taken as a decimal-comma row.
        if (i == line.size())
            return tokens >= 2;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        bool comma = false, maybe_thousands = false;
        if (!IsCommaNumber(line.substr(start, i - start), comma, maybe_thousands))
            return false;
        ++tokens;
        commas += comma ? 1 : 0;
        thousands += maybe_thousands ? 1 : 0;
    }
}

}  // namespace

// Goes through the whole text once to classify its lines and changes nothing until every check has
// passed. If no row has a decimal comma it returns kConverted with text and mode untouched;
// otherwise it rewrites the commas in place and switches the caller to blank-separated reading, or
// refuses with a message.
int CInputFilter::ReadDecimalCommas(int& separatorMode)
{
    // Rows of blank-separated numbers written with decimal commas
    // ("41110,0001736 0,29 -0,75") read as pairs joined by a comma would
    // give the digits after each comma as values.
    qx::CTextLines lines(m_text, m_line_end, kMaxLine);
    std::string_view line;
    std::vector<std::size_t> rows;
    std::size_t first_comma_row = std::string::npos, other = std::string::npos;
    int commas = 0, thousands = 0;
    while (lines.Next(line)) {
        // Next hands out views into m_text, so the pointer difference is the line's offset.
        // Offsets stay valid through the rewriting below because each comma is replaced by one
        // character.
        const std::size_t at = static_cast<std::size_t>(line.data() - m_text.data());
        int row_commas = 0, row_thousands = 0;
        if (IsCommaNumberRow(line, row_commas, row_thousands)) {
            rows.push_back(at);
            if (row_commas > 0 && first_comma_row == std::string::npos)
                first_comma_row = at;
            commas += row_commas;
            thousands += row_thousands;
        } else if (qx::BeginsAsNumber(line) && other == std::string::npos) {
            // The first line that begins as a number but is no such row, for example "1.5 2.5". It
            // matters only if a comma row exists too, because the two notations cannot both be
            // right for one table.
            other = at;
        }
    }
    // Without this exit an ordinary file, which has no commas to count, would meet the 0 == 0
    // comparison below and be refused.
    if (first_comma_row == std::string::npos)
        return kConverted;
    // Quotes at most 60 characters and stops at the first CR or LF, so the message stays on one
    // line.
    const auto quoted = [this](std::size_t at) {
        const std::size_t end = m_text.find_first_of("\r\n", at);
        return "\"" + m_text.substr(at, std::min<std::size_t>(end == std::string::npos ? m_text.size() : end, at + 60) - at) +
               "\"";
    };
    const std::string comma_row =
        "line " + std::to_string(LineNumberAt(first_comma_row)) + " (" + quoted(first_comma_row) + ")";
    if (other != std::string::npos) {
        m_error_text = comma_row + " holds numbers written with decimal commas, but line " +
                       std::to_string(LineNumberAt(other)) + " (" + quoted(other) +
                       ") does not: it cannot be read as columns of numbers";
        return kNotConverted;
    }
    // Refused only when every comma is ambiguous. "1,200 3,450" gives 2 of 2 and is refused; one
    // further "0,29" in the table makes it 2 of 3, which settles all the commas as decimal.
    if (thousands == commas) {
        m_error_text = comma_row + " holds numbers whose commas may be decimal commas or separate thousands: it "
                                   "cannot be read as columns of numbers";
        return kNotConverted;
    }
    for (const std::size_t at : rows)
        for (std::size_t i = at; i < m_text.size() && m_text[i] != m_line_end; ++i)
            if (m_text[i] == ',')
                m_text[i] = '.';
    // Any mode other than 7 makes ConvertPairedData read with separator 0, so a caller that asked
    // for comma-joined pairs is redirected here as well.
    separatorMode = 6;
    return kConverted;
}

// Tests one header line against the known keywords, first match wins, and stores the value in a
// member or setting. The comparison is case-sensitive: "# transition" sets the transition, "#
// Transition" the block identifier. The result is 1 whether or not a keyword matched, and a
// keyword that comes again overwrites the earlier value.
int CInputFilter::ParseHeaderKeyword(const std::string& line)
{
    std::string text = qx::Trim(line);
    std::replace(text.begin(), text.end(), '\t', ' ');
    const char* raw = line.c_str();
    // Searching backwards from position 0 can match only at position 0, so this is a prefix test.
    auto starts = [&](const char* keyword) { return text.rfind(keyword, 0) == 0; };
    // Call this only after starts() has accepted the same keyword: substr throws if the text is
    // shorter than the keyword.
    auto rest = [&](const char* keyword) { return qx::TrimLeft(std::string_view(text).substr(std::strlen(keyword))); };
    // Stores only a value that reads, so a keyword with an unreadable number leaves the default or
    // earlier value in place.
    auto read = [&](const char* format, double& target) {
        double v = 0.0;
        if (qx::Scan(raw, format, &v) == 1)
            target = v;
    };
    CInputFilterSettings& s = m_settings;
    if (starts("#blockid"))
        m_block_id = rest("#blockid");
    else if (starts("# blockid"))
        m_block_id = rest("# blockid");
    else if (starts("#sampleid"))
        m_sample_id = rest("#sampleid");
    else if (starts("# sampleid"))
        m_sample_id = rest("# sampleid");
    else if (starts("#element"))
        m_species = rest("#element");
    else if (starts("# element_detector:")) {
        // This branch has to stay ahead of "# element", which is a prefix of it and would
        // otherwise take the line and store "_detector:" as part of the species.
        AppendCommentTail(m_comment, text);
        m_species = rest("# element_detector:");
    } else if (starts("# element"))
        m_species = rest("# element");
    else if (starts("#transition"))
        m_transition = rest("#transition");
    else if (starts("# transition"))
        m_transition = rest("# transition");
    else if (starts("# I0_cts:")) {
        AppendCommentTail(m_comment, text);
        read("# I0_cts: %lg ", m_transmission);
    } else if (starts("#comment"))
        m_comment = rest("#comment");
    else if (starts("# comment"))
        m_comment = rest("# comment");
    else if (starts("# scan:")) {
        // Replaces the comment gathered so far, unlike the branches that append to it, so tails
        // from earlier lines are lost and later ones follow this text.
        m_comment = text.substr(2);
        m_sample_id = m_comment;
    } else if (starts("#experimental variable"))
        read("#experimental variable %lg ", m_exp_variable);
    else if (starts("# experimental variable"))
        read("# experimental variable %lg ", m_exp_variable);
    else if (starts("# Transition"))
        m_block_id = rest("# Transition");
    else if (starts("# Excitation Energy in eV"))
        read("# Excitation Energy in eV %lg ", s.FilterExcitationEnergy);
    else if (starts("# E_eV:")) {
        // The one number serves both as excitation energy and as the block's experimental
        // variable. The line joins the comment even if its number does not read.
        double v = 0.0;
        if (qx::Scan(raw, "# E_eV: %lg ", &v) == 1) {
            s.FilterExcitationEnergy = v;
            m_exp_variable = v;
        }
        AppendCommentTail(m_comment, text);
    } else if (starts("# E_XRF_eV")) {
        s.FilterIncreasingScale = 1;
        m_abscissa_label = "Channel";
        s.FilterTechniqueState = kSynchrotron;
    } else if (starts("# Excitation Source"))
        s.FilterSourceLabel = rest("# Excitation Source");
    else if (starts("# Energy Mode")) {
        // Any value but exactly "KE" selects the falling scale, which makes ConvertPairedData turn
        // the abscissas into kinetic energies by subtracting them from the excitation energy.
        if (qx::Trim(rest("# Energy Mode")) == "KE") {
            s.FilterIncreasingScale = 1;
            m_abscissa_label = "Kinetic Energy";
        } else {
            s.FilterIncreasingScale = 0;
        }
    } else if (starts("# Dwell Time per Sweep in s"))
        read("# Dwell Time per Sweep in s %lg ", m_collection_time);
    else if (starts("# Number Of Sweeps")) {
        double v = 0.0;
        // Limited before the cast because converting a double beyond the range of int is
        // undefined.
        if (qx::Scan(raw, "# Number Of Sweeps %lg ", &v) == 1)
            m_num_scans = static_cast<int>(std::clamp(v, -2e9, 2e9));
    } else if (starts("# Pass Energy in eV/Retard Ratio"))
        read("# Pass Energy in eV/Retard Ratio %lg ", m_pass_energy);
    else if (starts("# Pass Energy in eV/Retardation Ratio"))
        read("# Pass Energy in eV/Retardation Ratio %lg ", m_pass_energy);
    return 1;
}

// Reads the text several times: once to settle commas, once through the header, once to count the
// data lines, and again to store the ordinates once the block has arrays of the right size. Header
// values must all be in before the block is filled, since source, labels and scale direction
// depend on them.
int CInputFilter::ConvertPairedData(std::string& path, int separatorMode, int variant)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    // Mode 25 means semicolons between columns and commas as decimal marks: "1,5;2,5" becomes "1.5
    // 2.5". The whole text is rewritten, header lines included, and the ambiguity checks of
    // ReadDecimalCommas are not applied.
    if (separatorMode == 25) {
        for (char& c : m_text) {
            if (c == ';')
                c = ' ';
            else if (c == ',')
                c = '.';
        }
        separatorMode = 6;
    } else if (const int commas = ReadDecimalCommas(separatorMode); commas != kConverted) {
        return commas;
    }
    // Must follow the block above, which may have changed the mode to 6.
    const char separator = separatorMode == 7 ? ',' : 0;

    // Defaults for what the header may leave out. They have to be set before the header pass,
    // which overwrites them. The pass energy 1e37 stands for "not given" and is tested before it
    // goes to the block.
    m_exp_variable = 0.0;
    m_species = "Survey";
    m_transition = " ";
    m_collection_time = 1.0;
    m_num_scans = 1;
    m_pass_energy = 1e37;
    m_block_id = qx::FileNamePart(path);
    if (m_block_id.empty())
        m_block_id = path;
    m_sample_id = m_block_id;

    // Header pass: every line before the first data line is a header line.
    qx::CTextLines lines(m_text, m_line_end, kMaxLine);
    std::string_view line;
    double x0 = 0.0, y0 = 0.0;
    std::size_t data_start = 0;
    for (;;) {
        // Taken before the line is read, so that at the end of the loop it marks the start of the
        // first data line and the ordinate pass can go back to it.
        data_start = lines.Position();
        if (!lines.Next(line)) {
            m_error_text = separator != 0 ? "no line of it reads as two numbers joined by a comma"
                                          : "no line of it reads as two numbers";
            return kNotConverted;
        }
        if (qx::ScanPair(line, separator, x0, y0) == 2)
            break;
        // Tested after the pair, so an overlong line whose first two numbers read still starts the
        // data; only an overlong header line is refused.
        if (lines.LastWasLong()) {
            m_error_text = "line " + std::to_string(LineNumberAt(data_start)) + " is longer than " +
                           std::to_string(kMaxLine) + " characters, too long for a header line";
            return kNotConverted;
        }
        ParseHeaderKeyword(std::string(line));
    }

    // Counting: the data lines run while an abscissa reads.
    long long points = 1;
    // The count starts at 1 because the header pass has already consumed the first data line. The
    // first line without a leading number, or the end of the text, ends the data. Only abscissas
    // are tested here; a missing ordinate is reported when the values are stored.
    double x1 = x0;
    for (;;) {
        std::size_t pos = 0;
        double x = 0.0;
        if (!lines.Next(line) || !qx::ScanNumber(line, pos, x))
            break;
        if (points == 1)
            x1 = x;
        ++points;
    }
    // Kept as long long until this check, so that the cast to int below cannot overflow.
    if (points > 100000000) {
        m_error_text = "it holds " + std::to_string(points) + " data lines, more than the 100000000 a block takes";
        return kBadValue;
    }
    m_num_points = static_cast<int>(points);
    m_abscissa_start = x0;
    // The step comes from the first two lines alone and later abscissas are not compared with it:
    // 10, 9.5, ... gives -0.5. A single point has no spacing, so it keeps a step set earlier, or
    // takes 1 if that is 0.
    if (points > 1)
        m_abscissa_step = x1 - x0;
    else if (m_abscissa_step == 0.0)
        m_abscissa_step = 1.0;

    m_vamas_file = std::make_unique<CVamasFile>();
    CVamasFile& file = *m_vamas_file;
    file.GetExperiment().SetExperimentalVariable("Data Set", kUnitsDimensionless);
    if (!file.SetNumberOfBlocks(1) || file.GetBlock(0) == nullptr)
        return NoVamasBlocks(1);
    CVamasBlock& block = *file.GetBlock(0);
    if (m_ordinate_label.empty())
        m_ordinate_label = "Intensity";
    block.SetExperimentalVariableValue(m_exp_variable);
    std::vector<double*> arrays;
    if (!SetUpVariables(block, {m_ordinate_label, "Transmission"}, m_num_points, arrays))
        return NoVamasBlocks(1);
    // The arrays come in the order of the labels passed to SetUpVariables.
    double* values = arrays[0];
    double* transmission = arrays[1];
    std::fill(transmission, transmission + m_num_points, m_transmission);

    // Abscissa: binding energies become kinetic energies on a rising scale.
    const CInputFilterSettings& s = m_settings;
    const double excitation = s.FilterExcitationEnergy;
    bool reversed = false;
    double start = m_abscissa_start;
    double step = m_abscissa_step;
    // With excitation 1000 and abscissas 100, 101, 102 the start is 1000 - 102 = 898 and the step
    // 1. The ordinate read at 100 must then go to index 2, which is 900, hence the reversal.
    // Abscissas falling from 102 to 100 already give rising kinetic energies, so only the sign of
    // the step changes.
    if (s.FilterIncreasingScale == 0) {
        if (step < 0.0) {
            step = -step;
            start = excitation - m_abscissa_start;
        } else {
            start = excitation - (m_abscissa_start + static_cast<double>(m_num_points - 1) * step);
            reversed = true;
        }
    }
    // The block gets the converted scale, while m_abscissa_start and m_abscissa_step keep the one
    // read from the file.
    block.SetAbscissaStart(start);
    block.SetAbscissaIncrement(step);
    block.SetAbscissaLabel(m_abscissa_label.empty() ? std::string("Kinetic Energy") : m_abscissa_label);
    block.SetAbscissaUnits(kUnitsDimensionless);
    block.SetSignalCollectionTime(m_collection_time);
    block.SetNumberOfScans(m_num_scans);
    if (m_pass_energy != 1e37)
        block.SetAnalyserPassEnergy(m_pass_energy);

    // Overrides the label and units set above, so the switch has to come after them. It also
    // updates m_abscissa_label, which the ISS case, setting the block directly, does not.
    auto axis = [&](const char* label, e_units units) {
        block.SetAbscissaLabel(label);
        block.SetAbscissaUnits(units);
        m_abscissa_label = label;
    };
    switch (s.FilterTechniqueState) {
    case kFTIR:
        block.SetAnalysisSourceLabel("FTIR");
        block.SetSourceEnergy(0.0);
        block.SetTechnique(kTechniqueXPS);
        axis("Wave Number 1/CM", kUnitsDimensionless);
        break;
    case kRaman:
        block.SetAnalysisSourceLabel("Raman");
        block.SetSourceEnergy(0.0);
        block.SetTechnique(kTechniqueXPS);
        axis("Raman Shift 1/CM", kUnitsDimensionless);
        break;
    case kAuger:
        block.SetAnalysisSourceLabel("Electron Gun");
        block.SetSourceEnergy(excitation);
        block.SetTechnique(kTechniqueAESDir);
        break;
    case kISS:
        block.SetAnalysisSourceLabel("Ion Gun");
        // Ion scattering takes its source energy from m_ion_energy, not from the excitation energy
        // the other cases use.
        block.SetSourceEnergy(m_ion_energy);
        block.SetTechnique(6);
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
        block.SetSourceAzimuth(0.0);
        block.SetSourcePolarAngle(m_source_polar_angle);
        block.SetAnalyserTakeOffAzimuth(0.0);
        block.SetAnalyserTakeOffPolarAngle(0.0);
        block.SetSputteringIonAtomCount(1);
        block.SetSputteringIonAtomicNumber(static_cast<int>(std::clamp(m_ion_atomic_number, 0.0, 200.0)));
        // Added inside the switch, these lines come before the pieces of m_comment in the block.
        if (!m_comment_date.empty())
            block.AddCommentLine(m_comment_date);
        if (!m_comment_file.empty())
            block.AddCommentLine(m_comment_file);
        break;
    case kRGA:
        block.SetAnalysisSourceLabel("RGA");
        block.SetSourceEnergy(0.0);
        block.SetTechnique(kTechniqueSIMS);
        axis("Mass", kUnitsU);
        break;
    case kXRD:
        block.SetAnalysisSourceLabel(s.FilterSourceLabel);
        block.SetSourceEnergy(excitation);
        block.SetTechnique(kTechniqueAESDir);
        axis("Theta", kUnitsDimensionless);
        break;
    case kUVVis:
        block.SetAnalysisSourceLabel("UV_VIS");
        block.SetSourceEnergy(0.0);
        block.SetTechnique(kTechniqueAESDir);
        axis("nm", kUnitsDimensionless);
        break;
    case kSynchrotron:
        block.SetAnalysisSourceLabel("Sync");
        block.SetSourceEnergy(excitation);
        block.SetTechnique(kTechniqueAESDir);
        break;
    default:
        block.SetAnalysisSourceLabel(s.FilterSourceLabel);
        block.SetSourceEnergy(excitation);
        block.SetTechnique(kTechniqueXPS);
        break;
    }
    block.SetBlockIdentifier(m_block_id);
    block.SetSampleIdentifier(m_sample_id);
    block.SetSpeciesLabel(m_species);
    block.SetTransitionLabel(m_transition);
    AddCommentPieces(block, m_comment);

    // Ordinates, from the first data line on.
    lines.Seek(data_start);
    for (int i = 0; i < m_num_points; ++i) {
        std::size_t pos = 0;
        double x = 0.0, y = 0.0;
        const std::size_t at = lines.Position();
        const std::string where = "line " + std::to_string(LineNumberAt(at)) + ", data line " + std::to_string(i + 1);
        // Reads the same lines as the counting pass, starting again from data_start. On a failure
        // the partly filled VAMAS file goes through DropVamas.
        if (!lines.Next(line) || !qx::ScanNumber(line, pos, x)) {
            m_error_text = where + ", has no abscissa that reads";
            return DropVamas(kNotConverted);
        }
        // Counting looked only at abscissas, so a later line can still lack its comma even though
        // the first data line had one.
        if (separator != 0 && !qx::SkipChar(line, pos, separator)) {
            m_error_text = where + ", has no comma right after its abscissa";
            return DropVamas(kNotConverted);
        }
        if (!qx::ScanNumber(line, pos, y)) {
            m_error_text = where + ", has no ordinate that reads";
            return DropVamas(kNotConverted);
        }
        values[reversed ? m_num_points - 1 - i : i] = y;
    }
    // `line` still holds the last data line here. The check must stay ahead of the variant 11
    // pass, which reuses the variable.
    if (InUnendedLastLine(static_cast<std::size_t>(line.data() - m_text.data())))
        m_warning_text = UnendedLastLineWarning();

    // Variant 11 goes back to the top of the text and handles the lines after the "1: e energy
    // [eV]" marker. If there is no marker, the first loop uses up the text and the second finds
    // nothing to read.
    if (variant == 11) {
        lines.Seek(0);
        while (lines.Next(line) && !Has(line, "1: e energy [eV]")) {
        }
        while (lines.Next(line)) {
            const std::string text(line);
            if (Has(line, "measuring time")) {
                double t = 0.0, e1 = 0.0, e2 = 0.0;
                if (qx::Scan(text.c_str(), "measuring time %lg s / E = %lg - %lg eV", &t, &e1, &e2) < 3) {
                    m_error_text = "line " + std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                                   " does not read as \"measuring time <s> s / E = <eV> - <eV> eV\"";
                    return kNotConverted;
                }
                // The measuring time covers the whole scan: 100 s over 50 points gives 2 s each. A
                // range of 0 to 98 eV has 49 intervals and gives a step of 2, replacing the one
                // taken from the data lines. The condition keeps the divisor from being zero.
                if (m_num_points > 1) {
                    block.SetSignalCollectionTime(t / m_num_points);
                    block.SetNumberOfScans(1);
                    m_abscissa_step = (e2 - e1) / (m_num_points - 1);
                    block.SetAbscissaIncrement(m_abscissa_step);
                }
            } else if (Has(line, "beam energy") && m_settings.FilterTechniqueState == kAuger) {
                double v = 0.0;
                if (qx::Scan(text.c_str(), "beam energy    %lg kV", &v) < 1) {
                    m_error_text = "line " + std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                                   " does not read as \"beam energy <kV> kV\"";
                    return kNotConverted;
                }
                // The line gives kilovolts and the settings hold electronvolts: 5 becomes 5000.
                // For a technique other than Auger the line is kept as a comment instead.
                m_settings.FilterExcitationEnergy = v * 1000.0;
                block.SetSourceEnergy(v * 1000.0);
            } else {
                // Takes whatever else follows the marker, blank lines and rows of numbers
                // included.
                block.AddCommentLine(qx::Trim(line));
            }
        }
        // Runs after the loop because a measuring time line may have changed the increment. Points
        // whose abscissa is practically zero keep their value, as dividing would give infinity or
        // a meaningless size.
        if (m_divide_by_abscissa) {
            const double a0 = block.GetAbscissaStart();
            const double da = block.GetAbscissaIncrement();
            for (int i = 0; i < m_num_points; ++i) {
                const double a = a0 + i * da;
                if (std::fabs(a) > 1e-200)
                    values[i] /= a;
            }
        }
    }
    return WriteMemberFile(path);
}
