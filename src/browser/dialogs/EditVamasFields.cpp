/*
 * Shows thirteen fields of a block as labelled edits and stores them back with range checks. Its
 * own exchange handles the identifiers, the experimental variable, the technique, the scans and
 * the dwell time; the source and abscissa fields go through CEditSourceFieldsDlg, so both dialogs
 * keep the same limits for them.
 */
#include "browser/dialogs/EditVamasFields.h"

#include "browser/dialogs/EditSourceFieldsDlg.h"
#include "platform/DataExchange.h"

CEditVAMASFields::CEditVAMASFields() : CDialog(kIdd, "Edit VAMAS Fields", {186, 307})
{
    // The int{} around each id turns the enum value into a plain int, so that all the pairs have
    // one type and can share an initializer list.
    for (const auto& [id, label] :
         {std::pair{int{kBlockIdId}, "Block Id"}, std::pair{int{kSpeciesId}, "Element"},
          std::pair{int{kTransitionId}, "Transition"}, std::pair{int{kExpVariableId}, "Exp Variable"},
          std::pair{int{kTechniqueId}, "Technique"}, std::pair{int{kSourceLabelId}, "Source Label"},
          std::pair{int{kSourceEnergyId}, "Source Energy"}, std::pair{int{kMagnificationId}, "Magnification"},
          std::pair{int{kResolutionId}, "Resolution"}, std::pair{int{kScansId}, "No. Scans"},
          std::pair{int{kDwellTimeId}, "Dwell Time"}, std::pair{int{kAbscissaStartId}, "Abscissa Start"},
          std::pair{int{kAbscissaIncrementId}, "Abscissa Increment"}}) {
        AddStatic(-1, label);
        AddEdit(id);
    }
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void CEditVAMASFields::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kBlockIdId, m_block_id);
    qx::DDX_Text(dx, kSpeciesId, m_species);
    qx::DDX_Text(dx, kTransitionId, m_transition);
    qx::DDX_Text(dx, kExpVariableId, m_exp_variable);
    qx::DDV_MinMaxDouble(dx, m_exp_variable, -1e40, 1e40);
    qx::DDX_Text(dx, kTechniqueId, m_technique);
    qx::DDX_Text(dx, kScansId, m_scans);
    qx::DDV_MinMaxInt(dx, m_scans, 1, 100000000);
    qx::DDX_Text(dx, kDwellTimeId, m_dwell_time);
    // The lower limit lies just above zero, so a dwell time of 0 is refused. The member starts at
    // 0.0, so it needs a real value, from the opener or typed in, before OK is accepted.
    qx::DDV_MinMaxDouble(dx, m_dwell_time, 1e-26, 1e10);
    // The ids are given in the order that ExchangeSourceFields expects, label first and abscissa
    // increment last, which is not their numeric order in the header.
    CEditSourceFieldsDlg::ExchangeSourceFields(dx,
                                               {kSourceLabelId, kSourceEnergyId, kMagnificationId, kResolutionId,
                                                kAbscissaStartId, kAbscissaIncrementId},
                                               m_source_label, m_source_energy, m_magnification, m_resolution,
                                               m_abscissa_start, m_abscissa_increment);
}
