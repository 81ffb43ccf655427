// Plinex dataset dumps: numbered "key = value" entries, one object per
// technique entry, written as one VAMAS file per kind of object.
#include "formats/vendor/PlinexFile.h"

#include "settings/ImportSettings.h"
#include "convert/ConversionFailure.h"
#include "formats/vendor/PlinexStream.h"
#include "platform/StringUtil.h"

#include <cmath>

namespace {

enum class FileKind { kUndecided, kSpectra, kMaps };

// The reading state of one pass over a dump.
struct DumpState {
    std::vector<CVamasBlock> blocks;
    int count = 0;
    int current = -1;  // -1: entries go to a scratch block no output holds
    bool object_block = false;
    CVamasBlock scratch;

    bool active = false;
    FileKind kind = FileKind::kUndecided;
    bool line_scan = false;

    std::string object_name = "None", comment, position_name, position1, position2, position3, angle_text, neutraliser,
                previous_date = "Not Set";
    double etch_time = 0.0, sputter_time = 0.0, angle = 0.0;
    int position_index = 0, date_index = 0, position_selector = -1;
    double source_energy = 0.0, strength_factor = 1.0;
    double fx = 0.0, fy = 0.0, x0 = 0.0, y0 = 0.0, dx = 0.0, dy = 0.0;
    double ion_energy = 0.0, zoom = 1.0, x_scale = 0.0, y_scale = 0.0;
    bool ion_gun = false;

    bool image_ready = false;
    std::size_t image_position = 0;
    long long image_count = 0;
    int nx = 0, ny = 0;

    bool identifier_taken = false, instrument_taken = false, operator_taken = false;

    CVamasBlock& Block() { return current >= 0 ? blocks[static_cast<std::size_t>(current)] : scratch; }
};

void AppendMono(CVamasBlock& block)
{
    std::string label;
    block.GetAnalysisSourceLabel(label);
    block.SetAnalysisSourceLabel(label + " mono");
}

bool IncludePositionIndex()
{
    const CImportSettings* settings = GetImportSettings();
    return settings != nullptr && settings->m_pzr_include_position_index;
}

bool IncludeObjectNumber()
{
    const CImportSettings* settings = GetImportSettings();
    return settings != nullptr && settings->m_pzr_include_object_number;
}

double AlMonoEnergy()
{
    const CImportSettings* settings = GetImportSettings();
    return settings != nullptr && settings->m_pzr_use_al_mono_energy ? 1486.69 : 1486.6;
}

void SetAnalysisSource(CVamasBlock& block, const std::string& value)
{
    std::string label;
    block.GetAnalysisSourceLabel(label);
    const struct {
        const char* key;
        const char* label;
        double energy;
    } table[] = {{"F_REFER_TO_XRAY_AL", "", 0.0},       {"F_REFER_TO_XRAY_MONO_AL", "Al mono", 0.0},
                 {"F_REFER_TO_XRAY_MG", "Mg", 1253.6},  {"F_REFER_TO_XRAY_AG", "Ag", 2984.2},
                 {"F_REFER_TO_UV_HE_II", "He II", 40.8}, {"F_REFER_TO_UV_HE_I", "He I", 21.21},
                 {"_ZR", "Zr", 2042.4},                 {"_TI", "Ti", 4510.0}};
    for (const auto& row : table) {
        if (!qx::Contains(value, row.key))
            continue;
        if (row.label[0] == '\0') {
            const bool mono = qx::Contains(label, "mono");
            block.SetAnalysisSourceLabel(mono ? "Al mono" : "Al");
            block.SetSourceEnergy(mono ? AlMonoEnergy() : 1486.6);
        } else {
            block.SetAnalysisSourceLabel(row.label);
            block.SetSourceEnergy(row.energy == 0.0 ? AlMonoEnergy() : row.energy);
        }
        return;
    }
}

void SetDate(CVamasBlock& block, const std::string& value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (qx::Scan(value.c_str(), " %d/%d/%d %d:%d:%d ", &year, &month, &day, &hour, &minute, &second) == 6) {
        block.SetDateTime(year, month, day, hour, minute, second);
        return;
    }
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        const std::size_t at = value.find(kMonths[m]);
        if (at == std::string::npos)
            continue;
        if (at < 2044 && at + 4 <= value.size() &&
            qx::Scan(value.c_str() + at + 4, " %d %d:%d:%d %d ", &day, &hour, &minute, &second, &year) == 5)
            block.SetDateTime(year, m + 1, day, hour, minute, second);
        return;
    }
}

