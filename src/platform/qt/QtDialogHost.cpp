/*
 * Builds a Qt window and its controls from a dialog's template, runs it modally or shows it
 * modeless, and passes later requests to whichever of the two exists. RunModal and CreateModeless
 * both call Build first, so until then the forwarding calls do nothing. Destroy cuts the ties to
 * the dialog and leaves the host to delete itself from the event loop.
 */
#include "platform/qt/QtDialogHost.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/Dialog.h"
#include "platform/qt/QtControlSet.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtModelWindow.h"

namespace qx::qt {

CQtDialogHost::CQtDialogHost(CDialog& dialog) : m_dialog(&dialog) {}

CQtDialogHost::~CQtDialogHost()
{
    // The QPointer is null after Destroy, or once Qt has deleted the window, so it is not deleted
    // twice.
    if (m_window) {
        m_window->Detach();
        delete m_window.data();
    }
}

bool CQtDialogHost::CopyEditSelection(int id)
{
    // An unknown id gives null, which fails both casts and ends in false.
    QWidget* widget = ControlWidget(id);
    if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        multi->copy();
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->copy();
        return true;
    }
    return false;
}

bool CQtDialogHost::SelectAllEditText(int id)
{
    QWidget* widget = ControlWidget(id);
    if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        // The view stays where it was; only the selection changes.
        const int x = multi->horizontalScrollBar()->value();
        const int y = multi->verticalScrollBar()->value();
        // selectAll() moves the cursor to the end of the text, which can scroll the view.
        multi->selectAll();
        multi->horizontalScrollBar()->setValue(x);
        multi->verticalScrollBar()->setValue(y);
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->selectAll();
        return true;
    }
    return false;
}

QWidget* CQtDialogHost::ControlWidget(int id) const
{
    return m_controls ? m_controls->Widget(id) : nullptr;
}

void CQtDialogHost::Build()
{
    CDialog* dialog = m_dialog;
    m_window = new CQtModelWindow(CQtDesktop::DialogParent(), [dialog] { dialog->UserClose(); });
    const DialogTemplate& t = m_dialog->Template();
    // CustomizeWindowHint drops the default title bar buttons, so only those the template asks for
    // are added below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (t.close_box)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    if (t.minimize_box)
        flags |= Qt::WindowMinimizeButtonHint;
    m_window->setWindowFlags(flags);
    m_window->setWindowTitle(ToQString(t.caption));
    m_controls = std::make_unique<CQtControlSet>(*m_dialog, m_window);
    const QSize size = m_controls->Build();
    if (size.isValid() && !size.isEmpty())
        m_window->resize(size);
}

int CQtDialogHost::RunModal()
{
    Build();
    m_dialog->InitDialog();
    m_window->GrowToLayout();
    // InitDialog may already have ended the dialog; exec() is then skipped and the result returned
    // at once.
    if (!m_dialog->IsEnded()) {
        m_in_exec = true;
        m_window->exec();
        m_in_exec = false;
    }
    return m_dialog->GetResult();
}

bool CQtDialogHost::CreateModeless()
{
    Build();
    m_window->setModal(false);
    m_window->show();
    m_dialog->InitDialog();
    m_window->GrowToLayout();
    return true;
}

void CQtDialogHost::EndModal(int result)
{
    if (!m_window)
        return;
    // m_in_exec is true only while exec() runs, so an end during InitDialog passes false.
    m_window->End(result, m_in_exec);
}

void CQtDialogHost::Destroy()
{
    m_dialog = nullptr;
    if (m_controls)
        m_controls->Detach();
    if (m_window) {
        m_window->Release();
        m_window.clear();
    }
    // Deferred, so a call still running on this host can finish first.
    deleteLater();
}

void CQtDialogHost::ControlChanged(int id)
{
    if (m_controls)
        m_controls->Update(id);
}

void CQtDialogHost::CaptionChanged()
{
    // Both are null after Destroy, so a late caption change is ignored.
    if (m_window && m_dialog) {
        m_window->setWindowTitle(ToQString(m_dialog->GetCaption()));
        m_window->FitTitle();
    }
}

void CQtDialogHost::SetFocus(int id)
{
    if (m_controls)
        m_controls->Focus(id);
}

void CQtDialogHost::Show(bool visible)
{
    if (m_window)
        m_window->setVisible(visible);
}

}  // namespace qx::qt
