// Transmission functions of a block: the transmission variable added, the
// tabulated and five analytic forms written into it, the positioned readers
// of the transmission definition files, the files beside the help file
// (`help_path`, the application's help file; empty when there is none), the
// lens mode they depend on, a file the user names, and the coefficient
// tables of a VAMAS experiment comment (BlockTransmissionForms.cpp,
// BlockTransmission.cpp, BlockTransmissionFiles.cpp).
#pragma once

#include <string>
#include <vector>

class CVamasBlock;
class CVamasTextReader;
namespace qx {
class IReporter;
}

// Appends a "Transmission" variable of `value` to a block of one variable;
// the number of variables.
int AddTransmissionVariable(CVamasBlock& block, double value);
// Linear interpolation in the table (x ascending), extrapolating with the
// end pairs; 1 for fewer than two pairs or pairs of one energy.
double InterpolateTransmissionTable(const double* x, const double* y, int n, double energy);
int SetLogPolynomialTransmission(CVamasBlock& block, const double* c, int m);
int SetScaledPolynomialTransmission(CVamasBlock& block, const double* c, int m, double d, double a, double s);
int SetPhiTransmission(CVamasBlock& block, double a, double b);
int SetPowerLawTransmission(CVamasBlock& block, double a, double b);
int SetNPLTransmission(CVamasBlock& block, double a0, double a1, double a2, double a3, double a4, double b1,
                       double b2, double b3, double b4);
int LoadNPLTransmission(CVamasBlock& block, const std::string& path);
int LoadOmicronTransmission(CVamasBlock& block, const std::string& path, double& a, double& b);
// Readers of the transmission text formats, positioned after the type
// line (the table, the two polynomials) or at the start (the others).
// Stream failures raise CVamasStreamError.
int ReadTransmissionTable(CVamasBlock& block, CVamasTextReader& in);
int ReadPhiCoefficients(CVamasBlock& block, CVamasTextReader& in, double& a, double& b);
int ReadLogPolynomialCoefficients(CVamasBlock& block, CVamasTextReader& in);
int ReadScaledPolynomialCoefficients(CVamasBlock& block, CVamasTextReader& in);
int ReadNPLResponseFunction(CVamasBlock& block, CVamasTextReader& in);

// Transmission files beside the help file: "<stem><suffix>/<name>".
void GetFileNameBesideHelp(std::string& path, const std::string& name, const std::string& suffix,
                           const std::string& help_path);
// The pass energy's transmission file: "<stem><suffix>/TF<pass>.txt", or
// "TF_Default.txt" when `name` comes in as "default file".
void GetTransmissionFileName(const CVamasBlock& block, std::string& path, std::string& name, const std::string& suffix,
                             const std::string& help_path);
void GetPHITransmissionFileName(const CVamasBlock& block, std::string& path, std::string& name,
                                const std::string& help_path);
void GetPHILensModeTransmissionFileName(const CVamasBlock& block, std::string& path, const std::string& instrument,
                                        const std::string& help_path);
void GetTHTTransmissionFileName(const CVamasBlock& block, std::string& path, const std::string& instrument,
                                const std::string& help_path);
void GetLensModeName(const CVamasBlock& block, std::string& text);

// A failure the person must hear of is told through `reporter`.
int LoadTransmissionFunction(CVamasBlock& block, const std::string& path, qx::IReporter& reporter);
int LoadTransmissionFromVamas(CVamasBlock& block, const std::string& path);
// The "TC Coefficients" and "TF Coefficients for Pass Energy" tables of a
// VAMAS experiment comment: 1 applied, 2 tables of other pass energies
// only, 0 none or malformed.
int ApplyTransmissionTables(CVamasBlock& block, const std::vector<std::string>& lines);
