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

int CQtModelWindow::TitleWidth(const QString& title, const QFont& font)
{
    // Title bars set their text in a bold face about the size of the
    // window's; beside it go an icon and the minimise, maximise and close
    // buttons, each about two lines of text wide.
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return fm.horizontalAdvance(title) * 11 / 10 + 8 * fm.height();
}

void CQtModelWindow::FitTitle()
{
    const int needed = TitleWidth(windowTitle(), font());
    if (width() < needed)
        resize(needed, height());
}

void CQtModelWindow::GrowToLayout()
{
    FitTitle();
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
