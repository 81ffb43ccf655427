// One line of an element library: a photoelectron, Auger or ion line of one
// element with its energy, width, line shape, sensitivity factor and source.
#pragma once

#include <string>
#include <vector>

class CBlockTransform;
class CComponent;
class CLibLineReader;
class CQuantRegion;
class CVamasBlock;

// Field codes of the entry texts that lists and dialogs show and edit.
enum ElLibField {
    kElFieldName = 0,
    kElFieldEnergy = 1,
    kElFieldFwhm = 2,
    kElFieldRsf = 3,
    kElFieldLineShape = 4,
    kElFieldSource = 5,
    kElFieldElement = 6,
    kElFieldTransition = 7,
    kElFieldMisc = 8,
};

class CElLibEntry {
public:
    CElLibEntry();
    CElLibEntry(const CElLibEntry& other) = default;
    CElLibEntry& operator=(const CElLibEntry& other) = default;
    CElLibEntry(CElLibEntry&& other) noexcept = default;
    CElLibEntry& operator=(CElLibEntry&& other) noexcept = default;
    virtual ~CElLibEntry() = default;
    bool operator==(const CElLibEntry& other) const;

    const std::string& GetElement() const { return m_element; }
    const std::string& GetTransition() const { return m_transition; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetMisc() const { return m_misc; }
    const std::string& GetSource() const { return m_source; }
    const std::string& GetLineShape() const { return m_line_shape; }
    double GetEnergy() const { return m_energy; }
    int GetKind() const { return m_kind; }
    bool IsKind(int kind) const { return m_kind == kind; }
    double GetFwhm() const { return m_fwhm; }
    double GetRsf() const { return m_rsf; }
    void SetAuger(int kind) { m_kind = kind; }

    // Field texts by code; with a transform the energy is shown and taken on
    // the block's displayed scale. Codes outside 0 to 8 give "Not Done Yet".
    bool GetFieldText(int code, std::string& text, const CBlockTransform* transform) const;
    bool SetFieldText(int code, const std::string& text, const CBlockTransform* transform);

    // The energy on the block's kinetic-energy scale.
    double GetEnergyInScale(const CBlockTransform& transform) const;
    // True when the source label occurs in `text` (case-sensitive).
    bool MatchesSource(const std::string& text) const;
    std::string GetNameBeforeColon() const;

    // The factor that corrects the stored RSF for the source-analyser angle
    // (radians; 1e37 when unknown) under the application's angular mode.
    double AngularAsymmetryFactor(double angle) const;
    // The dipole asymmetry parameter of the line's subshell for its source at
    // atomic number z; -1 when not tabulated.
    double GetAsymmetryBeta(int z) const;

    // Copy the entry into a component or a region: name before the colon,
    // RSF corrected for the source-analyser angle (radians; 1e37 unknown)
    // and uncorrected, tag "element transition", average mass; optionally
    // the component's FWHM (area scaled so that the height stays) and line
    // shape. Positions and limits are the caller's. FALSE for null.
    bool FillComponent(CComponent* component, const CBlockTransform& transform, double angle, bool set_width,
                       bool set_line_shape) const;
    bool FillRegion(CQuantRegion* region, const CBlockTransform& transform, double angle) const;
    // The target's share of the doublet's RSF: the main line's, or with
    // `partner` the partner line's. FALSE for null.
    bool SetComponentRsfShare(CComponent* component, double angle, bool partner) const;
    bool SetRegionRsfShare(CQuantRegion* region, double angle, bool partner) const;
    // Sets up `partner` as the spin-orbit partner of `main`, the component
    // at `main_index` of the block's list: position, area and FWHM linked
    // to it, and names and RSFs so that the stronger line carries the RSF.
    bool ParseDoublets(CComponent* main, CComponent* partner, int main_index) const;

    // The misc text's "doublet(s, r, w)": splitting, relative area and
    // relative width of the partner line.
    bool HasDoublet() const;
    bool GetDoubletDefinition(double& splitting, double& area_ratio, double& width_ratio) const;
    // Area of the weaker spin-orbit partner relative to the stronger line, by
    // the subshell letter of the transition (s 1, p 0.5, d 2/3, f 0.75); 1
    // when the transition names none after its first character.
    double GetSubshellAreaRatio() const;
    // The share of a doublet's RSF that the main line (or, with `partner`,
    // the partner line) takes, corrected for the angle and uncorrected.
    void GetRsfShare(double angle, bool partner, double& rsf, double& uncorrected_rsf) const;

    // One entry of a library file of format 0, 1 or 2; 1 when an entry was
    // read, 0 when it was rejected or the file ended before it.
    int ReadFormat0(CLibLineReader& reader);
    int ReadFormat1(CLibLineReader& reader);
    int ReadFormat2(CLibLineReader& reader);
    // The format-2 line with the RSF as stored or corrected (angle in
    // degrees, mode the transmission and escape-depth choice) against
    // `block`, the active block or null.
    void WriteTabLine(std::string& out, bool apply_angle, double angle, int mode, const CVamasBlock* block) const;
    // The RSF that WriteTabLine writes (elements/blocks/ElLibEntryCorrection.cpp).
    double GetCorrectedRsf(bool apply_angle, double angle, int mode, const CVamasBlock* block) const;

    // Line readers of imported tables; 1 when the line gave an entry.
    int ReadColumnLine(CLibLineReader& reader, int kind, const std::string& source);
    int ReadDoubletLine(CLibLineReader& reader);
    int ReadSourceTableLine(CLibLineReader& reader, const std::string& source);
    int ReadSpectrumKindLine(CLibLineReader& reader, const std::string& spectrum_kind, const std::string& source);
    int ReadSensitivityLine(CLibLineReader& reader, const std::string& set_name, std::vector<int>& columns,
                            std::vector<int>& codes);
    int ReadPhiLine(CLibLineReader& reader, int mode);
    int ReadPhiLineExt(CLibLineReader& reader, int mode);

    std::string m_element = "Empty";
    std::string m_transition = "Empty";
    std::string m_name = "Empty";
    double m_value = 0.0;
    int m_kind = 0;  // 0 binding energy ("BE"), 1 kinetic energy ("KE")
    double m_energy = 0.0;
    double m_fwhm = 1.0;
    std::string m_line_shape;
    double m_rsf = 1.0;
    std::string m_source = "Mg";
    std::string m_misc;

private:
    int ReadTabLine(CLibLineReader& reader, bool with_misc);
};
