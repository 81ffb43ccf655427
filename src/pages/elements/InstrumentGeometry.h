// "Save QuorXPS Lib File": the source-analyser angle and the corrections
// applied to the sensitivity factors of a written library.
#pragma once

#include "platform/Dialog.h"

class CInstrumentGeometry : public qx::CDialog {
public:
    enum : int { kIdd = 208, kAngle = 1528, kTransmission = 1764, kEscapeDepth = 1765, kAngular = 1766 };

    CInstrumentGeometry();
    void DoDataExchange(qx::CDataExchange& dx) override;

    double m_angle = 0.0;
    int m_use_transmission = 0;
    int m_use_escape_depth = 0;
    int m_use_angular = 0;
};
