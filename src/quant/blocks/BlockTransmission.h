// Transmission functions of a block from files: the files beside the help
// file (`help_path`, the application's help file; empty when there is none),
// the lens mode they depend on, a file the user names, and the coefficient
// tables of a VAMAS experiment comment (BlockTransmission.cpp,
// BlockTransmissionFiles.cpp).
#pragma once

#include <string>
#include <vector>

class CVamasBlock;

// Transmission files beside the help file: "<stem><suffix>/<name>".
void GetFileNameBesideHelp(std::string& path, const std::string& name, const std::string& suffix,
                           const std::string& help_path);
void GetPHITransmissionFileName(const CVamasBlock& block, std::string& path, std::string& name,
                                const std::string& help_path);
void GetPHILensModeTransmissionFileName(const CVamasBlock& block, std::string& path, const std::string& instrument,
                                        const std::string& help_path);
void GetTHTTransmissionFileName(const CVamasBlock& block, std::string& path, const std::string& instrument,
                                const std::string& help_path);
void GetLensModeName(const CVamasBlock& block, std::string& text);

int LoadTransmissionFunction(CVamasBlock& block, const std::string& path);
int LoadTransmissionFromVamas(CVamasBlock& block, const std::string& path);
// The "TC Coefficients" and "TF Coefficients for Pass Energy" tables of a
// VAMAS experiment comment: 1 applied, 2 tables of other pass energies
// only, 0 none or malformed.
int ApplyTransmissionTables(CVamasBlock& block, const std::vector<std::string>& lines);
