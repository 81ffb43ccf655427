// The conversion dispatcher: content first, then folder and extension.
#include "convert/ConvertDispatcher.h"

#include "convert/ConversionReporter.h"
#include "convert/ConvertPaths.h"
#include "convert/InputFilter.h"
#include "formats/vendor/TransFunctParameters.h"
#include "platform/StringUtil.h"
#include "vamas/ConversionOutputs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <system_error>

namespace {

using Outcome = CConvertDispatcher::Outcome;
using Row = CConvertDispatcher::Row;

// Both cases of each literal, upper case first, as the table tests them.
std::vector<std::string> Cases(std::initializer_list<const char*> literals)
{
    // A literal without letters, such as ".1", is stored once because both cases are equal.
    std::vector<std::string> out;
    for (const char* l : literals) {
        out.push_back(qx::ToUpper(l));
        if (qx::ToLower(l) != out.back())
            out.push_back(qx::ToLower(l));
    }
    return out;
}

// The parameter order differs from the order of the Row fields: `outcome` comes before `mode2`
// here, so that rows with no second mode can leave it out.
Row MakeRow(std::initializer_list<const char*> literals, std::vector<const CFormatReader*> readers, int mode = 0,
            Outcome outcome = Outcome::kZeroOnFailure, int mode2 = 0)
{
    return Row{Cases(literals), std::move(readers), mode, mode2, outcome};
}

// A row whose reader runs under the wait cursor.
Row Waiting(Row row)
{
    // RunRow heeds this flag in its common tail; the outcomes with a case of their own return
    // before it.
    row.wait_cursor = true;
    return row;
}

// Builds the rows in the order FindRow tests them. That order is part of the behaviour, because a
// literal matches as a prefix and the first match wins: the ".DP_ASCII" row must stay ahead of the
// ".DP_ASC" one, which would otherwise take its files and run the reader in mode 1 instead of 0.
std::vector<Row> BuildExtensionTable()
{
    const Outcome vms = Outcome::kZeroOnFailureAppendVms, output = Outcome::kZeroOnFailureOutput,
                  empty = Outcome::kZeroOnFailureEmpty, any = Outcome::kNotConsulted;
    using namespace readers;
    const CFormatReader *dataset = &kPlinexFileConvertDataset, *column = &kNistSTDFilesConvertColumnFile,
                        *quesh = &kQueshFileConvert, *phi1 = &kPHIFile1Convert, *op = &kPHIBinaryFileConvertOpDirectory,
                        *cameca = &kCamecaASCIIFileConvert, *spc = &kTRIFTFileConvertSpcSpectrum,
                        *spc_time = &kTRIFTFileConvertSpcTimeSpectrum, *peaks = &kTRIFTFileConvertPeakList;
    std::vector<Row> t = {
        MakeRow({".PZR", ".CAL"}, {dataset}, 1, Outcome::kDatasetPasses),
        MakeRow({".SAL"}, {dataset}, 1, output),
        MakeRow({".MAL"}, {dataset}, 2, output),
        MakeRow({".SVD"}, {dataset}, 3, output),
        MakeRow({".DES"}, {&kPlinexFileConvertDescribe}, 0, output),
        MakeRow({".BRI"}, {&kBristolFileConvertBri}),
        MakeRow({".SEQ"}, {&kBristolFileConvertSeq}),
        MakeRow({".SCI"}, {&kScientaASCIIConvertSci}, 0, vms),
        MakeRow({".RHW"}, {&kScientaASCIIConvertRhw}),
        MakeRow({".NUS"}, {&kScientaASCIIConvertNus}),
        MakeRow({".DTS", ".DTI", ".ALL", ".MLE", ".COL"}, {&kEclipseDirConvert}, 0, Outcome::kEmptyPathFails),
        MakeRow({".MPA"}, {&kPx440FileConvert}),
        MakeRow({".TSF"}, {column}, 0),
        MakeRow({".AGT"}, {&kNistSTDFilesConvertAgt}),
        MakeRow({".STB"}, {&kNistSTDFilesConvertStb}),
        MakeRow({".SAI"}, {&kNistSTDFilesConvertSaiFolder}),
        MakeRow({".DAT"}, {column}, 0),
        MakeRow({".IRR"}, {column}, 1),
        MakeRow({".XML"}, {&kNistSTDFilesConvertRamanXml}, 1),
        MakeRow({".AIF"}, {&kNistSTDFilesConvertAif}),
        MakeRow({".IRF"}, {column}, 2),
        MakeRow({".IRM"}, {column}, 3),
        MakeRow({".IRS"}, {column}, 4),
        MakeRow({".IRL"}, {column}, 5),
        MakeRow({".LHX"}, {&kLHFileSetConvert}),
        MakeRow({".SP0", ".RUN"}, {&kDovrentFileConvert}, 0, vms),
        MakeRow({".SSI"}, {&kSSIFilesConvertSsi}),
        MakeRow({".MRS"}, {&kSSIFilesConvertSsi, &kSSIFilesConvertMrs}, 0, Outcome::kFolderChoosesReader),
        MakeRow({".DPR"}, {&kSSIFilesConvertMrs}, 1),
        MakeRow({".QSH"}, {quesh}, 12),
        MakeRow({".RWF"}, {quesh}, 12),
        MakeRow({".1"}, {quesh}, 12),
        MakeRow({".SIM"}, {quesh}, 7),
        MakeRow({".ISS"}, {quesh}, 6),
        MakeRow({".PHI"}, {phi1}, 0),
        MakeRow({".ASC"}, {phi1}, 0),
        MakeRow({".ERS"}, {phi1}, 1),
        MakeRow({".QUA"}, {&kPHIFile2Convert}, 0),
        MakeRow({".MTL"}, {&kMontrealFileConvert}),
        MakeRow({".ARX"}, {&kASCIIColumnsFileConvertArx}),
        MakeRow({".TBL"}, {&kASCIIColumnsFileConvertTbl}),
        MakeRow({".SFB"}, {&kASCIIColumnsFileConvertSfb}),
        MakeRow({".BBL"}, {&kASCIIColumnsFileConvertBbl}),
        MakeRow({".DBB"}, {&kASCIIColumnsFileConvertDbb}),
        MakeRow({".NDP"}, {&kASCIIColumnsFileConvertNdp}),
        MakeRow({".SPE", ".ANG", ".MAP", ".SAP", ".LIN", ".SEM", ".SXI", ".PHO", ".PRO"},
                {&kPHIBinaryFileConvertMultiPak}, 0, any),
        MakeRow({".OP1"}, {op}, 1, empty),
        MakeRow({".OP2"}, {op}, 2, empty),
        MakeRow({".OP3"}, {op}, 3, empty),
        MakeRow({".OP4"}, {op}, 4, empty),
        MakeRow({".PXT"}, {&kScientaIgorConvertPxt}, 0, any),
        MakeRow({".IBW"}, {&kScientaIgorConvertIbw}, 0, any),
        MakeRow({".ASD"}, {&kUnTokyoFileConvertAsd}, 0, any),
        MakeRow({".SCP"}, {&kUnTokyoFileConvertScp}, 0, any),
        MakeRow({".RAW"}, {&kSpecsLab1FileConvert}, 0, vms),
        MakeRow({".EXP"}, {&kSpecsLab1FileConvert}, 0, vms),
        MakeRow({".DOS"}, {&kScientaDOSConvert}, 0, any),
        MakeRow({".RBD"}, {&kRBDFileConvertRbd}),
        MakeRow({".TXT"}, {&kRBDFileConvertTxt}, 0, Outcome::kTextOrNumberPairs),
        MakeRow({".TRF"}, {&kTRIFTFileConvertTrf}, 0, vms, 0),
        MakeRow({".KGC"}, {&kTRIFTFileConvertKgc}),
        MakeRow({".XYT"}, {&kTRIFTFileConvertXyt}),
        MakeRow({".PRN"}, {&kTRIFTFileConvertPrn}, 0, vms),
        MakeRow({".LST"}, {&kTRIFTFileConvertLst}),
        MakeRow({".INI"}, {&kTRIFTFileConvertIni}),
        MakeRow({".GRD"}, {&kTRIFTFileConvertGrd}),
        Waiting(MakeRow({".XTP"}, {&kTRIFTFileConvertXtp})),
        MakeRow({".PAK"}, {&kTRIFTFileConvertPak}, 0, vms),
        MakeRow({".LIF"}, {&kTRIFTFileConvertLif}, 0, vms),
        MakeRow({".SUR"}, {&kTRIFTFileConvertSur}, 0, vms),
        Waiting(MakeRow({".AMU"}, {peaks}, 2, vms, 0)),
        Waiting(MakeRow({".ION", ".ICO"}, {peaks}, 0, vms, 0)),
        MakeRow({".CSV"}, {&kHiddenCSVFileConvert}, 0, vms),
        MakeRow({".DP_ASCII"}, {cameca}, 0, vms),
        MakeRow({".DP_RPC_ASC", ".DP_ASC"}, {cameca}, 1, vms),
        MakeRow({".DP_ATOMIKA"}, {cameca}, 2, vms),
        MakeRow({".TDC"}, {&kBinaryFileConvertTdc}),
        MakeRow({".SPC"}, {&kVelkFileConvert, &kTRIFTFileConvertSpcMap, spc, spc_time}, 0, Outcome::kFirstThatConverts),
        MakeRow({".CGM"}, {spc, spc_time}, 0, Outcome::kFirstThatConverts),
        MakeRow({".BIN"}, {&kBinaryFileConvertBin}),
        MakeRow({".RIC"}, {&kBinaryFileConvertRic}),
        MakeRow({".PGM"}, {&kBinaryFileConvertPgm}),
        MakeRow({".JAL", ".JMG", ".JEG"}, {&kBinaryFileConvertJeolImageFolder}),
    };
    // The Avantage folder rules, in their own order.
    const struct {
        // The second slot is null in rules with one literal, which the loop below skips.
        const char* literals[2];
        const CFormatReader* reader;
        // Becomes the row's mode, which RunRow hands to the reader.
        int kind;
    } avantage[] = {
        {{".ATH"}, &kVGAvantageConvertFile, 2},
        {{".ITH"}, &kVGAvantageConvertFile, 3},
        {{".BTH"}, &kVGAvantageConvertFolderFiles, 2},
        {{".CTH"}, &kVGAvantageConvertFolderFilesSummary, 2},
        {{".DTH"}, &kVGAvantageConvertFolderTree, 2},
        {{".MTH"}, &kVGAvantageConvertFolder, 2},
        {{".AVG"}, &kVGAvantageConvertFile, 1},
        {{".BVG"}, &kVGAvantageConvertFolderFiles, 1},
        {{".CVG"}, &kVGAvantageConvertFolderFilesSummary, 1},
        {{".DVG"}, &kVGAvantageConvertFolderTree, 1},
        {{".OVG", ".OTH"}, &kVGAvantageConvertFolderTree, 1},
        {{".UTF"}, &kVGAvantageConvertUtf16Tree, 1},
        {{".IVG"}, &kVGAvantageConvertFile, 4},
        {{".JVG"}, &kVGAvantageConvertFile, 5},
        {{".MVG"}, &kVGAvantageConvertFolder, 1},
        {{".VVG"}, &kVGAvantageConvertVamasFolder, 0},
    };
    for (const auto& rule : avantage) {
        Row row{{}, {rule.reader}, rule.kind, 0, Outcome::kAvantageSelector};
        for (const char* l : rule.literals)
            if (l != nullptr) {
                row.literals.push_back(l);
                row.literals.push_back(qx::ToLower(l));
            }
        t.push_back(std::move(row));
    }
    // Has to stay behind ".DTS" and ".DTI" above and the Avantage rule ".DTH", since ".DT" is a
    // prefix of all three and would take their files.
    t.push_back(MakeRow({".DT"}, {&kASCIIColumnsFileConvertDt}));
    t.push_back(MakeRow({".DIT"}, {&kASCIIColumnsFileConvertDit}));
    t.push_back(MakeRow({".CEA"}, {&kASCIIColumnsFileConvertCea}));
    t.push_back(MakeRow({".TIF"}, {&kNistSTDFilesConvertTifStack}));
    t.push_back(MakeRow({".BMP"}, {&kNistSTDFilesConvertBmpStack}));
    t.push_back(MakeRow({".MPI"}, {&kNistSTDFilesConvertMpiStack}));
    t.push_back(MakeRow({".REN"}, {&kNistSTDFilesConvertRamanMap}));
    return t;
}

// Builds the table for list-file runs. Unlike the extension table, its rows hold one lower-case
// literal each, because RunListFile lowers the extension and compares it whole.
std::vector<Row> BuildListFileTable()
{
    using namespace readers;
    auto row = [](const char* ext, std::vector<const CFormatReader*> readers) {
        return Row{{ext}, std::move(readers), 0, 0, Outcome::kFirstThatConverts};
    };
    return {
        row(".grd", {&kTRIFTFileConvertGrd}),
        row(".lst", {&kTRIFTFileConvertLst}),
        row(".ini", {&kTRIFTFileConvertIni}),
        row(".spc", {&kTRIFTFileConvertSpcSpectrum, &kTRIFTFileConvertSpcTimeSpectrum}),
        row(".cgm", {&kTRIFTFileConvertSpcSpectrum, &kTRIFTFileConvertSpcTimeSpectrum}),
        row(".kgc", {&kTRIFTFileConvertKgc}),
        row(".xyt", {&kTRIFTFileConvertXyt}),
        row(".dat", {&kTRIFTFileConvertDat}),
        row(".xtp", {&kTRIFTFileConvertXtp}),
    };
}

// The name of the folder that holds `path` when that folder has a parent
// (as "\a\SPECIFIC\x" has); empty otherwise.
std::string HoldingFolderName(const std::string& path)
{
    const std::string folder = qx::FolderPart(path);
    // A folder without a separator in it, as in a relative path like "SPECIFIC\x", has no parent
    // in the path and gives an empty name.
    if (qx::LastSeparator(folder) == std::string::npos)
        return {};
    return qx::FileNamePart(folder);
}

// True when the start of the file holds the VAMAS header line, as the
// VAMAS reader looks for it; false for a file that cannot be read.
bool LooksLikeVamas(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Only the first 64 KiB are searched. A shorter file makes the read stop early, and the resize
    // to gcount drops the unused zeros.
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return qx::ToLower(head).find("vamas surface chemical analysis standard data transfer format") != std::string::npos;
}

bool IsFolder(const std::string& path)
{
    // The error_code form turns a path that cannot be queried into false instead of an exception.
    // Exists below relies on the same.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool CanRead(const std::string& path)
{
    return std::ifstream(path, std::ios::binary).is_open();
}

bool IsEmptyFile(const std::string& path)
{
    std::error_code ec;
    // A folder, a missing file or a failed size query counts as not empty, so the empty-file
    // reason is given for a regular file of size 0 alone.
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec;
}

}  // namespace

CConvertDispatcher::CConvertDispatcher() : m_slit(CTransFunctParameters::AskSlit) {}

void CConvertDispatcher::StandIn(const CFormatReader& reader, ReaderFunction stand_in)
{
    m_stand_ins[&reader] = std::move(stand_in);
}

const std::vector<Row>& CConvertDispatcher::ExtensionTable()
{
    // Built on the first call and kept until the program ends, which keeps the Row pointers
    // returned by FindRow valid.
    static const std::vector<Row> table = BuildExtensionTable();
    return table;
}

const std::vector<Row>& CConvertDispatcher::ListFileTable()
{
    static const std::vector<Row> table = BuildListFileTable();
    return table;
}

// Cuts an extension to the dot and three characters in upper case, so ".html" becomes ".HTM". The
// long depth-profile extensions are returned whole because their rows differ beyond the fourth
// character.
std::string CConvertDispatcher::ShortExtension(const std::string& path)
{
    const std::string full = qx::ExtensionPart(path);
    if (full.empty())
        return {};
    static const char* const kDepthProfiles[] = {".DP_ASCII", ".dp_ascii", ".DP_RPC_ASC", ".dp_rpc_asc",
                                                 ".DP_ATOMIKA", ".dp_atomika", ".DP_ASC", ".dp_asc"};
    // The comparison is exact: a mixed-case spelling such as ".Dp_Asc" is not recognised and is
    // shortened to ".DP_".
    for (const char* e : kDepthProfiles)
        if (full == e)
            return full;
    return qx::TrimRight(qx::ToUpper(std::string_view(full).substr(0, 4)));
}

// Returns the first row with a literal that begins the given extension, or null. Prefix matching
// means that ".123" finds the ".1" row and ".DTA" the ".DT" row.
const Row* CConvertDispatcher::FindRow(const std::string& shortExtension)
{
    if (shortExtension.empty())
        return nullptr;
    for (const Row& row : ExtensionTable())
        for (const std::string& literal : row.literals)
            if (shortExtension.rfind(literal, 0) == 0)
                return &row;
    return nullptr;
}

// Records the reason and returns 0, so that callers can return its value directly. ConvertFile
// sees the reason and gives the caller the input path back.
int CConvertDispatcher::Unsupported(const std::string& what)
{
    Fail(qx::FileResultKind::kUnsupported, what + " is not supported yet.");
    return 0;
}

// A later call replaces the kind and reason of an earlier one; ConvertFile uses this when an empty
// file explains the failure better.
void CConvertDispatcher::Fail(qx::FileResultKind kind, std::string reason)
{
    m_kind = kind;
    m_reason = std::move(reason);
}

bool CConvertDispatcher::Call(const CFormatReader& reader, CReaderCall& call, int& result)
{
    call.slit = &m_slit;
    const auto it = m_stand_ins.find(&reader);
    if (it != m_stand_ins.end()) {
        if (!it->second)
            return false;
        result = it->second(call);
        return true;
    }
    if (reader.run == nullptr)
        return false;
    result = reader.run(call);
    return true;
}

// Runs one conversion from start to end and turns whatever happened into a result. `path` is both
// input and output: the readers rewrite it to the file to open. Dispatch does the choosing; the
// code after it decides between done, passed through and failed, and picks the best reason for a
// failure.
qx::CFileResult CConvertDispatcher::ConvertFile(std::string& path, int listFileOnly, int filterOption,
                                                qx::IReporter& reporter)
{
    using Kind = qx::FileResultKind;
    // State from an earlier conversion must go first, because a leftover reason would be taken
    // below as a failure of this one.
    m_reason.clear();
    m_kind = Kind::kReaderFailed;
    if (path.empty())
        return {};
    qx::BusyScope busy(reporter);
    // Kept because the readers may change `path`, while the failure handling still needs the file
    // that was asked for.
    const std::string input = path;
    const std::string name = qx::FileNamePart(input);
    m_passed_through = false;
    m_reader_failed = false;
    // Every reader takes a file, or a file that stands for its folder.
    if (IsFolder(input))
        return qx::CFileResult::Failed(Kind::kFolder, name + ": it is a folder, not a file");

    // Created before the readers run, so that the write failures, reasons and notes they report
    // are collected here.
    CConversionOutputs outputs(input);
    CConversionReporter told_person(reporter);
    // Points to a local object, valid during this call only; it is set back to null before the
    // return.
    m_reporter = &told_person;
    CInputFilter filter(m_filter_settings, told_person);
    int result = 0;
    bool reader_said = false;
    // No reader's failure, however it ends, ends the program.
    try {
        result = Dispatch(filter, path, listFileOnly, filterOption);
    } catch (const std::bad_alloc&) {
        // A reader may have thrown at any point, so no partial outcome is used.
        result = 0;
        Fail(Kind::kNoMemory, name + ": there is not enough memory to convert it");
    } catch (const std::exception& e) {
        result = 0;
        Fail(Kind::kReaderThrew, name + ": " + e.what());
    } catch (...) {
        result = 0;
        Fail(Kind::kReaderThrew, name + ": the reader failed without a reason");
    }
    // A reason set by now comes from an exception or from Unsupported. It takes precedence over
    // the other tests, and the caller gets the input path back.
    if (!m_reason.empty()) {
        path = input;
    } else if (result != 0 && m_passed_through && !qx::EndsWithNoCase(path, ".vms") && Exists(path) &&
               !IsFolder(path) && !LooksLikeVamas(path)) {
        // Nothing took the file, and it is no VAMAS file either (a ".vms"
        // file goes to the VAMAS reader, which says what is wrong with it).
        // The input filter may have known the format and said why it failed.
        result = 0;
        if (filter.m_error_text.empty())
            Fail(Kind::kNotAFormat, name + ": it is not a format this program converts");
        else
            Fail(Kind::kReaderFailed, name + ": " + filter.m_error_text);
    } else if (result == 0 || m_reader_failed) {
        // m_reader_failed overrules a result of 1, which some rules return whatever their reader
        // did.
        result = 0;
        // The reasons are tried from the most specific down: a failed write, then the input
        // filter's text, then the reader's own. If none exists but the reader showed the person a
        // text, m_reason stays empty, so the failure is not explained a second time.
        const std::string& written = outputs.GetWriteFailure();
        const std::string& told = outputs.GetReason();
        // Remembered so that "the file is empty" does not replace a reason that was given.
        reader_said = !written.empty() || !filter.m_error_text.empty() || !told.empty();
        // What the reader told the person, where it told anything, was the reason.
        if (!written.empty())
            Fail(Kind::kOutputFailed, name + ": its VAMAS file could not be written: " + written);
        else if (!filter.m_error_text.empty())
            m_reason = name + ": " + filter.m_error_text;
        else if (!told.empty())
            m_reason = name + ": " + told;
        else if (told_person.Texts().empty() && CanRead(input))
            m_reason = name + ": the reader could not convert it and gave no reason";
        else if (told_person.Texts().empty())
            Fail(Kind::kUnreadable, name + ": it cannot be opened or read");
    }
    // The path may be empty after success, since the ".OP1" to ".OP4" rows clear it.
    if (!path.empty())
        path = outputs.Actual(path);
    // A file with nothing in it: that is the reason, unless the reader gave its
    // own (a file that only names its folder may well be empty).
    if (result == 0 && !reader_said && !m_reason.empty() && IsEmptyFile(input))
        Fail(Kind::kEmptyFile, name + ": the file is empty");
    qx::CFileResult outcome;
    if (result != 0)
        outcome = {m_passed_through ? Kind::kPassedThrough : Kind::kDone, path};
    else
        outcome = {m_kind, path, std::move(m_reason)};
    // The filter's warning goes with a successful conversion, whereas the notes below are added
    // after a failure as well.
    if (result != 0 && !filter.m_warning_text.empty())
        outcome.warnings.push_back(name + ": " + filter.m_warning_text);
    for (const std::string& note : outputs.Notes())
        outcome.warnings.push_back(note);
    // `told_person` ends with this function, so the pointer must not outlive it.
    m_reporter = nullptr;
    return outcome;
}

// Picks the reader: content first, then the list-file table, then the folder and name rules, and
// last the extension table. Returns 1 with `path` set to what should be opened, or 0 on failure.
// When nothing claims the file it also returns 1, with m_passed_through set and the path
// unchanged.
int CConvertDispatcher::Dispatch(CInputFilter& filter, std::string& path, int listFileOnly, int filterOption)
{
    // The content test comes before any name rule, so a recognised text file is converted whatever
    // its extension, also in a list-file run.
    if (filter.ConvertSniffedTextFile(path, filterOption) == CInputFilter::kConverted)
        return 1;

    // A list-file run ends here; the folder and extension rules below do not apply to it.
    if (listFileOnly)
        return RunListFile(path);

    const std::string name = qx::FileNamePart(path);
    const bool specific = qx::ToUpper(HoldingFolderName(path)) == "SPECIFIC";
    if (name.find('.') == std::string::npos) {
        // The search covers the whole path, not just the name, and a match at position 0 does not
        // count.
        const std::size_t allx = path.find("_allx");
        if (allx != std::string::npos && allx > 0)
            return RunRuleReader(readers::kNistSTDFilesConvertIgorText, "IGOR text (_allx) files", path, true);
        if (specific) {
            // Added before RunRuleReader takes its copy, so that the path with ".dos" is the one
            // it compares with afterwards.
            path += ".dos";
            return RunRuleReader(readers::kScientaDOSConvert, "Scienta DOS files", path, false);
        }
        m_passed_through = true;
        return 1;
    }
    const std::size_t allx_dat = path.find("_allx.dat");
    if (allx_dat != std::string::npos && allx_dat > 0)
        return RunRuleReader(readers::kNistSTDFilesConvertIgorText, "IGOR text (_allx) files", path, true);

    const std::string extension = ShortExtension(path);
    if (specific) {
        // ShortExtension gives upper case, so "x.dos" stays as it is, while "x.dat" becomes
        // "x.dat.dos".
        if (extension != ".DOS")
            path += ".dos";
        return RunRuleReader(readers::kScientaDOSConvert, "Scienta DOS files", path, false);
    }

    const Row* row = FindRow(extension);
    if (row == nullptr) {
        m_passed_through = true;
        return 1;
    }
    // Handled apart because the second attempt needs the input filter, which RunRow is not given.
    if (row->outcome == Outcome::kTextOrNumberPairs)
        return RunTextRow(*row, filter, path);
    return RunRow(*row, path);
}

// Runs the single reader of a folder or name rule. With `consulted` the reader's result is the
// answer. Without it the answer is 1 once the reader has run, and a failure is passed to
// ConvertFile through m_reader_failed.
int CConvertDispatcher::RunRuleReader(const CFormatReader& reader, const std::string& what, std::string& path,
                                      bool consulted)
{
    const std::string input = path;
    CReaderCall call{path, *m_reporter};
    int result = 0;
    if (!Call(reader, call, result))
        return Unsupported(what + " (" + reader.name + ")");
    // An unchanged path means nothing was written, even if the reader reported success. A changed
    // path counts as a failure when the reader returned 0 and no such file exists.
    if (!consulted && (path == input || (!result && !Exists(path))))
        m_reader_failed = true;
    return !consulted || result ? 1 : 0;
}

// Tries the row's reader first and then the filter's number-pairs test. Failure is declared after
// both have refused the file.
int CConvertDispatcher::RunTextRow(const Row& row, CInputFilter& filter, std::string& path)
{
    const std::string copy = path;
    CReaderCall call{path, *m_reporter};
    int result = 0;
    const CFormatReader& reader = *row.readers.front();
    const bool rbd = Call(reader, call, result);
    if (rbd && result)
        return 1;
    // The failed reader may have changed the path, and the pairs test must see the original file.
    path = copy;
    if (filter.ConvertSniffedPairsFile(path) == CInputFilter::kConverted)
        return 1;
    // Reported this late because a missing reader does not matter when the file turns out to hold
    // number pairs.
    if (!rbd)
        return Unsupported("RBD text files (" + std::string(reader.name) + ")");
    return 0;
}

// Converts a file named in a list. The whole extension must match, and one that is not in the
// table gives 0 instead of passing the file through as Dispatch does.
int CConvertDispatcher::RunListFile(std::string& path)
{
    const std::string extension = qx::ToLower(qx::ExtensionPart(path));
    if (extension.empty())
        return 0;
    for (const Row& row : ListFileTable()) {
        if (extension != row.literals.front())
            continue;
        bool any = false;
        for (const CFormatReader* reader : row.readers) {
            CReaderCall call{path, *m_reporter};
            int result = 0;
            // Held in an optional so that the wait cursor is shown for this one reader and ends
            // right after its call.
            std::optional<qx::BusyScope> busy;
            if (reader == &readers::kTRIFTFileConvertXtp)
                busy.emplace(*m_reporter);
            const bool found = Call(*reader, call, result);
            busy.reset();
            // A reader that cannot run is skipped; the type is called unsupported if none of the
            // row's readers could run.
            if (!found)
                continue;
            any = true;
            if (result)
                return 1;
        }
        if (!any)
            return Unsupported("List files " + row.literals.front() + " (" + row.readers.front()->name + ")");
        // The matching row settles the outcome, so no later row is tried.
        return 0;
    }
    return 0;
}

// Runs the readers of a table row and interprets their answer as the row's outcome asks. Outcomes
// with rules of their own return from inside the switch; the others share the single call after it
// and differ in what becomes of `path`.
int CConvertDispatcher::RunRow(const Row& row, std::string& path)
{
    const CFormatReader& reader = *row.readers.front();
    const std::string what = "Files " + row.literals.front() + " (" + reader.name + ")";
    int result = 0;
    switch (row.outcome) {
    case Outcome::kDatasetPasses: {
        // The dataset reader may ask for a second pass in mode 2.
        const std::string incoming = path;
        // The first pass runs in mode 1 whatever the row says. A count above 0 left by the reader
        // asks for the second pass.
        CReaderCall first{path, *m_reporter, 1};
        // ShortExtension gives upper case, so ".cal" files are recognised as well.
        first.calibration = ShortExtension(incoming).rfind(".CAL", 0) == 0;
        if (!Call(reader, first, result))
            return Unsupported(what);
        if (result) {
            path = first.output;
            if (first.count > 0) {
                // A fresh copy of the incoming path, because `path` already holds the first pass's
                // output and the reader may change the string it gets.
                std::string again = incoming;
                CReaderCall second{again, *m_reporter, 2};
                second.calibration = first.calibration;
                second.count = first.count;
                // The return value of Call can be ignored, as the same reader was found for the
                // first pass. `result` now holds the second pass's answer.
                Call(reader, second, result);
                if (!result)
                    return 0;
                // The second output replaces the first if the second pass left a count of 0;
                // otherwise the first output stays the file to open.
                if (second.count == 0)
                    path = second.output;
            }
            return 1;
        }
        // A failed first pass with a count above 0 still gets its second pass, and then that pass
        // alone decides the result and the output.
        if (first.count <= 0)
            return 0;
        std::string again = incoming;
        CReaderCall second{again, *m_reporter, 2};
        second.calibration = first.calibration;
        second.count = first.count;
        Call(reader, second, result);
        if (!result)
            return 0;
        path = second.output;
        return 1;
    }
    // The reader's result is not looked at: an empty path is the sign of failure here.
    case Outcome::kEmptyPathFails: {
        CReaderCall call{path, *m_reporter};
        if (!Call(reader, call, result))
            return Unsupported(what);
        return path.empty() ? 0 : 1;
    }
    case Outcome::kFolderChoosesReader: {
        // A folder named like the base holds the regions of an SSI file.
        const std::string base = path.substr(0, path.size() - qx::ExtensionPart(path).size());
        // For "scan.mrs" this asks whether a folder "scan" lies beside the file. If so, the first
        // reader of the row is used, otherwise the second.
        std::error_code ec;
        const bool folder = std::filesystem::is_directory(base, ec);
        CReaderCall call{path, *m_reporter, 0};
        const CFormatReader& chosen = folder ? *row.readers[0] : *row.readers[1];
        if (!Call(chosen, call, result))
            return Unsupported("Files " + row.literals.front() + " (" + chosen.name + ")");
        return result ? 1 : 0;
    }
    // The readers are tried in table order up to the first success. For ".SPC" that order has four
    // steps, from the Velk reader to the time spectrum.
    case Outcome::kFirstThatConverts: {
        bool any = false;
        for (const CFormatReader* each : row.readers) {
            CReaderCall call{path, *m_reporter};
            if (!Call(*each, call, result))
                continue;
            any = true;
            if (result)
                return 1;
        }
        return any ? 0 : Unsupported(what);
    }
    case Outcome::kAvantageSelector: {
        // The reader leaves the path to open.
        CReaderCall call{path, *m_reporter, row.mode};
        if (!Call(reader, call, result))
            return Unsupported("Avantage files " + row.literals.front() + " (" + reader.name + ")");
        return result ? 1 : 0;
    }
    // The outcomes that need one plain call, among them kNotConsulted and the kZeroOnFailure
    // group, continue below.
    default:
        break;
    }

    // The wait cursor covers the reader's call alone and is gone before its answer is judged.
    std::optional<qx::BusyScope> busy;
    if (row.wait_cursor)
        busy.emplace(*m_reporter);
    const std::string input = path;
    CReaderCall call{path, *m_reporter, row.mode, row.mode2};
    const bool found = Call(reader, call, result);
    busy.reset();
    if (!found)
        return Unsupported(what);
    // The rfind test is true when the remaining path is a leading part of the input, which is how
    // an input with its options cut off shows itself.
    if (row.outcome == Outcome::kNotConsulted) {
        // The table returns 1 whatever the reader did; a reader that
        // left the input itself to open (also with its options cut
        // off), or a path to nothing, has converted nothing.
        if (path == input || (!result && (!Exists(path) || input.rfind(path, 0) == 0)))
            m_reader_failed = true;
        // ConvertFile turns this 1 into a failure when m_reader_failed is set.
        return 1;
    }
    if (!result)
        return 0;
    // Sets the path to open after success. A path left as "scan.sci" becomes "scan.sci.vms", the
    // output rows take the name the reader stored in the call, and the empty rows leave nothing to
    // open. Plain kZeroOnFailure keeps the path as the reader left it.
    if (row.outcome == Outcome::kZeroOnFailureAppendVms)
        path += ".vms";
    else if (row.outcome == Outcome::kZeroOnFailureOutput)
        path = call.output;
    else if (row.outcome == Outcome::kZeroOnFailureEmpty)
        path.clear();
    return 1;
}
