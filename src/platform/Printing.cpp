/*
 * Prints a job's pages in turn on one drawing context, and calls OnEndPrinting even when the job
 * stops early or has no page.
 */
#include "platform/Printing.h"

#include "platform/DrawContext.h"

#include <algorithm>

namespace qx {

int RunPrintLoop(IPrintable& printable, CPrintInfo& info, IPrintTarget& target)
{
    CDrawContext& dc = target.Context();
    printable.OnBeginPrinting(dc, info);
    // Read after OnBeginPrinting, which may still change the range; pages 1 to 5 with 3 to 9
    // chosen give 3 to 5.
    const int first = std::max(info.min_page, info.from_page);
    const int last = std::min(info.max_page, info.to_page);
    int printed = 0;
    info.continue_printing = true;
    for (int page = first; page <= last && info.continue_printing; ++page) {
        if (printed > 0 && !target.NewPage())
            break;
        info.current_page = page;
        printable.OnPrepareDC(dc, &info);
        if (!info.continue_printing)
            break;
        printable.OnPrint(dc, info);
        ++printed;
    }
    printable.OnEndPrinting(dc, info);
    return printed;
}

}  // namespace qx
