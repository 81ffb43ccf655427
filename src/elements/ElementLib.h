// An element library: its lines in file order, an energy index of the lines
// that belong to the excitation source of the active block, the element
// symbols, the library files and the readers of other programs' tables.
// What reads the active block or file (BuildIndex, the fills from entries)
// is defined in elements/blocks/ElementLibIndex.cpp and ElementLibFill.cpp.
#pragma once

#include "elements/ElIndex.h"
#include "elements/ElLibEntry.h"

#include <string>
#include <vector>

class CElActiveView;
class CBlockTransform;
class CIsotopeMassTable;
class CLibLineReader;
class CVamasBlock;
class CVamasFile;
namespace qx {
class IReporter;
}

class CElementLib {
public:
    CElementLib() = default;
    virtual ~CElementLib() = default;

    // Element symbols of atomic numbers 1 to 103; 101 is written "Mv" and
    // read as "Mv" or "Md".
    static int GetAtomicNumber(const std::string& symbol);
    static std::string GetElementSymbol(int atomic_number);
    static void GetElementSymbols(std::vector<std::string>& symbols);
    static double GetAverageAtomicMass(const std::string& symbol);

    // Index.
    // Rebuilds the index for the active view's block, or for `source` (and
    // `transform`, when given) when the source text is not empty.
    bool BuildIndex(const std::string& source, const CBlockTransform* transform);
    bool MatchesIndexSource(const std::string& text) const;
    void ForceIndexRebuild() { m_index_source = "XxXxX"; }
    int GetIndexCount() const { return static_cast<int>(m_index.size()); }
    int GetEntryIndex(int position) const;

    // Lookups on the index.
    int FindIndexByEnergy(double energy) const;
    bool FindIndexByName(const std::string& name, int& position) const;
    std::string FindIndexByNameFuzzy(const std::string& name, int& position) const;
    bool GetEnergyByName(const std::string& name, double& energy) const;

    // Collections of indexed lines.
    void CollectElementLines(const std::vector<std::string>& symbols, std::vector<std::string>& names,
                             std::vector<double>& energies, std::vector<double>& rsfs) const;
    void CollectLinesOfElement(const std::string& symbol, std::vector<std::string>& names,
                               std::vector<std::string>& transitions, std::vector<double>& energies,
                               std::vector<double>& rsfs, bool photoelectron_only) const;
    void CollectLinesWithIntensity(const std::vector<std::string>& symbols, std::vector<std::string>& names,
                                   std::vector<double>& energies, std::vector<double>& fwhms,
                                   std::vector<double>& rsfs) const;
    void CollectMarkedLines(std::vector<double>& energies, std::vector<double>& fwhms,
                            std::vector<std::string>& names) const;
    // Index energies, to the nearest integer, of the indexed lines whose
    // transition is `transition` (trimmed, case ignored); none for an empty text.
    bool CollectTransitionPositions(const std::string& transition, std::vector<int>& positions) const;

    // Components and regions filled from an indexed entry with the active
    // file's source-analyser angle (and the active tile's transform); FALSE,
    // nothing changed, for a null target, an invalid position or without
    // the active view's file or transform.
    bool SetComponentFromEntry(int position, CComponent* component, bool set_width, bool set_line_shape) const;
    bool SetRegionFromEntry(int position, CQuantRegion* region) const;
    bool SetComponentsFromDoublet(int position, CComponent* main, CComponent* partner, int main_index) const;
    bool IndexedEntryHasDoublet(int position) const;
    bool SetComponentAtFileEnergy(int position, CComponent* component, bool partner) const;
    bool SetRegionAtFileEnergy(int position, CQuantRegion* region, bool partner) const;

