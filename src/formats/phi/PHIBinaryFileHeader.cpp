// The text header of a MultiPak file: keyword lines up to "EOFH", shared by
// the main reader and the line-scan reader.
#include "formats/phi/PHIBinaryFile.h"

#include "app/AppLibraries.h"
#include "elements/ElementLib.h"
#include "settings/ImportSettings.h"
#include "sims/BlockDynamicSims.h"
#include "vamas/VamasBlock.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>

using qx::Contains;

namespace {

constexpr std::size_t kMaxHeaderLine = 16383;
// Limits only the copy of a header line kept as a comment; the parser sees the whole line.
constexpr std::size_t kMaxCommentLine = 1023;

// One set of identifiers for both keyword tables, so that the two readers can test in different
// orders and still share the switch in ProcessHeaderLine.
enum EKeyword {
    kTechnique, kXpsScanMode, kScanMode, kPlatform, kFileType, kSoftwareVersion, kFileDesc, kDefectPosName,
    kDefectPosComment, kOperator, kPlatenDesc, kPlatenID, kInstitution, kExperimentID, kAcqFilename, kSampleID,
    kSampleDesc, kInstrumentModel, kAnalyserMode, kNoSpectralReg, kStagePosition, kDefectPosX, kDefectPosY,
    kDefectPosZ, kDefectPosTilt, kDefectPosRotation, kNoSpatialArea, kSpatialAreaDesc, kSpatialAreaDef,
    kAcqFileDate, kNoDPDataCyc, kNoPolarAngles, kEBeamEnergy, kXraySource, kXrayPower, kXrayBeamDiameter,
    kAnalyserWorkFcn, kIntensityCalCoeff, kTFCParameters, kNoMapPixelsXY, kXrayScanIncXY, kEBeamScanIncXY,
    kSputterRaster, kSpectralRegDef
};

// A keyword matches anywhere in a line and the first match in the table wins, so the order of a
// table matters. A keyword whose text contains another one has to stand before it.
struct SKeyword {
    const char* text;
    EKeyword id;
};

// The keywords in the order in which the main reader tests them.
const SKeyword kMainKeywords[] = {
    {"Technique:", kTechnique}, {"Platform:", kPlatform}, {"FileType:", kFileType},
    {"SoftwareVersion:", kSoftwareVersion}, {"FileDesc:", kFileDesc}, {"DefectPosName:", kDefectPosName},
    {"DefectPosComment:", kDefectPosComment}, {"Operator:", kOperator}, {"PlatenDesc:", kPlatenDesc},
    {"PlatenID:", kPlatenID}, {"Institution:", kInstitution}, {"ExperimentID:", kExperimentID},
    {"AcqFilename:", kAcqFilename}, {"SampleID:", kSampleID}, {"SampleDesc:", kSampleDesc},
    {"InstrumentModel:", kInstrumentModel}, {"AnalyserMode:", kAnalyserMode}, {"NoSpectralReg:", kNoSpectralReg},
    {"StagePosition:", kStagePosition}, {"DefectPosX:", kDefectPosX}, {"DefectPosY:", kDefectPosY},
    {"DefectPosZ:", kDefectPosZ}, {"DefectPosTilt:", kDefectPosTilt}, {"DefectPosRotation:", kDefectPosRotation},
    {"NoSpatialArea:", kNoSpatialArea}, {"SpatialAreaDesc:", kSpatialAreaDesc}, {"SpatialAreaDef:", kSpatialAreaDef},
    {"AcqFileDate:", kAcqFileDate}, {"NoDPDataCyc:", kNoDPDataCyc}, {"NoPolarAngles:", kNoPolarAngles},
    {"EBeamEnergy:", kEBeamEnergy}, {"XraySource:", kXraySource}, {"XrayPower:", kXrayPower},
    {"XrayBeamDiameter:", kXrayBeamDiameter}, {"AnalyserWorkFcn:", kAnalyserWorkFcn},
    {"IntensityCalCoeff:", kIntensityCalCoeff}, {"TFCParameters:", kTFCParameters},
    {"NoMapPixelsXY:", kNoMapPixelsXY}, {"XrayScanIncXY:", kXrayScanIncXY}, {"EBeamScanIncXY:", kEBeamScanIncXY},
    {"SputterRaster:", kSputterRaster}, {"SpectralRegDef:", kSpectralRegDef},
};

// The keywords of the line-scan reader, in its order.
const SKeyword kLineScanKeywords[] = {
    {"Technique:", kTechnique}, {"XpsScanMode:", kXpsScanMode}, {"ScanMode:", kScanMode}, {"Platform:", kPlatform},
    {"FileType:", kFileType}, {"SoftwareVersion:", kSoftwareVersion}, {"FileDesc:", kFileDesc},
    {"DefectPosName:", kDefectPosName}, {"DefectPosComment:", kDefectPosComment}, {"Operator:", kOperator},
    {"PlatenDesc:", kPlatenDesc}, {"PlatenID:", kPlatenID}, {"Institution:", kInstitution},
    {"ExperimentID:", kExperimentID}, {"AcqFilename:", kAcqFilename}, {"SampleID:", kSampleID},
    {"SampleDesc:", kSampleDesc}, {"InstrumentModel:", kInstrumentModel}, {"AnalyserMode:", kAnalyserMode},
    {"NoSpectralReg:", kNoSpectralReg}, {"StagePosition:", kStagePosition}, {"NoSpatialArea:", kNoSpatialArea},
    {"SpatialAreaDesc:", kSpatialAreaDesc}, {"SpatialAreaDef:", kSpatialAreaDef}, {"AcqFileDate:", kAcqFileDate},
    {"NoDPDataCyc:", kNoDPDataCyc}, {"NoPolarAngles:", kNoPolarAngles}, {"EBeamEnergy:", kEBeamEnergy},
    {"XraySource:", kXraySource}, {"XrayPower:", kXrayPower}, {"XrayBeamDiameter:", kXrayBeamDiameter},
    {"EBeamScanIncXY:", kEBeamScanIncXY}, {"AnalyserWorkFcn:", kAnalyserWorkFcn},
    {"IntensityCalCoeff:", kIntensityCalCoeff}, {"NoMapPixelsXY:", kNoMapPixelsXY},
    {"XrayScanIncXY:", kXrayScanIncXY}, {"SputterRaster:", kSputterRaster}, {"SpectralRegDef:", kSpectralRegDef},
};

// The text after the first colon, trimmed.
std::string TextValue(const std::string& line)
{
    // Only the first colon separates keyword and value, so later ones stay in the value:
    // "AcqFilename: C:\data\run.spe" gives "C:\data\run.spe". A line without a colon gives an
    // empty text.
    const std::size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : qx::Trim(std::string_view(line).substr(colon + 1));
}

std::size_t LastSeparator(const std::string& path)
{
    // Both kinds of slash count, as a path may come from either platform.
    return path.find_last_of("/\\");
}

// "name : folder" for a path with a folder; the path itself otherwise.
std::string DefaultAcquisitionName(const std::string& path)
{
    const std::size_t sep = LastSeparator(path);
    // A separator at position 0 would leave an empty folder name, so such a path stays whole.
    // "data/run.spe" becomes "run.spe : data".
    if (sep == std::string::npos || sep == 0)
        return path;
    return path.substr(sep + 1) + " : " + path.substr(0, sep);
}

}  // namespace

