#include "app/QuorXPSApp.h"

#include <gtest/gtest.h>

namespace {

TEST(QuorXPSApp, ConstructingTheObjectMakesItTheApplication)
{
    EXPECT_EQ(GetQuorXPSApp(), nullptr) << "no application object outside a test that makes one";
    {
        CQuorXPSApp app;
        EXPECT_EQ(GetQuorXPSApp(), &app);
        app.SetErrorText("Block 3: ordinate count too large");
        EXPECT_EQ(GetQuorXPSApp()->m_last_error_text, "Block 3: ordinate count too large");
        {
            CQuorXPSApp nested;
            EXPECT_EQ(GetQuorXPSApp(), &nested);
        }
        EXPECT_EQ(GetQuorXPSApp(), &app);
    }
    EXPECT_EQ(GetQuorXPSApp(), nullptr);
}

}  // namespace

namespace {

TEST(QuorXPSApp, ErrorTextAndCurrentFilePath)
{
    CQuorXPSApp app;
    app.SetErrorText("first");
    app.SetErrorText(static_cast<const char*>(nullptr));
    EXPECT_EQ(app.m_last_error_text, "first");
    app.SetCurrentFilePath("/data/a.vms");
    EXPECT_EQ(app.m_current_file_path, "/data/a.vms");
}

}  // namespace
