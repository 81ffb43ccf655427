// The module of Qt Print Support and Qt SVG (see QtPrintModule.h): built as
// libquorxps_print.so, it links those libraries and nothing of the program.
#include "platform/qt/QtPrintModule.h"

#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgGenerator>

namespace {

QPagedPaintDevice* NewPrinter()
{
    return new QPrinter(QPrinter::HighResolution);
}

QPagedPaintDevice* NewPdfPrinter(const QString& path, const QPageLayout& layout)
{
    auto* pdf = new QPrinter(QPrinter::HighResolution);
    pdf->setOutputFormat(QPrinter::PdfFormat);
    pdf->setPageLayout(layout);
    pdf->setOutputFileName(path);
    return pdf;
}

bool PageSetup(QPagedPaintDevice& printer, QWidget* parent)
{
    // The cast is unchecked, here and in the functions below: the device must be a QPrinter, such
    // as NewPrinter or NewPdfPrinter makes.
    QPageSetupDialog dlg(static_cast<QPrinter*>(&printer), parent);
    return dlg.exec() == QDialog::Accepted;
}

void SetDocument(QPagedPaintDevice& printer, const QString& title)
{
    static_cast<QPrinter&>(printer).setDocName(title);
}

bool PrintDialog(QPagedPaintDevice& device, QWidget* parent, int min_page, int max_page, int& from, int& to,
                 const QString& pdf_file)
{
    auto& printer = static_cast<QPrinter&>(device);
    QPrintDialog dlg(&printer, parent);
    // The dialog's own proposal is "print.pdf" in the working folder (or the
    // file of the last job): the document's folder and name instead.
    if (!pdf_file.isEmpty())
        if (auto* file = dlg.findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(pdf_file);
    dlg.setMinMax(min_page, max_page);
    dlg.setFromTo(min_page, max_page);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Any other choice leaves from and to alone: a caller's preset 1 and 9 stay so, while a chosen
    // range of 3 to 5 returns 3 and 5.
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    return true;
}

void Preview(QPagedPaintDevice& printer, QWidget* parent, const std::function<void(QPagedPaintDevice&)>& paint)
{
    QPrintPreviewDialog dlg(static_cast<QPrinter*>(&printer), parent);
    // Capturing `paint` by reference holds because exec() returns only once the preview is closed,
    // and the connection ends with `dlg`.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&paint](QPrinter* p) { paint(*p); });
    dlg.exec();
}

QPaintDevice* NewSvg(QIODevice& output, const QSize& size, int dpi, const QString& title)
{
    auto* svg = new QSvgGenerator;
    // The generator keeps just the pointer, so `output` must outlive it.
    svg->setOutputDevice(&output);
    svg->setSize(size);
    // The view box matches the size, so one drawing unit is one pixel: 400 by 300 gives the box 0
    // 0 400 300.
    svg->setViewBox(QRect(QPoint(0, 0), size));
    svg->setResolution(dpi);
    svg->setTitle(title);
    return svg;
}

}  // namespace

// C linkage keeps the exported name unmangled, as the loader's dlsym looks it up by that exact
// text.
extern "C" const qx::qt::QtPrintModule* quorxps_print_module()
{
    // The entries are positional and must follow the field order of QtPrintModule. Being static,
    // the table stays valid after the return.
    static const qx::qt::QtPrintModule table{qx::qt::kPrintModuleVersion, NewPrinter, NewPdfPrinter, PageSetup,
                                             SetDocument, PrintDialog, Preview, NewSvg};
    return &table;
}