void CPHIBinaryFile::StoreConfiguredValue(int position, const std::string& value)
{
    // Position 0 marks a field the configuration does not name. The joined text grows in the order
    // of the header lines, each value led by a colon; FinishHeader builds it anew when there are
    // slots.
    if (position != 0)
        m_config_sample_id += ":" + value;
    // The upper bound matters when the slot list was left empty although positions were given, as
    // happens with more than 999 fields.
    if (position > 0 && position < static_cast<int>(m_config_values.size()))
        m_config_values[static_cast<std::size_t>(position)] = value;
}

// Loads the whole file into data.bytes, then cuts the text header into lines and passes each to
// ProcessHeaderLine until "EOFH". The bytes stay loaded because the binary part starts in the same
// buffer, at data.binary_start. Only kFailed comes with a reason in data.error; kCannotOpen leaves
// it untouched.
CPHIBinaryFile::EHeaderResult CPHIBinaryFile::ReadHeader(const std::string& path, CMultiPakFileData& data,
                                                         CVamasExp& header, CMultiPakHeader& state, bool line_scan)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return EHeaderResult::kCannotOpen;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, which must not reach the resize below as a huge unsigned size.
    if (size < 0)
        return EHeaderResult::kCannotOpen;
    in.seekg(0, std::ios::beg);
    data.bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.bytes.data()), size))
        return EHeaderResult::kCannotOpen;

    // A default taken from the path, set before the lines are read so that an "AcqFilename:" line
    // can replace it.
    state.acquisition_file_name = DefaultAcquisitionName(path);
    const unsigned char* bytes = data.bytes.data();
    const std::size_t total = data.bytes.size();
    std::size_t pos = 0;
    int line_number = 0;
    const auto failed = [&](std::string why) {
        data.error = std::move(why);
        return EHeaderResult::kFailed;
    };
    for (;;) {
        ++line_number;
        // The test on pos keeps memchr away from an empty or used-up buffer. Running out of line
        // ends before "EOFH" is a failure.
        const void* found = pos < total ? std::memchr(bytes + pos, '\n', total - pos) : nullptr;
        if (found == nullptr)
            return failed("the file ends at line " + std::to_string(line_number) +
                          " of its text header, before the \"EOFH\" line that closes it");
        const std::size_t lf = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
        if (lf - pos > kMaxHeaderLine)
            return failed("line " + std::to_string(line_number) + " of the text header is longer than " +
                          std::to_string(kMaxHeaderLine) + " characters");
        // The file is opened in binary mode, so raw may still end in a carriage return. The number
        // scans use raw, while the keyword search and the comments use the trimmed line.
        const std::string raw(reinterpret_cast<const char*>(bytes + pos), lf - pos);
        pos = lf + 1;
        const std::string line = qx::Trim(raw);
        // Comes before the tests below, so the "EOFH" line and a line that fails to read are kept
        // as comments too.
        header.AddCommentLine(line.substr(0, kMaxCommentLine));
        if (Contains(line, "EOFH")) {
            // pos already stands behind the line end of the "EOFH" line, which makes it the first
            // byte of the binary part.
            data.binary_start = pos;
            break;
        }
        if (!ProcessHeaderLine(raw, line, header, state, line_scan))
            return failed("line " + std::to_string(line_number) + " of the text header (\"" + line.substr(0, 80) +
                          "\") does not read");
    }
    FinishHeader(header, state, line_scan);
    // The region lists are filled by the "SpectralRegDef:" lines, while the count comes from a
    // line of its own; both must agree before regions can be addressed by number. A negative count
    // turns into a huge unsigned value here and fails as well.
    if (static_cast<std::size_t>(state.number_of_spectral_regions) != state.region_names.size())
        return failed("the text header gives " + std::to_string(state.number_of_spectral_regions) +
                      " spectral regions (\"NoSpectralReg:\") but defines " +
                      std::to_string(state.region_names.size()));
    return EHeaderResult::kRead;
}

