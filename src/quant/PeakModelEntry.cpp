/*
 * Moves whole models between a block and its stored entry by vector assignment. Each call replaces
 * both destination lists completely, so regions and components stay a matching pair and nothing of
 * the earlier content remains.
 */
#include "quant/PeakModelEntry.h"

#include "fit/Component.h"
#include "quant/QuantRegion.h"

CPeakModelEntry::CPeakModelEntry() = default;
CPeakModelEntry::CPeakModelEntry(const CPeakModelEntry& other) = default;
CPeakModelEntry& CPeakModelEntry::operator=(const CPeakModelEntry& other) = default;
CPeakModelEntry::~CPeakModelEntry() = default;

void CPeakModelEntry::Store(const std::vector<CQuantRegion>& regions, const std::vector<CComponent>& components)
{
    m_regions = regions;
    m_components = components;
}

void CPeakModelEntry::Recall(std::vector<CQuantRegion>& regions, std::vector<CComponent>& components) const
{
    regions = m_regions;
    components = m_components;
}
