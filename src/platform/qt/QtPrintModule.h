// The services of Qt Print Support and Qt SVG, in a module of their own
// (libquorxps_print.so) that the program loads on its first print, page
// setup or picture: the program starts without those libraries. The module
// sees only Qt's types; the program draws on the devices it makes.
#pragma once

#include <functional>

class QIODevice;
class QPageLayout;
class QPagedPaintDevice;
class QPaintDevice;
class QSize;
class QString;
class QWidget;

namespace qx::qt {

// Raised whenever the table below changes.
inline constexpr int kPrintModuleVersion = 2;

struct QtPrintModule {
    int version;
    // A printer at high resolution; the caller owns it.
    QPagedPaintDevice* (*new_printer)();
    // A high-resolution printer writing a PDF file at `path` on `layout`.
    QPagedPaintDevice* (*new_pdf_printer)(const QString& path, const QPageLayout& layout);
    // The page setup dialog on `printer`: true when accepted.
    bool (*page_setup)(QPagedPaintDevice& printer, QWidget* parent);
    // The document a job on `printer` prints: its title names the job and
    // becomes the title of a PDF written by it.
    void (*set_document)(QPagedPaintDevice& printer, const QString& title);
    // The print dialog on `printer` for pages `min_page`..`max_page`: false
    // when cancelled; a page range chosen comes back in from and to, else
    // they are left as they are. A non-empty `pdf_file` is the file it
    // proposes for printing to a PDF file.
    bool (*print_dialog)(QPagedPaintDevice& printer, QWidget* parent, int min_page, int max_page, int& from,
                         int& to, const QString& pdf_file);
    // The print preview of `printer`, `paint` drawing each request.
    void (*preview)(QPagedPaintDevice& printer, QWidget* parent, const std::function<void(QPagedPaintDevice&)>& paint);
    // An SVG generator writing into `output` (open for writing), `size` pixels
    // at `dpi`, titled `title`; the caller owns it.
    QPaintDevice* (*new_svg)(QIODevice& output, const QSize& size, int dpi, const QString& title);
};

}  // namespace qx::qt

// The module's one entry point: its table.
extern "C" const qx::qt::QtPrintModule* quorxps_print_module();
