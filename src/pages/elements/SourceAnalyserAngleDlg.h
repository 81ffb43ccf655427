// "Source Analyser Angle": the file's source-analyser angle in degrees and
// the switch of the angular-distribution correction.
#pragma once

#include "platform/Dialog.h"

class CVamasFile;

class CSourceAnalyserAngleDlg : public qx::CDialog {
public:
    enum : int { kIdd = 226, kAngle = 1644, kCorrection = 1645 };

    CSourceAnalyserAngleDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The "Edit Source Analyser Angle" command on `file`: after OK the
    // experiment and the file take the angle, the correction switch the box,
    // and on Yes the regions and components their library RSFs. False when
    // cancelled.
    static bool EditFileAngle(CVamasFile& file);

    double m_angle = 0.0;
    int m_correction = 0;
};
