// The widgets of one declared dialog or property page inside a container:
// one widget per declared control, placed by its dialog-unit rectangle or
// laid out as a form; every change of the model by code is mirrored into
// the widget, every user action goes back to the model (CDialog::User...),
// so a dialog class behaves the same here as under the headless backend.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <map>
#include <vector>

namespace qx {
class CDialog;
struct CDialogControl;
}

namespace qx::qt {

// The widgets of one dialog or page inside a container widget.
class CQtControlSet : public QObject {
public:
    CQtControlSet(CDialog& dialog, QWidget* container);
    ~CQtControlSet() override;

    // Builds the widgets; returns the size the container needs.
    QSize Build();
    void Update(int id);
    void Focus(int id);
    QWidget* Widget(int id) const;
    // The dialog is going away: no widget touches it (or its controls) again.
    void Detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Create(CDialogControl& control);
    void Apply(CDialogControl& control, QWidget* widget);
    QSize LayoutAbsolute();
    QSize LayoutForm();
    int IdOf(QObject* widget) const;

    CDialog* m_dialog;
    QPointer<QWidget> m_container;
    std::map<int, QPointer<QWidget>> m_widgets;
    std::vector<std::pair<CDialogControl*, QPointer<QWidget>>> m_order;
    bool m_updating = false;
};

}  // namespace qx::qt
