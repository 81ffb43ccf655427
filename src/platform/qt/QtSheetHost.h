// The Qt host of a property sheet (CPropertySheet): a QDialog with a tab per
// page, the page windows made when their tab first shows, and OK, Cancel
// and Apply (modal, or when the sheet asks for them).
#pragma once

#include "platform/DialogHost.h"
#include "platform/SheetHost.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

class QPushButton;
class QTabWidget;

namespace qx {
class CPropertySheet;
}

namespace qx::qt {

class CQtModelWindow;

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
    void BringToTop() override;

    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ApplyButton() const { return m_apply; }

private:
    void Build();
    void Grow();

    CPropertySheet* m_sheet;
    QPointer<CQtModelWindow> m_window;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    bool m_switching = false;
    bool m_page_created = false;  // a page was made since the last one shown
    bool m_in_exec = false;
};

}  // namespace qx::qt