// Finds the first keyword of the reader's table in the line and stores its value in state or
// header. A line without a known keyword is accepted and skipped. False means that a required
// value did not read, and ReadHeader then gives up the whole file; optional values fall back to a
// default or keep what was there.
bool CPHIBinaryFile::ProcessHeaderLine(const std::string& raw, const std::string& line, CVamasExp& header,
                                       CMultiPakHeader& state, bool line_scan)
{
    const SKeyword* keyword = nullptr;
    if (line_scan) {
        for (const SKeyword& k : kLineScanKeywords)
            if (Contains(line, k.text)) {
                keyword = &k;
                break;
            }
    } else {
        for (const SKeyword& k : kMainKeywords)
            if (Contains(line, k.text)) {
                keyword = &k;
                break;
            }
    }
    if (keyword == nullptr)
        return true;
    const CImportSettings* settings = GetImportSettings();
    const char* s = raw.c_str();
    // One character more than the %2047s fields can store, for the closing zero. A change of
    // either size needs the other one too.
    char word[2048] = {};
    char unit[2048] = {};
    int i1 = 0, i2 = 0, i3 = 0;
    double d[5] = {};
    const std::string text = TextValue(line);
    switch (keyword->id) {
    case kTechnique:
        if (qx::Scan(s, "Technique: %2047s ", word) != 1)
            return false;
        // 12 stands for XPS and 1 for everything else. The cases for AnalyserMode and EBeamEnergy
        // and ReadRegionDefinition test this value, so they depend on the "Technique:" line having
        // come first.
        state.technique = Contains(word, "XPS") ? 12 : 1;
        break;
    // Matched only to be dropped. Without its entry in the table the line would be taken for
    // "ScanMode:", whose scan does not fit the longer word, and the file would be refused.
    case kXpsScanMode:
        break;
    case kScanMode:
        if (qx::Scan(s, "ScanMode: %2047s ", word) != 1)
            return false;
        state.two_point_mode = Contains(word, "3point") || Contains(word, "2point");
        break;
    case kPlatform:
        if (qx::Scan(s, "Platform: %2047s ", word) != 1)
            return false;
        // Only "UNIX", in upper or lower case, selects big-endian data; any other platform means
        // little-endian.
        state.big_endian = qx::ToUpper(qx::Trim(word)) == "UNIX";
        break;
    case kFileType:
        if (qx::Scan(s, "FileType: %2047s ", word) != 1)
            return false;
        state.file_type = qx::ToUpper(qx::Trim(word));
        break;
    case kSoftwareVersion:
        if (qx::Scan(s, "SoftwareVersion: %2047s ", word) != 1)
            return false;
        state.software_version = qx::ToUpper(qx::Trim(word));
        break;
    case kFileDesc:
        if (!text.empty()) {
            state.file_description = text;
            StoreConfiguredValue(m_pos_filedesc, text);
        }
        break;
    case kDefectPosName:
    case kDefectPosComment:
        break;
    case kOperator:
        if (!text.empty())
            header.SetOperatorIdentifier(text);
        break;
    case kPlatenDesc:
        if (!text.empty()) {
            state.last_platen_description = text;
            ++state.platen_descriptions;
            // The first two descriptions are kept as comments of their own. Later ones change only
            // the last description and the counter.
            if (state.platen_descriptions == 1) {
                state.platen_comment1 = text;
                StoreConfiguredValue(m_pos_platendesc, text);
            } else if (state.platen_descriptions == 2) {
                state.platen_comment2 = text;
                if (m_pos_platendesc != 0)
                    m_config_sample_id += ":" + text;
                // Appended rather than stored through StoreConfiguredValue, which would overwrite
                // the first description. "A" followed by "B" leaves "A:B" in the slot.
                if (m_pos_platendesc > 0 && m_pos_platendesc < static_cast<int>(m_config_values.size()))
                    m_config_values[static_cast<std::size_t>(m_pos_platendesc)] += ":" + text;
            }
        }
        break;
    case kPlatenID:
        if (!text.empty()) {
            state.platen_identifier = text;
            StoreConfiguredValue(m_pos_platenid, text);
        }
        break;
    case kInstitution:
        if (!text.empty())
            header.SetInstitutionIdentifier(text);
        break;
    case kExperimentID:
        if (!text.empty()) {
            header.SetExperimentIdentifier(text);
            state.batch_name = text;
            StoreConfiguredValue(m_pos_experimentid, text);
        }
        break;
    case kAcqFilename: {
        const std::size_t sep = LastSeparator(text);
        // The folder is dropped, so "C:\data\run.spe" is kept as "run.spe".
        state.acquisition_file_name = sep == std::string::npos ? text : text.substr(sep + 1);
        if (!state.acquisition_file_name.empty())
            StoreConfiguredValue(m_pos_acqfilename, state.acquisition_file_name);
        break;
    }
    case kSampleID:
        if (!text.empty())
            StoreConfiguredValue(m_pos_sampleid, text);
        break;
    case kSampleDesc:
        if (!text.empty())
            StoreConfiguredValue(m_pos_sampledesc, text);
        break;
    case kInstrumentModel:
        if (!text.empty())
            header.SetInstrumentModelIdentifier(text);
        break;
    case kAnalyserMode:
        if (qx::Scan(s, "AnalyserMode: %2047s ", word) != 1)
            return false;
        // Any mode without "FAT" in its name counts as FRR, which is mode 1.
        state.analyser_mode = Contains(word, "FAT") ? 0 : 1;
        // For XPS in FRR the import setting decides: either the mode is relabelled as FAT, or it
        // stays and two warning lines go into the comments. The measured values are not touched
        // here.
        if (state.technique == 12 && state.analyser_mode == 1 && settings != nullptr) {
            if (settings->m_phi_fix_xps_frr) {
                state.analyser_mode = 0;
                header.AddCommentLine("*** XPS FRR adjusted to XPS FAT ***");
            } else {
                header.AddCommentLine("            *** WARNING: XPS data collected in FRR ***");
                header.AddCommentLine("            *** No correction configured (QuorXPS.DEF/ParameterFile.txt) ***");
            }
        }
        break;
    case kNoSpectralReg:
        if (qx::Scan(s, "NoSpectralReg: %d ", &i1) != 1)
            return false;
        state.number_of_spectral_regions = i1;
        break;
    case kStagePosition:
        // The whole line serves as the text unless all five numbers read. The first three are
        // divided by 100 for display in metres, so 250 appears as 2.5 m.
        state.position_text = line;
        if (qx::Scan(s, "StagePosition: %lg %lg %lg %lg %lg ", &d[0], &d[1], &d[2], &d[3], &d[4]) == 5)
            state.position_text = qx::Format("( %lg m , %lg m , %lg m ) Angle: %lg degrees , %lg degrees",
                                             d[0] / 100.0, d[1] / 100.0, d[2] / 100.0, d[3], d[4]);
        break;
    // X starts the text anew, replacing a stage position, and the four cases below append to it,
    // so the lines must come in the order X, Y, Z, tilt, rotation. The values 1, 2, 3, 30 and 45
    // give "( 0.01 m , 0.02 m , 0.03 m ) Angle: 30 degrees , 45 degrees PHI_AES".
    case kDefectPosX:
        if (qx::Scan(s, "DefectPosX: %lg", &d[0]) == 1)
            state.position_text = qx::Format("( %lg m ,", d[0] / 100.0);
        break;
    case kDefectPosY:
        if (qx::Scan(s, "DefectPosY: %lg", &d[0]) == 1)
            state.position_text += qx::Format(" %lg m ,", d[0] / 100.0);
        break;
    case kDefectPosZ:
        if (qx::Scan(s, "DefectPosZ: %lg", &d[0]) == 1)
            state.position_text += qx::Format(" %lg m )", d[0] / 100.0);
        break;
    case kDefectPosTilt:
        if (qx::Scan(s, "DefectPosTilt: %lg", &d[0]) == 1)
            state.position_text += qx::Format(" Angle: %lg degrees ,", d[0]);
        break;
    case kDefectPosRotation:
        if (qx::Scan(s, "DefectPosRotation: %lg", &d[0]) == 1)
            state.position_text += qx::Format(" %lg degrees PHI_AES", d[0]);
        break;
    case kNoSpatialArea:
        if (qx::Scan(s, "NoSpatialArea: %d ", &i1) != 1)
            return false;
        // A count of zero or less leaves the earlier value in place.
        if (i1 > 0)
            state.number_of_spatial_areas = i1;
        break;
    case kSpatialAreaDesc:
        if (!text.empty())
            state.spatial_area_descriptions.push_back(text);
        break;
    case kSpatialAreaDef: {
        const std::size_t colon = line.find(':');
        std::string rest = line.substr(colon + 1);
        // Two blanks are passed: the one behind the colon and the one behind the first word. " 1
        // Area 0.5" becomes "1 Area 0.5", then "Area 0.5", and the cut at the next blank leaves
        // "Area". With too few words the rest turns empty and nothing is stored.
        for (int k = 0; k < 2; ++k) {
            const std::size_t blank = rest.find(' ');
            rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
        }
        const std::size_t blank = rest.find(' ');
        if (blank != std::string::npos)
            rest.erase(blank);
        rest = qx::Trim(rest);
        if (!rest.empty())
            state.spatial_area_definitions.push_back(rest);
        break;
    }
    case kAcqFileDate:
        if (qx::Scan(s, "AcqFileDate: %d %d %d ", &i1, &i2, &i3) != 3)
            return false;
        state.year = i1;
        state.month = i2;
        state.day = i3;
        break;
    // The number must read, or the file is refused, but it is not stored. The same holds for
    // NoPolarAngles and NoMapPixelsXY.
    case kNoDPDataCyc:
        if (qx::Scan(s, "NoDPDataCyc: %d ", &i1) != 1)
            return false;
        break;
    case kNoPolarAngles:
        if (qx::Scan(s, "NoPolarAngles: %d ", &i1) != 1)
            return false;
        break;
    case kEBeamEnergy:
        // Applies only when the technique is not XPS, so that a beam energy in an XPS header does
        // not replace the X-ray source.
        if (state.technique == 1) {
            const int n = qx::Scan(s, "EBeamEnergy: %lg %2047s ", &d[0], unit);
            if (n < 1)
                return false;
            // Any non-empty label will do to let ReadRegionDefinition look up the region names.
            state.source_label = "ElectronGunDummy";
            state.source_energy = d[0];
            // A value in keV is turned into eV: 5 keV becomes 5000. Without a unit the number is
            // taken as it stands.
            if (n == 2 && qx::Trim(unit) == "keV")
                state.source_energy *= 1000.0;
        }
        break;
    case kXraySource: {
        const int n = qx::Scan(s, "XraySource: %2047s %lg %2047s ", word, &d[0], unit);
        if (n < 1)
            return false;
        // With a single field, the word itself has to be the energy: "XraySource: 1486.6" gives
        // 1486.6, whereas a name alone fails.
        if (n == 1 && qx::Scan(word, " %lg ", &d[0]) != 1)
            return false;
        state.source_label = word;
        state.source_energy = d[0];
        // Comes before MakeSourceLabel because it may change the energy from which the label is
        // then made.
        DefaultSourceEnergy(state.source_energy, state.source_label);
        // MakeSourceLabel works on a copy, so the label from the file survives when it does not
        // return 1.
        std::string label = state.source_label;
        if (MakeSourceLabel(state.source_energy, label) == 1) {
            state.source_label = label;
            // Regions read before this line are named again for the new source; those that follow
            // are looked up in ReadRegionDefinition. A line scan keeps the names of the file in
            // both places.
            if (!line_scan)
                UpdateRegionNamesFromLibrary(state.source_label, state.region_names, state.region_first,
                                             state.region_last, state.region_atomic_numbers);
        }
        break;
    }
    case kXrayPower:
        // 1e37 is the VAMAS value for an unknown quantity. An unreadable power, beam diameter or
        // work function is recorded that way instead of failing the file.
        state.source_strength = qx::Scan(s, "XrayPower: %lg ", &d[0]) == 1 ? d[0] : 1e37;
        break;
    case kXrayBeamDiameter:
        state.beam_diameter = qx::Scan(s, "XrayBeamDiameter: %lg ", &d[0]) == 1 ? d[0] : 1e37;
        break;
    case kAnalyserWorkFcn:
        state.work_function = qx::Scan(s, "AnalyserWorkFcn: %lg ", &d[0]) == 1 ? d[0] : 1e37;
        break;
    case kIntensityCalCoeff:
        if (qx::Scan(s, "IntensityCalCoeff: %lg %lg ", &d[0], &d[1]) != 2)
            return false;
        state.calibration_a = d[0];
        state.calibration_b = d[1];
        break;
    case kTFCParameters:
        return ReadTransmissionLine(raw, header, state);
    case kNoMapPixelsXY:
        if (qx::Scan(s, "NoMapPixelsXY: %d %d ", &i1, &i2) != 2)
            return false;
        break;
    case kXrayScanIncXY:
        if (qx::Scan(s, "XrayScanIncXY: %lg %lg um ", &d[0], &d[1]) != 2)
            return false;
        state.pixel_increment_x = d[0];
        state.pixel_increment_y = d[1];
        break;
    case kEBeamScanIncXY:
        // A line scan needs one step along the line, the length of the increment vector: 3 and 4
        // give 5. If the numbers do not read, the step is 1, whereas the main reader refuses the
        // file.
        if (line_scan) {
            state.line_step = 1.0;
            if (qx::Scan(s, "EBeamScanIncXY: %lg %lg ", &d[0], &d[1]) == 2)
                state.line_step = std::sqrt(d[0] * d[0] + d[1] * d[1]);
            break;
        }
        if (qx::Scan(s, "EBeamScanIncXY: %lg %lg um ", &d[0], &d[1]) != 2)
            return false;
        state.pixel_increment_x = d[0];
        state.pixel_increment_y = d[1];
        break;
    case kSputterRaster:
        d[0] = d[1] = 0.0;
        // The line is kept whole, and only if at least one of the two sizes is not zero.
        if (qx::Scan(s, "SputterRaster: %lg %lg um ", &d[0], &d[1]) == 2 && !text.empty() &&
            (d[0] != 0.0 || d[1] != 0.0))
            state.sputter_raster_text = line;
        break;
    case kSpectralRegDef:
        return ReadRegionDefinition(raw, state, line_scan);
    }
    return true;
}

