// A print job's surface on a printer of the print module (a printer, a
// preview page or a PDF file): one drawing context at the printer's
// resolution for every page.
#pragma once

#include "platform/PrintTarget.h"
#include "platform/qt/QtDrawContext.h"

#include <QPagedPaintDevice>
#include <QPageLayout>
#include <QPainter>

#include <memory>

namespace qx::qt {

class CQtPrintTarget : public IPrintTarget {
public:
    CQtPrintTarget(QPagedPaintDevice& printer, QPainter& painter) : m_printer(printer)
    {
        DeviceCaps caps;
        caps.dpi_x = caps.dpi_y = printer.logicalDpiY();
        const QRect page = PageRect(printer);
        caps.size = CSize(page.width(), page.height());
        caps.printing = true;
        caps.raster = false;
        m_dc = std::make_unique<CQtDrawContext>(painter, caps);
    }
    // The printable part of a page, in the printer's pixels.
    static QRect PageRect(const QPagedPaintDevice& printer)
    {
        return printer.pageLayout().paintRectPixels(printer.logicalDpiY());
    }
    CDrawContext& Context() override { return *m_dc; }
    bool NewPage() override { return m_printer.newPage(); }

private:
    QPagedPaintDevice& m_printer;
    std::unique_ptr<CQtDrawContext> m_dc;
};

}  // namespace qx::qt
