// The application's style with its standard icons read when first drawn.
// Widgets such as menu bars, tool bars and MDI windows ask the style for their
// icons when they are made, most of them for buttons that never show; reading
// them at once costs start-up time (and the first read of a picture without a
// named format loads every image plugin). The icons draw as the style's own.
// Tool bars, header sections and scroll bars draw their base style's pixels in
// pieces, so that Qt's raster engine fills their long translucent lines in the
// painting thread instead of handing each to its thread pool and waiting.
#pragma once

#include <QPointer>
#include <QProxyStyle>

namespace qx::qt {

class CQtLazyIconStyle final : public QProxyStyle {
public:
    // Takes ownership of `base` (the style whose drawing it keeps).
    explicit CQtLazyIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // Makes the application's style a lazy-icon style over its current one.
    static void Install();
};

}  // namespace qx::qt
