// Igor packed experiments and binary waves saved by SES: headers, values
// and the SES note, one VAMAS block per slice.
#include "formats/vendor/ScientaIgor.h"

#include "convert/ConvertPaths.h"
#include "formats/ByteReader.h"
#include "convert/ConversionFailure.h"
#include "formats/vendor/ScientaSource.h"
#include "formats/vendor/SlitQuestion.h"
#include "platform/StringUtil.h"
#include "vamas/OrdinateArena.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// The note keys of the detector's channel window, in the order the note
// record keeps them.
const char* const kChannels[] = {"Detector First X-Channel=", "Detector Last X-Channel=",
                                 "Detector First Y-Channel=", "Detector Last Y-Channel="};

// Element size of a supported data type; 0 for any other.
std::size_t IgorElementSize(int type)
{
    // ReadWaveData refuses a wave whose type gives 0 here, so the conversion below it meets just
    // these six types. The unsigned types are the signed ones plus 64: 80 is 16 + 64, 96 is 32 +
    // 64.
    switch (type) {
    case 2: return 4;    // float
    case 4: return 8;    // double
    case 16: return 2;   // int16
    case 32: return 4;   // int32
    case 80: return 2;   // uint16
    case 96: return 4;   // uint32
    default: return 0;
    }
}

// Values of `size` bytes as unsigned bits in the file's byte order.
template <typename T, std::size_t size>
void IgorToDoubles(const unsigned char* in, std::size_t count, bool big_endian, double* out)
{
    // The caller must have checked that count * size bytes can be read at `in`; ReadWaveData does
    // so for the whole wave.
    for (std::size_t i = 0; i < count; ++i, in += size) {
        T v;
        if constexpr (size == 2) {
            const std::uint16_t bits = qx::LoadUInt16(in, big_endian);
            // The bits are loaded in the file's byte order as an unsigned number and then copied
            // into T, which gives floats and signed integers their value without reading memory
            // through a pointer of the wrong type.
            std::memcpy(&v, &bits, 2);
        } else if constexpr (size == 4) {
            const std::uint32_t bits = qx::LoadUInt32(in, big_endian);
            std::memcpy(&v, &bits, 4);
        } else {
            const std::uint64_t bits = qx::LoadUInt64(in, big_endian);
            std::memcpy(&v, &bits, 8);
        }
        out[i] = static_cast<double>(v);
    }
}

// `count` values of data type `type` from `in` into `out`.
void IgorToDoubles(const unsigned char* in, std::size_t count, int type, bool big_endian, double* out)
{
    // The default stands for type 96, the one supported type not listed above it.
    switch (type) {
    case 2: IgorToDoubles<float, 4>(in, count, big_endian, out); break;
    case 4: IgorToDoubles<double, 8>(in, count, big_endian, out); break;
    case 16: IgorToDoubles<std::int16_t, 2>(in, count, big_endian, out); break;
    case 32: IgorToDoubles<std::int32_t, 4>(in, count, big_endian, out); break;
    case 80: IgorToDoubles<std::uint16_t, 2>(in, count, big_endian, out); break;
    default: IgorToDoubles<std::uint32_t, 4>(in, count, big_endian, out); break;
    }
}

// Keys and the words of values are matched in any letter case.
bool NoteHas(const std::string& text, const char* key)
{
    // The key may stand anywhere in the line, not just at its start. That makes the order of the
    // tests in ParseNoteLine matter where one key contains another.
    return qx::FindNoCase(text, key) != std::string::npos;
}

// Number with decimal commas turned into points; false when none reads.
bool ReadNoteNumber(std::string value, double& out)
{
    // Works on its own copy of the value, so the caller's text keeps its commas: "0,05" is read as
    // 0.05.
    std::replace(value.begin(), value.end(), ',', '.');
    return qx::ParseDoublePrefix(value, out);
}

// The source label of an excitation energy; "Sync" away from the lines.
std::string IgorSourceLabel(double energy)
{
    const CScientaSource* row = CScientaSource::Find(energy);
    return row != nullptr ? row->label : "Sync";
}

// Settings of one wave's note, with their defaults.
struct SesNote {
    // ParseNoteLine fills this line by line, and ParseSesNote and ChooseEnergyAxis read it once
    // the whole note is through. The defaults are the values a conversion uses when a line is
    // absent.
    std::string instrument, location, user, sample, version, lens_mode, region_name, source_label;
    std::vector<std::string> comments;
    bool has_date = false, has_time = false;
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    double step_time = 1.0, source_energy = 0.0, low_energy = 0.0, energy_step = 1.0, pass_energy = 150.0;
    // A scan size of -1 means the note gave none; ParseSesNote compares with exactly this value.
    double scan_size = -1.0, theta = 0.0, x_axis = 0.0;
    int channels[4] = {1, 1, 1, 1};
    bool channel_key = false;
    bool kinetic = true;
    // "Energy Unit=" says in which energy "Low Energy=" and "Energy Step="
    // are given, whatever the scale shown.
    bool unit_seen = false, unit_kinetic = false;
    int sweeps = 1;
    // At 0 after the whole note, ParseSesNote refuses the wave as not saved by SES.
    int keys = 0;  // lines that hold one of the SES keys
    // What the conversion needs to have found, and the first value that did not read.
    bool low_seen = false, step_seen = false, excitation_seen = false, pass_seen = false;
    // "Seen" says that the line is there, "read" that its number could be parsed as well; the axis
    // falls back on the wave's scaling by the second.
    bool low_read = false, step_read = false;  // and their numbers read
    bool channel_seen[4] = {};
    std::string problem;
    bool problem_axis = false;  // the value that did not read is the low energy or the step
};

