#include "pages/calculator/CalculatorContext.h"

#include "app/QuorXPSApp.h"
#include "vamas/VamasFile.h"

CVamasBlock* ICalculatorContext::GetActiveBlock()
{
    CVamasFile* file = GetCurrentFile();
    std::vector<int> tile;
    if (file == nullptr || !GetActiveTileBlockIndices(tile) || tile.empty())
        return nullptr;
    return file->GetBlock(tile.front());
}

CVamasBlock* ICalculatorContext::GetOperand()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app != nullptr ? app->GetReferenceBlock() : nullptr;
}

bool ICalculatorContext::SetOperand(const CVamasBlock& block, const CVamasExp& header)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app != nullptr && app->SetReferenceBlock(block, header);
}

int ICalculatorContext::GetOperandScanMode()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app != nullptr ? app->GetReferenceScanMode() : 0;
}