// Fills variable 1 with the table interpolated at the displayed abscissa.
void FillTransmission(CVamasBlock& block, const std::vector<double>& energies, const std::vector<double>& values)
{
    if (block.GetNumberOfCorrespondingVariables() < 2)
        return;
    block.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
    int n = 0;
    double* out = nullptr;
    if (block.GetOrdinateArray(1, n, out) == 0 || out == nullptr)
        return;
    double start = 0.0, step = 0.0;
    int points = 0;
    block.GetAbscissa(start, step, points, 0);
    const int pairs = static_cast<int>(std::min(energies.size(), values.size()));
    for (int i = 0; i < n; ++i)
        out[i] = CPlinexFile::InterpolateTransmission(energies.data(), values.data(), pairs, start + i * step);
}

// Entry 114: " ke = " and " trans = " lines in braces. False for too many pairs.
bool ReadTransmissionPairs(CPlinexStream& in, CVamasBlock& block)
{
    std::vector<double> energies, values;
    double energy = 0.0;
    int level = 0;
    for (;;) {
        const std::string line = in.Text();
        double v = 0.0;
        if (qx::Contains(line, "{")) {
            ++level;
        } else if (qx::Contains(line, "}")) {
            if (level == 1)
                break;
            --level;
        } else if (qx::Scan(line.c_str(), " ke = %lg ", &v) == 1) {
            energy = v;
        } else if (qx::Scan(line.c_str(), " trans = %lg ", &v) == 1) {
            energies.push_back(energy);
            values.push_back(v);
            if (values.size() > CPlinexFile::kMaxTransmissionPairs)
                return false;
        }
    }
    FillTransmission(block, energies, values);
    return true;
}

// Entry 5587: a 5615 list of energies and a 5616 list of transmissions.
bool ReadTransmissionArrays(CPlinexStream& in, CVamasBlock& block)
{
    constexpr std::size_t kLimit = CPlinexFile::kMaxTransmissionPairs + 1;
    in.Text();
    std::vector<double> energies, values;
    std::string key;
    int k = 0;
    if (in.Key(key) && qx::Scan(key.c_str(), " %d", &k) == 1) {
        if (k != 5615)
            return false;
        in.List(energies, kLimit);
        in.SkipToLineEnd();
    }
    if (in.Key(key) && qx::Scan(key.c_str(), " %d", &k) == 1) {
        if (k != 5616)
            return false;
        in.List(values, kLimit);
        block.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
        if (energies.size() == values.size())
            FillTransmission(block, energies, values);
        in.Text();
    }
    in.Text();
    return true;
}

// Entry 85: the selected position's name and coordinates.
void ReadPositionList(CPlinexStream& in, DumpState& s)
{
    int level = 0, values_seen = 0, names_seen = 0;
    for (;;) {
        const std::string line = in.Text();
        const std::size_t eq = line.find('=');
        if (qx::Contains(line, "98 Position Values")) {
            if (values_seen == s.position_selector && eq != std::string::npos) {
                s.position1 = qx::Trim(line.substr(eq + 1));
                s.position2 = "None";
            }
            ++values_seen;
        } else if (qx::Contains(line, "{")) {
            ++level;
        } else if (qx::Contains(line, "}")) {
            if (level == 1)
                break;
            --level;
        } else if (qx::Contains(line, "97 Position Name")) {
            if (names_seen == s.position_selector && eq != std::string::npos)
                s.position_name = qx::Trim(line.substr(eq + 1));
            ++names_seen;
        }
    }
    s.position_selector = -1;
}

