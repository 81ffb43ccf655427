// Shared pieces of the element-library tests: a private temporary folder,
// fixture files, and a stand-in for the active spectrum view and its block.
#pragma once

#include "elements/ElActiveView.h"
#include "elements/ElBlockInfo.h"
#include "elements/ElEnergyScale.h"
#include "elements/ElLibEntry.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const CElLibEntry& e, std::ostream* os)
{
    *os << "{" << e.m_element << "|" << e.m_transition << "|" << e.m_name << "|" << e.m_value << "|" << e.m_kind << "|"
        << e.m_energy << "|" << e.m_fwhm << "|" << e.m_line_shape << "|" << e.m_rsf << "|" << e.m_source << "|"
        << e.m_misc << "}";
}

namespace eltest {

class TempDir {
public:
    // Table loaders read sources from any part of a path, so the random
    // part of the folder name must not spell one.
    TempDir()
    {
        for (;;) {
            std::string pattern = (std::filesystem::temp_directory_path() / "quorxps-elements-XXXXXX").string();
            std::vector<char> name(pattern.begin(), pattern.end());
            name.push_back('\0');
            m_path = mkdtemp(name.data());
            const std::string made = m_path.string();
            bool clean = true;
            for (const char* word : {"Al", "Mg", "Cr", "Ag", "aes", "AES"})
                clean = clean && made.find(word) == std::string::npos;
            if (clean)
                break;
            std::filesystem::remove_all(m_path);
        }
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return (m_path / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = Path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    const std::filesystem::path& Root() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FakeBlock : CElBlockInfo {
    int technique = 12;
    std::string source_label = "Al";
    double source_energy = 1486.6;
    double mfp_exponent = 0.6;
    double transmission_exponent = 0.0;  // T(E) = E^-exponent; 0: no transmission function

    int GetTechnique() const override { return technique; }
    std::string GetAnalysisSourceLabel() const override { return source_label; }
    double GetSourceEnergy() const override { return source_energy; }
    double GetMfpExponent() const override { return mfp_exponent; }
    double GetTransmissionAt(double kinetic_energy) const override
    {
        return transmission_exponent == 0.0 ? 1.0 : std::pow(kinetic_energy, -transmission_exponent);
    }
};

// Installs itself as the active view for its lifetime.
class FakeView : public CElActiveView {
public:
    FakeView() { CElActiveView::Set(this); }
    ~FakeView() override { CElActiveView::Set(nullptr); }

    const CElBlockInfo* GetActiveBlock() const override { return block ? &*block : nullptr; }
    bool GetActiveTileTransform(CElEnergyScale& out) const override
    {
        if (!transform)
            return false;
        out = *transform;
        return true;
    }

    std::optional<FakeBlock> block;
    std::optional<CElEnergyScale> transform;
};

}  // namespace eltest
