// One stored peak model of a block: copies of its regions and
// components that the block can recall later.
#pragma once

#include "fit/Component.h"
#include "quant/QuantRegion.h"

#include <vector>

class CPeakModelEntry {
public:
    CPeakModelEntry() = default;
    CPeakModelEntry(const CPeakModelEntry& other) = default;
    CPeakModelEntry& operator=(const CPeakModelEntry& other) = default;
    virtual ~CPeakModelEntry() = default;

    // Empties the entry's lists and copies the given lists into them.
    void Store(const std::vector<CQuantRegion>& regions, const std::vector<CComponent>& components);
    // Empties the given lists and copies the entry's lists into them.
    void Recall(std::vector<CQuantRegion>& regions, std::vector<CComponent>& components) const;

    std::vector<CQuantRegion> m_regions;
    std::vector<CComponent> m_components;
};
