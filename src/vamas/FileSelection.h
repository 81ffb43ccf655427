// The blocks selected in one open file, in browser order: what operations
// over the selections of all open files are handed.
#pragma once

#include <vector>

class CVamasFile;

struct CFileSelection {
    CVamasFile* file = nullptr;
    std::vector<int> blocks;
};
