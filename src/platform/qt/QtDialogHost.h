// The generic renderer of declared dialogs, property pages and sheets: one
// widget per declared control, placed by its dialog-unit rectangle or laid
// out as a form; every change of the model by code is mirrored into the
// widget, every user action goes back to the model (CDialog::User...), so
// the dialog class behaves the same here as under the headless backend.
#pragma once

#include "platform/DialogHost.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <map>

class QPushButton;
class QTabWidget;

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

class CQtDialogWindow;

class CQtDialogHost : public QObject, public IDialogHost {
public:
    explicit CQtDialogHost(CDialog& dialog);
    ~CQtDialogHost() override;

    int RunModal() override;
    bool CreateModeless() override;
    void EndModal(int result) override;
    void Destroy() override;
    void ControlChanged(int id) override;
    void CaptionChanged() override;
    void SetFocus(int id) override;
    void Show(bool visible) override;
    void BringToTop() override;

    // The window, for tests and for parenting.
    QDialog* Window() const;
    QWidget* ControlWidget(int id) const;
    // The host showing `dialog`, if the dialog has a Qt window.
    static CQtDialogHost* Of(const CDialog& dialog);

private:
    void Build();

    CDialog* m_dialog;
    QPointer<CQtDialogWindow> m_window;
    std::unique_ptr<CQtControlSet> m_controls;
    bool m_in_exec = false;
};

// The controls of a property page, inside its tab.
class CQtPageHost : public IDialogHost {
public:
    CQtPageHost(CDialog& page, QWidget* container);
    ~CQtPageHost() override;

    int RunModal() override { return -1; }
    bool CreateModeless() override { return true; }
    void EndModal(int) override {}
    void Destroy() override { delete this; }
    void ControlChanged(int id) override { m_controls->Update(id); }
    void CaptionChanged() override {}
    void SetFocus(int id) override { m_controls->Focus(id); }
    void Show(bool) override {}
    void BringToTop() override {}
    QWidget* ControlWidget(int id) const { return m_controls->Widget(id); }
    QSize NeededSize() const { return m_size; }

private:
    std::unique_ptr<CQtControlSet> m_controls;
    QSize m_size;
};

class CQtSheetWindow;

class CQtSheetHost : public QObject, public ISheetHost {
public:
    explicit CQtSheetHost(CPropertySheet& sheet);
    ~CQtSheetHost() override;

    int RunModal() override;
    bool CreateModeless() override;
    void EndModal(int result) override;
    void Destroy() override;
    IDialogHost* CreatePageHost(CPropertyPage& page, int index) override;
    void ShowPage(int index) override;
    void ApplyEnabledChanged(bool enabled) override;
    void CaptionChanged() override;
    void BringToTop() override;

    QDialog* Window() const;
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ApplyButton() const { return m_apply; }

private:
    void Build();
    void Grow();

    CPropertySheet* m_sheet;
    QPointer<CQtSheetWindow> m_window;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    bool m_switching = false;
    bool m_in_exec = false;
};

}  // namespace qx::qt
