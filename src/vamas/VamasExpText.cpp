// The experiment header in VAMAS text and the program's own
// lines in the experiment comment.
#include "vamas/VamasExp.h"

#include "platform/StringUtil.h"
#include "settings/Settings.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Converts the experiment header to and from VAMAS text in three consecutive parts: identifiers
// with the comment, modes with the variables, and the inclusion list. The parts share one stream,
// so readers and writers have to run in that order. The comment doubles as storage: reading it
// passes report pairs, row labels, descriptions and the source-analyser angle to the file object,
// while most of those lines also stay in the comment list. The angle and description accessors
// then search that list directly. Illegal modes, list indices and unit names are reported by
// throwing CVamasException.
const double kDegreesToRadians = std::atan(1.0) / 45.0;

using qx::Contains;

// The text after the first colon of the line.
std::string AfterFirstColon(const std::string& line)
{
    // Only the first colon splits, so "FileDesc: a:b" yields " a:b". The leading blank is left for
    // the callers to trim.
    const std::size_t at = line.find(':');
    return at == std::string::npos ? std::string() : line.substr(at + 1);
}

// Looks for the line inside each name, not the name inside the line, so a shortened name matches
// too. The first hit wins, which makes the table order matter where one name contains another; an
// empty line matches entry 0.
int MatchMode(const std::string& line, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i) {
        if (std::string_view(names[i]).find(line) != std::string_view::npos)
            return i;
    }
    return -1;
}

}  // namespace

// --- The experiment part of the file ------------------------------------------

