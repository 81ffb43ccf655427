// The conversion dispatcher: content first, then folder and extension.
#include "convert/ConvertDispatcher.h"

#include "convert/ConvertPaths.h"
#include "convert/InputFilter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/ConversionOutputs.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

namespace {

using Outcome = CConvertDispatcher::Outcome;
using Row = CConvertDispatcher::Row;

// Both cases of each literal, upper case first, as the table tests them.
std::vector<std::string> Cases(std::initializer_list<const char*> literals)
{
    std::vector<std::string> out;
    for (const char* l : literals) {
        out.push_back(qx::ToUpper(l));
        if (qx::ToLower(l) != out.back())
            out.push_back(qx::ToLower(l));
    }
    return out;
}

Row MakeRow(int number, std::initializer_list<const char*> literals, std::vector<std::string> readers, int mode = 0,
            Outcome outcome = Outcome::kZeroOnFailure, int mode2 = 0)
{
    return Row{number, Cases(literals), std::move(readers), mode, mode2, outcome};
}

std::vector<Row> BuildExtensionTable()
{
    const Outcome vms = Outcome::kZeroOnFailureAppendVms,
                  output = Outcome::kZeroOnFailureOutput, empty = Outcome::kZeroOnFailureEmpty,
                  any = Outcome::kNotConsulted, special = Outcome::kSpecial;
    const std::string dataset = "CPlinexFile::ConvertDataset", column = "CNistSTDFiles::ConvertColumnFile",
                      quesh = "CQueshFile::Convert", phi1 = "CPHIFile_1::Convert", op = "CPHIBinaryFile::ConvertOpDirectory",
                      cameca = "CCamecaASCIIFile::Convert", spc = "CTRIFTFile::ConvertSpcSpectrum",
                      spc_time = "CTRIFTFile::ConvertSpcTimeSpectrum", peaks = "CTRIFTFile::ConvertPeakList";
    std::vector<Row> t = {
        MakeRow(1, {".PZR", ".CAL"}, {dataset}, 1, special),
        MakeRow(2, {".SAL"}, {dataset}, 1, output),
        MakeRow(3, {".MAL"}, {dataset}, 2, output),
        MakeRow(4, {".SVD"}, {dataset}, 3, output),
        MakeRow(5, {".DES"}, {"CPlinexFile::ConvertDescribe"}, 0, output),
        MakeRow(6, {".BRI"}, {"CBristolFile::ConvertBri"}),
        MakeRow(7, {".SEQ"}, {"CBristolFile::ConvertSeq"}),
        MakeRow(8, {".SCI"}, {"CScientaASCII::ConvertSci"}, 0, vms),
        MakeRow(9, {".RHW"}, {"CScientaASCII::ConvertRhw"}),
        MakeRow(10, {".NUS"}, {"CScientaASCII::ConvertNus"}),
        MakeRow(11, {".DTS", ".DTI", ".ALL", ".MLE", ".COL"}, {"CEclipseDir::Convert"}, 0, special),
        MakeRow(12, {".MPA"}, {"CPx440File::Convert"}),
        MakeRow(13, {".TSF"}, {column}, 0),
        MakeRow(14, {".AGT"}, {"CNistSTDFiles::ConvertAgt"}),
        MakeRow(15, {".STB"}, {"CNistSTDFiles::ConvertStb"}),
        MakeRow(16, {".SAI"}, {"CNistSTDFiles::ConvertSaiFolder"}),
        MakeRow(17, {".DAT"}, {column}, 0),
        MakeRow(18, {".IRR"}, {column}, 1),
        MakeRow(19, {".XML"}, {"CNistSTDFiles::ConvertRamanXml"}, 1),
        MakeRow(20, {".AIF"}, {"CNistSTDFiles::ConvertAif"}),
        MakeRow(21, {".IRF"}, {column}, 2),
        MakeRow(22, {".IRM"}, {column}, 3),
        MakeRow(23, {".IRS"}, {column}, 4),
        MakeRow(24, {".IRL"}, {column}, 5),
        MakeRow(25, {".LHX"}, {"CLHFileSet::Convert"}),
        MakeRow(26, {".SP0", ".RUN"}, {"CDovrentFile::Convert"}, 0, vms),
        MakeRow(27, {".SSI"}, {"CSSIFiles::ConvertSsi"}),
        MakeRow(28, {".MRS"}, {"CSSIFiles::ConvertSsi", "CSSIFiles::ConvertMrs"}, 0, special),
        MakeRow(29, {".DPR"}, {"CSSIFiles::ConvertMrs"}, 1),
        MakeRow(30, {".QSH"}, {quesh}, 12),
        MakeRow(31, {".RWF"}, {quesh}, 12),
        MakeRow(32, {".1"}, {quesh}, 12),
        MakeRow(33, {".SIM"}, {quesh}, 7),
        MakeRow(34, {".ISS"}, {quesh}, 6),
        MakeRow(35, {".PHI"}, {phi1}, 0),
        MakeRow(36, {".ASC"}, {phi1}, 0),
        MakeRow(37, {".ERS"}, {phi1}, 1),
        MakeRow(38, {".QUA"}, {"CPHIFile_2::Convert"}, 0),
        MakeRow(39, {".MTL"}, {"CMontrealFile::Convert"}),
        MakeRow(40, {".ARX"}, {"CASCIIColumnsFile::ConvertArx"}),
        MakeRow(41, {".TBL"}, {"CASCIIColumnsFile::ConvertTbl"}),
        MakeRow(42, {".SFB"}, {"CASCIIColumnsFile::ConvertSfb"}),
        MakeRow(43, {".BBL"}, {"CASCIIColumnsFile::ConvertBbl"}),
        MakeRow(44, {".DBB"}, {"CASCIIColumnsFile::ConvertDbb"}),
        MakeRow(45, {".NDP"}, {"CASCIIColumnsFile::ConvertNdp"}),
        MakeRow(46, {".SPE", ".ANG", ".MAP", ".SAP", ".LIN", ".SEM", ".SXI", ".PHO", ".PRO"},
                {"CPHIBinaryFile::ConvertMultiPak"}, 0, any),
        MakeRow(47, {".OP1"}, {op}, 1, empty),
        MakeRow(48, {".OP2"}, {op}, 2, empty),
        MakeRow(49, {".OP3"}, {op}, 3, empty),
        MakeRow(50, {".OP4"}, {op}, 4, empty),
        MakeRow(51, {".PXT"}, {"CScientaIgor::ConvertPxt"}, 0, any),
        MakeRow(52, {".IBW"}, {"CScientaIgor::ConvertIbw"}, 0, any),
        MakeRow(53, {".ASD"}, {"CUnTokyoFile::ConvertAsd"}, 0, any),
        MakeRow(54, {".SCP"}, {"CUnTokyoFile::ConvertScp"}, 0, any),
        MakeRow(55, {".RAW"}, {"CSpecsLab1File::Convert"}, 0, vms),
        MakeRow(56, {".EXP"}, {"CSpecsLab1File::Convert"}, 0, vms),
        MakeRow(57, {".DOS"}, {"CScientaDOS::Convert"}, 0, any),
        MakeRow(58, {".RBD"}, {"CRBDFile::ConvertRbd"}),
        MakeRow(59, {".TXT"}, {"CRBDFile::ConvertTxt"}, 0, special),
        MakeRow(60, {".TRF"}, {"CTRIFTFile::ConvertTrf"}, 0, vms, 0),
        MakeRow(61, {".KGC"}, {"CTRIFTFile::ConvertKgc"}),
        MakeRow(62, {".XYT"}, {"CTRIFTFile::ConvertXyt"}),
        MakeRow(63, {".PRN"}, {"CTRIFTFile::ConvertPrn"}, 0, vms),
        MakeRow(64, {".LST"}, {"CTRIFTFile::ConvertLst"}),
        MakeRow(65, {".INI"}, {"CTRIFTFile::ConvertIni"}),
        MakeRow(66, {".GRD"}, {"CTRIFTFile::ConvertGrd"}),
        MakeRow(67, {".XTP"}, {"CTRIFTFile::ConvertXtp"}),
        MakeRow(68, {".PAK"}, {"CTRIFTFile::ConvertPak"}, 0, vms),
        MakeRow(69, {".LIF"}, {"CTRIFTFile::ConvertLif"}, 0, vms),
        MakeRow(70, {".SUR"}, {"CTRIFTFile::ConvertSur"}, 0, vms),
        MakeRow(71, {".AMU"}, {peaks}, 2, vms, 0),
        MakeRow(72, {".ION", ".ICO"}, {peaks}, 0, vms, 0),
        MakeRow(73, {".CSV"}, {"CHiddenCSVFile::Convert"}, 0, vms),
        MakeRow(74, {".DP_ASCII"}, {cameca}, 0, vms),
        MakeRow(75, {".DP_RPC_ASC", ".DP_ASC"}, {cameca}, 1, vms),
        MakeRow(76, {".DP_ATOMIKA"}, {cameca}, 2, vms),
        MakeRow(77, {".TDC"}, {"CBinaryFile::ConvertTdc"}),
        MakeRow(78, {".SPC"}, {"CVelkFile::Convert", "CTRIFTFile::ConvertSpcMap", spc, spc_time}, 0, special),
        MakeRow(79, {".CGM"}, {spc, spc_time}, 0, special),
        MakeRow(80, {".BIN"}, {"CBinaryFile::ConvertBin"}),
        MakeRow(81, {".RIC"}, {"CBinaryFile::ConvertRic"}),
        MakeRow(82, {".PGM"}, {"CBinaryFile::ConvertPgm"}),
        MakeRow(83, {".JAL", ".JMG", ".JEG"}, {"CBinaryFile::ConvertJeolImageFolder"}),
    };
    // The Avantage folder rules, in their own order, in place of row 84.
    const struct {
        const char* literals[2];
        const char* reader;
        int kind;
    } avantage[] = {
        {{".ATH"}, "CVGAvantage::ConvertFile", 2},          {{".ITH"}, "CVGAvantage::ConvertFile", 3},
        {{".BTH"}, "CVGAvantage::ConvertFolderFiles", 2},   {{".CTH"}, "CVGAvantage::ConvertFolderFilesSummary", 2},
        {{".DTH"}, "CVGAvantage::ConvertFolderTree", 2},    {{".MTH"}, "CVGAvantage::ConvertFolder", 2},
        {{".AVG"}, "CVGAvantage::ConvertFile", 1},          {{".BVG"}, "CVGAvantage::ConvertFolderFiles", 1},
        {{".CVG"}, "CVGAvantage::ConvertFolderFilesSummary", 1}, {{".DVG"}, "CVGAvantage::ConvertFolderTree", 1},
        {{".OVG", ".OTH"}, "CVGAvantage::ConvertFolderTree", 1}, {{".UTF"}, "CVGAvantage::ConvertUtf16Tree", 1},
        {{".IVG"}, "CVGAvantage::ConvertFile", 4},          {{".JVG"}, "CVGAvantage::ConvertFile", 5},
        {{".MVG"}, "CVGAvantage::ConvertFolder", 1},        {{".VVG"}, "CVGAvantage::ConvertVamasFolder", 0},
    };
    for (const auto& rule : avantage) {
        Row row{84, {}, {rule.reader}, rule.kind, 0, special};
        for (const char* l : rule.literals)
            if (l != nullptr) {
                row.literals.push_back(l);
                row.literals.push_back(qx::ToLower(l));
            }
        t.push_back(std::move(row));
    }
    t.push_back(MakeRow(85, {".DT"}, {"CASCIIColumnsFile::ConvertDt"}));
    t.push_back(MakeRow(86, {".DIT"}, {"CASCIIColumnsFile::ConvertDit"}));
    t.push_back(MakeRow(87, {".CEA"}, {"CASCIIColumnsFile::ConvertCea"}));
    t.push_back(MakeRow(88, {".TIF"}, {"CNistSTDFiles::ConvertTifStack"}));
    t.push_back(MakeRow(89, {".BMP"}, {"CNistSTDFiles::ConvertBmpStack"}));
    t.push_back(MakeRow(90, {".MPI"}, {"CNistSTDFiles::ConvertMpiStack"}));
    t.push_back(MakeRow(91, {".REN"}, {"CNistSTDFiles::ConvertRamanMap"}));
    return t;
}

std::vector<Row> BuildListFileTable()
{
    auto row = [](const char* ext, std::vector<std::string> readers) {
        return Row{0, {ext}, std::move(readers), 0, 0, Outcome::kSpecial};
    };
    return {
        row(".grd", {"CTRIFTFile::ConvertGrd"}),
        row(".lst", {"CTRIFTFile::ConvertLst"}),
        row(".ini", {"CTRIFTFile::ConvertIni"}),
        row(".spc", {"CTRIFTFile::ConvertSpcSpectrum", "CTRIFTFile::ConvertSpcTimeSpectrum"}),
        row(".cgm", {"CTRIFTFile::ConvertSpcSpectrum", "CTRIFTFile::ConvertSpcTimeSpectrum"}),
        row(".kgc", {"CTRIFTFile::ConvertKgc"}),
        row(".xyt", {"CTRIFTFile::ConvertXyt"}),
        row(".dat", {"CTRIFTFile::ConvertDat"}),
        row(".xtp", {"CTRIFTFile::ConvertXtp"}),
    };
}

// The name of the folder that holds `path` when that folder has a parent
// (as "\a\SPECIFIC\x" has); empty otherwise.
std::string HoldingFolderName(const std::string& path)
{
    const std::string folder = qx::FolderPart(path);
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
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return qx::ToLower(head).find("vamas surface chemical analysis standard data transfer format") != std::string::npos;
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

CConvertDispatcher::CConvertDispatcher()
{
    RegisterFormatReaders(*this);
}

void CConvertDispatcher::RegisterReader(const std::string& name, ReaderFunction reader)
{
    m_readers[name] = std::move(reader);
}

bool CConvertDispatcher::HasReader(const std::string& name) const
{
    return m_readers.count(name) != 0;
}

const std::vector<Row>& CConvertDispatcher::ExtensionTable()
{
    static const std::vector<Row> table = BuildExtensionTable();
    return table;
}

const std::vector<Row>& CConvertDispatcher::ListFileTable()
{
    static const std::vector<Row> table = BuildListFileTable();
    return table;
}

std::string CConvertDispatcher::ShortExtension(const std::string& path)
{
    const std::string full = qx::ExtensionPart(path);
    if (full.empty())
        return {};
    static const char* const kDepthProfiles[] = {".DP_ASCII", ".dp_ascii", ".DP_RPC_ASC", ".dp_rpc_asc",
                                                 ".DP_ATOMIKA", ".dp_atomika", ".DP_ASC", ".dp_asc"};
    for (const char* e : kDepthProfiles)
        if (full == e)
            return full;
    return qx::TrimRight(qx::ToUpper(std::string_view(full).substr(0, 4)));
}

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

int CConvertDispatcher::Unsupported(const std::string& what)
{
    m_last_message = what + " is not supported yet.";
    return 0;
}

bool CConvertDispatcher::Call(const std::string& name, CReaderCall& call, int& result)
{
    const auto it = m_readers.find(name);
    if (it == m_readers.end())
        return false;
    result = it->second(call);
    return true;
}

int CConvertDispatcher::ConvertFile(std::string& path, int listFileOnly, int filterOption)
{
    m_last_message.clear();
    m_last_notes.clear();
    if (path.empty())
        return 0;
    qx::WaitCursor wait;
    const std::string input = path;
    const std::string name = qx::FileNamePart(input);
    const unsigned long shown = qx::MessagesShown();
    m_passed_through = false;
    m_reader_failed = false;

    CConversionOutputs outputs(input);
    CInputFilter filter(m_filter_settings);
    int result = 0;
    // No reader's failure, however it ends, ends the program.
    try {
        result = Dispatch(filter, path, listFileOnly, filterOption);
    } catch (const std::bad_alloc&) {
        result = 0;
        m_last_message = "Not enough memory to convert " + name + ".";
    } catch (const std::exception& e) {
        result = 0;
        m_last_message = "Could not convert " + name + ": " + e.what();
    } catch (...) {
        result = 0;
        m_last_message = "Could not convert " + name + ": the reader failed.";
    }
    if (!m_last_message.empty()) {
        path = input;
    } else if (result != 0 && m_passed_through && !qx::EndsWithNoCase(path, ".vms") && Exists(path) &&
               !IsFolder(path) && !LooksLikeVamas(path)) {
        // Nothing took the file, and it is no VAMAS file either (a ".vms"
        // file goes to the VAMAS reader, which says what is wrong with it).
        result = 0;
        m_last_message = filter.m_error_text.empty() ? "not a format this program converts: " + name
                                                     : name + ": " + filter.m_error_text;
    } else if (result == 0 || m_reader_failed) {
        result = 0;
        const std::string& written = outputs.GetWriteFailure();
        const std::string& told = outputs.GetReason();
        // The reader's own message box, where it showed one, was the reason.
        if (!written.empty())
            m_last_message = "Could not write the VAMAS file of " + name + ": " + written;
        else if (!filter.m_error_text.empty())
            m_last_message = name + ": " + filter.m_error_text;
        else if (qx::MessagesShown() == shown)
            m_last_message = told.empty() ? name + " could not be converted." : told;
    }
    if (!path.empty())
        path = outputs.Actual(path);
    if (result != 0 && !filter.m_warning_text.empty())
        m_last_notes.push_back(name + ": " + filter.m_warning_text);
    for (const std::string& note : outputs.Notes())
        m_last_notes.push_back(note);
    return result;
}

int CConvertDispatcher::Dispatch(CInputFilter& filter, std::string& path, int listFileOnly, int filterOption)
{
    if (filter.ConvertSniffedTextFile(path, filterOption) == CInputFilter::kConverted)
        return 1;

    if (listFileOnly)
        return RunListFile(path);

    const std::string name = qx::FileNamePart(path);
    const bool specific = qx::ToUpper(HoldingFolderName(path)) == "SPECIFIC";
    if (name.find('.') == std::string::npos) {
        const std::size_t allx = path.find("_allx");
        if (allx != std::string::npos && allx > 0)
            return RunNamedReader("CNistSTDFiles::ConvertIgorText", "IGOR text (_allx) files", path, true);
        if (specific) {
            path += ".dos";
            return RunNamedReader("CScientaDOS::Convert", "Scienta DOS files", path, false);
        }
        m_passed_through = true;
        return 1;
    }
    const std::size_t allx_dat = path.find("_allx.dat");
    if (allx_dat != std::string::npos && allx_dat > 0)
        return RunNamedReader("CNistSTDFiles::ConvertIgorText", "IGOR text (_allx) files", path, true);

    const std::string extension = ShortExtension(path);
    if (specific) {
        if (extension != ".DOS")
            path += ".dos";
        return RunNamedReader("CScientaDOS::Convert", "Scienta DOS files", path, false);
    }

    const Row* row = FindRow(extension);
    if (row == nullptr) {
        m_passed_through = true;
        return 1;
    }
    if (row->number == 59)
        return RunTextRow(filter, path);
    return RunRow(*row, path);
}

int CConvertDispatcher::RunNamedReader(const std::string& reader, const std::string& what, std::string& path,
                                       bool consulted)
{
    const std::string input = path;
    CReaderCall call{path};
    int result = 0;
    if (!Call(reader, call, result))
        return Unsupported(what + " (" + reader + ")");
    if (!consulted && (path == input || (!result && !Exists(path))))
        m_reader_failed = true;
    return !consulted || result ? 1 : 0;
}

int CConvertDispatcher::RunTextRow(CInputFilter& filter, std::string& path)
{
    const std::string copy = path;
    CReaderCall call{path};
    int result = 0;
    const bool rbd = Call("CRBDFile::ConvertTxt", call, result);
    if (rbd && result)
        return 1;
    path = copy;
    if (filter.ConvertSniffedPairsFile(path) == CInputFilter::kConverted)
        return 1;
    if (!rbd)
        return Unsupported("RBD text files (CRBDFile::ConvertTxt)");
    return 0;
}

int CConvertDispatcher::RunListFile(std::string& path)
{
    const std::string extension = qx::ToLower(qx::ExtensionPart(path));
    if (extension.empty())
        return 0;
    for (const Row& row : ListFileTable()) {
        if (extension != row.literals.front())
            continue;
        bool any = false;
        for (const std::string& reader : row.readers) {
            CReaderCall call{path};
            int result = 0;
            if (!Call(reader, call, result))
                continue;
            any = true;
            if (result)
                return 1;
        }
        if (!any)
            return Unsupported("List files " + row.literals.front() + " (" + row.readers.front() + ")");
        return 0;
    }
    return 0;
}

int CConvertDispatcher::RunRow(const Row& row, std::string& path)
{
    const std::string what = "Files " + row.literals.front() + " (" + row.readers.front() + ")";
    int result = 0;
    switch (row.outcome) {
    case Outcome::kSpecial:
        break;
    default: {
        if (row.number == 67 || row.number == 71 || row.number == 72)
            qx::Desktop().BeginWaitCursor();
        const std::string input = path;
        CReaderCall call{path, row.mode, row.mode2};
        const bool found = Call(row.readers.front(), call, result);
        if (row.number == 67 || row.number == 71 || row.number == 72)
            qx::Desktop().EndWaitCursor();
        if (!found)
            return Unsupported(what);
        if (row.outcome == Outcome::kNotConsulted) {
            // The table returns 1 whatever the reader did; a reader that
            // left the input itself to open (also with its options cut
            // off), or a path to nothing, has converted nothing.
            if (path == input || (!result && (!Exists(path) || input.rfind(path, 0) == 0)))
                m_reader_failed = true;
            return 1;
        }
        if (!result)
            return 0;
        if (row.outcome == Outcome::kZeroOnFailureAppendVms)
            path += ".vms";
        else if (row.outcome == Outcome::kZeroOnFailureOutput)
            path = call.output;
        else if (row.outcome == Outcome::kZeroOnFailureEmpty)
            path.clear();
        return 1;
    }
    }

    switch (row.number) {
    case 1: {
        // The dataset reader may ask for a second pass in mode 2.
        const std::string incoming = path;
        CReaderCall first{path, 1};
        first.calibration = ShortExtension(incoming).rfind(".CAL", 0) == 0;
        if (!Call(row.readers.front(), first, result))
            return Unsupported(what);
        if (result) {
            path = first.output;
            if (first.count > 0) {
                std::string again = incoming;
                CReaderCall second{again, 2};
                second.calibration = first.calibration;
                second.count = first.count;
                Call(row.readers.front(), second, result);
                if (!result)
                    return 0;
                if (second.count == 0)
                    path = second.output;
            }
            return 1;
        }
        if (first.count <= 0)
            return 0;
        std::string again = incoming;
        CReaderCall second{again, 2};
        second.calibration = first.calibration;
        second.count = first.count;
        Call(row.readers.front(), second, result);
        if (!result)
            return 0;
        path = second.output;
        return 1;
    }
    case 11: {
        CReaderCall call{path};
        if (!Call(row.readers.front(), call, result))
            return Unsupported(what);
        return path.empty() ? 0 : 1;
    }
    case 28: {
        // A folder named like the base holds the regions of an SSI file.
        const std::string base = path.substr(0, path.size() - qx::ExtensionPart(path).size());
        std::error_code ec;
        const bool folder = std::filesystem::is_directory(base, ec);
        CReaderCall call{path, 0};
        const std::string& reader = folder ? row.readers[0] : row.readers[1];
        if (!Call(reader, call, result))
            return Unsupported("Files .MRS (" + reader + ")");
        return result ? 1 : 0;
    }
    case 78:
    case 79: {
        bool any = false;
        for (const std::string& reader : row.readers) {
            CReaderCall call{path};
            if (!Call(reader, call, result))
                continue;
            any = true;
            if (result)
                return 1;
        }
        return any ? 0 : Unsupported(what);
    }
    default: {
        // The Avantage selectors: the reader leaves the path to open.
        CReaderCall call{path, row.mode};
        if (!Call(row.readers.front(), call, result))
            return Unsupported("Avantage files " + row.literals.front() + " (" + row.readers.front() + ")");
        return result ? 1 : 0;
    }
    }
}
