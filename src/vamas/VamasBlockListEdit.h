// Insertion into and removal from the block's lists by index, as the
// block's list operations answer them: 1 on success, 0 when refused.
#pragma once

#include <utility>
#include <vector>

namespace vamas_lists {

// Inserts `value` before `index`, or at the end for -1.
template <typename T>
int InsertAt(std::vector<T>& list, int index, T value)
{
    const int n = static_cast<int>(list.size());
    if (index == -1)
        index = n;
    if (index < 0 || index > n)
        return 0;
    list.insert(list.begin() + index, std::move(value));
    return 1;
}

// Removes entry `index`, the last one for an index past the end.
template <typename T>
int RemoveAt(std::vector<T>& list, int index)
{
    if (list.empty() || index < 0)
        return 0;
    const int n = static_cast<int>(list.size());
    if (index >= n)
        index = n - 1;
    list.erase(list.begin() + index);
    return 1;
}

}  // namespace vamas_lists
