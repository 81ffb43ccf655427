// Browser cell texts shortened to their cell width.
#include "platform/headless/RecordingDrawContext.h"
#include "reports/export/CellTextFit.h"

#include <gtest/gtest.h>

namespace {

TEST(CellTextFit, ShortensToTheLongestFittingBeginning)
{
    qx::CRecordingDrawContext dc;
    const int w = dc.GetTextExtent("x").cx;
    ASSERT_GT(w, 0);
    // The cases count on every character being as wide as "x". With the 2 passed as the last
    // argument, 2 + 6w holds all six letters; one unit less leaves five characters, "ab" and three
    // dots. Below one letter plus dots, a single dot remains.
    struct Case {
        const char* text;
        int width;
        bool fits;
        const char* result;
    } cases[] = {
        {"", 0, true, ""},
        {"abcdef", 2 + 6 * w, true, "abcdef"},
        {"abcdef", 2 + 6 * w - 1, false, "ab..."},
        {"abcdef", 2 + 4 * w, false, "a..."},
        {"abcdef", 2 + 4 * w - 1, false, "."},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(CCellTextFit::FitCellText(dc, text, c.width, 2), c.fits) << c.text << " " << c.width;
        EXPECT_EQ(text, c.result) << c.width;
    }
}

}  // namespace
