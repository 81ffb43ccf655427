#include "formats/vendor/SpecsLab1File.h"

#include "app/AppLibraries.h"
#include "app/ApplicationLinks.h"
#include "processing/ReadVamasFile.h"
#include "elements/ElementLib.h"
#include "formats/lab/LabStream.h"
#include "convert/ConversionFailure.h"
#include "formats/vendor/ScientaIgor.h"
#include "formats/vendor/VendorText.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// A data section ran out of numbers; what() says where.
struct SpecsDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int kSpecsTechniqueISS = 6;

// The settings a region line resets; the rest of the state carries over.
struct SpecsRegion {
    int number = 0;
    // Raised just before a block is named, so the first block of a region is 1; it also selects
    // the sputter time.
    int block_in_region = 0;
    // Running sum of sputter times; it starts again from zero at a region line.
    double etch_time = 0.0;
    double pass_energy = 0.0;
    std::string analyser;
    std::string mode;
    // -1 selects "SingleMode"; other values are zero-based indexes into apertures.
    double aperture = -1.0;
    double dwell = 1.0;
    int scans = 1;
    // ISS and AES sections overwrite this with a gun name.
    std::string source;
    double start = 0.0;
    double increment = 1.0;
    // Labels the blocks of a region without a tag line, as element is empty then.
    std::string tag = "Survey";
    std::string element;
    std::string transition;
    double ion_gun_energy = 0.0;
    double electron_gun_energy = 0.0;
    double detector = 0.0;
    // Reset with the region, so a region needs its own ea_apertures line for an index to find a
    // name.
    std::vector<std::string> apertures;
};

// ParseFile keeps a reference to region and assigns a fresh SpecsRegion through it, which leaves
// the other fields as they were.
struct SpecsState {
    SpecsRegion region;
    int technique = kTechniqueXPS;
    // Grows through the whole file: a block carries the memos read before it, those of earlier
    // regions included.
    std::vector<std::string> memos;
    std::string file_name;
    // Cycle and time pairs in file order; the order matters when a block's time is chosen.
    std::vector<std::pair<int, double>> sputter;
    double emission = 0.0;
    double voltage = 0.0;
    int date[5] = {};  // day, month, year, hours, minutes
    // Stands in for the etch time when the file is not raw and gives no sputter times.
    int region1_blocks = 0;
};

// Splits at the first colon only, so "sputter_def: 1:30" gives "1:30"; a line without a colon
// gives an empty string.
std::string SpecsAfterColon(const std::string& line)
{
    const std::size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : qx::Trim(std::string_view(line).substr(colon + 1));
}

// The text after the first '='; false for a line without one.
bool SpecsAfterEquals(const std::string& line, std::string& value)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    value = line.substr(equals + 1);
    return true;
}

// The text after '=' up to the first ';', trimmed; false without either.
bool SpecsUpToSemicolon(const std::string& line, std::string& value)
{
    // A line with '=' but no ';' has already overwritten value when this returns false, so callers
    // use value only on true.
    if (!SpecsAfterEquals(line, value))
        return false;
    const std::size_t semicolon = value.find(';');
    if (semicolon == std::string::npos)
        return false;
    value = qx::Trim(std::string_view(value).substr(0, semicolon));
    return true;
}

// " %lg " after '='; a line without '=' is ignored, a value that does not
// read fails.
bool SpecsNumber(const std::string& line, double& value)
{
    std::string text;
    if (!SpecsAfterEquals(line, text))
        return true;
    return qx::Scan(text.c_str(), " %lg ", &value) == 1;
}

// Splits the region's tag into element and transition. Both end up empty when the front is no
// known element or the tag names a wide or survey scan; the block is then labelled with the tag
// itself.
void SpecsSpecies(SpecsRegion& region)
{
    const std::string& tag = region.tag;
    region.element.clear();
    region.transition.clear();
    if (tag.empty())
        return;
    std::size_t lead = 0;
    while (lead < tag.size() && !(tag[lead] >= 'a' && tag[lead] <= 'z'))
        ++lead;
    // A lowercase letter in second place means a two-letter symbol: "Ag3d" has lead 1 and splits
    // into "Ag" and "3d", while "C1s" has lead 2 and splits into "C" and "1s". The min covers a
    // one-letter tag such as "C".
    const std::size_t cut = lead == 1 ? std::min<std::size_t>(2, tag.size()) : 1;
    region.element = tag.substr(0, cut);
    region.transition = tag.substr(cut);
    if (CElementLib::GetAtomicNumber(region.element) <= 0 || qx::Contains(tag, "Wide") || qx::Contains(tag, "wide") ||
        qx::Contains(tag, "Survey") || qx::Contains(tag, "survey")) {
        region.element.clear();
        region.transition.clear();
    }
}

