// The Qt host of a declared dialog (CDialog): a QDialog holding the
// dialog's controls, modal or modeless. Escape and the close box go to the
// dialog's OnClose; the window ends only when the dialog ends itself.
#pragma once

#include "platform/DialogHost.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>

namespace qx {
class CDialog;
}

namespace qx::qt {

class CQtControlSet;
class CQtModelWindow;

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
    bool CopyEditSelection(int id) override;
    bool SelectAllEditText(int id) override;

    // The widget of control `id`; null without one.
    QWidget* ControlWidget(int id) const;

private:
    void Build();

    CDialog* m_dialog;
    QPointer<CQtModelWindow> m_window;
    std::unique_ptr<CQtControlSet> m_controls;
    bool m_in_exec = false;
};

}  // namespace qx::qt
