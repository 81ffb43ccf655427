// The Qt desktop with message boxes recorded and answered from a queue, so
// that tests of real widgets never block on a box.
#pragma once

#include "platform/Dialog.h"
#include "platform/FrameWnd.h"
#include "platform/View.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtMainWindowHost.h"
#include "platform/qt/QtSheetHost.h"
#include "platform/qt/QtViewHost.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QTabWidget>

#include <deque>
#include <string>
#include <vector>

namespace test {

// The widgets the Qt backend shows, found from the platform's objects.

// The Qt host of a dialog's window; null without one.
inline qx::qt::CQtDialogHost* QtHostOf(const qx::CDialog& dialog)
{
    return dynamic_cast<qx::qt::CQtDialogHost*>(const_cast<qx::CDialog&>(dialog).Host());
}

// A dialog's window: the window of its controls; null without one.
inline QDialog* QtWindowOf(const qx::CDialog& dialog)
{
    if (qx::qt::CQtDialogHost* host = QtHostOf(dialog))
        for (int id : dialog.ControlIds())
            if (QWidget* control = host->ControlWidget(id))
                return qobject_cast<QDialog*>(control->window());
    return nullptr;
}

// A property sheet's window: the window of its tabs.
inline QDialog* QtWindowOf(const qx::qt::CQtSheetHost* host)
{
    return host && host->Tabs() ? qobject_cast<QDialog*>(host->Tabs()->window()) : nullptr;
}

// The main window: the window of its frames' area.
inline QMainWindow* QtWindowOf(const qx::qt::CQtMainWindowHost* host)
{
    return host && host->Area() ? qobject_cast<QMainWindow*>(host->Area()->window()) : nullptr;
}

// The Qt host of the view in a frame's column.
inline qx::qt::CQtViewHost* QtViewHostOf(const qx::CFrameWnd* frame, int column)
{
    qx::CView* view = frame ? frame->GetPane(column) : nullptr;
    return view ? dynamic_cast<qx::qt::CQtViewHost*>(view->Host()) : nullptr;
}

class CQtTestDesktop : public qx::qt::CQtDesktop {
public:
    qx::MsgAnswer MessageBox(const std::string& text, const std::string&, qx::MsgButtons buttons, qx::MsgIcon) override
    {
        messages.push_back(text);
        if (!answers.empty()) {
            const qx::MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == qx::MsgButtons::YesNo || buttons == qx::MsgButtons::YesNoCancel ? qx::MsgAnswer::Yes
                                                                                          : qx::MsgAnswer::Ok;
    }
    std::vector<std::string> messages;
    std::deque<qx::MsgAnswer> answers;
};

// Installs it for a test's lifetime.
class CQtTestDesktopScope {
public:
    CQtTestDesktopScope() : m_previous(&qx::Desktop()) { qx::SetDesktop(&m_desktop); }
    ~CQtTestDesktopScope() { qx::SetDesktop(m_previous); }
    CQtTestDesktop* operator->() { return &m_desktop; }
    CQtTestDesktop& operator*() { return m_desktop; }

private:
    CQtTestDesktop m_desktop;
    qx::IDesktopServices* m_previous;
};

}  // namespace test