int CVamasExp::ReadIdentifiersAndComment(CVamasTextReader& in, CVamasFile* file)
{
    // Returns before anything is read, so the stream does not move.
    if (file == nullptr)
        return 0;
    m_institution_identifier = in.ReadTrimmedLine();
    m_instrument_model_identifier = in.ReadTrimmedLine();
    m_operator_identifier = in.ReadTrimmedLine();
    m_experiment_identifier = in.ReadTrimmedLine();
    // The labels are rebuilt from the QuorRowLabel lines below; without this, reading again would
    // add to the old ones.
    file->SetNumberOfRowLabels(0);
    int remaining = in.ReadInt();
    m_number_of_comment_lines = remaining;
    m_comment_lines.clear();

    bool angle_known = false;
    if (remaining > 0) {
        // The first line is read ahead because it decides whether the program's own header is
        // present. The loop below reuses it for i == 0.
        std::string line = in.ReadLine();
        if (IsQuorInfoLine(line)) {
            const std::size_t at = line.find("QuorXPS Version");
            if (at == std::string::npos) {
                m_annotation_font_flag = 1;
            } else {
                int major = 0, minor = 0, patch = 0, dev_major = 0, dev_minor = 0;
                char letter = 0;
                // The suffix part matches only "dev" versions. "2.3.27PR7.6" stops after three
                // numbers, so n is 3.
                const int n = qx::Scan(line.c_str() + at, "QuorXPS Version %d.%d.%ddev%d.%d%c", &major, &minor, &patch,
                                       &dev_major, &dev_minor, &letter);
                if (n >= 3) {
                    // Versions compare number by number: 2.3.17 sets the flag, 2.3.18 and 2.3.27
                    // clear it. With fewer than three numbers the flag keeps its earlier value.
                    m_annotation_font_flag = std::tie(major, minor, patch) < std::make_tuple(2, 3, 18) ? 1 : 0;
                    // A dev version that passed the test above is judged again by its suffix:
                    // 2.3.18dev1.1a sets the flag, 2.3.18dev1.1p does not. Without the letter n is
                    // 5 and this test is skipped.
                    if (n == 6 && m_annotation_font_flag == 0)
                        m_annotation_font_flag =
                            std::make_tuple(dev_major, dev_minor, letter) < std::make_tuple(1, 1, 'p') ? 1 : 0;
                }
            }
            const CSettings* settings = GetSettings();
            // This setting overrides whatever the version gave, so it has to come after it.
            if (settings != nullptr && settings->m_english_units)
                m_annotation_font_flag = 1;
            // The result includes the marker and the count line. Of 10 comment lines with three
            // pairs, 8 are consumed and 2 remain. The next line is read only if one is left;
            // otherwise the read would run into the modes that follow the comment.
            const int consumed = ReadQuorInfoPairs(in, file);
            if (consumed < remaining)
                line = in.ReadLine();
            remaining -= consumed;
        }
        // The description is collected afresh from the lines below, each piece preceded by a tab,
        // including the first.
        file->SetFileDescription(std::string());
        // The keys are tested in sequence and the first one found anywhere in the line decides.
        // Lines stay in the comment unless `keep` is cleared.
        for (int i = 0; i < remaining; ++i) {
            if (i > 0)
                line = in.ReadLine();
            const std::string& l = line;
            bool keep = true;
            if (Contains(l, "FileDesc:")) {
                const std::string text = qx::Trim(AfterFirstColon(l));
                if (!text.empty())
                    file->SetFileDescription(file->GetFileDescription() + "\t" + text);
            } else if (Contains(l, "NoSpatialArea:")) {
                const std::string text = qx::Trim(AfterFirstColon(l));
                if (!text.empty()) {
                    int count = 0;
                    // Text that is not a number sets the number of areas to 0.
                    if (qx::Scan(text.c_str(), " %d ", &count) != 1)
                        count = 0;
                    file->SetNumberOfSpatialAreas(count);
                }
            } else if (Contains(l, "SpatialAreaDesc:")) {
                // "SpatialAreaDesc: 2 Left edge" stores "Left edge" at index 1, since areas are
                // numbered from 1 in the text. The file description receives "2 Left edge", number
                // included.
                const std::string r = qx::TrimLeft(AfterFirstColon(l));
                const std::size_t blank = r.find(' ');
                const std::string text = blank == std::string::npos ? std::string() : qx::Trim(r.substr(blank + 1));
                if (!text.empty()) {
                    int k = 0;
                    if (qx::Scan(r.c_str(), " %d ", &k) == 1)
                        file->SetSpatialAreaDescription(k - 1, text);
                    file->SetFileDescription(file->GetFileDescription() + "\t" + r);
                }
            } else if (Contains(l, "SpatialAreaDef:")) {
                // Takes only the word after the number: "SpatialAreaDef: 1 Ellipse 300 200" gives
                // "Ellipse" for index 0. The word must be followed by a blank, or the definition
                // stays empty and nothing is stored.
                const std::string r = qx::TrimLeft(AfterFirstColon(l));
                std::string definition;
                const std::size_t blank = r.find(' ');
                if (blank != std::string::npos) {
                    const std::string rest = qx::TrimLeft(r.substr(blank + 1));
                    const std::size_t next = rest.find(' ');
                    if (next != std::string::npos)
                        definition = qx::Trim(rest.substr(0, next));
                }
                if (!definition.empty()) {
                    int k = 0;
                    if (qx::Scan(r.c_str(), " %d ", &k) == 1)
                        file->SetSpatialAreaDefinition(k - 1, definition);
                    file->SetFileDescription(file->GetFileDescription() + "\t" + definition);
                }
            } else if (Contains(l, "PlatenDesc:") || Contains(l, "AcqFilename:")) {
                const std::string text = qx::Trim(AfterFirstColon(l));
                if (!text.empty())
                    file->SetFileDescription(file->GetFileDescription() + "\t" + text);
            } else if (Contains(l, "QuorRowLabel:")) {
                const std::string text = qx::Trim(AfterFirstColon(l));
                if (!text.empty()) {
                    file->AddRowLabel(text);
                    // Row labels live in the file object, and WriteIdentifiersAndComment writes
                    // them out from there. Keeping the line here as well would double them with
                    // each save.
                    keep = false;
                }
            } else if (Contains(l, "SourceAnalyserAngle: Not Specified")) {
                // Must precede the general angle test, whose key this text also contains. It
                // counts as known so that the question below is not put again.
                angle_known = true;
            } else if (Contains(l, "SourceAnalyserAngle:")) {
                double a = 0.0;
                if (qx::Scan(l.c_str(), "SourceAnalyserAngle: %lf d", &a) == 1) {
                    // The file object is given radians while the comment line stays in degrees;
                    // the factor is pi/180, so 54.7 becomes about 0.955.
                    file->SetSourceAnalyserAngle(a * kDegreesToRadians);
                    // An angle of zero counts as unknown and leads to the default-angle handling
                    // below.
                    angle_known = a != 0.0;
                }
            } else if (Contains(l, "SourceAnalyzerAngle:")) {
                double a = 0.0;
                if (qx::Scan(l.c_str(), "SourceAnalyzerAngle: %lf d", &a) == 1) {
                    file->SetSourceAnalyserAngle(a * kDegreesToRadians);
                    angle_known = a != 0.0;
                }
            } else if (Contains(l, "Created with:") && Contains(l, "MATRIX")) {
                m_matrix_flag = 1;
            }
            if (keep)
                m_comment_lines.push_back(l);
        }
    }
    // Has to come before the angle handling: SetSourceAnalyserAngle does nothing while the count
    // and the list differ, and row labels have been left out of the list.
    m_number_of_comment_lines = static_cast<int>(m_comment_lines.size());

    if (!angle_known) {
        bool pending = true;
        const CSettings* settings = GetSettings();
        // A default outside 0 to 180 degrees means no question is put, and the angle is recorded
        // as not specified.
        if (settings != nullptr && settings->m_default_source_analyser_angle >= 0.0 && settings->m_default_source_analyser_angle <= 180.0) {
            const double d = settings->m_default_source_analyser_angle;
            CDefaultAngleQuestion* question = file->GetAngleQuestion();
            const bool yes = question != nullptr && question->Answer(file->GetReporter(), d);
            if (yes) {
                file->SetSourceAnalyserAngle(d * kDegreesToRadians);
                // The file object got radians just above; the comment line gets degrees.
                SetSourceAnalyserAngle(d);
                pending = false;
            }
        }
        // This line makes a later read of the saved file treat the matter as settled.
        if (pending)
            AddCommentLine("SourceAnalyserAngle: Not Specified");
    }
    return m_number_of_comment_lines == static_cast<int>(m_comment_lines.size()) ? 1 : 0;
}

