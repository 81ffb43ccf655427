// Helpers of the export tests: whole files, CR LF lines, blocks made in
// memory and a host over one VAMAS file.
#pragma once

#include "reports/export/ExportHost.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace exporttest {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a text with CR LF line ends; the last one is what follows the last CR LF.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// One variable "Intensity" holding `values`.
inline void FillBlock(CVamasBlock& block, const std::string& id, const std::vector<double>& values)
{
    block.SetBlockIdentifier(id);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    block.AllocateOrdinates(static_cast<int>(values.size()));
    double* y = nullptr;
    int n = 0;
    block.GetOrdinateArray(0, n, y);
    std::copy(values.begin(), values.end(), y);
}

class FakeHost : public IExportHost {
public:
    CVamasFile* GetExportFile() override { return m_has_file ? &m_file : nullptr; }
    std::vector<int> GetSelectedBlocks() const override { return m_selected; }
    bool HasSpectrumView() const override { return true; }
    bool GetActiveTileTransform(CBlockTransform&) const override { return false; }
    int GetActiveBlockIndex() const override { return m_active; }
    CSpectrumClipboardText::TileOptions GetActiveTileOptions() const override { return {}; }

    CVamasFile m_file;
    bool m_has_file = true;
    std::vector<int> m_selected;
    int m_active = 0;
};

}  // namespace exporttest
