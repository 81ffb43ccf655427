// "Edit VAMAS  Identifiers All Files": block and sample identifiers,
// species and transition for the blocks selected in all files, each with
// its update switch, and the escape-depth correction; buttons to align the
// blocks by energy and to reassign PHI blocks.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CEditSampleIdDlg : public qx::CDialog {
public:
    enum : int {
        kIdd = 216,
        kInfoId = 1756,
        kUpdateBlockId = 1593,
        kUpdateSampleId = 1594,
        kUpdateSpeciesId = 1595,
        kUpdateTransitionId = 1596,
        kBlockIdId = 1399,
        kSampleIdId = 1580,
        kSpeciesId = 1581,
        kTransitionId = 1582,
        kFirstEscapeDepthId = 1773,
        kMfpExponentId = 1583,
        kApplyEscapeDepthId = 1780,  // after the seven escape depth radio buttons (1773..1779)
        kAlignId = 1615,
        kReassignPhiId = 1616,
        kEndAlign = 1193,  // "Align VAMAS Blocks" ends with this code, not its id
    };

    CEditSampleIdDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_info;
    bool m_update_block_id = false;
    bool m_update_sample_id = false;
    bool m_update_species = false;
    bool m_update_transition = false;
    std::string m_block_id;
    std::string m_sample_id;
    std::string m_species;
    std::string m_transition;
    int m_escape_depth_type = 0;  // 0 "None" .. 6 "Thin Layer"
    double m_mfp_exponent = 0.0;
};