int CVamasExp::ReadModesAndVariables(CVamasTextReader& in)
{
    const std::string mode_line = in.ReadTrimmedLine();
    const int mode = MatchMode(mode_line, ExperimentModeNames, kNumberOfExperimentModes);
    // The check comes before the assignment, so an unknown mode leaves the stored one as it was.
    if (mode < 0)
        throw CVamasException(vamas_msg::kIllegalExperimentMode, 1);
    m_experiment_mode = mode;
    const std::string scan_line = in.ReadTrimmedLine();
    const int scan = MatchMode(scan_line, ScanModeNames, kNumberOfScanModes);
    if (scan < 0)
        throw CVamasException(vamas_msg::kIllegalScanMode, 1);
    m_scan_mode = scan;
    // Only these four modes carry a region count. For the others no line is read and the stored
    // count stays.
    if (mode == kModeMAP || mode == kModeMAPDP || mode == kModeNORM || mode == kModeSDP)
        m_number_of_spectral_regions = in.ReadInt();
    if (mode == kModeMAP || mode == kModeMAPDP) {
        m_number_of_analysis_positions = in.ReadInt();
        m_discrete_x = in.ReadInt();
        m_discrete_y = in.ReadInt();
    }
    const int count = in.ReadInt();
    m_experimental_variable_labels.clear();
    m_experimental_variable_units.clear();
    for (int i = 0; i < count; ++i) {
        m_experimental_variable_labels.push_back(in.ReadTrimmedLine());
        e_units units = kUnitsDimensionless;
        // Unknown units are taken as dimensionless, so they do not stop the file from loading.
        if (!ParseUnits(in.ReadLine(), units))
            units = kUnitsDimensionless;
        m_experimental_variable_units.push_back(units);
    }
    m_number_of_experimental_variables = static_cast<int>(m_experimental_variable_labels.size());
    return 1;
}

