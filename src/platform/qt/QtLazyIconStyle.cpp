#include "platform/qt/QtLazyIconStyle.h"

#include "platform/qt/QtIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace qx::qt {

namespace {

// A picture of the style's resources, read without asking the image plugins
// (a read that names no format lets every plugin claim the file, which loads
// them all, Qt SVG and libjpeg too).
bool ReadStylePicture(const QString& name, QIcon& icon)
{
    const QPixmap picture = StylePicture(name);
    if (picture.isNull())
        return false;
    icon.addPixmap(picture);
    return true;
}

// The Fusion style's icons that it makes from its picture files, made as the
// common style makes them but with the format named (above): the tool-bar
// extension arrows, shown by the first tool bar too narrow for its buttons,
// and the window-menu and maximise icons, which every MDI window asks for as
// it is made and shown. Null for other icons and styles, or where a picture
// does not read.
QIcon FusionPictureIcon(const QStyle& style, QStyle::StandardPixmap which, const QStyleOption* option,
                        const QWidget* widget, bool right_to_left)
{
    if (style.name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        return QIcon();
    QIcon icon;
    if (which == QStyle::SP_TitleBarMenuButton) {
        const QPixmap small = style.standardPixmap(which, option, widget);
        if (small.isNull())
            return QIcon();
        icon.addPixmap(small);
        if (!ReadStylePicture(QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png"), icon))
            return QIcon();
        return icon;
    }
    static const char* const horizontal[] = {"toolbar-ext-h-8", "toolbar-ext-h-16", "toolbar-ext-h-32"};
    static const char* const horizontal_rtl[] = {"toolbar-ext-h-rtl-8", "toolbar-ext-h-rtl-16", "toolbar-ext-h-rtl-32"};
    static const char* const vertical[] = {"toolbar-ext-v-5", "toolbar-ext-v-10", "toolbar-ext-v-20"};
    static const char* const maximise[] = {"titlebar-max-16", "titlebar-max-32", "titlebar-max-48"};
    const char* const* names = nullptr;
    if (which == QStyle::SP_ToolBarHorizontalExtensionButton)
        names = right_to_left ? horizontal_rtl : horizontal;
    else if (which == QStyle::SP_ToolBarVerticalExtensionButton)
        names = vertical;
    else if (which == QStyle::SP_TitleBarMaxButton)
        names = maximise;
    else
        return QIcon();
    for (int i = 0; i < 3; ++i)
        if (!ReadStylePicture(
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1.png").arg(QLatin1String(names[i])), icon))
            return QIcon();
    return icon;
}

// A standard icon of `style`, asked of it when first needed.
class CLazyStandardIconEngine final : public QIconEngine {
public:
    CLazyStandardIconEngine(QStyle* style, QStyle::StandardPixmap which, const QStyleOption* option,
                            const QWidget* widget)
        : m_style(style), m_widget(widget), m_which(which)
    {
        if (option != nullptr)
            m_option = *option;
        m_has_option = option != nullptr;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    // `size` is in device pixels: the icon is asked for the size it comes from.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return ScaledIconPixmap(Icon(), size, mode, state, scale);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    QIconEngine* clone() const override
    {
        auto* copy = new CLazyStandardIconEngine(m_style, m_which, m_has_option ? &m_option : nullptr, m_widget);
        copy->m_icon = m_icon;
        copy->m_loaded = m_loaded;
        return copy;
    }
    QString key() const override { return QStringLiteral("QuorXPSStandard"); }

private:
    const QIcon& Icon()
    {
        if (!m_loaded) {
            m_loaded = true;
            if (!m_style)
                return m_icon;
            const bool right_to_left = m_has_option ? m_option.direction == Qt::RightToLeft
                                                    : QGuiApplication::layoutDirection() == Qt::RightToLeft;
            m_icon = FusionPictureIcon(*m_style, m_which, m_has_option ? &m_option : nullptr, m_widget, right_to_left);
            if (m_icon.isNull())
                m_icon = m_style->standardIcon(m_which, m_has_option ? &m_option : nullptr, m_widget);
        }
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QPointer<const QWidget> m_widget;
    QStyle::StandardPixmap m_which;
    QStyleOption m_option;
    bool m_has_option = false;
    QIcon m_icon;
    bool m_loaded = false;
};

}  // namespace

CQtLazyIconStyle::CQtLazyIconStyle(QStyle* base) : QProxyStyle(base)
{
}

QIcon CQtLazyIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // An option of a derived kind is read now; a plain one is kept with the icon.
    if (option != nullptr && (option->type != QStyleOption::SO_Default || option->version != QStyleOption::Version))
        return QProxyStyle::standardIcon(icon, option, widget);
    return QIcon(new CLazyStandardIconEngine(baseStyle(), icon, option, widget));
}

namespace {

// Qt's raster engine hands a fill of more than about a hundred spans to its
// thread pool in pieces and waits for them; a long line or a tall gradient
// drawn with a translucent colour is such a fill. Drawn in pieces of a few
// dozen device pixels, clipped, the same pixels are filled in the painting
// thread.
constexpr int kBlock = 64;
// Narrower for strips where the device has more than one pixel per unit: a
// rectangle's outline, drawn there with a pen wider than a device pixel, is
// two spans a row.
constexpr int kNarrowStrip = 32;

// The pieces' side in the rectangle's units: `pixels` device pixels where the
// device's pixels per unit (with the ratio of the device painted) are a whole
// number, so that the pieces' edges fall between device pixels, each pixel in
// one piece; 0 at any other scale.
int BlockStep(const QPainter& painter, int pixels)
{
    const QTransform device = painter.deviceTransform();
    const qreal scale = std::abs(device.m11());
    const bool whole = device.type() <= QTransform::TxScale && std::abs(device.m22()) == scale && scale >= 1.0 &&
                       scale == std::round(scale) && device.dx() == std::round(device.dx()) &&
                       device.dy() == std::round(device.dy());
    return whole ? static_cast<int>(pixels / scale) : 0;
}

// Blocks kBlock device pixels each way.
template <typename Draw>
void DrawInBlocks(QPainter* painter, const QRect& rect, Draw draw)
{
    const int step = BlockStep(*painter, kBlock);
    if (step == 0 || (rect.width() <= step && rect.height() <= step)) {
        draw();
        return;
    }
    for (int y = rect.top(); y <= rect.bottom(); y += step)
        for (int x = rect.left(); x <= rect.right(); x += step) {
            painter->save();
            painter->setClipRect(QRect(x, y, step, step), Qt::IntersectClip);
            draw();
            painter->restore();
        }
}

// A region of device pixels in units of `ratio` of them: none where one of its
// rectangles does not fall on whole units.
std::optional<QRegion> InUnits(const QRegion& region, int ratio)
{
    QRegion units;
    for (const QRect& r : region) {
        if (r.x() % ratio != 0 || r.y() % ratio != 0 || r.width() % ratio != 0 || r.height() % ratio != 0)
            return std::nullopt;
        units += QRect(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio);
    }
    return units;
}

// Strips of a few dozen device pixels across a long, narrow rectangle (a scroll
// bar), for a drawing that sets a clip of its own (the Fusion scroll bar's
// groove): a clip set in place of the painter's is still bounded by the paint
// engine's system clip, so each strip bounds that too. The strips cut the long
// side, along which the style's gradients do not change, so every pixel gets
// the colour it would. Only for a widget painting itself: the engine holds its
// system clip in the window's units and maps it by the device's ratio
// (QWidget::render maps it by a transform of its own, and leaves the system
// rectangle empty). Where the engine does not map a strip's clip as expected,
// the drawing is done whole.
template <typename Draw>
void DrawInStrips(QPainter* painter, const QRect& rect, Draw draw)
{
    const QTransform device = painter->deviceTransform();
    const qreal device_ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 0.0;
    const int ratio = static_cast<int>(device_ratio);
    const int step = BlockStep(*painter, ratio > 1 ? kNarrowStrip : kBlock);
    QPaintEngine* engine = painter->paintEngine();
    const QRegion system = engine != nullptr ? engine->systemClip() : QRegion();
    const bool across = rect.height() > rect.width();  // strips across a tall rectangle
    if (step == 0 || std::max(rect.width(), rect.height()) <= step || system.isEmpty() ||
        !engine->systemRect().isValid() || ratio < 1 || ratio != device_ratio ||
        std::abs(device.m11()) != device_ratio) {
        draw();
        return;
    }
    // The strips, each with its part of the system clip in the window's units.
    const std::optional<QRegion> units = InUnits(system, ratio);
    std::vector<std::pair<QRect, QRegion>> strips;
    const int start = across ? rect.top() : rect.left(), end = across ? rect.bottom() : rect.right();
    for (int at = start; units && at <= end; at += step) {
        const QRect strip = across ? QRect(rect.left(), at, rect.width(), step) : QRect(at, rect.top(), step, rect.height());
        const std::optional<QRegion> strip_units = InUnits(device.mapRect(strip), ratio);
        if (!strip_units) {
            strips.clear();
            break;
        }
        if (const QRegion bounds = *units & *strip_units; !bounds.isEmpty())  // else nothing of it is painted
            strips.emplace_back(strip, bounds);
    }
    if (strips.empty()) {
        draw();
        return;
    }
    for (std::size_t i = 0; i < strips.size(); ++i) {
        engine->setSystemClip(strips[i].second);
        if (i == 0 && engine->systemClip() != (system & device.mapRect(strips[i].first))) {
            engine->setSystemClip(*units);
            draw();
            return;
        }
        painter->save();
        painter->setClipRect(strips[i].first, Qt::IntersectClip);
        draw();
        painter->restore();
        engine->setSystemClip(*units);
    }
}

}  // namespace

void CQtLazyIconStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    if ((element == CE_ToolBar || element == CE_HeaderSection) && option != nullptr && painter != nullptr)
        DrawInBlocks(painter, option->rect, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
    else
        QProxyStyle::drawControl(element, option, painter, widget);
}

void CQtLazyIconStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ScrollBar && option != nullptr && painter != nullptr)
        DrawInStrips(painter, option->rect, [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
    else
        QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void CQtLazyIconStyle::Install()
{
    QStyle* current = QApplication::style();
    if (current == nullptr || dynamic_cast<CQtLazyIconStyle*>(current) != nullptr)
        return;
    QStyle* base = QStyleFactory::create(current->name());
    if (base == nullptr)
        return;
    QApplication::setStyle(new CQtLazyIconStyle(base));
}

}  // namespace qx::qt
