// Helpers of the vendor reader tests: the fixtures written by
// tests/tools/make_vendor_fixtures.py, copied into a private folder before
// a reader converts them beside themselves.
#pragma once

#include "formats_lab/LabFixtures.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vendortest {

inline std::string Fixture(const std::string& name)
{
    return std::string(QUORXPS_SOURCE_DIR) + "/tests/formats_vendor/data/" + name;
}

// Copies fixture `name` into `dir` as `as` (its own file name by default).
inline std::string CopyFixture(const qxtest::CTempDir& dir, const std::string& name, std::string as = {})
{
    if (as.empty())
        as = std::filesystem::path(name).filename().string();
    const std::string path = dir.Path(as);
    std::filesystem::copy_file(Fixture(name), path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

// The values of variable `v` of a block; empty when it has none.
inline std::vector<double> Column(const CVamasBlock& block, int v)
{
    int n = 0;
    const double* values = nullptr;
    if (block.GetOrdinateArray(v, n, values) == 0)
        return {};
    return {values, values + n};
}

// The comment lines of a block.
inline std::vector<std::string> Comments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

}  // namespace vendortest