// Comments and sample identifier from the position texts (data entry).
void ApplyPosition(DumpState& s)
{
    CVamasBlock& block = s.Block();
    if (!s.position_name.empty()) {
        block.AddCommentLine(s.position_name);
        std::string sample = s.position_name;
        if (IncludePositionIndex())
            sample += qx::Format("[%d]", s.position_index);
        block.SetSampleIdentifier(sample);
    }
    if (s.position2 != "None")
        block.AddCommentLine("(" + s.position1 + ", " + s.position2 + ", " + s.position3 + ") " + " Angle: " + s.angle_text);
    else if (!s.position1.empty())
        block.AddCommentLine(s.position1);
}

void StartObject(DumpState& s, const std::string& value)
{
    s.image_ready = false;
    s.image_position = 0;
    s.image_count = 0;
    s.active = true;
    s.strength_factor = 1.0;
    s.source_energy = 0.0;
    s.neutraliser.clear();
    int technique = -1;
    if (qx::Contains(value, "XPS") || qx::Contains(value, "UPS"))
        technique = kTechniqueXPS;
    else if (qx::Contains(value, "AES") || qx::Contains(value, "SEM"))
        technique = kTechniqueAESDir;
    s.object_block = technique >= 0;
    s.scratch = CVamasBlock();
    if (!s.object_block) {
        // Entries of an object of unknown technique change no block.
        s.current = -1;
        return;
    }
    s.current = s.count++;
    if (static_cast<std::size_t>(s.current) >= s.blocks.size())
        s.blocks.emplace_back();
    // A slot given back by a skipped object starts afresh.
    CVamasBlock& block = s.blocks[static_cast<std::size_t>(s.current)];
    block = CVamasBlock();
    block.SetBlockIdentifier(s.object_name);
    block.SetTechnique(technique);
    block.SetNumberOfExperimentalVariables(5);
    if (!s.comment.empty()) {
        block.AddCommentLine(s.comment);
        block.SetSampleIdentifier(s.comment);
    }
}

void SetObjectKind(DumpState& s, CVamasExp& header, const std::string& value, int mode, int calibration, int& count)
{
    if (s.kind == FileKind::kUndecided) {
        if (mode == 1) {
            s.kind = FileKind::kSpectra;
            if (calibration == 1) {
                header.SetExperimentalVariable("Position Index", kUnitsDimensionless);
                header.AddExperimentalVariable("Etch Time", kUnitsSecond);
            } else {
                header.SetExperimentalVariable("Etch Time", kUnitsSecond);
                header.AddExperimentalVariable("Position Index", kUnitsDimensionless);
            }
        } else {
            s.kind = FileKind::kMaps;
            header.SetExperimentMode(kModeMAPSV);
            header.SetScanMode(kScanMapping);
            header.SetExperimentalVariable("Energy", kUnitsEV);
            header.AddExperimentalVariable("Position Index", kUnitsDimensionless);
        }
        header.AddExperimentalVariable("Angle", kUnitsDegree);
        header.AddExperimentalVariable("Sputter Time", kUnitsSecond);
        header.AddExperimentalVariable("Date Stamp Index", kUnitsDimensionless);
    }
    const bool map = qx::Contains(value, "MAPPING");
    const bool spectrum = qx::Contains(value, "SPECTRUM") || qx::Contains(value, "LINESCAN") || qx::Contains(value, "SNAPSHOT");
    auto give_back = [&s]() {
        if (s.object_block && s.current == s.count - 1) {
            --s.count;
            s.object_block = false;
        }
        s.active = false;
    };
    if ((s.kind == FileKind::kSpectra && map) || (s.kind == FileKind::kMaps && spectrum)) {
        give_back();
        ++count;
    }
    if (!map && !spectrum) {
        give_back();
        return;
    }
    CVamasBlock& block = s.Block();
    const bool swap = s.kind == FileKind::kSpectra && calibration == 1;
    block.SetExperimentalVariableValueAt(0, swap ? s.position_index : s.etch_time);
    block.SetExperimentalVariableValueAt(1, swap ? s.etch_time : s.position_index);
    block.SetExperimentalVariableValueAt(3, s.sputter_time);
    s.line_scan = qx::Contains(value, "LINESCAN");
}

}  // namespace

