/*
 * Checks how a file dialog's filter string is split into names and patterns, how file names are
 * matched, and how a default extension is added.
 */
#include "platform/FileFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilter, ParsesNamePatternPairs)
{
    const auto filters = qx::ParseFileFilter("Lib Files (*.lib)|*.lib|UTF-8 Files (*.txt)|*.txt;*.csv|All Files (*.*)||");
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].name, "Lib Files (*.lib)");
    EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.lib"});
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.txt", "*.csv"}));
    EXPECT_EQ(filters[2].patterns, std::vector<std::string>{"*"}) << "a missing pattern matches everything";
    EXPECT_TRUE(qx::ParseFileFilter("").empty());
}

TEST(FileFilter, MatchesAndDefaultExtensions)
{
    // Matching ignores case, and "*.*" accepts even a name without a dot.
    EXPECT_TRUE(qx::MatchesPattern("Run1.VMS", "*.vms"));
    EXPECT_TRUE(qx::MatchesPattern("a.tff", "*.*ff"));
    EXPECT_TRUE(qx::MatchesPattern("noext", "*.*"));
    EXPECT_FALSE(qx::MatchesPattern("a.vms.txt", "*.vms"));
    // An extension already present is kept, the given one may start with a dot or not, and a dot
    // in a folder name such as tmp.d does not count.
    EXPECT_EQ(qx::WithDefaultExtension("/tmp/new", "vms"), "/tmp/new.vms");
    EXPECT_EQ(qx::WithDefaultExtension("/tmp/new.txt", ".vms"), "/tmp/new.txt");
    EXPECT_EQ(qx::WithDefaultExtension("/tmp.d/new", "lib"), "/tmp.d/new.lib");
}

}  // namespace