int CVamasExp::ReadInclusionList(CVamasTextReader& in)
{
    // The sign selects the kind of list. 3 means three included parameters, so all flags start at
    // 0 and three are set; -2 means two excluded ones, so all start at 1 and two are cleared; 0
    // leaves everything present.
    const long long c = in.ReadInt();
    m_exclusion_flag = c > 0 ? 0 : 1;
    // The wider type lets the smallest int be negated: -2147483648 becomes 2147483648 here and is
    // stored as 2147483647.
    const long long count = c > 0 ? c : -c;
    m_number_of_parameter_entries = static_cast<int>(std::min<long long>(count, 2147483647LL));
    m_parameter_entries.clear();
    for (long long i = 0; i < count; ++i)
        m_parameter_entries.push_back(in.ReadInt());
    m_block_parameter_flags.fill(m_exclusion_flag ? 1 : 0);
    for (int entry : m_parameter_entries) {
        // The entry is used directly as an index into the 41 flags, so the range has to be checked
        // first. Slot 0 is filled, but no entry can address it.
        if (entry < 1 || entry > 40)
            throw CVamasException(m_exclusion_flag ? vamas_msg::kIllegalExclusionIndex : vamas_msg::kIllegalInclusionIndex,
                                  1);
        m_block_parameter_flags[static_cast<std::size_t>(entry)] = m_exclusion_flag ? 0 : 1;
    }
    m_number_of_manual_items = in.ReadInt();
    m_manual_items.clear();
    for (int i = 0; i < m_number_of_manual_items; ++i)
        m_manual_items.push_back(in.ReadInt());
    m_future_upgrade_experiment_entries = in.ReadInt();
    m_future_upgrade_block_entries = in.ReadInt();
    // These lines belong to the header and must be consumed to leave the stream at the right
    // place. The block entries are only counted here.
    for (int i = 0; i < m_future_upgrade_experiment_entries; ++i)
        in.ReadLine();
    return 1;
}

int CVamasExp::WriteIdentifiersAndComment(CVamasTextWriter& out, const CVamasFile* file) const
{
    out.WriteLine(m_institution_identifier);
    out.WriteLine(m_instrument_model_identifier);
    out.WriteLine(m_operator_identifier);
    out.WriteLine(m_experiment_identifier);
    // The count can be set apart from the list, so the smaller of the two is used and a negative
    // one gives no lines.
    const int user_lines = std::max(0, std::min(m_number_of_comment_lines, static_cast<int>(m_comment_lines.size())));
    const int row_labels = file != nullptr ? file->GetNumberOfRowLabels() : 0;
    // The reader relies on this total to find the end of the comment, so it must equal the lines
    // written below. Three report pairs, five comment lines and two row labels give 8 + 5 + 2 =
    // 15.
    out.WriteInt(static_cast<long long>(CountQuorInfoLines(file)) + user_lines + row_labels);
    WriteQuorInfoHeader(out, file);
    for (int i = 0; i < user_lines; ++i)
        out.WriteLine(m_comment_lines[static_cast<std::size_t>(i)]);
    for (int i = 0; i < row_labels; ++i)
        out.WriteLine("QuorRowLabel:" + file->GetRowLabel(i));
    return 1;
}

