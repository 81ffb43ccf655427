// The block's list of regions and its stored peak models.
#include "vamas/VamasBlock.h"

#include "quant/QuantRegion.h"
#include "settings/QuantSettings.h"
#include "vamas/VamasBlockListEdit.h"

#include <string>

using vamas_lists::RemoveAt;

// --- Regions -------------------------------------------------------------------

int CVamasBlock::GetRegionIndex(const CQuantRegion* region) const
{
    // Compares addresses, not contents: a copy of a region or a null pointer gives -1. Inserting
    // or removing regions can move the elements, so pointers must be fetched again afterwards.
    for (std::size_t i = 0; i < m_regions.size(); ++i) {
        if (&m_regions[i] == region)
            return static_cast<int>(i);
    }
    return -1;
}

int CVamasBlock::InsertRegionSlot(int index)
{
    if (index < 0)
        return 0;
    const int n = GetNumberOfRegions();
    if (index >= n) {
        m_regions.emplace_back();
        return 1;
    }
    // A slot opened inside the list starts as a copy of the region at that index, which moves up
    // by one; a slot at or past the end holds a default region.
    m_regions.insert(m_regions.begin() + index, m_regions[static_cast<std::size_t>(index)]);
    return 1;
}

int CVamasBlock::RemoveRegion(int index)
{
    return RemoveAt(m_regions, index);
}

int CVamasBlock::GetRegionOrder(std::vector<int>& order) const
{
    const int n = GetNumberOfRegions();
    order.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    const CQuantSettings* settings = GetQuantSettings();
    if (settings != nullptr && settings->m_order_by_position) {
        // The sort is stable, so regions at equal positions keep their list order: positions 285,
        // 100, 285 give the order 1, 0, 2.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return m_regions[static_cast<std::size_t>(a)].GetPosition() < m_regions[static_cast<std::size_t>(b)].GetPosition();
        });
    }
    return 1;
}

// --- Stored peak models ------------------------------------------------------------

void CVamasBlock::StorePeakModel()
{
    if (m_regions.empty())
        return;
    CPeakModelEntry entry;
    entry.Store(m_regions, m_components);
    m_peak_models.push_back(std::move(entry));
    m_peak_model_position = static_cast<int>(m_peak_models.size()) - 1;
}

// Steps back through the stored models, newest first. With three stored, calls recall entries 2, 1
// and 0; the position is then -1, so the next call starts at 2 again. An empty list changes
// nothing.
void CVamasBlock::RecallPeakModel()
{
    if (m_peak_model_position < 0)
        m_peak_model_position = static_cast<int>(m_peak_models.size()) - 1;
    if (m_peak_model_position >= 0 && m_peak_model_position < static_cast<int>(m_peak_models.size())) {
        m_peak_models[static_cast<std::size_t>(m_peak_model_position)].Recall(m_regions, m_components);
        --m_peak_model_position;
    }
}

void CVamasBlock::ResetPeakModelList()
{
    // The position is cleared first because StorePeakModel returns early for a block without
    // regions, leaving the list empty and the position at -1.
    m_peak_model_position = -1;
    m_peak_models.clear();
    StorePeakModel();
}
