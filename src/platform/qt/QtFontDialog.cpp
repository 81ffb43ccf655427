/*
 * Builds a modal-style form for picking a font and colour, and turns its controls back into a
 * FontChoice. The constructor fills the controls from the initial choice, and each change of a
 * control or of the colour runs UpdateSample, which restyles the sample label. Choice reads the
 * controls on request, so it reflects their state whether or not the dialog was accepted.
 */
#include "platform/qt/QtFontDialog.h"

#include "platform/FontFaces.h"
#include "platform/qt/QtConvert.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qx::qt {
namespace {

// Heights are screen pixels at 96 per inch, negative for the character height.
int PointsFromHeight(int height)
{
    if (height == 0)
        return 10;
    // A positive height is scaled by 0.87 to approximate the character height: 16 gives 13.92 px
    // and so 10 points, while -16 gives 12.
    const double px = height < 0 ? -height : height * 0.87;
    return std::max(1, static_cast<int>(std::lround(px * 72.0 / 96.0)));
}

}  // namespace

CQtFontDialog::CQtFontDialog(const FontChoice& initial, QWidget* parent)
    : QDialog(parent), m_colour(initial.colour), m_initial(initial.font)
{
    setWindowTitle(QStringLiteral("Font"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_face = new QFontComboBox(this);
    m_face->setCurrentFont(QFont(ToQString(MapFontFace(initial.font.face))));
    form->addRow(QStringLiteral("Font:"), m_face);
    m_size = new QSpinBox(this);
    // The range comes before the value, because a spin box clamps to its current range and its
    // default stops at 99.
    m_size->setRange(1, 400);
    m_size->setValue(PointsFromHeight(initial.font.height));
    form->addRow(QStringLiteral("Size:"), m_size);
    layout->addLayout(form);
    m_bold = new QCheckBox(QStringLiteral("Bold"), this);
    // Weights collapse to two states here: 600 and up shows as bold, and Choice returns only 700
    // or 400.
    m_bold->setChecked(initial.font.weight >= 600);
    m_italic = new QCheckBox(QStringLiteral("Italic"), this);
    m_italic->setChecked(initial.font.italic);
    m_underline = new QCheckBox(QStringLiteral("Underline"), this);
    m_underline->setChecked(initial.font.underline);
    m_strike_out = new QCheckBox(QStringLiteral("Strikeout"), this);
    m_strike_out->setChecked(initial.font.strike_out);
    for (QCheckBox* box : {m_bold, m_italic, m_underline, m_strike_out}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    }
    m_colour_button = new QPushButton(QStringLiteral("Colour..."), this);
    connect(m_colour_button, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(ToQColor(m_colour), this, QStringLiteral("Colour"));
        // A cancelled colour dialog returns an invalid colour, which leaves m_colour as it was.
        if (c.isValid()) {
            m_colour = FromQColor(c);
            UpdateSample();
        }
    });
    layout->addWidget(m_colour_button);
    m_sample = new QLabel(QStringLiteral("AaBbYyZz"), this);
    m_sample->setMinimumHeight(48);
    layout->addWidget(m_sample);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_face, &QFontComboBox::currentFontChanged, this, [this] { UpdateSample(); });
    connect(m_size, &QSpinBox::valueChanged, this, [this] { UpdateSample(); });
    // The initial values were set before the signals were connected, so the first sample has to be
    // drawn explicitly.
    UpdateSample();
}

FontChoice CQtFontDialog::Choice() const
{
    FontChoice choice;
    // Starting from the initial font keeps the fields that have no control here.
    choice.font = m_initial;
    // Negative marks a character height. 10 points give 13.33, stored as -13, which
    // PointsFromHeight turns back into 10 (9.75 rounded).
    choice.font.height = -static_cast<int>(std::lround(m_size->value() * 96.0 / 72.0));
    choice.font.width = 0;
    choice.font.weight = m_bold->isChecked() ? 700 : 400;
    choice.font.italic = m_italic->isChecked();
    choice.font.underline = m_underline->isChecked();
    choice.font.strike_out = m_strike_out->isChecked();
    // The constructor passed the face through MapFontFace for the combo box; PortableFontFace is
    // applied on the way out, before the length limit.
    choice.font.face = PortableFontFace(FromQString(m_face->currentFont().family()));
    if (choice.font.face.size() > LogFont::kMaxFace)
        choice.font.face.resize(LogFont::kMaxFace);
    choice.colour = m_colour;
    return choice;
}

void CQtFontDialog::UpdateSample()
{
    QFont font = m_face->currentFont();
    font.setPointSize(m_size->value());
    font.setBold(m_bold->isChecked());
    font.setItalic(m_italic->isChecked());
    font.setUnderline(m_underline->isChecked());
    font.setStrikeOut(m_strike_out->isChecked());
    m_sample->setFont(font);
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, ToQColor(m_colour));
    m_sample->setPalette(palette);
}

}  // namespace qx::qt
