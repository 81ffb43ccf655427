// The painted surface of a view: a scroll area that shows a back buffer into
// which the view draws, at the screen's device pixel ratio, with the view's
// overlay (rubber bands, drag outlines, XOR figures) painted on top. An
// invalidated rectangle is repainted alone, with that rectangle as the
// view's clip. Client contexts draw into the back buffer as it stands (the
// out-of-date part is painted over at the next render, as a window repaints
// its invalid region); their XOR figures go to the overlay.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>

#include <cstddef>
#include <memory>

namespace qx {
class COverlay;
}

namespace qx::qt {

class CQtViewHost;

class CQtViewWidget : public QAbstractScrollArea {
public:
    CQtViewWidget(CQtViewHost& host, QWidget* parent);
    // Leaves its pixels, when nothing else holds them, to the next view.
    ~CQtViewWidget() override;
    void Detach() { m_host = nullptr; }
    // Repaints the out-of-date part of the back buffer from the view now.
    void Render();
    // Gives the back buffer the view's size without drawing (a new size
    // leaves the whole picture out of date); returns the view's size.
    QSize FitBuffer();
    // Client contexts open on the back buffer: while one is, the buffer is
    // neither reallocated nor painted over by a render.
    void ContextOpened() { ++m_open_contexts; }
    void ContextClosed() { --m_open_contexts; }
    // Marks the whole picture, or a rectangle of it (view pixels), out of date.
    void MarkDirty() { m_dirty_all = true; }
    void MarkDirty(const QRect& rect) { m_dirty += rect; }
    QImage& Buffer() { return m_buffer; }
    double PixelRatio() const;
    void UpdateScrollBars();
    // Paints the overlay's figures on `painter` (view pixels).
    static void PaintOverlay(QPainter& painter, const COverlay& overlay);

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
    bool viewportEvent(QEvent* event) override;

private:
    // A back buffer of the size, on the pixels of the last one when they are
    // large enough and no copy of the picture holds them (a window settling
    // its layout resizes the view several times before it first shows), else
    // on those a closed view left when large enough: a new document's first
    // paint then draws on memory already backed.
    void ResizeBuffer(const QSize& physical);

    CQtViewHost* m_host;
    QImage m_buffer;
    std::shared_ptr<uchar[]> m_pixels;
    std::size_t m_pixel_bytes = 0;
    bool m_dirty_all = true;
    int m_open_contexts = 0;
    QRegion m_dirty;
};

}  // namespace qx::qt
