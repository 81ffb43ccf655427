// The reference spectrum shared by all documents: the spectrum calculator's
// operand.
#include "app/QuorXPSApp.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

bool CQuorXPSApp::SetReferenceBlock(const CVamasBlock& block, const CVamasExp& header)
{
    auto copy = std::make_unique<CVamasBlock>();
    if (!copy->CopyFrom(block, header, 0, 1, 0, 0))
        return false;
    m_reference_block = std::move(copy);
    m_reference_scan_mode = header.GetScanMode();
    return true;
}
