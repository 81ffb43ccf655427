// Chosen blocks of a file written as a text that R evaluates.
#include "vamas/VamasFile.h"

#include "vamas/VamasSave.h"

bool CVamasFile::WriteR(const std::string& path, const std::vector<int>& block_indices) const
{
    if (block_indices.empty() || path.empty())
        return false;
    const CVamasSaveResult result = SaveVamasText(path, [&](std::ostream& out) {
        for (int index : block_indices) {
            if (const CVamasBlock* block = GetBlock(index))
                block->WriteR(out, m_experiment);
        }
    });
    return result.Ok();
}
