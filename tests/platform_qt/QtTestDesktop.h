// The Qt desktop with message boxes recorded and answered from a queue, so
// that tests of real widgets never block on a box.
#pragma once

#include "platform/qt/QtDesktop.h"

#include <deque>
#include <string>
#include <vector>

namespace test {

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
