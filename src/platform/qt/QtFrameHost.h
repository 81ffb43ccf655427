// The Qt host of a document frame (CFrameWnd): an MDI sub-window holding one
// view, or a splitter of two whose columns the frame sets.
#pragma once

#include "platform/FrameHost.h"

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QMdiArea;
class QSplitter;

namespace qx {
class CFrameWnd;
class CView;
}

namespace qx::qt {

class CQtMainWindowHost;
class CQtViewHost;

class CQtFrameHost : public QObject, public IFrameHost {
public:
    CQtFrameHost(CFrameWnd& frame, CQtMainWindowHost& main, QMdiArea& area);
    ~CQtFrameHost() override;

    void PanesChanged() override;
    CSize ClientSize() const override;
    void SetColumnWidths(int left, int right, int min_width) override;
    int ColumnWidth(int column) const override;
    void Show(FrameShow how) override;
    FrameShow ShowState() const override;
    void Activate() override;
    void TitleChanged() override;
    void FocusView(CView& view) override;
    void Destroy() override;

    CFrameWnd* Frame() const { return m_frame; }
    QMdiSubWindow* SubWindow() const { return m_sub; }
    QSplitter* Splitter() const { return m_splitter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool FitsNormalSize(const QMdiArea& area);
    // Sets a restored window's geometry: cascaded, three quarters of the area.
    static void GiveNormalGeometry(QMdiSubWindow& sub);
    // The same for a restored window too small to use, or opened before its
    // area had a size and not given one since.
    static void EnsureNormalSize(QMdiSubWindow& sub);

    CFrameWnd* m_frame;
    CQtMainWindowHost& m_main;
    QPointer<QMdiSubWindow> m_sub;
    QPointer<QWidget> m_client;
    QPointer<QWidget> m_viewport;  // the area's
    QSplitter* m_splitter = nullptr;
    std::vector<std::unique_ptr<CQtViewHost>> m_views;
    bool m_hidden = false;
};

}  // namespace qx::qt