int CVamasExp::WriteModesAndVariables(CVamasTextWriter& out, int override_flag, int override_count) const
{
    // The mode is used as an index into the name table, so it is checked before the lookup.
    if (m_experiment_mode < 0 || m_experiment_mode >= kNumberOfExperimentModes)
        throw CVamasException(vamas_msg::kIllegalExperimentMode, 1);
    out.WriteLine(ExperimentModeNames[m_experiment_mode]);
    if (m_scan_mode < 0 || m_scan_mode >= kNumberOfScanModes)
        throw CVamasException(vamas_msg::kIllegalScanMode, 1);
    out.WriteLine(ScanModeNames[m_scan_mode]);
    const int mode = m_experiment_mode;
    if (mode == kModeMAP || mode == kModeMAPDP || mode == kModeNORM || mode == kModeSDP)
        out.WriteInt(override_flag ? override_count : m_number_of_spectral_regions);
    if (mode == kModeMAP || mode == kModeMAPDP) {
        out.WriteInt(m_number_of_analysis_positions);
        out.WriteInt(m_discrete_x);
        out.WriteInt(m_discrete_y);
    }
    // The smallest of the three sizes keeps both lookups in the loop within their lists.
    const int count = std::max(0, std::min({m_number_of_experimental_variables,
                                            static_cast<int>(m_experimental_variable_labels.size()),
                                            static_cast<int>(m_experimental_variable_units.size())}));
    out.WriteInt(count);
    for (int i = 0; i < count; ++i) {
        out.WriteLine(m_experimental_variable_labels[static_cast<std::size_t>(i)]);
        const char* units = GetUnitName(m_experimental_variable_units[static_cast<std::size_t>(i)]);
        // By now the label and the lines before it have been written, so a caller catching this
        // has partial output.
        if (units == nullptr)
            throw CVamasException(vamas_msg::kIllegalExpVarUnits, 1);
        out.WriteLine(units);
    }
    return 1;
}

int CVamasExp::WriteInclusionList(CVamasTextWriter& out) const
{
    // The zeros stand for no excluded parameters, no manual items and no future entries for the
    // experiment or the blocks. Read back, this means that each block carries all 40 parameters,
    // so the blocks have to be written in full whatever list was loaded.
    for (int i = 0; i < 4; ++i)
        out.WriteLine("0");
    return 1;
}

// --- The program's own lines in the experiment comment --------------------------

int CVamasExp::CountQuorInfoLines(const CVamasFile* file)
{
    // Must follow the same rules as WriteQuorInfoHeader, since the comment total is built from it.
    // Lists of different length give 0 here and no lines there.
    if (file == nullptr || file->m_report_column_names.size() != file->m_report_formulas.size())
        return 0;
    // Two lines per pair plus the marker and the count line, so an empty report still takes two.
    return 2 * static_cast<int>(file->m_report_column_names.size()) + 2;
}

int CVamasExp::WriteQuorInfoHeader(CVamasTextWriter& out, const CVamasFile* file)
{
    if (file == nullptr)
        return 1;
    if (file->m_report_column_names.size() != file->m_report_formulas.size())
        return 0;
    // The version written here is what ReadIdentifiersAndComment later compares to set the
    // annotation-font flag.
    out.WriteLine(std::string(kQuorInfoMarker) + " " + kProgramVersion);
    out.WriteInt(static_cast<long long>(file->m_report_column_names.size()));
    for (std::size_t i = 0; i < file->m_report_column_names.size(); ++i) {
        out.WriteLine(file->m_report_column_names[i]);
        out.WriteLine(file->m_report_formulas[i]);
    }
    return 1;
}

bool CVamasExp::IsQuorInfoLine(const std::string& text)
{
    return text.find(kQuorInfoMarker) != std::string::npos;
}

// Expects the marker line to have been read by the caller, yet includes it in the returned number
// of lines.
int CVamasExp::ReadQuorInfoPairs(CVamasTextReader& in, CVamasFile* file)
{
    const int n = in.ReadInt();
    if (n < 0)
        return 2;  // mended: the marker and the count line were both read
    for (int i = 0; i < n; ++i) {
        std::string name = in.ReadLine();
        std::string formula = in.ReadLine();
        // Without a file the lines are still read, so the stream position is the same either way.
        if (file != nullptr)
            file->AddReportPair(name, formula);
    }
    // Limits the result instead of overflowing: 1073741822 pairs still give 2147483646, and
    // anything larger gives 2147483647.
    return n > (2147483647 - 2) / 2 ? 2147483647 : 2 * n + 2;
}

void CVamasExp::SetSourceAnalyserAngle(double degrees)
{
    if (m_number_of_comment_lines != static_cast<int>(m_comment_lines.size()))
        return;
    const std::string line = qx::Format("SourceAnalyserAngle: %lf d", degrees);
    for (std::string& comment : m_comment_lines) {
        // The first line with either spelling is replaced in place, including a "Not Specified"
        // one. The new line uses the "Analyser" spelling and six decimals, such as 54.700000.
        if (Contains(comment, "SourceAnalyzerAngle:") || Contains(comment, "SourceAnalyserAngle:")) {
            comment = line;
            return;
        }
    }
    AddCommentLine(line);
}