// Handles one trimmed line. The first key found in the chain takes the line, and `in_comments`
// carries from call to call whether free text still belongs to the comments, so lines must come in
// the order of the note.
void ParseNoteLine(SesNote& note, const std::string& line, bool& in_comments)
{
    std::string value = line;
    // The value is what follows the first equals sign. A line that starts with one, such as a row
    // of them, is not a key line and can still be part of the comments.
    const std::size_t equals = line.find('=');
    const bool key_line = equals != std::string::npos && equals > 0;
    if (key_line)
        value = qx::Trim(std::string_view(line).substr(equals + 1));
    double number = 0.0;
    int channel = 0;
    // Keeps the first value that fails; later failures leave the message as it is.
    const auto unread = [&] {
        if (note.problem.empty())
            note.problem = "\"" + line + "\", which does not hold a number";
    };
    bool matched = true;
    if (NoteHas(line, "Instrument="))
        note.instrument = value;
    else if (NoteHas(line, "Location="))
        note.location = value;
    else if (NoteHas(line, "User="))
        note.user = value;
    else if (NoteHas(line, "Sample="))
        note.sample = value;
    else if (NoteHas(line, "Version="))
        note.version = value;
    else if (NoteHas(line, "Comments=")) {
        // A later "Comments=" line replaces the comments collected so far.
        note.comments.clear();
        note.comments.push_back(value);
    } else if (NoteHas(line, "Date=")) {
        int a = 0, b = 0, c = 0;
        // With slashes the order is month, day, year, with dashes it is year, month, day. Years
        // below 60 get 2000 added: 3/14/19 gives 2019, while 2019 stays as written.
        if (qx::Scan(value.c_str(), " %d / %d / %d ", &a, &b, &c) == 3) {
            note.month = a;
            note.day = b;
            note.year = c < 60 ? c + 2000 : c;
            note.has_date = true;
        } else if (qx::Scan(value.c_str(), " %d - %d - %d ", &a, &b, &c) == 3) {
            note.year = a;
            note.month = b;
            note.day = c;
            note.has_date = true;
        }
    } else if (NoteHas(line, "Step Time=")) {
        // Tested before "Time=", which is part of this key. Once a "Version=" line has been met
        // the value counts in thousandths: 200 becomes 0.2. A "Version=" line further down the
        // note comes too late to change it.
        if (ReadNoteNumber(value, number))
            note.step_time = note.version.empty() ? number : number / 1000.0;
        else
            unread();
    } else if (NoteHas(line, "Time=")) {
        int h = 0, m = 0, s = 0;
        if (qx::Scan(value.c_str(), " %d : %d : %d", &h, &m, &s) == 3) {
            // 12 hour clock: 12:xx AM is 0:xx, 12:xx PM stays 12:xx.
            const bool pm = qx::FindNoCase(value, "PM", 1) != std::string::npos;
            const bool am = qx::FindNoCase(value, "AM", 1) != std::string::npos;
            // 3:05:09 PM becomes 15:05:09. Without AM or PM the hour is kept as read.
            if (pm && h < 12)
                h += 12;
            else if (am && h == 12)
                h = 0;
            note.hours = h;
            note.minutes = m;
            note.seconds = s;
            note.has_time = true;
        }
    } else if (NoteHas(line, "Detector Channels=")) {
    } else if (NoteHas(line, "Region Name=")) {
        note.region_name = value;
    } else if (NoteHas(line, "Excitation Energy=")) {
        // Set before the number is parsed, so a line with an unreadable energy counts as present
        // and is reported through `problem` alone.
        note.excitation_seen = true;
        if (ReadNoteNumber(value, number)) {
            // A value this close to zero is made exactly 0, which ChooseEnergyAxis treats as no
            // known excitation energy.
            if (std::fabs(number) < 1e-200)
                number = 0.0;
            note.source_energy = number;
            note.source_label = IgorSourceLabel(number);
        } else {
            unread();
        }
    } else if (NoteHas(line, "Energy Scale=")) {
        if (NoteHas(value, "Kinetic"))
            note.kinetic = true;
        else if (NoteHas(value, "Binding"))
            note.kinetic = false;
    } else if (NoteHas(line, "Energy Unit=")) {
        // The unit counts as given just when one of the two words is found; with any other text
        // the choice is left to the energy scale and the wave.
        note.unit_kinetic = NoteHas(value, "Kinetic");
        note.unit_seen = note.unit_kinetic || NoteHas(value, "Binding");
    } else if (NoteHas(line, "Aquisition Mode=")) {
    } else if (NoteHas(line, "Low Energy=")) {
        note.low_seen = true;
        // The assignment inside the condition is intended: it records whether the number read.
        // `problem_axis` is set just when this line supplies the first problem, because it
        // describes the message kept in `problem`.
        if ((note.low_read = ReadNoteNumber(value, number)))
            note.low_energy = number;
        else if (note.problem.empty())
            unread(), note.problem_axis = true;
    } else if (NoteHas(line, "High Energy=")) {
    } else if (NoteHas(line, "Energy Step=")) {
        note.step_seen = true;
        if ((note.step_read = ReadNoteNumber(value, number)))
            note.energy_step = number;
        else if (note.problem.empty())
            unread(), note.problem_axis = true;
    } else if ((channel = static_cast<int>(std::find_if(std::begin(kChannels), std::end(kChannels),
                                                         [&](const char* k) { return NoteHas(line, k); }) -
                                            std::begin(kChannels))) < 4) {
        // `channel` is the index of the key in kChannels; 4 means that none was found and sends
        // the line on to the tests below.
        int n = 0;
        // Reset first, so that a repeated key with an unreadable value ends at the default 1 and
        // not at the earlier number. Values below 1 are stored as 0.
        note.channels[channel] = 1;
        note.channel_key = true;
        note.channel_seen[channel] = true;
        if (qx::ParseIntPrefix(value, n))
            note.channels[channel] = n < 1 ? 0 : n;
        else
            unread();
    } else if (NoteHas(line, "Number of Slices=")) {
    } else if (NoteHas(line, "Lens Mode=")) {
        note.lens_mode = value;
    } else if (NoteHas(line, "Pass Energy=")) {
        note.pass_seen = true;
        if (ReadNoteNumber(value, number))
            note.pass_energy = number;
        else
            unread();
    } else if (NoteHas(line, "Number of Sweeps=")) {
        int n = 0;
        // Counts below 1 become 1, so the number of scans written to a block is at least 1.
        if (qx::ParseIntPrefix(value, n))
            note.sweeps = n < 1 ? 1 : n;
        else
            unread();
    } else if (NoteHas(line, "EndSES")) {
    } else {
        matched = false;
    }
    // Keys with an empty branch above are known but not used. They still count as SES keys and are
    // kept out of the comments.
    if (matched) {
        ++note.keys;
        // A key line opens the comments or closes them. "EndSES" without an equals sign leaves the
        // state alone.
        if (key_line)
            in_comments = NoteHas(line, "Comments=");
        return;
    }
    // An unknown key line also ends the comments, and then goes on to the scan settings below.
    if (key_line)
        in_comments = false;
    // Free text after "Comments=" is taken here whole, so a scan setting without an equals sign is
    // kept as a comment in such a run. Blank lines are dropped.
    if (in_comments) {
        if (!line.empty())
            note.comments.push_back(line);
        return;
    }
    std::string text = line;
    std::replace(text.begin(), text.end(), ',', '.');
    if (NoteHas(text, "ScanSize:")) {
        const std::size_t at = qx::FindNoCase(text, "ScanSize:");
        // 9 is the length of "ScanSize:". The commas were turned into points above, so "ScanSize:
        // 0,002" reads as 0.002.
        qx::Scan(text.c_str() + at + 9, " %lg", &note.scan_size);
    } else if (NoteHas(line, "Theta=")) {
        ReadNoteNumber(value, note.theta);
    } else if (NoteHas(line, "X-Axis=")) {
        ReadNoteNumber(value, note.x_axis);
    }
}

