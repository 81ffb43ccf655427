/*
 * Gathers region and component names and tags from a block into lists owned by the caller. Shared
 * templates do the work for both item types, and the public functions pick the block's list.
 * Nothing is cleared, so calling a function for one block after another accumulates the results in
 * order of first appearance.
 */
#include "quant_report/BlockNameLists.h"

#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

void AppendNew(std::vector<std::string>& list, const std::string& text)
{
    if (!Contains(list, text))
        list.push_back(text);
}

template <class Item>
void AppendNames(const std::vector<Item>& items, std::vector<std::string>& names)
{
    for (const Item& item : items)
        AppendNew(names, item.GetName());
}

// Stops at the first name already listed. A block with no items counts as new and gives 1.
template <class Item>
int NamesAreNew(const std::vector<Item>& items, const std::vector<std::string>& names)
{
    for (const Item& item : items) {
        if (Contains(names, item.GetName()))
            return 0;
    }
    return 1;
}

// Works in two passes: first every new tag gets a slot, then the names are added tag by tag. Entry
// k of members belongs to entry k of tags, so callers must pass the same pair each time.
template <class Item>
void CollectTagGroups(const std::vector<Item>& items, std::vector<std::string>& tags, std::vector<std::string>& members)
{
    for (const Item& item : items) {
        if (item.GetTag() != "NoTag" && !Contains(tags, item.GetTag())) {
            tags.push_back(item.GetTag());
            members.emplace_back();
        }
    }
    // Restores equal lengths if the caller's lists differed, so members[k] below is always valid.
    members.resize(tags.size());
    for (std::size_t k = 0; k < tags.size(); ++k) {
        // Starts from the text of earlier calls: "A + B" from one block becomes "A + B + C" when
        // the next has C under that tag. Repeated names are not filtered out.
        std::string text = members[k];
        for (const Item& item : items) {
            if (item.GetTag() != tags[k])
                continue;
            text = text.empty() ? item.GetName() : text + " + " + item.GetName();
        }
        members[k] = text;
    }
}

}  // namespace

int CollectRegionNames(const CVamasBlock& block, std::vector<std::string>& names)
{
    AppendNames(block.m_regions, names);
    return 1;
}

int CollectComponentNames(const CVamasBlock& block, std::vector<std::string>& names)
{
    AppendNames(block.m_components, names);
    return 1;
}

int RegionNamesAreNew(const CVamasBlock& block, const std::vector<std::string>& names)
{
    return NamesAreNew(block.m_regions, names);
}

int ComponentNamesAreNew(const CVamasBlock& block, const std::vector<std::string>& names)
{
    return NamesAreNew(block.m_components, names);
}

int CollectBlockTags(const CVamasBlock& block, std::vector<std::string>& tags)
{
    // Regions go first, which fixes the order; a tag used by both kinds is listed once, at its
    // region position.
    for (const CQuantRegion& region : block.m_regions)
        AppendNew(tags, region.GetTag());
    for (const CComponent& component : block.m_components)
        AppendNew(tags, component.GetTag());
    return 1;
}

int CollectComponentTagGroups(const CVamasBlock& block, std::vector<std::string>& tags,
                              std::vector<std::string>& members)
{
    CollectTagGroups(block.m_components, tags, members);
    return 1;
}

int CollectRegionTagGroups(const CVamasBlock& block, std::vector<std::string>& tags,
                           std::vector<std::string>& members)
{
    CollectTagGroups(block.m_regions, tags, members);
    return 1;
}
