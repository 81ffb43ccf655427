// The painted surface of a view: a scroll area that shows a back buffer into
// which the view draws. Client contexts draw into the same buffer, so what
// they draw shows at once and XOR drawing is exact; it stays until the next
// repaint from the view.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>

namespace qx::qt {

class CQtViewHost;

class CQtViewWidget : public QAbstractScrollArea {
public:
    CQtViewWidget(CQtViewHost& host, QWidget* parent);
    void Detach() { m_host = nullptr; }
    // Repaints the back buffer from the view now when it is out of date.
    void Render();
    void MarkDirty() { m_dirty = true; }
    QImage& Buffer() { return m_buffer; }
    void UpdateScrollBars();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CQtViewHost* m_host;
    QImage m_buffer;
    bool m_dirty = true;
};

}  // namespace qx::qt
