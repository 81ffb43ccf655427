// The MultiPak conversion entry: header configuration, the "-counts"
// option, the choice of reader, transmission files of the PHI settings
// folder and the VAMAS file written beside the input.
#include "formats/phi/PHIBinaryFile.h"

#include "convert/ConvertPaths.h"
#include "platform/StringUtil.h"
#include "quant/blocks/BlockTransmission.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <fstream>
#include <utility>

namespace {

constexpr std::size_t kMaxConfigLine = 2047;

// The first occurrence of `part` starts exactly four characters before the end.
bool EndsWithExtension(const std::string& text, const char* part)
{
    const std::size_t at = text.find(part);
    return at != std::string::npos && at + 4 == text.size();
}

}  // namespace

CPHIBinaryFile::CPHIBinaryFile(qx::IReporter& reporter) : m_reporter(reporter) {}

CPHIBinaryFile::CPHIBinaryFile(qx::IReporter& reporter, std::string help_path)
    : m_help_path(std::move(help_path)), m_reporter(reporter)
{
}

CPHIBinaryFile::~CPHIBinaryFile()
{
    // The object owns the files in this list, which is why copying it is disabled: two copies
    // would delete the same files.
    for (CVamasFile*& file : m_vamas_files) {
        delete file;
        file = nullptr;
    }
    m_vamas_files.clear();
}

void CPHIBinaryFile::ReadHeaderConfiguration(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return;
    m_header_config_loaded = 1;
    static const char* const keywords[] = {"filedesc", "acqfilename", "experimentid", "platenid",
                                           "platendesc", "sampleid", "sampledesc"};
    // Runs parallel to keywords: entry k of one belongs to entry k of the other, so both must be
    // changed together.
    int* const positions[] = {&m_pos_filedesc, &m_pos_acqfilename,
                              &m_pos_experimentid, &m_pos_platenid, &m_pos_platendesc, &m_pos_sampleid,
                              &m_pos_sampledesc};
    int count = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > kMaxConfigLine)
            break;
        line = qx::ToLower(qx::Trim(line));
        // Fields are numbered from 1 in the order the file names them, and 0 means not configured.
        // A file with "sampleid" and then "platenid" gives m_pos_sampleid = 1 and m_pos_platenid =
        // 2. A field named twice keeps the later number, and its earlier slot stays empty.
        for (std::size_t k = 0; k < 7; ++k) {
            if (line.find(keywords[k]) != std::string::npos)
                *positions[k] = ++count;
        }
        if (line.find("spatialareadef") != std::string::npos)
            m_use_spatialareadef = 1;
        if (line.find("spatialareadesc") != std::string::npos)
            m_use_spatialareadesc = 1;
    }
    m_config_values.clear();
    // One slot more than the count, because slot 0 is unused. For a count outside 1 to 999 the
    // list stays empty, and StoreConfiguredValue then only extends the joined text.
    if (count >= 1 && count <= 999)
        m_config_values.assign(static_cast<std::size_t>(count) + 1, std::string());
}

int CPHIBinaryFile::ConvertMultiPak(std::string& path)
{
    std::string config;
    GetFileNameBesideHelp(config, "header_config.txt", "PHI", m_help_path);
    if (!config.empty())
        ReadHeaderConfiguration(config);
    // The object may convert several files, so the values of the previous one are emptied while
    // the slots themselves stay.
    m_config_sample_id.clear();
    for (std::string& value : m_config_values)
        value.clear();

    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    std::string lower = qx::ToLower(path);
    m_counts_option = 0;
    const std::size_t counts = lower.find("-counts");
    if (counts != std::string::npos) {
        m_counts_option = 1;
        path = qx::TrimRight(path.substr(0, counts));
    }
    // These look for the extension anywhere in the text, so that it is also found when options
    // follow the file name.
    const bool profile = lower.find(".pro") != std::string::npos;
    const bool angle = lower.find(".ang") != std::string::npos;
    const bool spectrum = lower.find(".spe") != std::string::npos;
    if (profile)
        header.SetExperimentalVariable("Etch Time", kUnitsSecond);
    else if (angle)
        header.SetExperimentalVariable("Angle", kUnitsDegree);

    int result = 0;
    // A ".sap" file is read through the ".map" file of the same base name: "x.sap" opens "x.map".
    if (EndsWithExtension(lower, ".sap"))
        result = ReadMultiPakLineScan(path.substr(0, lower.find(".sap")) + ".map", header, blocks);
    else if (EndsWithExtension(lower, ".lin"))
        result = ReadMultiPakLineScan(path, header, blocks);
    else
        result = ReadMultiPak(path, header, blocks);
    if (result == 0)
        return 0;

    if (profile || angle || spectrum) {
        std::string model;
        header.GetInstrumentModelIdentifier(model);
        bool updated = false;
        for (CVamasBlock& block : blocks) {
            // The last corresponding variable is taken as the transmission; this is set before a
            // loader works on the block.
            block.SetTransmissionIndex(block.GetNumberOfCorrespondingVariables() - 1);
            std::string file;
            GetPHILensModeTransmissionFileName(block, file, model, m_help_path);
            if (!file.empty() && LoadTransmissionFromVamas(block, file) == 1) {
                const std::size_t at = qx::FindNoCase(file, "quorxps.phi");
                block.AddCommentLine("Transmission Updated from : " +
                                     (at == std::string::npos ? std::string("Unknown") : file.substr(at)));
                updated = true;
            }
        }
        // The fallback runs only when no block got a lens-mode file; one success above switches it
        // off for all blocks.
        if (!updated) {
            for (CVamasBlock& block : blocks) {
                std::string file, name;
                GetPHITransmissionFileName(block, file, name, m_help_path);
                if (!file.empty() && LoadNPLTransmission(block, file)) {
                    block.AddCommentLine("NPL Transmission Updated from : " + name + " : " + file);
                    // An NPL file takes precedence, so the PHI file is not tried for this block.
                    continue;
                }
                name.clear();
                GetTransmissionFileName(block, file, name, "PHI", m_help_path);
                double a = 0.0, b = 0.0;
                if (!file.empty() && LoadOmicronTransmission(block, file, a, b)) {
                    block.AddCommentLine("PHI Transmission Updated from : " + name + " : " + file);
                    block.AddCommentLine(qx::Format("PHI Calibration Coefficients a = %lg , b = %lg", a, b));
                }
            }
        }
    }

    // A successful read without blocks still counts as success, but no file is written and path
    // keeps naming the input.
    if (blocks.empty())
        return 1;
    std::string output = path;
    const std::size_t dot = output.rfind('.');
    // Only a three-character extension behind a non-empty name is replaced: "run.spe" becomes
    // "run.vms", but "run.data" becomes "run.data.vms" and ".spe" becomes ".spe.vms".
    if (dot != std::string::npos && dot + 4 == output.size() && dot > qx::NameStart(output))
        output.erase(dot);
    output += ".vms";
    // A VAMAS file that cannot be written is a failed conversion.
    if (!CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1))
        return 0;
    // Changed only once the file is written, so that after a failed write path still names the
    // input.
    path = output;
    return 1;
}