// The kinetic-energy axis of a wave, and what the person is to be told
// about how it was read (empty when the note and the wave agree).
struct IgorAxis {
    // `start` and `increment` are kinetic energies whichever way the note was read; on a binding
    // reading the increment has the opposite sign of the note's step.
    double start = 0.0;
    double increment = 1.0;
    bool kinetic = true;     // "Low Energy=" taken as a kinetic energy
    bool from_wave = false;  // the note's low energy or step did not read: the wave's scaling is taken
    std::string warning;
};

// "Low Energy=" and "Energy Step=" give the axis as kinetic energies, or as
// binding energies below the excitation energy. "Energy Unit=" says which;
// without it the note's scale does (kinetic unless "Energy Scale=Binding").
// The wave's own x scaling, in the energy of its scale, settles a note
// without a unit, and so does a reading that would put kinetic energies
// below 0; where they disagree the person is told which axis was taken.
IgorAxis ChooseEnergyAxis(const SesNote& note, std::int64_t points, double x_start, double x_delta)
{
    // Works out both readings of the note, compares them with the wave's scaling, then picks one.
    // An "Energy Unit=" line outranks the wave's scaling, which outranks the note's scale; a
    // reading with kinetic energies below 0 gives way to the other one if that is possible.
    const double hv = note.source_energy, low = note.low_energy, step = note.energy_step;
    const double last = static_cast<double>(std::max<std::int64_t>(points, 1) - 1);
    // On a binding reading with excitation energy 1486.6, low energy 280 and step 0.1, the axis
    // starts at 1206.6 and falls by 0.1 per point.
    const auto make = [&](bool kinetic) {
        IgorAxis axis;
        axis.kinetic = kinetic;
        axis.start = kinetic ? low : hv - low;
        axis.increment = kinetic ? step : -step;
        return axis;
    };
    // The axis is a straight line, so its lowest energy is at one of its two ends, whatever the
    // sign of the increment.
    const auto lowest = [&](const IgorAxis& a) { return std::min(a.start, a.start + last * a.increment); };
    const bool hv_known = note.excitation_seen && hv > 0.0;
    // Kinetic energies below 0 cannot be; without an excitation energy a
    // binding reading cannot be judged.
    const auto possible = [&](bool kinetic) {
        // The small tolerance keeps rounding in hv - low from ruling out an axis that ends at 0.
        return (!kinetic && !hv_known) || lowest(make(kinetic)) >= -1e-9 * std::max(1.0, std::fabs(hv));
    };
    const auto range = [&](const IgorAxis& a) {
        return qx::Format("%g to %g eV", a.start, a.start + last * a.increment);
    };
    const bool firm = note.unit_seen;
    const bool stated = firm ? note.unit_kinetic : note.kinetic;

    // The wave's reading: 1 kinetic, 0 binding, -1 neither, -2 no scaling
    // to go by (Igor's default 0 + 1 per point, or one that does not read).
    int wave = -2;
    // The step must be finite and not 0 because the tolerances below are parts of it. On a binding
    // scale the excitation energy is needed as well, to turn the scaling into kinetic energies.
    const bool scaled = std::isfinite(x_start) && std::isfinite(x_delta) && x_delta != 0.0 &&
                        !(x_start == 0.0 && x_delta == 1.0) && std::isfinite(step) && step != 0.0 &&
                        (note.kinetic || hv_known);
    // Brings the wave's scaling to kinetic energy, so that it can be compared with both readings
    // of the note.
    const double wave_start = note.kinetic ? x_start : hv - x_start;
    const double wave_increment = note.kinetic ? x_delta : -x_delta;
    if (scaled) {
        wave = -1;
        for (const bool kinetic : {true, false}) {
            const IgorAxis a = make(kinetic);
            // The start must agree within half a step and the increment within a thousandth of
            // one. The two readings have increments of opposite sign, so at most one passes. In
            // the example above, a kinetic scaling of 1206.6 and -0.1 matches the binding reading
            // and gives 0.
            if (std::fabs(a.start - wave_start) <= 0.5 * std::fabs(step) + 1e-9 * std::fabs(a.start) &&
                std::fabs(a.increment - wave_increment) <= 1e-3 * std::fabs(step))
                wave = kinetic ? 1 : 0;
        }
    }
    const std::string scaling = qx::Format("the wave's own x scaling (%g, %+g per point, in %s energy)", x_start,
                                           x_delta, note.kinetic ? "kinetic" : "binding");
    // Must come before the choice below, which would otherwise work with the default low energy or
    // step. `from_wave` tells ParseSesNote not to report those defaults as taken.
    if (scaled && !(note.low_read && note.step_read)) {
        IgorAxis axis;
        axis.start = wave_start;
        axis.increment = wave_increment;
        axis.from_wave = true;
        axis.warning = std::string("its note gives no ") + (note.low_read ? "" : "\"Low Energy=\"") +
                       (note.low_read || note.step_read ? "" : " or ") + (note.step_read ? "" : "\"Energy Step=\"") +
                       " that reads: the kinetic energies are taken from " + scaling + ", " + range(axis);
        return axis;
    }
    // A stated unit is not overruled by the wave here; a disagreement turns into the warning
    // further down.
    bool kinetic = stated;
    if (!firm && wave >= 0)
        kinetic = wave == 1;
    std::string why;
    // This switch applies to a stated unit too. A binding reading with excitation energy 1486.6,
    // low energy 1480, step 0.1 and 101 points runs from 6.6 down to -3.4; the kinetic reading
    // from 1480 to 1490 is taken in its place. If both are impossible the choice stands.
    if (!possible(kinetic) && possible(!kinetic)) {
        why = std::string("its \"Low Energy=\" of ") + qx::Format("%g", low) + " eV taken as a " +
              (kinetic ? "kinetic" : "binding") + " energy would put kinetic energies below 0 (" +
              range(make(kinetic)) + ")";
        kinetic = !kinetic;
    }
    IgorAxis axis = make(kinetic);
    const std::string taken = "the kinetic energies are taken from " + range(axis);
    // A switch is explained first, and says so when the wave's scaling backs the reading that was
    // given up. Otherwise there is a warning when the wave matches neither reading or the one not
    // taken. A wave without usable scaling (-2) raises none.
    if (!why.empty())
        axis.warning = why + (wave >= 0 && (wave == 1) != kinetic ? ", which " + scaling + " gives as well" : "") +
                       ": " + taken;
    else if (wave == -1 || (wave >= 0 && (wave == 1) != kinetic))
        axis.warning = scaling + " does not agree with the note's \"Low Energy=\" and \"Energy Step=\" read as " +
                       (kinetic ? "kinetic" : "binding") + " energies" +
                       (firm ? std::string(" by its \"Energy Unit=\" line") : std::string()) + ": " + taken;
    return axis;
}

}  // namespace

