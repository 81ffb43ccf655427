// The QDialog window of a dialog or property sheet whose model decides when
// it ends: Escape and the close box call `on_close`, OK is left to the model.
#pragma once

#include <QDialog>

#include <functional>

class QCloseEvent;

namespace qx::qt {

class CQtModelWindow : public QDialog {
public:
    CQtModelWindow(QWidget* parent, std::function<void()> on_close);

    // No more calls to the model.
    void Detach() { m_on_close = nullptr; }
    // Ends a running exec() with `result`; hides a modeless window.
    void End(int result, bool in_exec);
    // Detached, hidden and deleted when control returns to the event loop.
    void Release();
    void BringToTop();
    // Grows to what its layout asks now: texts filled in after the window was
    // laid out may need more room. A window without a layout keeps its size.
    void GrowToLayout();
    // Widens the window to show its whole title in the title bar (with the
    // window manager's icon and buttons beside it).
    void FitTitle();
    static int TitleWidth(const QString& title, const QFont& font);

    void accept() override {}  // buttons act through the model
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_on_close;
};

}  // namespace qx::qt
