// The region and component names and tags of a block, as the quantification
// reports gather them over the selected blocks: lists that grow by the names
// not yet in them, and tag groups with the names that carry each tag.
#pragma once

#include <string>
#include <vector>

class CVamasBlock;

// Appends the block's region (component) names that the list lacks; 1.
int CollectRegionNames(const CVamasBlock& block, std::vector<std::string>& names);
int CollectComponentNames(const CVamasBlock& block, std::vector<std::string>& names);
// 1 when no region (component) of the block has a name in the list, else 0.
int RegionNamesAreNew(const CVamasBlock& block, const std::vector<std::string>& names);
int ComponentNamesAreNew(const CVamasBlock& block, const std::vector<std::string>& names);
// Appends the region tags, then the component tags, that the list lacks
// ("NoTag" included); 1.
int CollectBlockTags(const CVamasBlock& block, std::vector<std::string>& tags);
// Appends each new tag (not "NoTag") with an empty member text, then adds to
// every tag's member text the names that carry it, " + " between them; 1.
int CollectComponentTagGroups(const CVamasBlock& block, std::vector<std::string>& tags,
                              std::vector<std::string>& members);
int CollectRegionTagGroups(const CVamasBlock& block, std::vector<std::string>& tags,
                           std::vector<std::string>& members);
