// The widget of a list control (CListCtrl): a header and rows painted from
// the model, owner-drawn rows through the drawing context, and the user's
// clicks, keys, scrolling, column clicks and column resizing passed back to
// the model.
#pragma once

#include "platform/Keys.h"
#include "platform/ListCtrl.h"
#include "platform/qt/QtHeaderFit.h"

#include <QAbstractScrollArea>

#include <functional>
#include <memory>

class QHeaderView;
class QStandardItemModel;

namespace qx::qt {

class CQtListWidget : public QAbstractScrollArea, public CListCtrl::IObserver {
public:
    CQtListWidget(CListCtrl& list, QWidget* parent);
    ~CQtListWidget() override;

    void ListChanged() override;
    void ChildEditChanged(CChildEdit& edit) override;
    void ChildEditDestroyed(CChildEdit& edit) override;

    CListCtrl& List() { return *m_list; }
    // The size the list asks for in `font` (CListCtrl::SetPreferredSize),
    // frame and scroll bars included; invalid in a direction it leaves open.
    static QSize PreferredSize(const CListCtrl& list, const QFont& font);
    QHeaderView* Header() { return m_header; }
    // Viewport coordinates of the model's client point (the header lies above the viewport).
    QPoint ToViewport(CPoint client) const;
    // Detaches from the model (the model is going away).
    void Detach();
    // Called for key presses not taken by the list's own navigation.
    std::function<void(int key, Modifiers modifiers, bool down)> on_key;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The rows show whether the list has the keyboard.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void SyncColumns();
    void SyncGeometry();
    CPoint ToClient(const QPoint& viewport) const;

    CListCtrl* m_list;
    QHeaderView* m_header;
    QStandardItemModel* m_header_model;
    std::unique_ptr<class CQtChildEdits> m_edits;
    CQtHeaderFit m_fit;
    bool m_syncing = false;
};

}  // namespace qx::qt
