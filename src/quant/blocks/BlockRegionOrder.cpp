/*
 * Sorts a block's region vector in place, in ascending order. Each public function supplies only
 * the key to a shared template that does the sorting.
 */
#include "quant/blocks/BlockRegionOrder.h"

#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

namespace {

template <typename Key>
void OrderRegionsBy(CVamasBlock& block, Key key)
{
    std::vector<CQuantRegion>& regions = block.m_regions;
    // Regions move within the vector, so an index or pointer taken earlier may then denote another
    // region.
    std::stable_sort(regions.begin(), regions.end(),
                     [&key](const CQuantRegion& a, const CQuantRegion& b) { return key(a) < key(b); });
}

}  // namespace

void OrderRegionsByMass(CVamasBlock& block)
{
    OrderRegionsBy(block, [](const CQuantRegion& r) { return r.GetMass(); });
}

void OrderRegionsByPosition(CVamasBlock& block)
{
    OrderRegionsBy(block, [](const CQuantRegion& r) { return r.GetPosition(); });
}

void OrderRegionsByConcentration(CVamasBlock& block)
{
    OrderRegionsBy(block, [](const CQuantRegion& r) { return r.GetConcentration(); });
}

void OrderRegionsByName(CVamasBlock& block)
{
    OrderRegionsBy(block, [](const CQuantRegion& r) {
        // "C 1s" and "c1s" share the key "c1s"; only the space character is dropped, so tabs still
        // count.
        std::string key;
        for (char c : qx::ToLower(r.GetName())) {
            if (c != ' ')
                key.push_back(c);
        }
        return key;
    });
}