void CScientaIgor::SetInput(std::vector<unsigned char> bytes)
{
    // Takes over the whole file and puts the cursor at its start. The fields of the current wave
    // are not touched; ReadWaveHeaders sets them before they are used.
    m_input = std::move(bytes);
    m_pos = 0;
    m_record_end = 0;
    m_error.clear();
}

std::string CScientaIgor::TooManyBlocks() const
{
    // Names the wave by m_wave_pos, so ReadWaveHeaders must have reached the wave in question.
    return "the wave at byte " + std::to_string(m_wave_pos) + " brings the slices to more than the " +
           std::to_string(kMaxBlocks) + " blocks one VAMAS file holds";
}

int CScientaIgor::Refuse(int result, std::string why)
{
    // Setting the reason and returning the code in one step lets callers write `return
    // Refuse(...)`. An empty reason clears the error, and Convert then reports nothing more.
    m_error = std::move(why);
    return result;
}

std::int64_t CScientaIgor::TakeInt(std::size_t size)
{
    qx::CByteReader in(m_input.data(), m_input.size(), m_big_endian);
    in.Seek(m_pos);
    std::int64_t value = -1;
    if (size == 2) {
        std::int16_t v = 0;
        if (in.ReadInt16(v))
            value = v;
    } else {
        std::uint32_t v = 0;
        if (in.ReadUInt32(v))
            value = v;
    }
    // A 32-bit field is unsigned and cannot be -1, so that value means the input ended and the
    // cursor stays. In a 16-bit field -1 is also a proper value, so there the cursor follows the
    // reader without this test.
    if (value != -1 || size == 2)
        m_pos = in.Position();
    return value;
}

