// "Paste" of RBD export text: the program's own converter turns it into the
// target document's file; other text converts to nothing.
#include "ViewTestSupport.h"

#include "app/QuorXPSApp.h"
#include "shell/QuorXPSDoc.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TestPaths.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string RbdExportText()
{
    std::ifstream in(std::string(QUORXPS_SOURCE_DIR) + "/tests/formats_vendor/data/rbd/kinds.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(QuorXPSViewRbdPaste, ExportTextBecomesTheTargetDocumentsBlocks)
{
    const std::string text = RbdExportText();
    ASSERT_FALSE(text.empty());
    std::unique_ptr<CVamasFile> converted = CQuorXPSView::ConvertRbdClipboardText(text);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->GetNumberOfBlocks(), 4);
    EXPECT_EQ(CQuorXPSView::ConvertRbdClipboardText("1\t2\n"), nullptr);
    EXPECT_EQ(CQuorXPSView::ConvertRbdClipboardText(""), nullptr);

    // Through the view, with the converter the program installs.
    qx::CHeadlessDesktopScope desktop;
    view_test::HostedView hosted(1);
    CQuorXPSDoc document;
    desktop->SetClipboardText(text);
    hosted.view.PasteVamasFromClipboard(&document);
    ASSERT_NE(document.GetMainVamasFile(), nullptr);
    EXPECT_EQ(document.GetMainVamasFile()->GetNumberOfBlocks(), 4);
    EXPECT_EQ(document.GetMainVamasFile()->GetBlock(3)->GetBlockIndex(), 3);
    EXPECT_TRUE(document.IsModified());
}
