/*
 * Wraps the desktop's message boxes for the quantification pages and starts a paste-and-fit run
 * from their context. The run gets its worker and reporter passed in.
 */
#include "pages/quant/QuantPrompts.h"

#include "pages/quant/QuantContext.h"
#include "fit/blocks/PasteAndFit.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"

#include <algorithm>

namespace quant_pages {

bool AskYesNo(const std::string& question)
{
    return qx::Desktop().MessageBox(question, "QuorXPS", qx::MsgButtons::YesNo, qx::MsgIcon::Question) ==
           qx::MsgAnswer::Yes;
}

void ShowInputError(const std::string& text)
{
    qx::Desktop().MessageBox(text, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Error);
}

std::string Without(std::string text, char c)
{
    // std::remove shifts the kept characters forward and erase cuts off the tail, so "1 2, 3"
    // becomes "12,3".
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return text;
}

}  // namespace quant_pages

int IQuantContext::StartPasteAndFit(int /*mode*/)
{
    CVamasBlock* reference = GetActiveBlock();
    CVamasFile* file = GetCurrentFile();
    std::vector<std::vector<int>> tiles;
    // Nothing starts, and 0 is returned, without a block and file, while a worker runs, or when no
    // tiles are obtained.
    if (!reference || !file || IsWorkerRunning() || !GetTilesBlockIndices(tiles))
        return 0;
    return CPasteAndFit::Run(*file, *reference, tiles, [this](int items, const std::function<bool(int)>& step) {
        return RunWorkerReporting(items, step);
    }, qx::DesktopReporter());
}
