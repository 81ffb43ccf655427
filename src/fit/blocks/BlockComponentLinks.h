// Links between a block's components: resolving link chains and area sums
// into values, checking that area links and sums end, and the bulk link,
// Comp Index and tag commands of the component table.
#pragma once

#include <string>

class CVamasBlock;

// Resolves links and area sums into values; FALSE on a loop or a bad
// index, with the failing component in `failing_index`.
int ApplyComponentConstraints(CVamasBlock& block, int& failing_index);
// FALSE when an area link or area sum runs back to its component or names
// a missing one.
int CheckAreaLinks(const CVamasBlock& block);

// Bulk commands of the component table: `index` names the reference
// component, the others are those with its Comp Index (all with `all`).
// Each returns 0, changing nothing, for an index outside the list.
int LinkFwhmToComponent(CVamasBlock& block, int index, int all);
int LockFwhmRatios(CVamasBlock& block, int index, int all);
int LockAreaRatios(CVamasBlock& block, int index, int all);
int LockPositionOffsets(CVamasBlock& block, int index, int reverse, int all);
int SpreadPositionOffsets(CVamasBlock& block, int index, double step);
int SpreadAreaFactors(CVamasBlock& block, int index, double factor);
int UnlinkComponents(CVamasBlock& block, int index, int all);
int SetGroupCompIndex(CVamasBlock& block, int index, int value);
int GroupCompIndices(CVamasBlock& block, int index, int group_size);
int StepCompIndices(CVamasBlock& block, int index, int step);
int SetComponentTags(CVamasBlock& block, int index, const std::string& tag, int same_index_only);