// Reads one region line, optionally improves its name through the element library, and appends the
// region to the lists in state. Nothing is appended when the line does not read, so the lists keep
// equal lengths.
bool CPHIBinaryFile::ReadRegionDefinition(const std::string& raw, CMultiPakHeader& state, bool line_scan)
{
    int r1 = 0, r2 = 0, z = 0, points = 0;
    double v[7] = {};
    char name[2048] = {};
    char second[2048] = {};
    char trailing[2048] = {};
    std::string region;
    // Two layouts are tried, for a name of one word and of two. In "C 1s 6" the first form reads
    // the 1 of "1s" as the atomic number and stops at the "s", short of 13 fields; the second form
    // then joins the words to "C1s". The closing word is counted too, so a line without it fails.
    if (qx::Scan(raw.c_str(), "SpectralRegDef: %d %d %2047s %d %d %lg %lg %lg %lg %lg %lg %lg %2047s", &r1, &r2, name,
                 &z, &points, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], trailing) == 13) {
        region = name;
    } else if (qx::Scan(raw.c_str(), "SpectralRegDef: %d %d %2047s %2047s %d %d %lg %lg %lg %lg %lg %lg %lg %2047s", &r1,
                        &r2, name, second, &z, &points, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                        trailing) == 14) {
        region = std::string(name) + second;
    } else {
        return false;
    }
    const double step = v[0], first = v[1], last = v[2];
    // A dwell time of zero or less is stored as 1, so that later arithmetic does not meet a zero.
    const double dwell = v[5] < 1e-200 ? 1.0 : v[5];
    const CImportSettings* settings = GetImportSettings();
    CElementLib* library = GetAppElementLibrary();
    // The lookup needs the source label, so regions that come before the source line keep the name
    // from the file at this point.
    if (!line_scan && settings != nullptr && library != nullptr && settings->m_update_phi_transition_fields &&
        !state.source_label.empty()) {
        // The index depends on the source, so it has to be built before the name is searched.
        library->BuildIndex(state.source_label, nullptr);
        int position = -1;
        std::string found = library->FindIndexByNameFuzzy(region, position);
        // A position still negative means the name was not recognised. The strongest line of
        // element z within the region's energy range is then taken instead.
        if (position < 0) {
            double low = first, high = last;
            if (state.technique == 12 || state.technique == 11) {
                // The limits become source energy minus limit. With a source of 1486.6, the limits
                // 300 and 280 turn into 1186.6 and 1206.6; as this can reverse their order, the
                // call below sorts them.
                low = state.source_energy - first;
                high = state.source_energy - last;
            }
            found = FindStrongestLineInRange(library, z, std::min(low, high), std::max(low, high));
        }
        // With no match in either search the name from the file stays.
        if (!found.empty())
            region = found;
    }
    // Entry i of each of these lists belongs to region i, so a new list has to be filled here as
    // well.
    state.region_names.push_back(region);
    state.region_atomic_numbers.push_back(z);
    state.region_points.push_back(points);
    state.region_steps.push_back(step);
    state.region_first.push_back(first);
    state.region_last.push_back(last);
    state.region_dwell.push_back(dwell);
    state.region_pass_energy.push_back(v[6]);
    return true;
}

