/*
 * Checks the helpers that gather region names, component names and tags of one block into lists
 * supplied by the caller. The lists are extended rather than replaced, and names already present
 * are not repeated, so the expected values depend on the order of the calls.
 */
#include "quant_report/BlockNameLists.h"

#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

TEST(BlockNameLists, NamesTagsAndTagGroups)
{
    CVamasBlock b;
    CQuantRegion r;
    r.SetName("C 1s");
    b.AddRegion(r);
    // The same object is changed and added again; the first region keeps its own name and tag.
    r.SetName("O 1s");
    r.SetTag("oxide");
    b.AddRegion(r);
    b.SetNumberOfComponents(3);
    const char* const names[] = {"B", "C", "B"};
    const char* const tags[] = {"metal", "NoTag", "oxide"};
    for (int i = 0; i < 3; ++i) {
        b.GetComponent(i)->SetName(names[i]);
        b.GetComponent(i)->SetTag(tags[i]);
    }

    std::vector<std::string> list{"O 1s"};
    EXPECT_EQ(CollectRegionNames(b, list), 1);
    EXPECT_EQ(list, (std::vector<std::string>{"O 1s", "C 1s"}));
    EXPECT_EQ(RegionNamesAreNew(b, list), 0);
    EXPECT_EQ(RegionNamesAreNew(b, {"Si 2p"}), 1);
    EXPECT_EQ(ComponentNamesAreNew(b, {"Si 2p"}), 1);
    // A block without components also answers 1.
    EXPECT_EQ(ComponentNamesAreNew(CVamasBlock(), {"B"}), 1);
    list.clear();
    CollectComponentNames(b, list);
    EXPECT_EQ(list, (std::vector<std::string>{"B", "C"}));

    list.clear();
    CollectBlockTags(b, list);
    EXPECT_EQ(list, (std::vector<std::string>{"NoTag", "oxide", "metal"})) << "regions first, NoTag included";

    std::vector<std::string> groups{"oxide"};
    std::vector<std::string> members{"A"};
    // Groups and members run in parallel: B joins the existing oxide entry, metal opens a new one,
    // and C is left out because its tag is NoTag.
    CollectComponentTagGroups(b, groups, members);
    EXPECT_EQ(groups, (std::vector<std::string>{"oxide", "metal"}));
    EXPECT_EQ(members, (std::vector<std::string>{"A + B", "B"}));
    CollectRegionTagGroups(b, groups, members);
    EXPECT_EQ(members, (std::vector<std::string>{"A + B + O 1s", "B"}));
}
