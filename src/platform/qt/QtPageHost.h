// The Qt host of a property page (CPropertyPage): its controls inside the
// page's tab of the sheet's window.
#pragma once

#include "platform/DialogHost.h"

#include <QSize>

#include <memory>
#include <vector>

class QWidget;

namespace qx {
class CDialog;
}

namespace qx::qt {

class CQtControlSet;

class CQtPageHost : public IDialogHost {
public:
    CQtPageHost(CDialog& page, QWidget* container);
    ~CQtPageHost() override;

    int RunModal() override { return -1; }
    bool CreateModeless() override { return true; }
    void EndModal(int) override {}
    void Destroy() override { delete this; }
    void ControlChanged(int id) override;
    void CaptionChanged() override {}
    void SetFocus(int id) override;
    void Show(bool) override {}
    QSize NeededSize() const { return m_size; }
    // The page's widgets in the order Tab visits them.
    std::vector<QWidget*> TabStops() const;

private:
    std::unique_ptr<CQtControlSet> m_controls;
    QSize m_size;
};

}  // namespace qx::qt
