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
