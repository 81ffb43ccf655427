// Shared pieces of the element-library tests: a private temporary folder,
// fixture files, and a stand-in for the active spectrum view.
#pragma once

#include "elements/ElActiveView.h"
#include "elements/ElementLib.h"
#include "elements/ElementLibraries.h"
#include "geometry/BlockTransform.h"
#include "elements/ElLibEntry.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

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

// The transform of a tile that shows a block of this excitation energy as
// binding energy (or, not reversed, as kinetic energy).
inline CBlockTransform EnergyScale(double excitation_energy, bool reversed = true)
{
    CBlockTransform transform;
    transform.SetDataMapping(reversed ? 1 : 0, excitation_energy, 0, 1.0);
    transform.SetRescaleXAxis(0);
    return transform;
}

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
        WriteFile(path, text);
        return path;
    }
    static void WriteFile(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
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

// An XPS block with an Al source of 1486.6 eV.
inline CVamasBlock& MakeAlBlock(std::optional<CVamasBlock>& block)
{
    block.emplace();
    block->SetAnalysisSourceLabel("Al");
    block->SetSourceEnergy(1486.6);
    return *block;
}

// Installs itself as the active view for its lifetime.
class FakeView : public CElActiveView {
public:
    FakeView() { CElActiveView::Set(this); }
    ~FakeView() override { CElActiveView::Set(nullptr); }

    const CVamasBlock* GetActiveBlock() const override { return block ? &*block : nullptr; }
    const CVamasFile* GetActiveFile() const override { return file ? &*file : nullptr; }
    bool GetActiveTileTransform(CBlockTransform& out) const override
    {
        if (!transform)
            return false;
        out = *transform;
        return true;
    }

    std::optional<CVamasBlock> block;
    std::optional<CVamasFile> file;
    std::optional<CBlockTransform> transform;
};

#ifdef QUORXPS_SOURCE_DIR
// The installed main, cross-section and quantification libraries, indexed
// for the excitation energy, with `libraries` pointing at them.
inline void LoadInstalledLibraries(double excitation_energy, CElementLib& main, CElementLib& cross_section,
                                   CElementLib& quant, CElementLibraries& libraries)
{
    const std::string data = std::string(QUORXPS_SOURCE_DIR) + "/data/";
    main.LoadLibrary(data + "QuorXPS.lib");
    cross_section.LoadLibrary(data + "QuorXPS_scofield.lib");
    quant.LoadLibrary(data + "QuorXPS_quant.lib");
    libraries.main = &main;
    libraries.cross_section = &cross_section;
    libraries.quant = &quant;
    const CBlockTransform transform = EnergyScale(excitation_energy);
    for (CElementLib* lib : {&main, &cross_section, &quant})
        lib->BuildIndex("Al", &transform);
}
#endif

}  // namespace eltest
