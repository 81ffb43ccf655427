// Printing and print preview of a view: the print loop calls the printable
// object as the page loop of a print job does (prepare, begin, per page
// prepare-DC and print, end), on a drawing context of the printer, a
// preview page or a PDF file.
#pragma once

#include "platform/Geometry.h"
#include "platform/PrintTarget.h"
#include "platform/Printable.h"

#include <string>

namespace qx {

struct CPrintInfo {
    int min_page = 1;
    int max_page = 0xFFFF;       // pages of the job; the printable sets it when preparing
    int from_page = 1;           // range chosen in the print dialog
    int to_page = 0xFFFF;
    int current_page = 1;
    bool direct = false;         // print on the default printer without the print dialog
    bool preview = false;
    bool continue_printing = true;  // the printable clears it to end the job early
    CRect page_rect;             // printable area in device pixels
};

struct PrintRequest {
    bool preview = false;
    bool direct = false;         // no print dialog (also set by the printable)
    std::string pdf_path;        // print into this PDF file instead of a printer
    std::string title;           // the document's title: the job's name and the PDF's title
    std::string pdf_proposal;    // the file the print dialog proposes for printing to a PDF file
};

// Runs the page loop: OnBeginPrinting, then for each page from from_page to
// to_page (within min_page..max_page) OnPrepareDC and OnPrint, then
// OnEndPrinting. Returns the number of pages printed.
int RunPrintLoop(IPrintable& printable, CPrintInfo& info, IPrintTarget& target);

}  // namespace qx
