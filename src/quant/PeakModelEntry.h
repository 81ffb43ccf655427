// One stored peak model of a block: copies of its regions and
// components that the block can recall later.
#pragma once

#include <vector>

class CComponent;
class CQuantRegion;

class CPeakModelEntry {
public:
    // Defined where the region and component types are complete.
    CPeakModelEntry();
    CPeakModelEntry(const CPeakModelEntry& other);
    CPeakModelEntry& operator=(const CPeakModelEntry& other);
    virtual ~CPeakModelEntry();

    // Empties the entry's lists and copies the given lists into them.
    void Store(const std::vector<CQuantRegion>& regions, const std::vector<CComponent>& components);
    // Empties the given lists and copies the entry's lists into them.
    void Recall(std::vector<CQuantRegion>& regions, std::vector<CComponent>& components) const;

    std::vector<CQuantRegion> m_regions;
    std::vector<CComponent> m_components;
};
