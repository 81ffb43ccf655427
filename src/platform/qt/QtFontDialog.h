// The font dialog: face, size, bold and italic, underline and strike-out,
// and the text colour, with a sample.
#pragma once

#include "platform/DesktopServices.h"

#include <QDialog>

class QCheckBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace qx::qt {

class CQtFontDialog : public QDialog {
public:
    CQtFontDialog(const FontChoice& initial, QWidget* parent);
    FontChoice Choice() const;

    // For tests: the controls.
    QFontComboBox* m_face;
    QSpinBox* m_size;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
    QCheckBox* m_underline;
    QCheckBox* m_strike_out;
    QPushButton* m_colour_button;

private:
    void UpdateSample();

    QLabel* m_sample;
    COLORREF m_colour;
    LogFont m_initial;
};

}  // namespace qx::qt
