// The widgets of one declared dialog or property page inside a container:
// one widget per declared control (an edit and its up-down buddy are one
// spin box), placed by its dialog-unit rectangle through the metrics of the
// container's font or laid out as a form (FormLayout.h); every change of the model by code is mirrored into
// the widget, every user action goes back to the model (CDialog::User...),
// so a dialog class behaves the same here as under the headless backend.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <map>
#include <vector>

class QGridLayout;
class QLayout;

#include "platform/Geometry.h"

namespace qx {
class CDialog;
struct CDialogControl;
struct FormNode;
}

namespace qx::qt {

// The widgets of one dialog or page inside a container widget.
class CQtControlSet : public QObject {
public:
    CQtControlSet(CDialog& dialog, QWidget* container);
    ~CQtControlSet() override;

    // Builds the widgets; returns the size the container needs.
    QSize Build();
    // The size a dialog or page needs, from widgets built in a scratch
    // container and thrown away: nothing of the dialog changes.
    static QSize Measure(CDialog& dialog, const QFont& font);
    // Dialog units in pixels for `font`: a quarter of the average width of
    // the Latin letters, an eighth of the line height.
    static QSizeF DialogUnit(const QFont& font);
    void Update(int id);
    void Focus(int id);
    // The widgets Tab visits, in the dialog's reading order (ReadingOrder in
    // FormLayout.h); Build chains them so.
    std::vector<QWidget*> TabStops() const;
    QWidget* Widget(int id) const;
    // The dialog is going away: no widget touches it (or its controls) again.
    void Detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Create(CDialogControl& control, std::size_t index);
    void Apply(CDialogControl& control, QWidget* widget);
    QSize LayoutAbsolute();
    QSize LayoutForm();
    // Adds what `node` holds to `grid` from `row` on; returns the next row.
    int AddNode(QGridLayout* grid, int row, const FormNode& node, QWidget* parent);
    QWidget* At(int index) const;
    QLayout* FormGrid(const FormNode& form, QWidget* parent);
    bool HoldsTallField(const FormNode& node) const;  // a list or multi-line edit inside
    int IdOf(QObject* widget) const;

    CDialog* m_dialog;
    QPointer<QWidget> m_container;
    std::map<int, QPointer<QWidget>> m_widgets;
    std::vector<std::pair<CDialogControl*, QPointer<QWidget>>> m_order;
    bool m_updating = false;
    bool m_measuring = false;  // scratch widgets: list controls are placeholders
    bool m_absolute = false;   // placed by dialog-unit rectangles
    std::vector<CRect> m_placed;  // the rectangles the widgets were placed at, in m_order
};

}  // namespace qx::qt
