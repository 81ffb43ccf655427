// Paths, options and source labels shared by the PHI ASCII and Quantum
// readers.
#pragma once

#include "platform/Reporter.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The input path less its options: "-anode" and "-energy" count only as
// words after the file name (a blank before them), so a folder named
// "my-anode-data" is no option.
struct CPHIPathOptions {
    std::string file;
    std::size_t end = 0;     // where the file name ends in the path text
    bool magnesium = false;  // "-anode mg" or "-anode MG"
};

CPHIPathOptions ParsePHIPathOptions(const std::string& path);

// The VAMAS name: the path up to the last occurrence of `extension` (any
// case) with ".vms"; else the file name less its options with ".vms"
// appended.
std::string PHIOutputName(const std::string& path, const char* extension, const CPHIPathOptions& options);

// The ".asc" files of a folder (no folders, no hidden files, at most 2000),
// as full paths sorted by their lower-cased text; the paths keep their case.
std::vector<std::string> ListPHIAsciiFiles(const std::string& folder);

// The region files of a mode-0 conversion, as full paths: the ".asc" file
// named, or every ".asc" file of the folder of a ".phi" path.
std::vector<std::string> FindPHIAsciiFiles(const std::string& file);

// The folder of a path: the text before its last separator; empty when the
// path has no separator or no "." after its first character.
std::string PHIFolderOf(const std::string& path);

class CVamasBlock;
class CVamasExp;

// Tells the conversion of a file or block it leaves out; with no
// conversion running, `reporter` tells it.
void TellPHILeftOut(qx::IReporter& reporter, const std::string& note);

// Writes the first `count` blocks that hold values (a VAMAS block cannot be
// written without them, and the others are noted as left out) as a VAMAS
// file; false, with `reason` set, when none holds values, and false when the
// file cannot be written.
bool WritePHIVamasFile(qx::IReporter& reporter, const std::string& path, const CVamasExp& header, int count,
                       std::vector<CVamasBlock>& blocks, std::string& reason);

// Reads files 0 to count - 1 with `read` (which fills blocks up to the last
// index it keeps, and says why when it fails), then writes the blocks filled
// to `output`, after the experiment comment line `closing` when given. 1
// with `path` naming the output; 0 with the reason told when a file fails or
// no block is filled, and 0 when the file cannot be written.
int ConvertPHIAsciiFiles(qx::IReporter& reporter, std::string& path, const std::string& output, int count,
                         const std::function<bool(int, int&, std::string&)>& read, CVamasExp& header,
                         std::vector<CVamasBlock>& blocks, const char* closing);

// The source label of a region file's blocks by technique and energy.
std::string PHISourceLabel(int technique, double energy);
