/*
 * Lets the user pick one of four region orders and carries it out on a block. DoDataExchange turns
 * the chosen button into an index, which the caller passes to Apply; RememberedOrder is there for
 * callers, as the dialog itself does not read it.
 */
#include "pages/sims/OrderRegions.h"

#include "platform/DataExchange.h"
#include "quant/blocks/BlockRegionOrder.h"
#include "vamas/VamasBlock.h"

COrderRegions::COrderRegions() : CDialog(kIdd, "Order Quantification Regions", qx::CSize(180, 80))
{
    // The order of these buttons gives the index its meaning: the group starts at kByMass as 0, so
    // "Order by Name" gives 3, and this has to match the cases in Apply.
    AddRadioButton(kByMass, "Order by Mass", qx::CRect(7, 7, 120, 17), qx::kStyleGroup);
    AddRadioButton(kByEnergy, "Order by Binding Energy", qx::CRect(7, 22, 120, 32));
    AddRadioButton(kByConcentration, "Order by Atomic Concentration", qx::CRect(7, 37, 130, 47));
    AddRadioButton(kByName, "Order by Name", qx::CRect(7, 52, 120, 62));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(136, 7, 174, 21));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(136, 26, 174, 40));
}

void COrderRegions::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Radio(dx, kByMass, m_order);
}

int& COrderRegions::RememberedOrder()
{
    static int order = 2;
    return order;
}

bool COrderRegions::Apply(CVamasBlock& block, int order)
{
    switch (order) {
    case 0: OrderRegionsByMass(block); return true;
    case 1: OrderRegionsByPosition(block); return true;
    case 2: OrderRegionsByConcentration(block); return true;
    case 3: OrderRegionsByName(block); return true;
    default: return false;
    }
}