double CScientaIgor::DoubleAt(std::size_t at) const
{
    // Makes no bounds check: the 8 bytes at `at` must lie in the input. ReadWaveHeaders calls it
    // after it has checked the length of the header.
    const std::uint64_t bits = qx::LoadUInt64(m_input.data() + at, m_big_endian);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

int CScientaIgor::ReadWaveHeaders(bool packed)
{
    // 0 stands for "outside a record". A real record end is at least 8, as the record header comes
    // before it.
    m_record_end = 0;
    if (packed) {
        for (;;) {
            // A record header takes 8 bytes: two 16-bit fields and a 32-bit size. Fewer bytes left
            // is the normal end of a packed file, and Convert then writes the result.
            if (m_input.size() - m_pos < 8)
                return 2;
            // Record type 3 is stored as 00 03 with the high byte first and as 03 00 with the low
            // byte first, so a zero first byte tells the order. It is worked out anew for each
            // record, and TakeInt depends on it.
            m_big_endian = m_input[m_pos] == 0;
            const std::int64_t type = TakeInt(2);
            // The second field is not used, but the cursor has to pass it to reach the size.
            TakeInt(2);
            const std::uint32_t size = static_cast<std::uint32_t>(TakeInt(4));
            // Checked before the cursor moves, so that m_pos stays within the input and the
            // subtractions from its size cannot wrap.
            if (size > m_input.size() - m_pos)
                return Refuse(-1, "the record at byte " + std::to_string(m_pos - 8) + " says it holds " +
                                      std::to_string(size) + " bytes, more than the file has left");
            // The top bit of the type is ignored. Records of other types are skipped by their
            // size.
            if ((type & 0x7fff) == 3) {
                m_record_end = m_pos + size;
                break;
            }
            m_pos += size;
        }
    }
    // From here on the limit is the record for a packed wave and the file for a binary one, so a
    // wave cannot read into the record after it.
    const std::size_t end = m_record_end != 0 ? m_record_end : m_input.size();
    if (end - m_pos < 2)
        return 2;
    m_wave_pos = m_pos;
    // The accepted versions are small numbers with a zero high byte, so a zero first byte means
    // that the high byte comes first. This order then holds for the header and the values of the
    // wave.
    m_big_endian = m_input[m_pos] == 0;
    m_version = static_cast<int>(TakeInt(2));
    std::int64_t fields[15] = {};
    std::size_t count = 0;
    // `count` is the number of 32-bit fields in the binary header, which gives its length.
    switch (m_version) {
    case 1: count = 1; break;  // wave size, then the checksum
    case 2: count = 3; break;  // wave, note and picture sizes
    case 3: count = 4; break;  // wave, note, formula and picture sizes
    case 5: count = 15; break;
    default:
        return Refuse(-1, "the wave at byte " + std::to_string(m_wave_pos) + " has version " +
                              std::to_string(m_version) + ", not one of the versions 1, 2, 3 and 5 of Igor waves");
    }
    // The binary header and the wave header, the span of the checksum (the
    // wave header of versions 1 to 3 ends with the first 16 bytes of values).
    const std::size_t header = m_version == 5 ? 62 + 320 : count * 4 + 2 + 126;
    // The cursor is already past the 2-byte version. Version 2 needs 3 * 4 + 2 + 126 = 140 more
    // bytes, 142 with the version; version 5 needs 382, or 384. The fixed offsets used below rely
    // on this check.
    if (end - m_pos < header) {
        m_error = "the file ends inside the header of the wave at byte " + std::to_string(m_wave_pos) + " (" +
                  std::to_string(end - m_wave_pos) + " of its " + std::to_string(header + 2) + " bytes)";
        return m_record_end != 0 ? -1 : 2;
    }
    // Its 16-bit words, in the wave's byte order, add up to 0.
    std::uint16_t sum = 0;
    // The sum runs from the version field to the end of the wave header and is cut to 16 bits at
    // each step, so overflow is part of the method.
    for (std::size_t at = m_wave_pos; at + 1 < m_wave_pos + header + 2; at += 2)
        sum = static_cast<std::uint16_t>(sum + qx::LoadUInt16(m_input.data() + at, m_big_endian));
    if (sum != 0)
        return Refuse(-1, "the header checksum of the wave at byte " + std::to_string(m_wave_pos) +
                              " does not match (bytes " + std::to_string(m_wave_pos) + " to " +
                              std::to_string(m_wave_pos + header + 1) + "): the file is damaged");
    // Version 5 has its checksum before the sizes, the older versions after them, hence the two
    // places where it is skipped.
    if (m_version == 5)
        TakeInt(2);  // checksum
    // The cast keeps the sizes at 0 or above, up to 4294967295, and ReadWaveData compares them
    // with the bytes left.
    for (std::size_t i = 0; i < count; ++i)
        fields[i] = static_cast<std::uint32_t>(TakeInt(4));
    if (m_version != 5)
        TakeInt(2);  // checksum
    // Cleared so that nothing carries over from the wave before. Version 1 sets no note size, and
    // ReadWaveData refuses such a wave for its note of 0 bytes.
    m_note_size = 0;
    m_formula_size = 0;
    m_extra_size = 0;
    if (m_version == 2 || m_version == 3)
        m_note_size = fields[1];
    if (m_version == 5) {
        m_formula_size = fields[1];
        m_note_size = fields[2];
        // The two fields after these are read just to move the cursor to the wave header.
        for (int i = 3; i < 13; ++i)  // units, dimension units, labels, string indices
            m_extra_size += fields[i];
    }
    const std::size_t wave = m_pos;
    // The x scaling: sfA[0] and sfB[0] of a version-5 wave, hsA and hsB of
    // the older ones (all within the header checked above).
    m_x_delta = DoubleAt(wave + (m_version == 5 ? 84 : 48));
    m_x_start = DoubleAt(wave + (m_version == 5 ? 116 : 56));
    if (m_version == 5) {
        // The data type follows the number of points directly, so the order of these two reads
        // matters.
        m_pos = wave + 12;
        m_points = static_cast<std::uint32_t>(TakeInt(4));
        m_data_type = static_cast<int>(TakeInt(2));
        m_pos = wave + 68;
        for (auto& dim : m_dims)
            dim = TakeInt(4);
        // The cursor is left at the first value, where ReadWaveData takes over.
        m_pos = wave + 320;
    } else {
        // In the older versions the data type is the first field of the wave header. Such a wave
        // is treated as one slice with all its points.
        m_data_type = static_cast<int>(TakeInt(2));
        m_pos = wave + 42;
        m_points = static_cast<std::uint32_t>(TakeInt(4));
        m_dims[0] = m_points;
        m_dims[1] = 1;
        m_dims[2] = 1;
        // The values start over the last 16 bytes of the 126-byte header.
        m_pos = wave + 110;
    }
    return 1;
}

int CScientaIgor::ReadWaveData()
{
    // Checks that values, formula and note lie within the record or file, and leaves their places
    // for ParseSesNote. Needs a ReadWaveHeaders that returned 1, with the cursor still at the
    // values.
    const std::string wave = "the wave at byte " + std::to_string(m_wave_pos);
    const std::size_t element = IgorElementSize(m_data_type);
    // This limit also makes the later casts of point counts to int fit.
    if (m_points < 1 || m_points > kMaxPoints)
        return Refuse(0, wave + " holds " + std::to_string(m_points) + " points, outside 1 to " +
                             std::to_string(kMaxPoints));
    if (element == 0)
        return Refuse(0, wave + " holds values of Igor data type " + std::to_string(m_data_type) +
                             ", which is not one of the number types read");
    if (m_note_size < 1 || m_note_size > kMaxNote)
        return Refuse(0, wave + " has a note of " + std::to_string(m_note_size) +
                             " bytes, outside 1 to " + std::to_string(kMaxNote) +
                             ": the SES settings the conversion needs are in the note");
    // A second or third dimension of 0 is one the wave does not use and counts as 1.
    const std::int64_t per_slice = m_dims[0];
    const std::int64_t slices = std::max<std::int64_t>(m_dims[1], 1);
    const std::int64_t layers = std::max<std::int64_t>(m_dims[2], 1);
    // Compared by division because the product of three 32-bit sizes could overflow. With 1000
    // points, 100 x 5 x 2 passes, as 5 <= 10 and 2 <= 1000 / 500; a third layer would be refused.
    // Fewer values than points are accepted.
    if (m_dims[0] < 0 || m_dims[1] < 0 || m_dims[2] < 0 || per_slice < 1 || per_slice > m_points ||
        slices > m_points / per_slice || layers > m_points / (per_slice * slices))
        return Refuse(0, wave + " has dimensions " + std::to_string(m_dims[0]) + " x " + std::to_string(m_dims[1]) +
                             " x " + std::to_string(m_dims[2]) + " that do not fit its " + std::to_string(m_points) +
                             " points");
    const std::size_t end = m_record_end != 0 ? m_record_end : m_input.size();
    // At most 20000000 * 8 bytes, far inside the 64-bit range.
    const std::uint64_t need = static_cast<std::uint64_t>(m_points) * element;
    if (need > end - m_pos)
        return Refuse(0, "the file ends inside the values of " + wave + " (they start at byte " +
                             std::to_string(m_pos) + " and take " + std::to_string(need) + " bytes)");
    // Just the offset is kept, so m_input must stay in place until ParseSesNote has converted the
    // wave.
    m_data_pos = m_pos;  // converted slice by slice into the blocks
    m_pos += static_cast<std::size_t>(need);
    // A dependency formula stands between the values and the note.
    if (static_cast<std::uint64_t>(m_formula_size) > end - m_pos)
        return Refuse(0, "the file ends inside the formula of " + wave + " (byte " + std::to_string(m_pos) + ")");
    m_pos += static_cast<std::size_t>(m_formula_size);
    if (static_cast<std::uint64_t>(m_note_size) > end - m_pos)
        return Refuse(0, "the file ends inside the note of " + wave + " (it starts at byte " + std::to_string(m_pos) +
                             " and takes " + std::to_string(m_note_size) + " bytes)");
    m_note_pos = m_pos;
    m_note.assign(m_input.begin() + static_cast<std::ptrdiff_t>(m_pos),
                  m_input.begin() + static_cast<std::ptrdiff_t>(m_pos + m_note_size));
    // ParseSesNote measures the text with strlen and needs this closing zero; it takes it off the
    // size again.
    m_note.push_back('\0');
    m_pos += static_cast<std::size_t>(m_note_size);
    // The cursor ends behind the whole wave. In a packed file that is where the next
    // ReadWaveHeaders looks for a record header.
    if (m_record_end != 0) {
        m_pos = m_record_end;  // skips whatever the record holds after the note
    } else if (static_cast<std::uint64_t>(m_extra_size) <= end - m_pos) {
        m_pos += static_cast<std::size_t>(m_extra_size);
    } else {
        // The sections after the note are not used, so a file cut short inside them is still
        // converted.
        m_pos = end;
    }
    return 1;
}

int CScientaIgor::ParseSesNote()
{
    // ReadWaveData leaves at least the closing zero, so an empty buffer means that no note has
    // been read since the last reset; there is nothing to append.
    if (m_note.empty())
        return 1;
    const std::size_t size = m_note.size() - 1;
    std::size_t start = 0;
    // Zero bytes in front of the text are skipped, and the text then ends at the next zero byte.
    while (start < size && m_note[start] == '\0')
        ++start;
    if (start == size)
        return Refuse(0, "the note of the wave at byte " + std::to_string(m_wave_pos) + " holds only zero bytes");
    const std::string text(m_note.data() + start, std::strlen(m_note.data() + start));

    // Lines end at a carriage return, a line feed or both; the text after
    // the last line end is a line too.
    SesNote note;
    bool in_comments = false;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string::npos)
            end = text.size();
        ParseNoteLine(note, qx::Trim(std::string_view(text).substr(from, end - from)), in_comments);
        // A carriage return and line feed together count as one line end. At the end of the text
        // `from` moves past its size, which ends the loop.
        from = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    if (note.keys == 0)
        return Refuse(0, "the note of the wave at byte " + std::to_string(m_wave_pos) +
                             " holds none of the SES settings (\"Region Name=\", \"Low Energy=\", \"Energy Step=\" "
                             "and the others): it is not a wave saved by SES");

    const std::int64_t per_slice = m_dims[0];
    const std::int64_t layers = m_dims[2] > 0 ? m_dims[2] : 1;
    const std::int64_t slices = m_dims[1] > 0 ? m_dims[1] : 1;
    // The points of one slice set the length of the axis, not those of the whole wave.
    const IgorAxis axis = ChooseEnergyAxis(note, per_slice, m_x_start, m_x_delta);

    // Settings missing from the note, or whose value does not read, keep their
    // defaults (low energy 0, step 1, excitation energy 0, pass energy 150,
    // channel 1); a note without the detector window counts one channel.
    // The blocks say what they rest on, and the person is told once a file.
    std::vector<std::string> defaults;
    if (!note.problem.empty())
        defaults.push_back(note.problem + (note.problem_axis && axis.from_wave
                                               ? " (the energy axis is taken from the wave's own x scaling)"
                                               : " (its default is kept)"));
    // A low energy or step that is absent is not reported when the axis came from the wave, since
    // the default was not used.
    if (!note.low_seen && !axis.from_wave)
        defaults.push_back("no \"Low Energy=\" line (0 is taken)");
    if (!note.step_seen && !axis.from_wave)
        defaults.push_back("no \"Energy Step=\" line (1 is taken)");
    if (!axis.kinetic && !axis.from_wave && !note.excitation_seen)
        defaults.push_back("no \"Excitation Energy=\" line for its binding energy scale (0 is taken)");
    if (!note.pass_seen)
        defaults.push_back("no \"Pass Energy=\" line (150 is taken)");
    // With a scan size and no detector window the divisor below becomes 1, so no assumption about
    // channels has to be reported.
    if (note.channel_key) {
        for (int c = 0; c < 4; ++c)
            if (!note.channel_seen[c])
                defaults.push_back(std::string("no \"") + kChannels[c] +
                                   "\" line beside the other detector channels (1 is taken)");
    } else if (note.scan_size == -1.0) {
        defaults.push_back("no detector channels (\"Detector First X-Channel=\" and the others), so the intensities "
                           "are counted as from one channel of 1024 x 1024 (multiplied by 1048576)");
    }
    const std::string wave = "the wave at byte " + std::to_string(m_wave_pos);
    // The message is given once per file, for the first wave that rests on a default; the blocks
    // of later waves still carry their own warnings.
    if (!defaults.empty() && !m_told_defaults) {
        m_told_defaults = true;
        std::string told = "the note of " + wave + " (from byte " + std::to_string(m_note_pos + start) + ") has ";
        for (std::size_t i = 0; i < defaults.size(); ++i)
            told += (i ? "; " : "") + defaults[i];
        TellConversionNote(m_reporter, m_input_name, told + ": check the energies and intensities converted from it");
    }
    if (!axis.warning.empty() && !m_told_axis) {
        m_told_axis = true;
        TellConversionNote(m_reporter, m_input_name, wave + ": " + axis.warning);
    }
    std::vector<std::string> warnings;
    for (const std::string& item : defaults)
        warnings.push_back("Conversion warning: the note has " + item);
    if (!axis.warning.empty())
        warnings.push_back("Conversion warning: " + axis.warning);

    m_exp.SetInstrumentModelIdentifier(note.instrument);
    m_exp.SetInstitutionIdentifier(note.location);
    m_exp.SetOperatorIdentifier(note.user);

    // The slit is asked for at the first wave, and just when the parameter file has a header for
    // its lens mode and pass energy. The answer then holds for the later waves.
    // m_apply_transmission becomes true here alone, so m_slit is not null where it is used below.
    if (m_first_wave && m_slit != nullptr && m_slit->CanAsk() &&
        HasTransmissionFunction(note.instrument, note.lens_mode, note.pass_energy) != 0)
        m_apply_transmission = m_slit->Ask(note.instrument, note.lens_mode, note.pass_energy);
    m_first_wave = false;

    const double start_energy = axis.start;
    double increment = axis.increment;
    // The variables belong to the whole experiment, so they are cleared before they are added
    // again for each wave. Their order gives the indices 0, 1 and 2 that the blocks use.
    m_exp.ClearExperimentalVariables();
    m_exp.AddExperimentalVariable("Slice", kUnitsDimensionless);
    m_exp.AddExperimentalVariable("Theta", kUnitsDimensionless);
    m_exp.AddExperimentalVariable("X-Axis", kUnitsDimensionless);

    // A wave with several layers gets no transmission column; its layers all become intensity
    // columns.
    const bool transmission_column = m_dims[2] <= 1;
    // When the sweeps equal the slices, a block counts as one scan: 10 sweeps in 10 slices give 1,
    // 10 sweeps in 4 slices give 10.
    const int scans = note.sweeps == slices ? 1 : note.sweeps;
    const bool distance = note.scan_size != -1.0 && per_slice > 1;
    // The factor takes the scan size to micrometres: 0.002 over 201 points gives 2000 / 200 = 10
    // per point. `distance` asks for more than one point, which keeps this from dividing by 0.
    if (distance)
        increment = note.scan_size * 1e6 / static_cast<double>(per_slice - 1);

    // Counts per detector window, as a part of the 1024 x 1024 channels.
    double divisor = static_cast<double>(note.channels[3] - note.channels[2] + 1) *
                     static_cast<double>(note.channels[1] - note.channels[0] + 1) / 1048576.0;
    // Channels 1 to 1024 in X and 1 to 512 in Y give a divisor of 0.5, which doubles the counts. A
    // window whose last channel is one below its first gives 0 and is not used to divide.
    if (std::fabs(divisor) < 1e-200)
        divisor = 1.0;
    // With a scan size, a window of a single channel at 1, which is also the default, leaves the
    // counts unscaled.
    if (note.channels[0] == 1 && note.channels[1] == 1 && note.channels[2] == 1 && note.channels[3] == 1 &&
        note.scan_size != -1.0)
        divisor = 1.0;

    const int points = static_cast<int>(per_slice);
    const std::size_t element = IgorElementSize(m_data_type);
    const int layer_count = static_cast<int>(layers);
    // Checked before a block is added, by subtraction so that the sum cannot overflow. The whole
    // wave is refused, not cut at the limit.
    if (slices > kMaxBlocks - m_block_count)
        return Refuse(0, TooManyBlocks());
    m_blocks.reserve(static_cast<std::size_t>(m_block_count + slices));
    // The wave's arrays taken together from one piece of memory.
    const std::size_t variables = static_cast<std::size_t>(layer_count + (transmission_column ? 1 : 0));
    // One array per slice and column: 10 slices with one layer and the transmission column make 20
    // arrays.
    const COrdinateArena arena(static_cast<std::size_t>(slices) * variables *
                               COrdinateArena::Footprint(static_cast<std::size_t>(points) * sizeof(double)));
    for (std::int64_t k = 0; k < slices; ++k) {
        // m_block_count, not the size of m_blocks, says how many blocks are finished. It is raised
        // at the end of the loop, so a block given up halfway is not counted.
        if (static_cast<int>(m_blocks.size()) <= m_block_count)
            m_blocks.emplace_back();
        CVamasBlock& block = m_blocks[static_cast<std::size_t>(m_block_count)];
        block.SetNumberOfExperimentalVariables(3);
        // Slices are numbered from 1 in the file.
        block.SetExperimentalVariableValueAt(0, static_cast<double>(k + 1));
        block.SetExperimentalVariableValueAt(1, note.theta);
        block.SetExperimentalVariableValueAt(2, note.x_axis);
        block.SetSampleIdentifier(note.sample);
        for (const auto& line : note.comments)
            block.AddCommentLine(line);
        block.AddCommentLine("Lens Mode = " + note.lens_mode);
        for (const auto& line : warnings)
            block.AddCommentLine(line);
        block.SetTechnique(kTechniqueXPS);
        block.SetAnalyserMode(0);  // "FAT"
        block.SetAnalyserPassEnergy(note.pass_energy);
        // One of date and time is enough; the parts of the other stay 0.
        if (note.has_date || note.has_time)
            block.SetDateTime(note.year, note.month, note.day, note.hours, note.minutes, note.seconds);
        block.SetBlockIdentifier(note.region_name);
        block.SetSpeciesLabel(note.region_name);
        block.SetTransitionLabel(" ");
        block.SetAnalysisSourceLabel(note.source_label);
        block.SetSourceEnergy(note.source_energy);
        if (distance) {
            block.SetAbscissaLabel("Distance");
            block.SetAbscissaUnits(kUnitsUm);
        } else {
            block.SetAbscissaLabel("Kinetic Energy");
            block.SetAbscissaUnits(kUnitsEV);
        }
        block.SetAbscissaStart(start_energy);
        block.SetAbscissaIncrement(increment);
        block.SetNumberOfScans(scans);
        block.SetSignalCollectionTime(note.step_time);
        block.SetNumberOfCorrespondingVariables(static_cast<int>(variables));
        for (int l = 0; l < layer_count; ++l)
            block.SetCorrespondingVariable(l, "Intensity", kUnitsDimensionless);
        if (transmission_column)
            block.SetCorrespondingVariable(layer_count, "Transmission", kUnitsDimensionless);
        block.AllocateOrdinatesToFill(points);
        for (int l = 0; l < layer_count; ++l) {
            int count = 0;
            double* values = nullptr;
            if (block.GetOrdinateArray(l, count, values) == 0 || count != points)
                return 0;
            // Points run fastest, then slices, then layers. With 100 points and 5 slices, slice k
            // = 2 of layer l = 1 starts at value 100 * (2 + 5 * 1) = 700.
            const std::size_t first = static_cast<std::size_t>(per_slice * (k + slices * l));
            IgorToDoubles(m_input.data() + m_data_pos + first * element, static_cast<std::size_t>(points), m_data_type,
                      m_big_endian, values);
            if (divisor != 1.0) {
                for (int i = 0; i < points; ++i)
                    values[i] /= divisor;
            }
        }
        if (transmission_column) {
            if (m_apply_transmission) {
                // The lens mode and the slit are the two texts looked for in the header, beside
                // the pass energy. The set read here is the one EvaluateTransmission uses below.
                ReadTransmissionParameters(note.instrument, note.lens_mode, note.pass_energy, m_slit->Slit());
                if (m_transmission_found == 0) {
                    m_apply_transmission = false;
                    m_reporter.Warn("Warning: Failed to find transmission function for slit");
                    // The reason is empty because the person has just been told; Convert then
                    // fails without a second message.
                    return Refuse(0, "");
                }
            }
            int count = 0;
            double* values = nullptr;
            if (block.GetOrdinateArray(layer_count, count, values) == 0 || count != points)
                return 0;
            // Without a set the column is filled with 1.0, so the blocks of such waves have the
            // same columns either way.
            for (int i = 0; i < points; ++i)
                values[i] = m_transmission_found != 0
                                ? EvaluateTransmission(start_energy + i * increment, note.pass_energy)
                                : 1.0;
        }
        ++m_block_count;
    }
    return 1;
}

