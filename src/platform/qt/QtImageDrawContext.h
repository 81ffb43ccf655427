// A drawing context painting into an image: into the memory of an image
// buffer (pictures for the clipboard and PNG files, image tiles) or into a
// QImage such as a view's back buffer. The painter is made before the
// context and ended after it.
#pragma once

#include "platform/ImageBuffer.h"
#include "platform/qt/QtDrawContext.h"

#include <QImage>
#include <QPainter>

namespace qx::qt {

namespace detail {
struct ImagePainter {
    explicit ImagePainter(QImage& target) : painter(&target) {}
    explicit ImagePainter(CImageBuffer& buffer)
        : wrapped(reinterpret_cast<uchar*>(buffer.Data()), buffer.Width(), buffer.Height(),
                  static_cast<qsizetype>(buffer.Width()) * 4, QImage::Format_RGB32),
          painter(&wrapped)
    {
    }
    ~ImagePainter()
    {
        if (painter.isActive())
            painter.end();
    }
    QImage wrapped;  // the buffer's pixels, not copied
    QPainter painter;
};
}  // namespace detail

class CQtImageDrawContext : private detail::ImagePainter, public CQtDrawContext {
public:
    CQtImageDrawContext(CImageBuffer& buffer, double dpi)
        : ImagePainter(buffer), CQtDrawContext(painter, Caps(buffer.Width(), buffer.Height(), dpi))
    {
    }
    // `image` must outlive the context; an image with a device pixel ratio
    // is drawn on in its device-independent pixels.
    CQtImageDrawContext(QImage& image, double dpi)
        : ImagePainter(image),
          CQtDrawContext(painter, Caps(static_cast<int>(image.deviceIndependentSize().width()),
                                       static_cast<int>(image.deviceIndependentSize().height()), dpi,
                                       image.devicePixelRatio()))
    {
    }
    bool IsValid() const { return painter.isActive(); }

private:
    static DeviceCaps Caps(int width, int height, double dpi, double pixel_ratio = 1.0)
    {
        DeviceCaps caps;
        caps.dpi_x = caps.dpi_y = dpi;
        caps.size = CSize(width, height);
        caps.pixel_ratio = pixel_ratio;
        return caps;
    }
};

}  // namespace qx::qt