// Keeps the settings of a transmission line and, when it carries curve points, fits them with a
// log-log polynomial whose coefficients go into state and the comments. False means an unreadable
// line and stops the header.
bool CPHIBinaryFile::ReadTransmissionLine(const std::string& raw, CVamasExp& header, CMultiPakHeader& state)
{
    int enable = 0, form = 0, n = 0;
    if (qx::Scan(raw.c_str(), "TFCParameters: %d , %d ", &enable, &form) != 2)
        return false;
    state.tfc_enable = enable;
    state.tfc_form = form;
    state.lens_mode_comment = "LENS_MODE_NAME : " + qx::Format("%d :", form);
    state.tfc_text = raw;
    // A disabled curve or a form from 1000 up is finished here; no points are read and the
    // coefficients stay as they were.
    if (enable == 0 || form >= 1000)
        return true;
    state.tfc_coefficients.clear();
    if (qx::Scan(raw.c_str(), "TFCParameters: %d , %d , %d ", &enable, &form, &n) != 3)
        return false;
    // n x-values and then n y-values after the third comma.
    std::size_t pos = 0;
    // Moves behind the third comma, where the x-values start, past the enable flag, the form and
    // n.
    for (int k = 0; k < 3; ++k) {
        pos = raw.find(',', pos);
        if (pos == std::string::npos)
            return false;
        ++pos;
    }
    std::vector<double> values;
    // A negative n counts as 0, and the 64-bit product keeps 2n from overflowing for a large n.
    const long long wanted = 2LL * (n < 0 ? 0 : n);
    while (static_cast<long long>(values.size()) < wanted) {
        const std::size_t comma = raw.find(',', pos);
        // Only the last expected value may stand without a comma behind it.
        const bool last = static_cast<long long>(values.size()) == wanted - 1;
        if (comma == std::string::npos && !last)
            break;  // a value with no comma after it is skipped
        const std::string field = raw.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        double value = 0.0;
        // An empty or non-numeric field fails the whole line, unlike a list that is merely too
        // short.
        if (qx::Scan(field.c_str(), "%lg", &value) != 1)
            return false;
        values.push_back(value);
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    // Too few values leave x and y of different lengths: the fit then fails
    // and the list stays empty, but the comment lines are still written.
    const std::size_t split = std::min(values.size(), static_cast<std::size_t>(n < 0 ? 0 : n));
    // The first n values are x and the rest y. With n = 6 but only 8 values read, x gets 6 and y
    // 2.
    std::vector<double> x(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(split));
    std::vector<double> y(values.begin() + static_cast<std::ptrdiff_t>(split), values.end());
    // A complete list whose length divides by 3 is treated as three equal runs, which are brought
    // to a common scale by dividing each by its own fitted value at x = 15. With n = 12 the runs
    // are the points 0 to 3, 4 to 7 and 8 to 11.
    if (n > 0 && n % 3 == 0 && x.size() == static_cast<std::size_t>(n) && y.size() == x.size()) {
        const int g = n / 3;
        std::vector<double> divided = y;
        int groups = 0;
        for (int k = 0; k < 3; ++k) {
            std::vector<double> gx(x.begin() + k * g, x.begin() + (k + 1) * g);
            std::vector<double> gy(y.begin() + k * g, y.begin() + (k + 1) * g);
            std::vector<double> c;
            FitLogLogPolynomial(3, gx, gy, c);
            const double at15 = EvaluateLogLogPolynomial(c, 15.0);
            // A fitted value next to zero cannot serve as divisor; the run is then neither scaled
            // nor counted.
            if (std::fabs(at15) > 1e-200) {
                for (int i = 0; i < g; ++i)
                    divided[static_cast<std::size_t>(k * g + i)] /= at15;
                ++groups;
            }
        }
        // All three runs or none: mixing scaled and unscaled ones would put a step into the curve
        // that the final fit would follow.
        if (groups == 3)
            y = divided;
    }
    FitLogLogPolynomial(3, x, y, state.tfc_coefficients);
    header.AddCommentLine("TF Coefficients");
    header.AddCommentLine("3");
    header.AddCommentLine(qx::Format("%d", static_cast<int>(state.tfc_coefficients.size())));
    // These lines hold the coefficients rounded to the six digits of %lg, while state keeps them
    // in full precision.
    for (double c : state.tfc_coefficients)
        header.AddCommentLine(qx::Format("%lg", c));
    header.AddCommentLine("End of TF Coefficients");
    return true;
}

void CPHIBinaryFile::FinishHeader(CVamasExp& header, const CMultiPakHeader& state, bool line_scan)
{
    // With configured slots the joined text is rebuilt in the order of the configuration, not of
    // the header lines. Slot 0 is passed over and empty slots are skipped: slots 1 to 3 holding
    // "S1", nothing and "P2" give "S1:P2".
    if (m_config_values.size() > 1) {
        m_config_sample_id.clear();
        for (std::size_t i = 1; i < m_config_values.size(); ++i) {
            if (m_config_values[i].empty())
                continue;
            if (!m_config_sample_id.empty())
                m_config_sample_id += ":";
            m_config_sample_id += m_config_values[i];
        }
    }
    // Takes the place of the identifier set by the "ExperimentID:" line, whose text lives on as
    // the BATCH part.
    header.SetExperimentIdentifier("FILE:" + state.acquisition_file_name + ";BATCH:" + state.batch_name +
                                   ";DESC:" + state.file_description + ";");
    // An image file is tested first, so the position label is given only to a line scan that is
    // not an image.
    if (state.IsImageFile())
        header.SetExperimentalVariable("Detector", kUnitsEV);
    else if (line_scan && state.file_type == "LINEPRO")
        header.SetExperimentalVariable("Position", kUnitsUm);
    // Set last, after the label above and the one ConvertMultiPak gives before reading, because
    // several spatial areas are told apart by their index.
    if (state.number_of_spatial_areas > 1)
        header.SetExperimentalVariable("Position Index", kUnitsDimensionless);
}
