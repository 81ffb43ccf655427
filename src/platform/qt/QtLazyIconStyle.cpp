#include "platform/qt/QtLazyIconStyle.h"

#include "platform/qt/QtIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace qx::qt {

namespace {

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
            if (m_style)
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
