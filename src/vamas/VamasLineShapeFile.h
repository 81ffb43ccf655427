// The blocks of a VAMAS file as data line shapes read them.
#pragma once

#include "fit/LineShapeServices.h"

class CVamasFile;

class CVamasLineShapeFile : public CLineShapeDataFile {
public:
    explicit CVamasLineShapeFile(CVamasFile& file) : m_file(file) {}
    int GetScanMode() const override;
    int GetNumberOfBlocks() const override;
    bool GetBlockIdentifier(int block, std::string& identifier) const override;
    bool GetBlockData(int block, CLineShapeBlockData& data) const override;
    bool GetIrregularData(int block, std::vector<double>& x, std::vector<double>& y) const override;

private:
    CVamasFile& m_file;
};
