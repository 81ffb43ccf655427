/*
 * Shows seven ion-source and analyser values of ISS blocks and carries them between blocks and
 * edit fields. LoadFrom copies one block's values into the members, DoDataExchange moves them
 * between members and fields with a range check on each, and ApplyTo writes the members to the
 * blocks given. The caller runs these steps in that order, as nothing here calls LoadFrom or
 * ApplyTo.
 */
#include "pages/sims/ISSInformation.h"

#include "platform/DataExchange.h"
#include "vamas/VamasBlock.h"

CISSInformation::CISSInformation() : CDialog(kIdd, "ISS Information", qx::CSize(250, 150))
{
    static const struct {
        int id;
        const char* label;
    } kFields[] = {
        {kAnalyserAzimuth, "Analyser Azimuth (degrees)"},
        {kAnalyserPolar, "Analyser Polar Angle (degrees)"},
        {kIonAtomicNumber, "Sputtering Ion Atomic Number"},
        {kSourceAzimuth, "Sputtering Source Azimuth (degrees)"},
        {kSourceEnergy, "Sputtering Source Energy (eV)"},
        {kAtomsPerIon, "No. Atoms in sputtering Ion"},
        {kSourcePolar, "Sputtering Source Polar Angle (degrees)"},
    };
    // Each row takes 19 units: the fields start at y = 7, 26, 45 and so on to 7 + 6 * 19 = 121,
    // and the last ends at 135, within the height of 150. An eighth row would end at 154 and need
    // a taller dialog.
    int y = 7;
    for (const auto& field : kFields) {
        AddStatic(-1, field.label, qx::CRect(7, y + 2, 140, y + 12));
        AddEdit(field.id, qx::CRect(145, y, 200, y + 14));
        y += 19;
    }
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(206, 7, 244, 21));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(206, 26, 244, 40));
}

void CISSInformation::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kAnalyserAzimuth, m_analyser_azimuth);
    qx::DDV_MinMaxDouble(dx, m_analyser_azimuth, 0.0, 360.0);
    qx::DDX_Text(dx, kAnalyserPolar, m_analyser_polar);
    qx::DDV_MinMaxDouble(dx, m_analyser_polar, 0.0, 180.0);
    qx::DDX_Text(dx, kIonAtomicNumber, m_ion_atomic_number);
    // The member starts at 0, outside this range, as does the atom count below, so LoadFrom or the
    // user has to supply both numbers.
    qx::DDV_MinMaxInt(dx, m_ion_atomic_number, 1, 103);
    qx::DDX_Text(dx, kSourceAzimuth, m_source_azimuth);
    qx::DDV_MinMaxDouble(dx, m_source_azimuth, 0.0, 360.0);
    qx::DDX_Text(dx, kSourceEnergy, m_source_energy);
    qx::DDV_MinMaxDouble(dx, m_source_energy, 0.0, 1e8);
    qx::DDX_Text(dx, kAtomsPerIon, m_atoms_per_ion);
    qx::DDV_MinMaxInt(dx, m_atoms_per_ion, 1, 10000000);
    qx::DDX_Text(dx, kSourcePolar, m_source_polar);
    qx::DDV_MinMaxDouble(dx, m_source_polar, 0.0, 180.0);
}

void CISSInformation::LoadFrom(const CVamasBlock& block)
{
    m_analyser_azimuth = block.GetAnalyserTakeOffAzimuth();
    m_analyser_polar = block.GetAnalyserTakeOffPolarAngle();
    m_ion_atomic_number = block.GetSputteringIonAtomicNumber();
    m_source_azimuth = block.GetSourceAzimuth();
    // A block may give no energy; the 0 then replaces a value left from an earlier LoadFrom.
    if (!block.GetSourceEnergy(m_source_energy))
        m_source_energy = 0.0;
    m_atoms_per_ion = block.GetSputteringIonAtomCount();
    m_source_polar = block.GetSourcePolarAngle();
}

void CISSInformation::ApplyTo(const std::vector<CVamasBlock*>& blocks) const
{
    // All seven values go to each block, edited or not, so differences between the blocks in these
    // fields are lost.
    for (CVamasBlock* block : blocks) {
        if (block == nullptr)
            continue;
        block->SetAnalyserTakeOffAzimuth(m_analyser_azimuth);
        block->SetAnalyserTakeOffPolarAngle(m_analyser_polar);
        block->SetSputteringIonAtomicNumber(m_ion_atomic_number);
        block->SetSourceAzimuth(m_source_azimuth);
        block->SetSourceEnergy(m_source_energy);
        block->SetSputteringIonAtomCount(m_atoms_per_ion);
        block->SetSourcePolarAngle(m_source_polar);
    }
}
