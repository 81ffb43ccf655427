#include "platform/qt/QtModelWindow.h"

#include <QCloseEvent>
#include <QLayout>

namespace qx::qt {

CQtModelWindow::CQtModelWindow(QWidget* parent, std::function<void()> on_close)
    : QDialog(parent), m_on_close(std::move(on_close))
{
}

void CQtModelWindow::End(int result, bool in_exec)
{
    if (in_exec)
        QDialog::done(result);
    else
        hide();
}

void CQtModelWindow::Release()
{
    Detach();
    hide();
    deleteLater();
}

void CQtModelWindow::BringToTop()
{
    showNormal();
    raise();
    activateWindow();
}

void CQtModelWindow::reject()
{
    if (m_on_close)
        m_on_close();
}

void CQtModelWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_on_close)
        m_on_close();
}

void CQtModelWindow::GrowToLayout()
{
    QLayout* grid = layout();
    if (!grid)
        return;
    // Activating again asks every nested layout anew for its size.
    grid->invalidate();
    grid->activate();
    const QSize hint = sizeHint();
    if (hint.width() > width() || hint.height() > height())
        resize(size().expandedTo(hint));
}

}  // namespace qx::qt