// Collects the names of a list written back to back: "[a][b]" gives "a" and "b". The position in
// the result is the index that ea_aperture refers to, so an empty "[]" still takes a place.
std::vector<std::string> SpecsApertureNames(const std::string& value)
{
    std::vector<std::string> names;
    const std::size_t open = value.find('[');
    if (open == std::string::npos)
        return names;
    std::string rest = value.substr(open);
    for (;;) {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos)
            break;
        // The first character, normally the '[', is dropped; the test on close keeps close - 1
        // from wrapping when ']' comes first.
        names.push_back(close > 0 ? rest.substr(1, close - 1) : std::string());
        rest = rest.substr(close + 1);
        if (rest.size() < 2 || rest.find(']', 1) == std::string::npos)
            break;
    }
    return names;
}

// An empty result, for an index outside the list, makes ParseFile skip the lookup by aperture name
// and turn to the reference file.
std::string SpecsApertureName(const SpecsRegion& region)
{
    if (region.aperture == -1.0)
        return "SingleMode";
    // The range is tested before the cast, which drops a fraction; with two names, 0 and 1 are
    // valid and 2 is not.
    if (region.aperture >= 0.0 && region.aperture < static_cast<double>(region.apertures.size()))
        return region.apertures[static_cast<std::size_t>(region.aperture)];
    return {};
}

}  // namespace

// Replaces the last four characters, taken as the extension: "app.chm" becomes
// "app_SPECSLAB_I.trf". A path with nothing before those four gives an empty result, which the
// caller does not try to read.
std::string CSpecsLab1File::ReferenceFilePath(const std::string& help_path)
{
    if (help_path.size() <= 4)
        return {};
    return help_path.substr(0, help_path.size() - 4) + "_SPECSLAB_I.trf";
}

// Returns the block of the reference file whose pass energy is nearest, however far off it is, or
// null when the file did not load or has no blocks. The block belongs to m_reference, so callers
// must not delete it.
const CVamasBlock* CSpecsLab1File::FindReferenceBlock(double pass_energy)
{
    // Read once per conversion, not once per block.
    if (!m_reference_read) {
        // Set before the read, so a missing or unreadable file is not tried again for later
        // blocks.
        m_reference_read = true;
        const std::string help = GetAppHelpPath();
        const std::string path = ReferenceFilePath(help);
        auto file = std::make_unique<CVamasFile>();
        file->SetLibraries(GetAppElementLibraries());
        file->SetReporter(m_reporter, GetAppAngleQuestion());
        if (!path.empty() && ReadVamasFile(*file, path, nullptr, GetAppProgressOwner(), help))
            m_reference = std::move(file);
    }
    if (!m_reference)
        return nullptr;
    const CVamasBlock* best = nullptr;
    for (int b = 0; b < m_reference->GetNumberOfBlocks(); ++b) {
        const CVamasBlock* block = m_reference->GetBlock(b);
        // The strict comparison keeps the earlier block on a tie: for 30, blocks at 20 and 40 are
        // equally near and the first one stays.
        if (block != nullptr && (best == nullptr || std::fabs(block->m_analyser_pass_energy - pass_energy) <
                                                        std::fabs(best->m_analyser_pass_energy - pass_energy)))
            best = block;
    }
    return best;
}