void CScientaIgor::ResetConversion()
{
    // Forgets the blocks and messages of the file before. Clearing m_transmission_found keeps that
    // file's function from being applied to the new one; m_apply_transmission is left to Convert.
    m_exp = CVamasExp();
    m_blocks.clear();
    m_block_count = 0;
    m_first_wave = true;
    m_transmission_found = 0;
    m_note.clear();
    m_told_defaults = false;
    m_told_axis = false;
}

int CScientaIgor::WriteResult(const char* path, std::string& output)
{
    // A packed file can end without a wave record. A binary wave gets here after its blocks were
    // appended.
    if (m_block_count == 0) {
        TellConversionFailure(m_reporter, path,
                              "it holds no wave: the file ends before a wave record (record type 3), after " +
                                  std::to_string(m_input.size()) + " bytes");
        return 0;
    }
    // The extension is added, not replaced: "scan.pxt" becomes "scan.pxt.vms".
    const std::string target = qx::Trim(path) + ".vms";
    if (CVamasExp::WriteFile(target, m_exp, m_block_count, m_blocks, -1) == 0) {
        m_reporter.Warn("Failed to write VAMAS file");
        return 0;
    }
    // Set after the writing has succeeded, so on failure the caller's text is unchanged.
    output = target;
    return 1;
}

