// Exports that write each selected block to a file of its own: MultiPak
// spectrum files, single-block VAMAS files (full, or simple: no
// experimental variables, mode NORM, no additional parameters) and QUASES
// text files of abscissa and counts per second. The chosen path is the
// prefix of every name; the block's number is appended to it.
#pragma once

#include <string>
#include <vector>

class IExportHost;
class CVamasFile;

class CBlockFileExports {
public:
    static constexpr const char* kSomeFailed = "Warning: At least one VAMAS Block Failed to create a file";
    static constexpr int kMaxQuasesLines = 2000;

    // The commands: "Save MultiPak File" (32835), "Save to individual VAMAS
    // files" (32864), "Save Individual VAMAS files (Simple format)" (32871)
    // and "Save in QUASES format" for the selection (32897). Each asks for
    // the prefix in a save dialog; an empty selection is told, not exported.
    static void SaveMultiPakFiles(IExportHost& host);
    static void SaveIndividualVamasFiles(IExportHost& host, int simple);
    static void SaveQuasesFiles(IExportHost& host);

    // Each returns 0 without a document or file, else 1; failures are told once.
    [[nodiscard]] static int ExportMultiPak(IExportHost& host, const std::string& prefix);
    [[nodiscard]] static int ExportIndividualVamasFiles(IExportHost& host, const std::string& prefix, int simple);
    [[nodiscard]] static int ExportQuases(IExportHost& host, const std::string& prefix);
    // One QUASES file of variable `variable` of block `block`: prefix +
    // "vb%.4d_cv%.4d.txt". 1 when written or when no block has that index.
    [[nodiscard]] static int WriteQuasesFile(CVamasFile& file, const std::string& prefix, int block, int variable);
    // The QUASES files of every block from row1 to row2 and every variable
    // from column1 to column2 (each pair in either order); failures are
    // told once, as for the selection.
    static void WriteQuasesRange(CVamasFile& file, const std::string& prefix, int column1, int column2, int row1,
                                 int row2);

    // Writes one block as a VAMAS file with one variable, "Processed Counts".
    [[nodiscard]] static bool WriteSingleBlockVamas(CVamasFile& file, int block, const std::string& path, int simple);
};
