// RBD acquisition-system text exports: spectra of depth-profile cycles
// (XPS, direct or differentiated Auger, SIMS), one block per record, with
// the cycle's etch time as the experimental variable; or a dynamic SIMS
// table of counts per cycle and mass, one profile block per mass.
#pragma once

#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <string>
#include <vector>

class CVendorText;

class CRBDFile {
public:
    explicit CRBDFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CRBDFile() = default;

    // Reads every ".txt" export beside the ".rbd" path, in name order, into
    // one VAMAS file; the written path replaces `path`. Result of writing,
    // or 0 (with the reason told when a file fails or nothing was read).
    int ConvertRbd(std::string& path);
    // One ".txt" export into one VAMAS file beside it; `path` becomes the
    // output path before reading. 0 when no block was made.
    int ConvertTxt(std::string& path);
    // Pasted export text into `header` and `blocks`; 1 or 0 (no message).
    int ConvertClipboard(const char* text, const std::string& anode, CVamasExp& header, std::vector<CVamasBlock>& blocks);

    // One export file of a folder conversion; `last` is the last used block.
    int ReadFolderFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& last);
    // One record of a folder file: 0 failure (m_failure says why and
    // where), 1 a block, 2 end of input.
    int ReadRecord(CVendorText& in, CVamasExp& header, CVamasBlock& block);
    // A whole export: 0 failure, 1 done, 2 the input ended.
    int ParseTxtExport(CVendorText& in, CVamasExp& header, std::vector<CVamasBlock>& blocks);
    int ParseClipboardExport(CVendorText& in, CVamasExp& header, std::vector<CVamasBlock>& blocks);
    // A dynamic SIMS table after its header line: 0 failure, 1 done, 2 the
    // input ended where a line was due.
    int ReadDynamicSIMSCycles(CVendorText& in, CVamasExp& header, std::vector<CVamasBlock>& blocks, int cycles,
                              int regions);

    static void SetOrdinates(CVamasBlock& block, const std::vector<double>& counts, int technique);
    static double GetPhotonEnergy(const std::string& line);
    static std::string GetAnode(const std::string& line);
    // The text before the line's first tab, trailing blanks removed; that
    // text and the tab leave the line. Empty (line unchanged) without a tab.
    static std::string NextTabField(std::string& line);

    const std::string& GetAnodeName() const { return m_anode_name; }
    double GetPhotonEnergyValue() const { return m_photon_energy; }
    double GetSputterInterval() const { return m_sputter_interval; }
    double GetTotalSputterTime() const { return m_total_sputter_time; }

    static constexpr int kMaxCounts = 65536;
    static constexpr long long kMaxBlocks = 40000;
    static constexpr int kMaxFolderFiles = 2000;

private:
    int ParseExport(CVendorText& in, CVamasExp& header, std::vector<CVamasBlock>& blocks, bool clipboard);
    void ApplyOptions(const std::string& path, std::size_t name_end);
    int ReadHeaderLine(const std::string& line, int& cycles, int& regions);

    std::string m_anode_name = "Al";
    double m_photon_energy = 1486.6;
    std::string m_abscissa_label;
    double m_sputter_interval = 0.0;
    double m_total_sputter_time = 0.0;
    std::vector<std::string> m_file_list;
    std::string m_failure;
    bool m_counts_cut = false;  // a record held more counts than a block keeps

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