int CPlinexFile::ConvertDataset(const std::string& path, int mode, int& count)
{
    count = 0;
    if (path.empty())
        return 0;
    CPlinexStream in;
    if (!in.Open(path)) {
        TellConversionFailure(m_reporter, path, "it cannot be opened");
        return 0;
    }
    in.SetTerminator(in.DetectTerminator());
    const std::string lower = qx::ToLower(path);
    std::string stem = path;
    for (const char* extension : {".pzr", ".cal", ".svd"}) {
        const std::size_t at = lower.rfind(extension);
        if (at != std::string::npos && at > 0) {
            stem = path.substr(0, at);
            break;
        }
    }
    m_vamas_file_name = stem + (mode == 2 ? "_map.vms" : mode == 3 ? "_svd.vms" : ".vms");
    int result = 0;
    try {
        result = ReadDatasetDump(in, m_vamas_file_name, mode, count);
    } catch (const CPlinexStream::Failure& failure) {
        TellConversionFailure(m_reporter, path, failure.Where());
        return 0;
    } catch (const std::exception&) {
        m_reporter.Warn("System : Standard library error");
        return 0;
    } catch (...) {
        m_reporter.Warn("System : Unknown error");
        return 0;
    }
    if (result == 1) {
        if (!m_note.empty())
            TellConversionNote(m_reporter, path, m_note);
        return 1;
    }
    if (result == 2) {
        // Nothing kept: quiet when the other pass of a ".pzr" or ".cal" dump
        // has objects to convert.
        const bool second_pass =
            mode == 1 && count > 0 && (qx::EndsWithNoCase(path, ".pzr") || qx::EndsWithNoCase(path, ".cal"));
        if (!second_pass)
            TellConversionFailure(m_reporter, path,
                                  mode == 1 ? "it holds no spectrum, line scan or snapshot with data"
                                            : "it holds no map with an image");
    } else if (!m_failure.empty()) {
        TellConversionFailure(m_reporter, path, m_failure);
    } else {
        m_reporter.Warn("Failed to write VAMAS file");
    }
    return 0;
}

