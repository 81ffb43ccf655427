/*
 * Supplies the default lookups for the active block and the operand, forwarding the operand calls
 * to the application-wide reference block.
 */
#include "pages/calculator/CalculatorContext.h"

#include "app/AppReferenceBlock.h"
#include "vamas/VamasFile.h"

CVamasBlock* ICalculatorContext::GetActiveBlock()
{
    CVamasFile* file = GetCurrentFile();
    std::vector<int> tile;
    // An empty tile counts as no active block, so front() is reached only with an index present.
    if (file == nullptr || !GetActiveTileBlockIndices(tile) || tile.empty())
        return nullptr;
    return file->GetBlock(tile.front());
}

CVamasBlock* ICalculatorContext::GetOperand()
{
    return GetAppReferenceBlock();
}

bool ICalculatorContext::SetOperand(const CVamasBlock& block, const CVamasExp& header)
{
    return SetAppReferenceBlock(block, header);
}

int ICalculatorContext::GetOperandScanMode()
{
    return GetAppReferenceScanMode();
}