// Returns 1 once the output is written beside the input, with ".vms" added to the full name, and 0
// otherwise. Apart from an empty path, each failure is reported before returning.
int CSpecsLab1File::Convert(const std::string& path)
{
    if (path.empty())
        return 0;
    std::string text;
    if (!CLabStream::ReadFileBytes(path, text)) {
        TellConversionFailure(m_reporter, path, "it cannot be opened");
        return 0;
    }
    // Lines end at line feeds (a carriage return before one is dropped), or
    // at carriage returns when the first line holds one.
    qx::ReplaceAll(text, "\r\n", "\n");
    const std::size_t first_end = text.find('\n');
    // One character beyond the limit is enough to show that the first line is too long. Without a
    // line feed first_end is npos, and the min still bounds the copy.
    const std::string first = text.substr(0, std::min(first_end, CVendorText::kMaxLine + 1));
    if (qx::Contains(first, "\r") || first.size() > CVendorText::kMaxLine)
        qx::ReplaceAll(text, "\r", "\n");
    CVendorText in;
    in.SetText(std::move(text));
    std::string lower = qx::ToLower(qx::TrimRight(path));
    // The length test must come first: for a three-character path size() - 4 wraps to npos, which
    // would equal the result of a failed find.
    const bool raw = lower.size() >= 4 && lower.find(".raw") == lower.size() - 4;
    m_failure.clear();
    try {
        if (ParseFile(in, path + ".vms", raw) == 0) {
            // ParseFile leaves m_failure empty only when writing failed; its other zero returns
            // set a reason.
            if (m_failure.empty())
                m_reporter.Warn("Failed to write VAMAS file");
            else
                TellConversionFailure(m_reporter, path, m_failure);
            return 0;
        }
    } catch (const SpecsDataError& error) {
        // This handler has to precede the one for std::exception, its base class, or the message
        // with the line and value count would be lost.
        TellConversionFailure(m_reporter, path, error.what());
        return 0;
    } catch (const std::exception&) {
        m_reporter.Warn("System : Standard library error");
        return 0;
    } catch (...) {
        m_reporter.Warn("System : Unknown error");
        return 0;
    }
    // An overlong line does not undo the conversion: the output already exists, so this is a note
    // and the result is still 1.
    if (in.LongLine() > 0)
        TellConversionNote(m_reporter, path,
                           "line " + std::to_string(in.LongLine()) +
                               " is longer than 2047 characters: the data sections before it are converted, the "
                               "rest of the file is not");
    return 1;
}

