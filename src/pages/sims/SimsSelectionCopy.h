// Copies to the blocks selected in every open file (SIMS columns, names,
// tags, RSFs): the selected blocks are listed in "Copy Selected VAMAS
// Blocks" under the action, and on OK each source block's property goes to
// the selection.
#pragma once

#include <vector>

class CVamasBlock;

class CSimsSelectionCopy {
public:
    // Action codes of the copy: RSF column, RSF column of matching blocks,
    // sputter-rate column.
    enum : int { kRsf = 9, kRsfWhenMatched = 10, kSputterRate = 11 };

    // Lists the selection against `reference` under `action` and, on OK,
    // copies each source in turn: the properties `codes` one after another,
    // or `action` alone when none are given. The number of copies taken, -1
    // on Cancel.
    static int Run(const CVamasBlock& reference, const std::vector<const CVamasBlock*>& sources, int action,
                   const std::vector<int>& codes = {});
};