int CScientaIgor::Convert(const char* path, std::string& output, bool packed)
{
    // An absent path fails without a message, as there is no file to name.
    if (path == nullptr || *path == '\0')
        return 0;
    // A refused file's reason goes to the conversion that runs.
    const auto refused = [this, path](std::string why = {}) {
        // A reason passed in replaces the one left by the failed step; without either, nothing is
        // told.
        if (!why.empty())
            m_error = std::move(why);
        if (!m_error.empty())
            TellConversionFailure(m_reporter, path, m_error);
        return 0;
    };
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return refused("the file cannot be opened");
    // The file was opened at its end, so the position is its size.
    const std::streamoff size = file.tellg();
    if (size < 0)
        return refused("the file cannot be read");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return refused("the file cannot be read");
    // Comes after the file has been read, so a file that cannot be opened or read leaves the
    // blocks of the conversion before in place.
    ResetConversion();
    SetInput(std::move(bytes));
    m_input_name = qx::FileNamePart(path);
    if (packed)
        m_apply_transmission = false;
    // One pass handles one wave. A packed file goes round until its records end, a binary wave
    // stops after the first. A wave that is refused fails the whole file, and the blocks of
    // earlier waves are not written.
    for (;;) {
        const int headers = ReadWaveHeaders(packed);
        if (headers == -1)
            return refused();
        // For a packed file this is the normal way out.
        if (headers == 2) {
            if (packed)
                return WriteResult(path, output);
            // A binary wave that ends in its header.
            if (m_error.empty())
                m_error = "the file ends before its wave header (it holds " + std::to_string(m_input.size()) +
                          (m_input.size() == 1 ? " byte)" : " bytes)");
            return refused();
        }
        // Stops a file that is already full before the values of a further wave are checked;
        // ParseSesNote makes the exact check with the number of slices.
        if (m_block_count >= kMaxBlocks)
            return refused(TooManyBlocks());
        // The order matters: ParseSesNote works on the note and the data position that
        // ReadWaveData leaves.
        if (ReadWaveData() == 0 || ParseSesNote() == 0)
            return refused();
        if (!packed)
            return WriteResult(path, output);
    }
}

int CScientaIgor::ConvertPxt(const char* path, std::string& output)
{
    return Convert(path, output, true);
}

int CScientaIgor::ConvertIbw(const char* path, std::string& output)
{
    return Convert(path, output, false);
}