int CPlinexFile::ReadDatasetDump(CPlinexStream& in, const std::string& output, int mode, int& count)
{
    count = 0;
    m_failure.clear();
    m_note.clear();
    DumpState s;
    CVamasExp header;
    if (!output.empty())
        header.SetExperimentIdentifier("FILE: " + output + ";");
    header.AddCommentLine("Data Converted from kavrent_export ASCII file");
    std::string key;
    while (in.Key(key)) {
        const long long line = in.LineNumber();
        const auto fail = [this, line](const std::string& why) {
            m_failure = "line " + std::to_string(line) + ": " + why;
            return 0;
        };
        if (qx::Contains(key, "Dataset filename") || qx::Contains(key, "Object name") || qx::Contains(key, "Dataset Comment")) {
            std::string value;
            try {
                value = qx::TrimLeft(in.Text());
            } catch (const CPlinexStream::Failure& failure) {
                return fail("the entry \"" + qx::Trim(key) + "\": " + failure.what());
            }
            if (qx::Contains(key, "Dataset filename")) {
                s.active = false;
                if (!s.identifier_taken)
                    header.SetExperimentIdentifier(value);
                s.identifier_taken = true;
            } else if (qx::Contains(key, "Object name")) {
                s.object_name = value;
            } else {
                s.comment = value;
            }
            continue;
        }
        int k = 0;
        if (qx::Scan(key.c_str(), " %d", &k) != 1)
            return fail("the entry \"" + qx::Trim(key.substr(0, 40)) + "\" has no number before its \"=\"");
        CVamasBlock& block = s.Block();
        auto number = [&in]() {
            const double v = in.Number();
            in.SkipToLineEnd();
            return v;
        };
        auto integer = [&in]() {
            const int v = in.Integer();
            in.SkipToLineEnd();
            return v;
        };
        auto truncated = [&number]() {
            const double v = number();
            return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
        };
        try {
            switch (k) {
            case 1:
                StartObject(s, in.Text());
                if (s.count > kMaxBlocks)
                    return fail("more than " + std::to_string(kMaxBlocks) + " objects");
                break;
            case 2:
                SetObjectKind(s, header, in.Text(), mode, m_calibration_mode, count);
                break;
            case 3: block.SetAbscissaStart(number()); break;
            case 4: block.SetAbscissaIncrement(number()); break;
            case 5: block.SetAbscissaLabel(qx::TrimLeft(in.Text())); break;
            case 6: {
                const std::string value = in.Text();
                if (qx::Contains(value, "eV"))
                    block.SetAbscissaUnits(kUnitsEV);
                else if (qx::Contains(value, "mm"))
                    block.SetAbscissaUnits(kUnitsUm);
                break;
            }
            case 7: block.SetSignalCollectionTime(number()); break;
            case 12:
                if (!s.active || s.kind == FileKind::kUndecided) {
                    in.SkipToLineEnd();
                } else if (s.kind == FileKind::kMaps) {
                    s.image_ready = LocateImageData(in, s.image_position, s.image_count);
                    in.SkipToLineEnd();
                    ApplyPosition(s);
                } else {
                    std::vector<double> values;
                    try {
                        in.List(values, kMaxListValues);
                    } catch (const CPlinexStream::Failure& failure) {
                        m_failure = "line " + std::to_string(failure.line) + ": entry 12: " + failure.what();
                        return 0;
                    }
                    const int n = static_cast<int>(values.size());
                    block.SetNumberOfCorrespondingVariables(2);
                    block.AllocateOrdinates(n);
                    int n0 = 0, n1 = 0;
                    double *v0 = nullptr, *v1 = nullptr;
                    if (block.GetOrdinateArray(0, n0, v0) && block.GetOrdinateArray(1, n1, v1) && n0 == n && n1 == n) {
                        std::copy(values.begin(), values.end(), v0);
                        std::fill(v1, v1 + n, 1.0);
                        block.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
                    }
                    in.SkipToLineEnd();
                    block.SetExperimentalVariableValueAt(2, s.angle);
                    ApplyPosition(s);
                    if (s.ion_gun)
                        block.AddCommentLine(qx::Format("Ion Gun: Beam Energy %g, Zoom Factor %g, X Scale %g, Y Scale %g",
                                                        s.ion_energy, s.zoom, s.x_scale, s.y_scale));
                }
                break;
            case 13: {
                const std::string value = qx::TrimLeft(in.Text());
                block.SetSampleIdentifier(value);
                if (s.active)
                    block.AddCommentLine(value);
                break;
            }
            case 21: {
                const std::string value = qx::TrimLeft(in.Text());
                if (qx::Contains(value, "Al"))
                    block.SetAnalysisSourceLabel("Al");
                else if (qx::Contains(value, "Magn") || qx::Contains(value, "Mg"))
                    block.SetAnalysisSourceLabel("Mg");
                break;
            }
            case 22:
                s.source_energy = number();
                block.SetSourceEnergy(s.source_energy);
                break;
            case 25: s.nx = truncated(); break;
            case 26:
                s.ny = truncated();
                if (s.image_ready)
                    ReadImageData(in, block, s.image_position, s.image_count, s.nx, s.ny, ImageBinning(s.nx, s.ny, mode));
                break;
            case 31: {
                const double v = number();
                s.etch_time += v;
                s.sputter_time += v;
                s.ion_energy = s.zoom = s.x_scale = s.y_scale = 0.0;
                s.ion_gun = false;
                break;
            }
            case 37:
                if (!s.active) {
                    in.SkipToLineEnd();
                } else {
                    const std::string v = qx::Trim(in.Text());
                    if (!IncludeObjectNumber())
                        block.SetBlockIdentifier(v);
                    SetSpeciesFromName(block, v);
                }
                break;
            case 38: {
                const std::size_t at = in.Text().find("POSITION");
                if (at != std::string::npos && at > 0) {
                    s.etch_time = 0.0;
                    s.angle = 0.0;
                    ++s.position_index;
                    s.position_selector = -1;
                }
                break;
            }
            case 39:
            case 3051:
            case 3192: s.strength_factor = number(); break;
            case 40:
            case 3052:
            case 3193: block.SetSourceStrength(s.strength_factor * number()); break;
            case 41:
            case 3046: {
                const std::string value = qx::TrimLeft(in.Text());
                if (qx::Contains(value, "FAT"))
                    block.SetAnalyserMode(0);
                else if (qx::Contains(value, "FRR"))
                    block.SetAnalyserMode(1);
                break;
            }
            case 42: block.SetAnalyserPassEnergy(number()); break;
            case 50: {
                const std::string value = qx::TrimLeft(in.Text());
                if (s.active)
                    block.AddCommentLine("Lens Mode:" + value);
                break;
            }
            case 51: number(); break;
            case 59: s.position_selector = integer(); break;
            case 75:
            case 76:
                // A list the file ends inside drops what it did not finish;
                // the stream stays failed, so the input ends here and the
                // blocks read so far are written.
                try {
                    if (k == 75)
                        ReadRegions(in, block, s.source_energy);
                    else
                        ReadComponents(in, block, s.source_energy);
                } catch (const CPlinexStream::Failure& failure) {
                    m_note = "line " + std::to_string(failure.line) + ": entry " + std::to_string(k) + ": " +
                             failure.what() + "; the objects before it are converted";
                }
                break;
            case 80: {
                const double v = number();
                block.InsertHistoryEntry(block.GetNumberOfHistoryEntries(), qx::Format("Calib M = 0.0 A = %g", v));
                break;
            }
            case 85: ReadPositionList(in, s); break;
            case 99: block.SetNumberOfScans(integer()); break;
            case 113: {
                const std::string value = qx::TrimLeft(in.Text());
                if (!s.instrument_taken)
                    header.SetInstrumentModelIdentifier(value);
                s.instrument_taken = true;
                break;
            }
            case 114:
                if (!ReadTransmissionPairs(in, block))
                    return fail("entry 114 holds more than " + std::to_string(kMaxTransmissionPairs) +
                                " transmission pairs");
                break;
            case 150: {
                const std::string value = qx::TrimLeft(in.Text());
                if (!s.operator_taken)
                    header.SetOperatorIdentifier(value);
                s.operator_taken = true;
                break;
            }
            case 151: {
                const std::string value = in.Text();
                if (value != s.previous_date) {
                    s.previous_date = value;
                    ++s.date_index;
                }
                block.SetExperimentalVariableValueAt(4, s.date_index);
                SetDate(block, value);
                break;
            }
            case 3001: s.x0 = number(); break;
            case 3002: s.y0 = number(); break;
            case 3003: s.dx = number(); break;
            case 3004: s.dy = number(); break;
            case 3005: s.fx = 2000.0 * number(); break;
            case 3006:
                s.fy = 2000.0 * number();
                if (s.kind == FileKind::kMaps)
                    block.SetFieldOfView(s.fx, s.fy);
                else if (!s.line_scan)
                    block.AddCommentLine(qx::Format("FoV Position [%g,%g] um", s.fx * s.x0, s.fy * s.y0));
                break;
            case 3011: {
                const int n = truncated();
                if (n >= 1 && s.line_scan) {
                    block.SetAbscissaStart(0.0);
                    block.SetAbscissaIncrement(std::sqrt((s.fx * s.dx) * (s.fx * s.dx) + (s.fy * s.dy) * (s.fy * s.dy)));
                    block.AddCommentLine(qx::Format("Start [%g,%g] , End [%g,%g]", s.fx * s.x0, s.fy * s.y0,
                                                    s.fx * (s.x0 + n * s.dx), s.fy * (s.y0 + n * s.dy)));
                }
                break;
            }
            case 3049: {
                const std::string value = qx::TrimLeft(in.Text());
                if (s.active)
                    block.AddCommentLine("Lens Mode:" + (value.size() > 2 ? value.substr(2) : std::string()));
                break;
            }
            case 3050: block.AddCommentLine("MHSA Lens Mode: " + qx::Trim(in.Text())); break;
            case 3053:
                if (qx::Contains(qx::TrimLeft(in.Text()), "F_MONO_ANODE"))
                    AppendMono(block);
                break;
            case 3056:
                s.zoom = number();
                s.ion_gun = true;
                break;
            case 3065: s.neutraliser += qx::Format("Charge Balance = %g : ", 5.0 * number()); break;
            case 3066: s.neutraliser += qx::Format("Filament Current = %g : ", 2.5 * number()); break;
            case 3067: s.neutraliser += qx::Format("Filament Bias = %g : ", 5.0 * number()); break;
            case 3068: s.neutraliser += qx::Format("Magnet Lens Trim Coil = %g", number()); break;
            case 3070: {
                const std::string value = qx::TrimLeft(in.Text());
                if (s.active) {
                    if (qx::Contains(value, "NEUTRALISER_OFF")) {
                        block.AddCommentLine("Neutraliser : Off");
                    } else {
                        block.AddCommentLine("Neutraliser : On");
                        block.AddCommentLine(s.neutraliser);
                    }
                }
                break;
            }
            case 3080: SetAnalysisSource(block, in.Text()); break;
            case 3087: s.position_name = qx::Trim(in.Text()); break;
            case 3088: s.position1 = qx::Trim(in.Text()); break;
            case 3089: s.position2 = qx::Trim(in.Text()); break;
            case 3090: s.position3 = qx::Trim(in.Text()); break;
            case 3091:
                s.angle = 180.0 * number() / (4.0 * std::atan(1.0));
                s.angle_text = qx::Format("%g degrees", s.angle);
                break;
            case 3105: {
                const double v = number();
                double energy = 0.0;
                block.GetSourceEnergy(energy);
                block.SetExperimentalVariableValueAt(0, energy - v);
                break;
            }
            case 3113: block.SetSpeciesLabel(in.Text()); break;
            case 3114: block.SetTransitionLabel(in.Text()); break;
            case 3142:
                if (qx::Contains(qx::TrimLeft(in.Text()), "MONO"))
                    AppendMono(block);
                break;
            case 3181: block.AddCommentLine(in.Text()); break;
            case 3203:
                s.ion_energy = number();
                s.ion_gun = true;
                break;
            case 3221:
                s.x_scale = number();
                s.ion_gun = true;
                break;
            case 3222:
                s.y_scale = number();
                s.ion_gun = true;
                break;
            case 3282: block.AddCommentLine("Aperture Description: " + qx::Trim(in.Text())); break;
            case 3283: block.AddCommentLine("Iris Position Description: " + qx::Trim(in.Text())); break;
            case 5587:
                if (!ReadTransmissionArrays(in, block))
                    return fail("entry 5587 holds another entry where its energies (5615) and transmissions "
                                "(5616) belong");
                break;
            default: in.SkipToLineEnd(); break;
            }
        } catch (const CPlinexStream::Failure& failure) {
            throw CPlinexStream::Failure("entry " + std::to_string(k) + ": " + failure.what(), failure.line);
        }
    }
    if (s.count == 0)
        return 2;
    if (!s.comment.empty())
        header.AddCommentLine(s.comment);
    if (m_import_regions == 1)
        ScaleComponentAreas(s.blocks, s.count);
    // Objects that never received their data hold nothing to write.
    std::vector<CVamasBlock> kept;
    for (int b = 0; b < s.count; ++b)
        if (s.blocks[static_cast<std::size_t>(b)].GetPointsPerOrdinate() > 0)
            kept.push_back(std::move(s.blocks[static_cast<std::size_t>(b)]));
    if (kept.empty())
        return 2;
    return WriteVamasFile(output, header, static_cast<int>(kept.size()), kept);
}
