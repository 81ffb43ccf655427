// Small helpers the factor analyses share: a message that ends an
// operation, the length of a vector, and the active data of a listed block.
#pragma once

class CVamasBlock;
class CVamasFile;

class CFactorBlocks {
public:
    // Shows the message (when given) and gives 0, the failure result.
    static int Fail(const char* message);
    static double Norm(const double* values, int n);
    // The block and its active ordinate; false when either is missing.
    static bool ReadActive(CVamasFile& file, int index, int& count, double*& values, CVamasBlock*& block);
};
