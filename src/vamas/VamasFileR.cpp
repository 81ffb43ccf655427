// Chosen blocks of a file written as a text that R evaluates.
#include "vamas/VamasFile.h"

#include "platform/FileStamp.h"
#include "vamas/VamasSave.h"

#include <sstream>

bool CVamasFile::WriteR(const std::string& path, const std::vector<int>& block_indices) const
{
    if (block_indices.empty() || path.empty())
        return false;
    // The lists are composed first: a refused code or count stops the export,
    // and the lists written so far then reach the file only where no file was
    // there before (an existing one is never replaced by a cut-off export).
    std::ostringstream text;
    bool complete = true;
    try {
        for (int index : block_indices) {
            if (const CVamasBlock* block = GetBlock(index))
                block->WriteR(text, m_experiment);
        }
    } catch (...) {
        complete = false;
    }
    if (!complete && qx::CFileStamp::Of(path).exists)
        return false;
    const std::string lists = text.str();
    const CVamasSaveResult result = SaveVamasText(path, [&](std::ostream& out) { out << lists; });
    return complete && result.Ok();
}