    // Field texts of indexed entries and edits.
    bool GetIndexedFieldText(int position, int code, std::string& text) const;
    bool SetIndexedFieldText(int position, int code, const std::string& text);
    void GetIndexedMisc(int position, std::string& text) const;
    bool SetIndexedMisc(int position, const std::string& text);
    void DeleteIndexedEntry(int position);
    bool SetAllLineShapes(const std::string& text);
    bool SetMiscOfDoubletLines(const std::string& element, const std::string& transition, const std::string& misc);
    // Appends a computed kinetic-energy line through the active tile's
    // transform (refused while the index is on the stored scale).
    void AddEntry(const std::string& name, const std::string& element, double energy, const std::string& source,
                  const std::string& misc, double fwhm);
    bool IsNameUnused(const std::string& name) const;

    // Writes a library file of ion lines for a file of chemical formulae,
    // one per line, beside it with the extension ".lib", with the masses of
    // `table`; false without one.
    bool ConvertFormulaList(const std::string& path, CIsotopeMassTable* table);
    // The library file a formula list converts into: the path with ".lib"
    // in place of its extension.
    static std::string FormulaListOutputPath(const std::string& path);

    // The active spectrum view and what the library reads of it; null or
    // false without a view (no main window), tile, block or file.
    static CElActiveView* GetActiveView();
    static const CVamasBlock* GetActiveBlock();
    static const CVamasFile* GetActiveFile();
    static bool GetActiveTransform(CBlockTransform& transform);

    // Who the library's reads and writes tell what failed, handed in by its
    // owner (kept); without one nothing is shown.
    void SetReporter(qx::IReporter& reporter) { m_reporter = &reporter; }
    qx::IReporter& GetReporter() const;

    // Library files.
    int LoadLibrary(const std::string& path);
    // As LoadLibrary into an empty library, through the user's cache: a file
    // read before, unchanged since, loads from its cached copy.
    int LoadLibraryCached(const std::string& path);
    // The saves: 1 when written; a failure is told in a message box.
    [[nodiscard]] int SaveLibrary(const std::string& path);
    [[nodiscard]] int SaveWithAngularCorrection(const std::string& path, double angle, int mode);
    [[nodiscard]] int SaveRemovingAngularCorrection(const std::string& path, double angle, int mode);
    void RemoveAll();
    void SetModified() { m_modified = 1; }
    bool IsModified() const { return m_modified != 0; }
    int GetFileFormat() const { return m_file_format; }

    // Imported tables.
    int LoadColumnTable(const std::string& path);
    int LoadDoubletDefinitions(const std::string& path);
    int LoadSourceTable(const std::string& path, const std::string& source);
    int LoadSpectrumKindTable(const std::string& path);
    int LoadPeakTable(const std::string& path, const std::string& source);
    int LoadSensitivityTable(const std::string& path, const std::string& set_name);
    int LoadPhiTable(const std::string& path);
    // Splits a peak name such as C1s or Fe LMM: the atomic number, 0 for an
    // unknown symbol, -1 when the text has not the form of a peak name.
    static int SplitLineName(const std::string& text, std::string& element, std::string& transition);

    int m_file_format = 0;
    std::vector<CElLibEntry> m_entries;
    std::vector<CElIndex> m_index;
    int m_stored_scale = 1;
    int m_modified = 0;
    std::string m_index_source;

private:
    qx::IReporter* m_reporter = nullptr;

    const CElLibEntry* IndexedEntry(int position) const;
    CElLibEntry* IndexedEntry(int position);
    void RebuildIndexForActiveBlock();

    void ReadFormatNumber(CLibLineReader& reader);
    void WriteEntries(std::string& out, bool apply_angle, double angle, int mode) const;
    [[nodiscard]] int WriteLibraryFile(const std::string& path, bool apply_angle, double angle, int mode);

    void ReadDoubletDefinitions(CLibLineReader& reader);
    void ReadSpectrumKindEntries(CLibLineReader& reader);
    void ReadPeakTableEntries(CLibLineReader& reader, const std::string& source);
    void ReadSensitivityEntries(CLibLineReader& reader, const std::string& set_name);
    void ReadPhiEntries(CLibLineReader& reader, int pass);
};
