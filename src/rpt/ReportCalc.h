// The items of one VAMAS file as a report template sees them: numeric item
// references of its regions, components and blocks, and the file and block
// items written as text.
#pragma once

#include "rpt/RptItemSource.h"

#include <string>

class CVamasFile;

class CReportCalc : public IRptItemSource {
public:
    // The value of an undefined numeric item.
    static constexpr double kUndefined = 1e237;

    // `file` is not owned and may be null.
    explicit CReportCalc(const CVamasFile* file) : m_file(file) {}

    int GetBlockCount() const override;
    int GetRegionCount(int block) const override;
    int GetComponentCount(int block) const override;
    // Every name resolves (to kUndefined when it names nothing); FALSE only
    // without a file.
    bool GetItemValue(const std::string& name, double& value) const override;
    std::string EvaluateFileItem(const std::string& line) const override;
    std::string EvaluateBlockItem(const std::string& line) const override;

    // "vb%d;KEYWORD;r%d" / ";c%d" / ";v%d"; kUndefined for a malformed name,
    // a missing block, region or component or a keyword that does not apply.
    double EvaluateItem(const std::string& name) const;

private:
    const CVamasFile* m_file;
};
