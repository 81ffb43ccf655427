/*
 * Parses a text dump of a data space and carries its contents into VAMAS blocks. ReadHeader
 * gathers keyword lines into a CAvantageDump until the space axes have been read; ReadSectionStart
 * then advances to a "$DATA=" line and ReadListLines takes the numbers after it.
 * ApplyBlockTemplate writes the gathered header to a block and can fill its last variable with
 * transmission values. PointScale reads that variable back to build factors per point, which
 * StoreSection multiplies into the data. The readers share the stream's position, so they must be
 * called in the order of the dump.
 */
#include "formats/avantage/AvantageDump.h"
#include "formats/avantage/VGAvantage.h"

#include "elements/ElementLib.h"
#include "formats/lab/LabStream.h"
#include "formats/lab/LabText.h"
#include "platform/StringUtil.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>

namespace avantage {

namespace {

// The text between the first and the last quote; false (field unchanged)
// when the first quote starts the line or there is none.
bool Quoted(const std::string& line, std::string& value)
{
    const std::size_t first = line.find('\'');
    if (first == std::string::npos || first == 0)
        return false;
    const std::size_t last = line.rfind('\'');
    // A single quote mark makes first and last equal; the field then becomes empty and the line
    // still counts as read.
    value = last > first ? line.substr(first + 1, last - first - 1) : std::string();
    return true;
}

// Takes everything after the first '=' as it stands, blanks included; an empty remainder is a
// valid value.
bool Raw(const std::string& line, std::string& value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    value = line.substr(eq + 1);
    return true;
}

// Reads the number after the first '='. The caller's value is assigned only after a successful
// parse, so a malformed line leaves the dump's earlier value in place.
bool Number(const std::string& line, double& value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    double v = 0.0;
    if (!qx::ParseDoublePrefix(std::string_view(line).substr(eq + 1), v))
        return false;
    value = v;
    return true;
}

// The integer counterpart of Number, with the same promise to leave the value alone on failure.
bool Integer(const std::string& line, int& value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    int v = 0;
    if (!qx::ParseIntPrefix(std::string_view(line).substr(eq + 1), v))
        return false;
    value = v;
    return true;
}

// The folder that holds the data space named on a ";Dump of DataSpace" line.
std::string ContainerName(const std::string& line)
{
    // Cuts off the last path element and returns the one before it: "C:\data\run1\Survey.VGD"
    // gives "run1". Both kinds of slash are accepted, and a line without one gives an empty name.
    const std::size_t last = line.find_last_of("\\/");
    if (last == std::string::npos || last == 0)
        return std::string();
    const std::string before = line.substr(0, last);
    const std::size_t inner = before.find_last_of("\\/");
    return inner == std::string::npos ? before : before.substr(inner + 1);
}

void ReadDataAxes(CLabStream& in, int count, CAvantageDump& dump)
{
    // One entry per declared axis exists from the start, so a line that cannot be read leaves a
    // default entry instead of shifting the others.
    dump.data_axes.assign(static_cast<std::size_t>(count), CAvantageDataAxis{});
    for (int i = 0; i < count; ++i) {
        const std::string& line = in.Next();
        int index = 0, first = 0, last = 0, space = 0;
        // The entry is placed by the index in the line, not by the order of lines, so the index
        // must be checked against the vector's size.
        if (qx::Scan(line.c_str(), " %d = %d , %d, %d ", &index, &first, &last, &space) != 4 || index < 0 ||
            index >= count)
            continue;
        // A negative number of space axes would mean nothing to the loop in ReadSpaceAxes, so it
        // is held at 0.
        dump.data_axes[static_cast<std::size_t>(index)] = {first, last, std::max(space, 0)};
        // Taken from the first line listed, whatever index it carries. Both ends are inclusive, so
        // 0 to 99 gives 100; the 64-bit type keeps the difference of two ints from overflowing.
        if (i == 0)
            dump.first_axis_length = static_cast<long long>(last) - first + 1;
    }
}

// Reads one line for each space axis the data axes declared, in that order, and passes the
// readable ones to on_axis. Data axes must therefore have been read first; without them no line is
// consumed.
void ReadSpaceAxes(CLabStream& in, CAvantageDump& dump, bool image,
                   const std::function<void(const CAvantageSpaceAxis&)>& on_axis)
{
    // The size goes with the %2047s in both formats below: 2047 characters and the terminating
    // zero.
    char name[2048];
    for (std::size_t d = 0; d < dump.data_axes.size(); ++d) {
        for (int i = 0; i < dump.data_axes[d].space_axes; ++i) {
            const std::string& line = in.Next();
            CAvantageSpaceAxis axis;
            axis.data_axis = static_cast<int>(d);
            name[0] = 0;
            const int fields = image ? qx::Scan(line.c_str(), " %d = %lg , %lg , %d , %2047s %c", &axis.index,
                                                &axis.start, &axis.step, &axis.count, name, &axis.trailing)
                                     : qx::Scan(line.c_str(), " %d = %lg , %lg , %d , %2047s ", &axis.index,
                                                &axis.start, &axis.step, &axis.count, name);
            // Image dumps need a further character after the name. A line with too few fields is
            // consumed but not reported.
            if (fields != (image ? 6 : 5))
                continue;
            axis.name = name;
            // The name field can take in the comma that follows it, so "ENERGY," has to be
            // stripped before the comparison below. All commas go, wherever they stand.
            axis.name.erase(std::remove(axis.name.begin(), axis.name.end(), ','), axis.name.end());
            // If several axes carry this name, the last one read sets the energy scale of the
            // dump.
            if (axis.name == "ENERGY") {
                dump.energy_start = axis.start;
                dump.energy_step = axis.step;
                dump.energy_count = axis.count;
            }
            on_axis(axis);
        }
    }
}

}  // namespace

// Reads lines until the space axes have been taken or the header proves unusable. The first
// matching keyword in the chain decides what a line means, and unknown lines are passed over. The
// loop has no end test of its own: it is left by a return or by an exception from a call.
HeaderResult ReadHeader(CLabStream& in, CVamasExp& exp, int dump_index, CAvantageDump& dump, bool image,
                        const std::function<void(const CAvantageSpaceAxis&)>& on_axis)
{
    static const char* const kCoefficients[8] = {
        "DS_ANPROPID_TXFN_COEFF[0]", "DS_ANPROPID_TXFN_COEFF[1]", "DS_ANPROPID_TXFN_COEFF[2]",
        "DS_ANPROPID_TXFN_COEFF[3]", "DS_ANPROPID_TXFN_COEFF[4]", "DS_ANPROPID_TXFN_COEFF[5]",
        "DS_ANPROPID_TXFN_COEFF[6]", "DS_ANPROPID_TXFN_COEFF[7]"};
    for (;;) {
        const std::string& line = in.Next();
        // The property lines go into the experiment comment for dump 0 alone, whereas the ";Dump
        // of DataSpace" line is added for every dump.
        if (dump_index == 0 && qx::StartsWith(line, "DS_"))
            exp.AddCommentLine(line);
        if (qx::StartsWith(line, ";Dump of DataSpace"))
            exp.AddCommentLine(line);
        std::string text;
        if (qx::Contains(line, "$FORMAT=")) {
            int format = 0;
            if (qx::Scan(line.c_str(), "$FORMAT= %d ", &format) != 1 || (format != 3 && format != 4))
                return HeaderResult::kFailed;
        } else if (qx::Contains(line, ";Dump of DataSpace")) {
            dump.container = ContainerName(line);
        } else if (qx::Contains(line, "DS_EXT_SUPROPID_TITLE")) {
            Quoted(line, dump.title);
        } else if (qx::Contains(line, "DS_EXT_SUPROPID_SUBJECT")) {
            if (Quoted(line, text)) {
                dump.subject = qx::Trim(text);
                if (dump_index == 0)
                    exp.AddCommentLine("FileDesc:" + dump.subject);
            }
        } else if (qx::Contains(line, "DS_EXT_SUPROPID_AUTHOR")) {
        } else if (qx::Contains(line, "DS_GEPROPID_INSTRUMENT")) {
            if (Quoted(line, text)) {
                dump.instrument = qx::Trim(text);
                exp.SetInstrumentModelIdentifier(dump.instrument);
                // This flag is also set by the DS_ANPROPID_TXFN_REMOVED line further down, so
                // whichever of the two lines comes later in the dump decides.
                dump.apply_transmission = CVGAvantage::IsAlphaOrNexsaInstrument(dump.instrument);
            }
        } else if (qx::Contains(line, "DS_EXT_SUPROPID_COMMENTS")) {
            if (Quoted(line, text))
                dump.comments = qx::TrimLeft(text);
        } else if (qx::Contains(line, "DS_EXT_SUPROPID_CREATED")) {
            if (Raw(line, dump.created)) {
                int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
                // Three fields are enough: a date without a time is accepted, and its hour, minute
                // and second stay 0.
                if (qx::Scan(dump.created.c_str(), " %d / %d / %d %d : %d : %d", &d, &mo, &y, &h, &mi, &s) >= 3) {
                    dump.day = d, dump.month = mo, dump.year = y, dump.hour = h, dump.minute = mi, dump.second = s;
                    dump.has_date = true;
                }
            }
        } else if (qx::Contains(line, "DS_SOPROPID_ENERGY")) {
            Number(line, dump.source_energy);
        } else if (image && qx::Contains(line, "DS_ACPROPID_XPSIMAGE_PEAK_ENERGY")) {
            Number(line, dump.peak_energy);
        } else if (qx::Contains(line, "DS_SOPROPID_VOLTAGE")) {
            Number(line, dump.source_voltage);
        } else if (qx::Contains(line, "DS_SOPROPID_CURRENT")) {
            Number(line, dump.source_current);
        } else if (qx::Contains(line, "DS_SOPROPID_WIDTH")) {
            Number(line, dump.spot_width);
        } else if (qx::Contains(line, "DS_SOPROPID_LENGTH")) {
            Number(line, dump.spot_length);
        } else if (qx::Contains(line, "DS_DATASTORAGEID_DATA_STORAGE_METHOD")) {
            Integer(line, dump.storage_method);
        } else if (qx::Contains(line, "DS_ACPROPID_ACQ_TIME")) {
            Number(line, dump.acquisition_time);
        } else if (qx::Contains(line, "DS_ACPROPID_PERIODS")) {
            Integer(line, dump.periods);
        } else if (qx::Contains(line, "DS_ANPROPID_PASS")) {
            Number(line, dump.pass_energy);
        } else if (qx::Contains(line, "DS_ANPROPID_WORK_FTN")) {
            Number(line, dump.work_function);
        } else if (qx::Contains(line, "DS_ANPROPID_LENS_MODE_NAME")) {
            Quoted(line, dump.lens_mode);
        } else if (qx::Contains(line, "DS_SOURCE_FLOODGUNPROPID_CURRENT")) {
            if (Raw(line, text))
                dump.floodgun_current = "F/G Current: " + text;
        } else if (qx::Contains(line, "DS_SOURCE_FLOODGUNPROPID_ENERGY")) {
            if (Raw(line, text))
                dump.floodgun_energy = "F/G Energy: " + text;
        } else if (qx::Contains(line, "DS_SOURCE_FLOODGUNPROPID_DESCRIPTION")) {
            Quoted(line, dump.floodgun_description);
        } else if (qx::Contains(line, "DS_ANPROPID_TXFN_REMOVED")) {
            if (Raw(line, text))
                dump.apply_transmission = qx::Contains(qx::ToLower(text), "true");
        } else if (qx::Contains(line, "DS_ANPROPID_TXFN_COEFFS")) {
            Integer(line, dump.coefficient_count);
        } else if (const auto* key = std::find_if(std::begin(kCoefficients), std::end(kCoefficients),
                                                  [&](const char* k) { return qx::Contains(line, k); });
                   key != std::end(kCoefficients)) {
            const int c = static_cast<int>(key - std::begin(kCoefficients));
            // Coefficients 4 to 7 that are practically zero are taken off the count: 8 declared
            // with the upper four zero leaves 4, a count Transmission can handle. This relies on
            // the DS_ANPROPID_TXFN_COEFFS line having come first, since reading it sets the count
            // anew.
            if (Number(line, dump.coefficients[c]) && c >= 4 && std::fabs(dump.coefficients[c]) < 1e-200)
                --dump.coefficient_count;
        } else if (qx::Contains(line, "$DATAAXES=")) {
            int count = 0;
            const bool read = qx::Scan(line.c_str(), "$DATAAXES= %d ", &count) == 1;
            // A declared count of 0 ends the dump without blocks, as does an unreadable count when
            // no axes are known yet. Counts below 0 or above 999 are ignored and the search goes
            // on.
            if ((read && count == 0) || (!read && dump.data_axes.empty()))
                return HeaderResult::kNoBlocks;
            if (read && count >= 1 && count <= 999)
                ReadDataAxes(in, count, dump);
        } else if (qx::Contains(line, "$SPACEAXES=")) {
            int count = 0;
            // The count is only checked for plausibility; how many lines are then read follows
            // from the data axes.
            if (qx::Scan(line.c_str(), "$SPACEAXES= %d ", &count) != 1 || count < 1 || count > 999)
                continue;
            ReadSpaceAxes(in, dump, image, on_axis);
            return HeaderResult::kRead;
        }
    }
}

// Collects the axis values that precede a data section and returns its "$DATA=" line, leaving the
// stream at the first line of values. Fields without a matching "$AXISVALUE=" line keep what the
// caller had in them, so values can carry over if the same object is passed again.
std::string ReadSectionStart(CLabStream& in, CAvantageAxisValues& values, bool iterations)
{
    for (;;) {
        const std::string& line = in.Next();
        if (qx::StartsWith(line, "$DATA="))
            return line;
        if (!qx::StartsWith(line, "$AXISVALUE="))
            continue;
        const std::size_t at = line.find("LABEL='");
        if (at == std::string::npos)
            continue;
        // 7 is the length of "LABEL='", so begin is the first character of the label.
        const std::size_t begin = at + 7;
        const std::size_t end = line.find('\'', begin);
        if (end == std::string::npos)
            continue;
        const std::string label = line.substr(begin, end - begin);
        // Searched from the label's closing quote on, so a label that contains "VALUE=" cannot be
        // mistaken for the value.
        const std::size_t value_at = line.find("VALUE=", end);
        if (value_at == std::string::npos)
            continue;
        // The position is quoted text, unlike the other labels, and is handled before the numeric
        // scan, which would reject it. Without a closing quote the old position stays.
        if (label == "Position") {
            const std::size_t text_at = line.find("VALUE='", end);
            if (text_at == std::string::npos)
                continue;
            const std::size_t close = line.find('\'', text_at + 7);
            if (close != std::string::npos)
                values.position = line.substr(text_at + 7, close - text_at - 7);
            continue;
        }
        double v = 0.0;
        if (qx::Scan(line.c_str() + value_at, "VALUE= %lg ", &v) != 1)
            continue;
        if (label == "X")
            values.has_x = true, values.x = v;
        else if (label == "Y")
            values.has_y = true, values.y = v;
        else if (label == "Etch Time" || (iterations && label == "Iteration"))
            values.has_etch_time = true, values.etch_time = v;
        else if (iterations && label == "Iteration1")
            values.has_iteration1 = true, values.iteration1 = v;
    }
}

long long ListLines(long long points)
{
    // Four values to a line, rounded up: 5 points need 2 lines, and 8 points need 2 as well.
    return points <= 0 ? 0 : (points + 3) / 4;
}

// Reads the given number of lines into `out`, which the caller must have sized beforehand, and
// returns how many values were stored. Surplus values are dropped while their lines are still
// consumed, so the stream ends up behind the section. With `absorb`, a stream error becomes a note
// and the values read so far are kept.
int ReadListLines(CLabStream& in, long long lines, std::vector<double>& out, bool absorb)
{
    std::size_t filled = 0;
    try {
        for (long long i = 0; i < lines; ++i) {
            const std::string& line = in.Next();
            int index = 0;
            double v[4];
            const int n = qx::Scan(line.c_str(), "LIST@ %d = %lg , %lg , %lg , %lg ", &index, &v[0], &v[1], &v[2], &v[3]);
            // n counts the index as well as the values, so n = 3 means two values; a line that
            // does not match gives none.
            for (int k = 0; k + 1 < n && filled < out.size(); ++k)
                out[filled++] = v[k];
        }
    } catch (const CLabStreamError&) {
        if (!absorb)
            throw;
        in.AddNote(in.Failure() + ", inside the values of a data section");
    }
    return static_cast<int>(filled);
}

// Every section but the last needs its "$DATA=" line and all its LIST@
// lines (each at least its line feed), so a dump too short for the sections
// it declares is known before anything is allocated; it would end in a read
// failure anyway. A section of more points than the rest of the dump could
// hold (four per byte) is refused from a million points on, since its
// values would only be memory the file does not back.
void RequireSections(CLabStream& in, long long sections, long long points)
{
    constexpr long long kDataLine = 7;  // "$DATA=" and its line feed
    constexpr long long kUnbackedPoints = 1 << 20;
    const long long lines = ListLines(points);
    const long long remaining = static_cast<long long>(in.Remaining());
    // With 100 points a section takes at least 7 + 25 = 32 bytes, so 320 remaining bytes allow 10
    // full sections and one last: 11 pass, 12 are refused.
    if (sections > 1 && (sections - 1) > remaining / (kDataLine + lines))
        in.Fault(qx::Format("the file ends before the %lld data sections it declares", sections));
    // Dividing the points, rather than multiplying the bytes by four, keeps the comparison free of
    // overflow.
    if (points > kUnbackedPoints && points / 4 > remaining)
        in.Fault(qx::Format("the file cannot hold the %lld points a section declares", points));
}

std::string BlockTitle(const CAvantageDump& dump, int dump_index)
{
    return dump.title.empty() ? qx::Format("Region %d", dump_index) : dump.title;
}

// Splits a region title into element symbol and the first word after it: "Si2p Scan" gives "Si 2p"
// and "C1s Scan" gives "C 1s". Titles that do not start with an element, or that name a wide scan,
// become "V.B." or the tidied title. rest_out may be null; it is filled only when an element was
// found and is otherwise empty.
std::string SpeciesFromTitle(const std::string& title, std::string* rest_out)
{
    if (rest_out != nullptr)
        rest_out->clear();
    std::string name = title;
    for (const char* word : {"Scan", "Snap"}) {
        const std::size_t at = name.find(word);
        if (at != std::string::npos)
            name.erase(at, 4);
    }
    name = qx::Trim(name);
    // Removing a word from the middle can leave two blanks together. Passes repeat until no pair
    // is left, with a limit of 1000.
    for (int round = 0; round < 1000 && qx::ReplaceAll(name, "  ", " ") > 0; ++round) {
    }
    // Counts the characters before the first lower-case letter. Exactly one means a two-letter
    // symbol, as in "Si2p"; in "C1s" the count is 2, so the symbol is one letter.
    std::size_t run = 0;
    while (run < name.size() && !(name[run] >= 'a' && name[run] <= 'z'))
        ++run;
    const std::size_t split = run == 1 ? 2 : 1;
    std::string candidate = name.substr(0, std::min(split, name.size()));
    const std::string rest_all = qx::Trim(name.size() > split ? name.substr(split) : std::string());
    const std::string rest = rest_all.substr(0, rest_all.find(' '));
    // The upper and lower case form serves the element lookup alone; the returned label keeps the
    // title's own letters.
    std::string symbol = qx::ToLower(candidate);
    if (!symbol.empty())
        symbol = qx::ToUpper(symbol.substr(0, 1)) + symbol.substr(1);
    // Without this test "O Survey" would be labelled as oxygen, because its first letter is a
    // valid symbol.
    const bool wide = qx::Contains(name, "Wide") || qx::Contains(name, "wide") || qx::Contains(name, "Survey") ||
                      qx::Contains(name, "survey");
    if (!symbol.empty() && CElementLib::GetAtomicNumber(symbol) > 0 && !wide) {
        if (rest_out != nullptr)
            *rest_out = rest;
        return rest.empty() ? candidate : candidate + " " + rest;
    }
    if (qx::Contains(name, "Val") || qx::Contains(name, "val") || qx::Contains(name, "VAL"))
        return "V.B.";
    return name;
}

namespace {

// Chooses the label by precedence: the instrument test first, then the user's setting, then the
// name found near the source energy, and "Any" last. `auger` is decided apart from that, by an
// unmatched energy together with the "Auger" lens mode, so a replaced label does not change the
// technique.
std::string SourceLabel(const CAvantageDump& dump, bool& auger)
{
    const char* near = lab::SourceLabelNear(dump.source_energy);
    std::string label = near != nullptr ? near : "Any";
    auger = false;
    const bool matched = near != nullptr;
    if (!matched && dump.lens_mode == "Auger")
        auger = true;
    const double rounded = std::floor(dump.source_energy);
    // Converting a double outside the range of int is undefined, hence the clamp, and a value that
    // is not finite becomes 0. An energy of 1486.6 gives 1486 and, for the instruments tested
    // below, "KA1486".
    const int integer = std::isfinite(rounded) ? static_cast<int>(std::clamp(rounded, -2e9, 2e9)) : 0;
    const CSettings* settings = GetSettings();
    if (CVGAvantage::IsAlphaOrNexsaInstrument(dump.instrument))
        label = qx::Format("KA%d", integer);
    else if (settings != nullptr && settings->m_thermo_source_label)
        label = qx::Format("THS%d", integer);
    return label;
}

// Transmission at kinetic energy `ke` by the dump's coefficients; false
// when neither formula applies.
bool Transmission(const CAvantageDump& dump, double ke, double& t)
{
    const double ep = dump.pass_energy;
    // The negated comparison refuses a NaN pass energy too, and the cases left out have no formula
    // here.
    if (!(ep > 1e-200) || (dump.coefficient_count != 4 && dump.coefficient_count != 2))
        return false;
    // The lower bound on ke keeps the logarithm finite for zero or negative energies.
    const double x = std::log10(std::max(ke, 1e-200) / ep);
    const double* c = dump.coefficients;
    const double exponent =
        dump.coefficient_count == 4 ? c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x : c[0] + c[1] * x;
    // With pass energy 50, ke = 500 and two coefficients 1 and -1, x is 1, the exponent 0 and t =
    // 0.5.
    t = ep / 100.0 * std::pow(10.0, exponent);
    return true;
}

}  // namespace

// Fills a block from the header alone; the measured values come later through StoreSection. The
// number of variables is set before the ordinates are allocated, and both precede the transmission
// loop, which writes into that storage. Settings may be null, in which case the options depending
// on them are left alone.
void ApplyBlockTemplate(CVamasBlock& block, CVamasExp& exp, const CAvantageDump& dump, int dump_index, int ordinates,
                        bool transmission, bool image)
{
    // Transmission takes the index after the data variables, and PointScale relies on it being the
    // last one.
    const int variables = ordinates + (transmission ? 1 : 0);
    block.SetNumberOfCorrespondingVariables(variables);
    for (int v = 0; v < ordinates; ++v)
        block.SetCorrespondingVariable(v, "Counts", kUnitsDimensionless);
    if (transmission)
        block.SetCorrespondingVariable(ordinates, "Transmission", kUnitsDimensionless);
    bool auger = false;
    const std::string label = SourceLabel(dump, auger);
    block.SetTechnique(auger ? kTechniqueAESDir : kTechniqueXPS);
    block.SetAnalyserMode(0);
    block.SetSignalCollectionTime(dump.acquisition_time);
    block.SetNumberOfScans(dump.periods);
    block.SetAbscissaLabel("Kinetic Energy");
    block.SetAbscissaUnits(kUnitsEV);
    block.SetSourceEnergy(dump.source_energy);
    block.SetAnalysisSourceLabel(label);
    block.SetWorkFunction(dump.work_function);
    // The product is stored only when positive, so a dump without voltage or current leaves the
    // block's source strength as it was.
    if (dump.source_voltage * dump.source_current > 0.0)
        block.SetSourceStrength(dump.source_voltage * dump.source_current);
    if (dump.spot_width > 0.0 && dump.spot_length > 0.0)
        block.AddCommentLine(qx::Format("X-ray spot-size: %lg um by %lg um", dump.spot_width, dump.spot_length));
    const CSettings* settings = GetSettings();
    const bool alpha = CVGAvantage::IsAlphaOrNexsaInstrument(dump.instrument);
    if (alpha && settings != nullptr && !image)
        block.SetMfpExponent(settings->m_kalpha_exponent, 1);
    if (settings != nullptr && !image && settings->m_thermo_escape_depth_type >= 0 && settings->m_thermo_escape_depth_type <= 5)
        block.SetEscapeDepthType(settings->m_thermo_escape_depth_type);
    block.SetAbscissaStart(dump.energy_start);
    block.SetAbscissaIncrement(dump.energy_step);
    if (dump.energy_count > 0)
        block.AllocateOrdinates(dump.energy_count);
    const std::string title = BlockTitle(dump, dump_index);
    block.SetBlockIdentifier(title);
    // The container is preferred as sample name, with the subject moved to the comment; without a
    // container the subject becomes the sample name.
    if (!dump.container.empty()) {
        block.SetSampleIdentifier(dump.container);
        if (!dump.subject.empty())
            block.AddCommentLine(dump.subject);
    } else if (!dump.subject.empty()) {
        block.SetSampleIdentifier(dump.subject);
    }
    if (!dump.comments.empty())
        block.AddCommentLine(dump.comments);
    block.AddCommentLine("LENS_MODE_NAME : " + dump.lens_mode + ": " + dump.created);
    if (!dump.floodgun_description.empty())
        block.AddCommentLine(dump.floodgun_description);
    if (!dump.floodgun_current.empty() && !dump.floodgun_energy.empty())
        block.AddCommentLine(dump.floodgun_current + " " + dump.floodgun_energy);
    if (dump.has_date)
        block.SetDateTime(dump.year, dump.month, dump.day, dump.hour, dump.minute, dump.second);
    block.SetSpeciesLabel(SpeciesFromTitle(title));
    block.SetAnalyserPassEnergy(dump.pass_energy);
    if (transmission && dump.energy_count > 0) {
        int count = 0;
        double* values = nullptr;
        if (block.GetOrdinateArray(ordinates, count, values) != 0) {
            for (int i = 0; i < count; ++i) {
                double t = 1.0;
                // Where no formula applies the variable is filled with 1, which leaves data
                // unchanged when multiplied in.
                if (!Transmission(dump, dump.energy_start + i * dump.energy_step, t))
                    t = 1.0;
                values[i] = t;
            }
        }
    }
    exp.SetBrowserOrderState(0);
    exp.AddSpectralRegion(title);
}

// Builds one factor per point for StoreSection. It must follow ApplyBlockTemplate, whose
// transmission variable it reads. Each early return gives the plain base factor, so a missing or
// mismatched transmission never stops the import.
std::vector<double> PointScale(const CVamasBlock& block, const CAvantageDump& dump, bool transmission)
{
    // For storage method 1 the values are multiplied by the total time: 0.1 per period over 5
    // periods gives a base of 0.5.
    const double base = dump.storage_method == 1 ? dump.acquisition_time * dump.periods : 1.0;
    const int points = block.GetPointsPerOrdinate();
    std::vector<double> scale(static_cast<std::size_t>(std::max(points, 0)), base);
    if (!transmission || !dump.apply_transmission)
        return scale;
    int count = 0;
    const double* t = nullptr;
    const int last = block.GetNumberOfCorrespondingVariables() - 1;
    if (last < 0 || block.GetOrdinateArray(last, count, t) == 0 || count != points)
        return scale;
    double reference = 1.0;
    // For these instruments the curve is divided by its own value at kinetic energy 1118, which
    // makes the transmission factor 1 there.
    if (CVGAvantage::IsAlphaOrNexsaInstrument(dump.instrument) && !Transmission(dump, 1118.0, reference))
        reference = 1.0;
    // A zero or non-finite reference would spoil every point in the division below.
    if (reference == 0.0 || !std::isfinite(reference))
        reference = 1.0;
    for (int i = 0; i < points; ++i)
        scale[static_cast<std::size_t>(i)] *= t[i] / reference;
    return scale;
}

// Writes one data section into a variable of the block. `filled` is the count from ReadListLines
// and must not exceed the size of `values`, since it is what bounds the copy.
void StoreSection(CLabStream& in, CVamasBlock& block, int variable, const std::vector<double>& values, int filled,
                  const std::vector<double>& scale)
{
    int count = 0;
    double* out = nullptr;
    if (block.GetOrdinateArray(variable, count, out) == 0)
        return;
    // A short section is zeroed as a whole rather than kept in part, and the note tells the user
    // which block and variable are affected, counting variables from 1.
    if (filled < count) {
        std::fill(out, out + count, 0.0);
        in.AddNote(qx::Format("the data section of block \"%s\" (variable %d) holds %d of its %d values, so they are "
                              "all set to 0",
                              block.GetBlockIdentifier().c_str(), variable + 1, filled, count));
        return;
    }
    // Points beyond the end of `scale` are copied with factor 1; an empty vector therefore means
    // no scaling.
    for (int i = 0; i < count; ++i)
        out[i] = values[static_cast<std::size_t>(i)] * (static_cast<std::size_t>(i) < scale.size() ? scale[static_cast<std::size_t>(i)] : 1.0);
}

}  // namespace avantage
