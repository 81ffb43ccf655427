#include "app/QuorXPSApp.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace {

TEST(QuorXPSApp, ConstructingTheObjectMakesItTheApplication)
{
    EXPECT_EQ(GetQuorXPSApp(), nullptr) << "no application object outside a test that makes one";
    {
        CQuorXPSApp app;
        EXPECT_EQ(GetQuorXPSApp(), &app);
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

// The reference block is a copy of the last block given, without its
// experimental-variable values; none before the first.
TEST(QuorXPSApp, ReferenceBlockKeepsTheLastCopy)
{
    CQuorXPSApp app;
    EXPECT_EQ(app.GetReferenceBlock(), nullptr);
    CVamasExp header;
    header.SetExperimentalVariable("Etch Time", kUnitsDimensionless);
    header.SetScanMode(1);
    CVamasBlock first, second;
    for (CVamasBlock* block : {&first, &second}) {
        block->SetNumberOfCorrespondingVariables(1);
        block->InitialiseOrdinates(4);
        block->SetExperimentalVariableValueAt(0, 30.0);
    }
    first.SetBlockIdentifier("first");
    second.SetBlockIdentifier("second");
    ASSERT_TRUE(app.SetReferenceBlock(first, header));
    ASSERT_TRUE(app.SetReferenceBlock(second, header));
    ASSERT_NE(app.GetReferenceBlock(), nullptr);
    EXPECT_EQ(app.GetReferenceBlock()->GetBlockIdentifier(), "second");
    EXPECT_EQ(app.GetReferenceBlock()->GetExperimentalVariableValueAt(0), CVamasBlock::kUnset);
    EXPECT_EQ(app.GetReferenceScanMode(), 1);
}

TEST(QuorXPSApp, CurrentFilePath)
{
    CQuorXPSApp app;
    app.SetCurrentFilePath("/data/a.vms");
    EXPECT_EQ(app.m_current_file_path, "/data/a.vms");
}

}  // namespace

namespace {

// After printing, pending exception flags are cleared and the traps are
// those found when the application object was made; the rounding mode, not
// an exception bit, is left as it is.
TEST(QuorXPSApp, RestoreFPControlGivesBackTheTrapsAndClearsTheFlags)
{
    CQuorXPSApp app;
    std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
    ASSERT_TRUE(std::fesetround(FE_UPWARD) == 0);
#if defined(__GLIBC__)
    const int saved = fegetexcept();
    feenableexcept(FE_DIVBYZERO);  // as a driver might leave it
#endif
    CQuorXPSApp::RestoreFPControl();
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
#if defined(__GLIBC__)
    EXPECT_EQ(fegetexcept(), saved);
#endif
    std::fesetround(FE_TONEAREST);
}

}  // namespace