double CVamasExp::GetSourceAnalyserAngle() const
{
    // 1e37 is the result when no angle can be given, so callers must test for it before
    // calculating.
    if (m_number_of_comment_lines != static_cast<int>(m_comment_lines.size()))
        return 1e37;
    for (const std::string& line : m_comment_lines) {
        double a = 0.0;
        if (Contains(line, "SourceAnalyzerAngle:")) {
            // A line whose number cannot be scanned, such as "Not Specified", is passed over and
            // the search goes on.
            if (qx::Scan(line.c_str(), "SourceAnalyzerAngle: %lf d", &a) == 1)
                return a;
        } else if (Contains(line, "SourceAnalyserAngle:")) {
            if (qx::Scan(line.c_str(), "SourceAnalyserAngle: %lf d", &a) == 1)
                return a;
        }
    }
    return 1e37;
}

double CVamasExp::GetSigmaSourceAnalyserAngle() const
{
    // The order of the keys is tied to the indices used for pa, ta, ps and ts below.
    static const char* const kKeys[4] = {"Sigma-MetaInfo AnalyserAzimuth:", "Sigma-MetaInfo AnalyserPolar:",
                                         "Sigma-MetaInfo SourceAzimuth:", "Sigma-MetaInfo SourcePolar:"};
    double angle[4] = {0.0, 0.0, 0.0, 0.0};
    bool known[4] = {false, false, false, false};
    for (const std::string& line : m_comment_lines) {
        for (int k = 0; k < 4; ++k) {
            if (!Contains(line, kKeys[k]))
                continue;
            const std::string format = std::string(kKeys[k]) + " %lg ";
            double v = 0.0;
            if (qx::Scan(line.c_str(), format.c_str(), &v) == 1) {
                angle[k] = v * kDegreesToRadians;
                known[k] = true;
            }
        }
        // Tested after each line, so the result comes as soon as all four angles are known. Until
        // then a repeated key replaces the earlier value.
        if (known[0] && known[1] && known[2] && known[3]) {
            const double pa = angle[0], ta = angle[1], ps = angle[2], ts = angle[3];
            // The dot product of two unit vectors given by polar and azimuth angles, which is the
            // cosine of the angle between them. With both polar angles at 90 and azimuths 0 and 60
            // it is 0.5, so the result is 60 degrees.
            double c = std::sin(ts) * std::cos(ps) * std::sin(ta) * std::cos(pa) +
                       std::sin(ts) * std::sin(ps) * std::sin(ta) * std::sin(pa) + std::cos(ts) * std::cos(ta);
            // Rounding can push the sum slightly past 1, where acos would return NaN.
            c = std::max(-1.0, std::min(1.0, c));
            return std::acos(c) / kDegreesToRadians;
        }
    }
    return 1e37;
}

void CVamasExp::GetFileDescription(std::string& text) const
{
    // Cleared first, so the caller gets an empty text when the count is out of step or no line
    // matches.
    text.clear();
    if (m_number_of_comment_lines != static_cast<int>(m_comment_lines.size()))
        return;
    for (const std::string& line : m_comment_lines) {
        const std::size_t at = line.find("FileDesc:");
        if (at != std::string::npos) {
            // Skips the nine characters of "FileDesc:" and whatever stands before them. Only the
            // first such line is used.
            text = qx::Trim(std::string_view(line).substr(at + 9));
            return;
        }
    }
}

void CVamasExp::SetFileDescription(const std::string& text)
{
    if (m_number_of_comment_lines != static_cast<int>(m_comment_lines.size()))
        return;
    for (std::string& line : m_comment_lines) {
        if (Contains(line, "FileDesc:")) {
            // The whole line is replaced, so text in front of the key is lost. The description
            // held by the file object is not touched.
            line = "FileDesc: " + text;
            return;
        }
    }
    AddCommentLine("FileDesc: " + text);
}