// Returns 1 when the file is written and 0 on failure. A data section that runs short throws
// SpecsDataError instead. With raw set, "original:" sections become blocks as well as "data:"
// sections.
int CSpecsLab1File::ParseFile(CVendorText& in, const std::string& output, bool raw)
{
    CVamasExp header;
    header.SetExperimentalVariable("Etch Time", kUnitsSecond);
    header.AddCommentLine("Data Converted from SpecsLab I ASCII file");
    std::vector<CVamasBlock> blocks;
    SpecsState s;
    SpecsRegion& r = s.region;
    std::string line, value;
    m_failure.clear();
    while (in.Line(line)) {
        // Keys match anywhere in a line, so the order of the branches matters: "ea_apertures ="
        // also contains "ea_aperture", and "xrs_anode:" would contain "anode:", so the longer keys
        // are tested first. A line that matches no branch is ignored.
        auto has = [&line](const char* key) { return qx::Contains(line, key); };
        // What did not read on this line.
        const auto fail = [this, &in](const std::string& why) {
            // The reader has already moved past the line, hence the minus one. Returning 0 lets a
            // branch report and leave ParseFile in one statement.
            m_failure = "line " + std::to_string(in.LineNumber() - 1) + ": " + why;
            return 0;
        };
        const auto unread = [&fail](const char* key) {
            return fail("the value of \"" + std::string(key) + "\" does not read as a number");
        };
        const auto unread_line = [&fail](const char* form) {
            return fail("the line does not read as \"" + std::string(form) + "\" from its first character");
        };
        double number = 0.0;
        if (has("#SPX") || has("endregion")) {
            // Tested ahead of "region:" so that an end marker cannot be taken for the start of a
            // region.
            continue;
        } else if (has("region:")) {
            int n = 0;
            if (qx::Scan(line.c_str(), "region: %d", &n) != 1)
                return unread_line("region: number");
            // Technique, memos, date, source current and voltage and sputter times survive this;
            // the block count and etch time of the region begin again.
            r = SpecsRegion();
            r.number = n;
        } else if (has("method:")) {
            // An unknown method leaves the technique of the previous method line in force.
            const std::string method = qx::ToUpper(SpecsAfterColon(line));
            if (method == "XPS")
                s.technique = kTechniqueXPS;
            else if (method == "UPS")
                s.technique = kTechniqueUPS;
            else if (method == "ISS")
                s.technique = kSpecsTechniqueISS;
            else if (method == "AES")
                s.technique = kTechniqueAESDir;
        } else if (has("tag:")) {
            std::string tag = SpecsAfterColon(line);
            qx::ReplaceAll(tag, "\"", "");
            r.tag = qx::Trim(tag);
            // Only a tag of the file names a species ("Region 2" is no rhenium).
            if (r.tag.empty()) {
                r.tag = qx::Format("Region %d", r.number);
                r.element.clear();
                r.transition.clear();
            } else {
                SpecsSpecies(r);
            }
        } else if (has("memo:")) {
            s.memos.push_back(SpecsAfterColon(line));
        } else if (has("ea_apertures =")) {
            if (SpecsAfterEquals(line, value))
                r.apertures = SpecsApertureNames(value);
        } else if (has("EnergyAnalyser:")) {
            r.analyser = SpecsAfterColon(line);
        } else if (has("filename:")) {
            s.file_name = SpecsAfterColon(line);
        } else if (has("sputter_def")) {
            for (const auto& piece : qx::Split(SpecsAfterColon(line), ",")) {
                int cycle = 0;
                double time = 0.0;
                // "1:30, 3:60" yields the pairs (1, 30) and (3, 60); a piece that does not read as
                // a pair is skipped without an error.
                if (qx::Scan(piece.c_str(), " %d : %lg ", &cycle, &time) == 2)
                    s.sputter.emplace_back(cycle, time);
            }
        } else if (has("xrs_anode") || has("uvs_anode")) {
            if (SpecsUpToSemicolon(line, value))
                r.source = value;
        } else if (has("anode:")) {
            const std::string anode = SpecsAfterColon(line);
            // An empty anode keeps the source already set.
            if (!anode.empty())
                r.source = anode;
        } else if (has("xrs_emission_current") || has("uvs_emission_current")) {
            if (!SpecsNumber(line, s.emission))
                return unread("emission_current");
        } else if (has("xrs_voltage") || has("uvs_voltage")) {
            if (!SpecsNumber(line, s.voltage))
                return unread("voltage");
        } else if (has("ig_energy")) {
            if (!SpecsNumber(line, r.ion_gun_energy))
                return unread("ig_energy");
        } else if (has("eg_energy")) {
            if (!SpecsNumber(line, r.electron_gun_energy))
                return unread("eg_energy");
            // Applies only if the technique is already AES, so the method line must come before
            // this one.
            if (r.electron_gun_energy == 0.0 && s.technique == kTechniqueAESDir)
                r.electron_gun_energy = 5000.0;
        } else if (has("ea_mode")) {
            if (SpecsUpToSemicolon(line, value))
                r.mode = value;
        } else if (has("ea_const")) {
            if (!SpecsNumber(line, r.pass_energy))
                return unread("ea_const");
        } else if (has("ea_detector_U")) {
            if (!SpecsNumber(line, r.detector))
                return unread("ea_detector_U");
        } else if (has("ea_aperture")) {
            if (!SpecsNumber(line, r.aperture))
                return unread("ea_aperture");
        } else if (has("range:")) {
            double end = 0.0;
            // The end is read only to check the line; the length of a block comes from the count
            // on its data line.
            if (qx::Scan(line.c_str(), "range: %lg %lg %lg", &r.start, &end, &r.increment) != 3)
                return unread_line("range: start end step");
        } else if (has("scans:")) {
            if (qx::Scan(line.c_str(), "scans: %d", &r.scans) != 1)
                return unread_line("scans: number");
        } else if (has("dwell:")) {
            if (qx::Scan(line.c_str(), "dwell: %lg", &r.dwell) != 1)
                return unread_line("dwell: time");
        } else if (has("pass:")) {
            if (qx::Scan(line.c_str(), "pass: %lg", &r.pass_energy) != 1)
                return unread_line("pass: energy");
        } else if (has("work_function:")) {
            // The value is not kept, yet a line that does not read still stops the conversion.
            if (qx::Scan(line.c_str(), "work_function: %lg", &number) != 1)
                return unread_line("work_function: energy");
        } else if (has("depth:")) {
            int depth = 0;
            if (qx::Scan(line.c_str(), "depth: %d", &depth) != 1)
                return unread_line("depth: number");
        } else if (has("measure_date:")) {
            int* d = s.date;
            if (qx::Scan(line.c_str(), "measure_date: %d %d %d %d %d ", &d[0], &d[1], &d[2], &d[3], &d[4]) != 5)
                return unread_line("measure_date: day month year hours minutes");
        } else if (has("enddata")) {
            continue;
        } else if (has("data:") || (has("original:") && raw)) {
            // In a file that is not raw an "original:" line matches nothing here, and its numbers
            // pass through the loop as ordinary lines.
            int count = 0;
            const bool data = has("data:");
            if (qx::Scan(line.c_str(), data ? "data: %d" : "original: %d", &count) != 1 || count < 1)
                return fail(std::string("the line does not read as \"") + (data ? "data:" : "original:") +
                            "\" and a count of 1 or more from its first character");
            // Checked before the block is added, so the list never exceeds kMaxBlocks - 1.
            if (static_cast<int>(blocks.size()) >= kMaxBlocks - 1)
                return fail("more than " + std::to_string(kMaxBlocks - 1) + " data sections");
            // Saved now because reading the values moves the reader on, and the error should name
            // the line that opened the section.
            const long long section_line = in.LineNumber() - 1;
            // The reference holds only until the next emplace_back, which may move the blocks;
            // nothing else grows the vector in this pass.
            CVamasBlock& block = blocks.emplace_back();
            block.SetTechnique(s.technique);
            block.SetAnalyserMode(0);
            if (s.technique == kSpecsTechniqueISS) {
                // The gun names contain none of the anode names searched for below, so the gun
                // energy set here is not replaced.
                r.source = "Ion Gun";
                block.SetSourceEnergy(r.ion_gun_energy);
            } else if (s.technique == kTechniqueAESDir) {
                r.source = "ElectronGunDummy";
                block.SetSourceEnergy(r.electron_gun_energy);
                if (r.mode == "esca_c_rr")
                    block.SetAnalyserMode(1);
            }
            block.SetAbscissaStart(r.start);
            block.SetAbscissaIncrement(r.increment);
            block.SetSignalCollectionTime(r.dwell);
            block.SetNumberOfScans(r.scans);
            // The date is stored day first, while the call takes year, month, day.
            block.SetDateTime(s.date[2], s.date[1], s.date[0], s.date[3], s.date[4], 0);
            block.SetAnalysisSourceLabel(r.source);
            const std::string source = qx::ToLower(r.source);
            // "heii" must be tested before "hei", which it contains; otherwise He II would get
            // 21.21 instead of 40.8. A source matching none of the four keeps the energy set so
            // far.
            if (qx::Contains(source, "mg"))
                block.SetSourceEnergy(1253.6);
            else if (qx::Contains(source, "al"))
                block.SetSourceEnergy(1486.6);
            else if (qx::Contains(source, "heii"))
                block.SetSourceEnergy(40.8);
            else if (qx::Contains(source, "hei"))
                block.SetSourceEnergy(21.21);
            block.SetSourceStrength(s.emission * s.voltage);
            block.SetAbscissaLabel("Kinetic Energy");
            // Without a recognised element the tag becomes the species and the transition is a
            // single blank.
            block.SetSpeciesLabel(r.element.empty() ? r.tag : r.element);
            block.SetTransitionLabel(r.element.empty() ? " " : r.transition);
            block.SetAnalyserPassEnergy(r.pass_energy);
            const std::string aperture = SpecsApertureName(r);
            block.AddCommentLine(s.file_name);
            for (const auto& memo : s.memos)
                block.AddCommentLine(memo);
            block.AddCommentLine(qx::Format("Analyser %s : Mode = %s Pass Energy %lg Aperture %lg Detector = %lg",
                                            r.analyser.c_str(), r.mode.c_str(), r.pass_energy, r.aperture, r.detector));
            block.AddCommentLine("TRF STRING1: " + aperture);
            block.AddCommentLine("TRF STRING2: " + aperture);

            // The numbers are read before anything is allocated: a count
            // beyond the file fails without claiming its memory.
            std::vector<double> counts;
            for (int i = 0; i < count; ++i) {
                // Values may be spread over lines in whatever way Number accepts; throwing here
                // drops the blocks gathered so far, as they are local to this call.
                if (!in.Number(counts.emplace_back()))
                    throw SpecsDataError("line " + std::to_string(section_line) + ": the data section ends after " +
                                         std::to_string(i) + " of its " + std::to_string(count) + " values");
            }
            std::vector<double> transmission;
            if (!aperture.empty()) {
                CScientaIgor igor(m_reporter);
                // First choice: parameters looked up by aperture name and pass energy, evaluated
                // at the energy of each point, start + i * increment.
                igor.ReadTransmissionParameters("SPECS", aperture, r.pass_energy, aperture);
                if (igor.m_transmission_found != 0) {
                    for (int i = 0; i < count; ++i)
                        transmission.push_back(igor.EvaluateTransmission(r.start + i * r.increment, r.pass_energy));
                }
            }
            const CVamasBlock* reference = nullptr;
            // The reference file is consulted only if the lookup gave nothing. The lower bound on
            // the pass energy protects the division below, and techniques other than XPS and UPS
            // get no reference curve.
            if (transmission.empty() && (reference = FindReferenceBlock(r.pass_energy)) != nullptr &&
                r.pass_energy > 1e-200 && (s.technique == kTechniqueXPS || s.technique == kTechniqueUPS)) {
                const double ref_pe = reference->m_analyser_pass_energy;
                if (std::fabs(ref_pe - r.pass_energy) > 0.1)
                    block.AddCommentLine(qx::Format("No PE match found in Transmission file: PE%lg used.", ref_pe));
                int n = 0;
                const double* values = nullptr;
                double ref_start = 0.0, ref_step = 0.0;
                int ref_count = 0;
                CInterpolate table;
                // The table runs over the reference's n points, so its last abscissa is start + (n
                // - 1) * step; if a step fails, the block is simply stored without transmission.
                if (reference->GetOrdinateArray(0, n, values) != 0 &&
                    reference->GetAbscissa(ref_start, ref_step, ref_count, 1) != 0 && ref_pe >= 1e-200 &&
                    table.LoadRegular(ref_start, ref_start + (n - 1) * ref_step, n, values)) {
                    // Dividing both axes by the reference pass energy turns the curve into
                    // transmission per pass energy against energy over pass energy, which can be
                    // applied at another pass energy. With a reference at 20 and a block at 40,
                    // the point at 800 has ratio 20, so the reference is read at 400; a value of 5
                    // there becomes 5 / 20 * 40 = 10.
                    table.ScaleValues(1.0 / ref_pe);
                    table.ScaleAbscissa(1.0 / ref_pe);
                    for (int i = 0; i < count; ++i)
                        transmission.push_back(r.pass_energy *
                                               table.InterpolateClamped((r.start + i * r.increment) / r.pass_energy));
                }
            }
            // The number of variables is settled before the ordinates are allocated, since the
            // second array is fetched only when transmission exists.
            block.SetNumberOfCorrespondingVariables(transmission.empty() ? 1 : 2);
            block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
            if (!transmission.empty())
                block.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
            block.AllocateOrdinates(count);
            int size = 0;
            double* out = nullptr;
            // The size must equal count, or the copy below could run past the array.
            if (block.GetOrdinateArray(0, size, out) == 0 || size != count)
                return fail("the data section's values cannot be held");
            std::copy(counts.begin(), counts.end(), out);
            if (!transmission.empty()) {
                if (block.GetOrdinateArray(1, size, out) == 0 || size != count)
                    return fail("the data section's values cannot be held");
                std::copy(transmission.begin(), transmission.end(), out);
            }

            // Raised before it is used, so names read "C1s [R2,1]", then "C1s [R2,2]", and sputter
            // cycles count from 1.
            ++r.block_in_region;
            block.SetBlockIdentifier(r.tag + qx::Format(" [R%d,%d]", r.number, r.block_in_region));
            double etch = 0.0;
            if (raw) {
                // Sections of a raw file get 0, 1, 0, 1 in file order, across regions; where the
                // two kinds of section alternate, this tells them apart.
                etch = static_cast<double>((blocks.size() - 1) % 2);
            } else if (!s.sputter.empty()) {
                double add = 0.0;
                for (const auto& [cycle, time] : s.sputter) {
                    // The last listed pair whose cycle has been reached wins, so pairs are
                    // expected in rising order. With (1, 30) and (3, 60), blocks 1 to 4 add 30,
                    // 30, 60 and 60.
                    if (cycle <= r.block_in_region)
                        add = time;
                }
                // The additions accumulate within the region, so the same four blocks get etch
                // times 30, 60, 120 and 180.
                r.etch_time += add;
                etch = r.etch_time;
            } else {
                // Each block of region 1 starts a new cycle and the other regions share its
                // number: blocks in the order R1, R2, R1, R2 get 1, 1, 2, 2. The counter lives
                // outside the region, so a repeated region line does not reset it.
                if (r.number == 1)
                    ++s.region1_blocks;
                etch = s.region1_blocks;
            }
            block.SetNumberOfExperimentalVariables(1);
            block.SetExperimentalVariableValueAt(0, etch);
        }
    }
    if (blocks.empty()) {
        m_failure = "it holds no data section (a \"data:\" line and its values)";
        return 0;
    }
    // m_failure stays empty if writing fails, which is how Convert knows to give its message about
    // the VAMAS file.
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1) == 0 ? 0 : 1;
}
