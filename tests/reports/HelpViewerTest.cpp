/*
 * Tests the help window and the page history behind its Back and Forward buttons, without a real
 * browser. The fixture installs a headless desktop and a browser factory, so CHelpViewer::Open
 * creates a CWatchedBrowser whose address the fixture follows in m_live. Tests then press buttons
 * on that browser and read its current page, or the calls and messages the desktop recorded.
 * Browser() dereferences m_live, so it may be used only after an Open that succeeded.
 */
#include "support/TempDir.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include "platform/DesktopServices.h"
#include "platform/headless/HtmlHistory.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessHtmlBrowser.h"
#include "reports/HelpViewer.h"

#include <gtest/gtest.h>

namespace {

using Button = qx::IHtmlBrowser::Button;

// A browser window that tells when it is gone.
class CWatchedBrowser : public qx::CHeadlessHtmlBrowser {
public:
    // Holds a reference to the fixture's pointer, not a copy, so that creation and destruction
    // show up there at once. This follows one window at a time.
    explicit CWatchedBrowser(CWatchedBrowser*& live) : m_live(live) { m_live = this; }
    ~CWatchedBrowser() override { m_live = nullptr; }

private:
    CWatchedBrowser*& m_live;
};

class HelpViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::SetDesktop(&desktop);
        qx::SetHtmlBrowserFactory([this] { return std::make_unique<CWatchedBrowser>(m_live); });
    }
    void TearDown() override
    {
        // The window must close while the fixture still exists, because the browser's destructor
        // writes to m_live. The factory captures the fixture and the desktop is one of its
        // members, so both are taken out of use here as well.
        CHelpViewer::Close();
        qx::SetHtmlBrowserFactory({});
        test::RestoreEnvironmentDesktop();
    }
    // The open help window's browser.
    qx::CHeadlessHtmlBrowser& Browser() { return *m_live; }

    CWatchedBrowser* m_live = nullptr;

    const std::string help = std::string(QUORXPS_SOURCE_DIR) + "/data/QuorXPS.hlp";
    qx::CHeadlessDesktop desktop;
};

}  // namespace

TEST(HtmlHistory, BackForwardAndNewPages)
{
    qx::CHtmlHistory history;
    EXPECT_EQ(history.Current(), "");
    EXPECT_FALSE(history.GoBack());
    history.Navigate("a");
    history.Navigate("b");
    history.Navigate("c");
    EXPECT_TRUE(history.GoBack());
    EXPECT_TRUE(history.GoBack());
    EXPECT_FALSE(history.GoBack());
    EXPECT_EQ(history.Current(), "a");
    EXPECT_TRUE(history.GoForward());
    // The history is a, b, c with b current. Going to d replaces everything after b, leaving a, b,
    // d, so one step back is b again.
    history.Navigate("d");  // drops c
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_TRUE(history.GoBack());
    EXPECT_EQ(history.Current(), "b");
}

TEST_F(HelpViewer, OpensTheShippedStartPageAndGoesHome)
{
    ASSERT_TRUE(CHelpViewer::Open(help));
    ASSERT_NE(m_live, nullptr);
    EXPECT_TRUE(Browser().IsShown());
    EXPECT_EQ(Browser().CurrentUrl(), help + "/index.html");
    ASSERT_TRUE(Browser().Navigate(help + "/reports.html"));
    ASSERT_TRUE(Browser().Navigate(help + "/custom.html"));
    Browser().Press(Button::Home);
    EXPECT_EQ(Browser().CurrentUrl(), help + "/index.html");
    // Home counts as a visit to a new page and not as a step back, so Back returns to where it was
    // pressed.
    Browser().Press(Button::Back);  // the last page before Home
    EXPECT_EQ(Browser().CurrentUrl(), help + "/custom.html");
    EXPECT_FALSE(Browser().Navigate(help + "/missing.html"));
    // A second Open raises the same window.
    qx::CHeadlessHtmlBrowser* first = &Browser();
    ASSERT_TRUE(CHelpViewer::Open(help));
    EXPECT_EQ(&Browser(), first);
    Browser().Press(Button::WebHelp);
    bool web = false;
    // The desktop records other calls too, so the list is searched for the one that opens the
    // address.
    for (const qx::DesktopCall& call : desktop.Calls())
        web = web || (call.kind == "Open" && call.text == CHelpViewer::kWebHelpAddress);
    EXPECT_TRUE(web);
}

TEST_F(HelpViewer, WebHelpWithoutABrowserSaysSo)
{
    ASSERT_TRUE(CHelpViewer::Open(help));
    // From here on the desktop refuses to open addresses, which turns the button press into a
    // message that spells out the address.
    desktop.SetDesktopOpens(false);
    Browser().Press(Button::WebHelp);
    ASSERT_EQ(desktop.Messages().size(), 1u);
    EXPECT_EQ(desktop.Messages()[0], std::string("No web browser could be started for the help on the web:\n") +
                                         CHelpViewer::kWebHelpAddress +
                                         "\n\nInstall a web browser, or open the address in one.");
}

TEST_F(HelpViewer, MissingStartPageIsReported)
{
    qxtest::CTempDir dir;
    EXPECT_FALSE(CHelpViewer::Open(dir.Path("none")));
    // No browser may be left alive after a failed Open, whether or not one was created on the way.
    EXPECT_EQ(m_live, nullptr);
    ASSERT_EQ(desktop.Messages().size(), 1u);
    EXPECT_EQ(desktop.Messages()[0], "The help start page cannot be opened:\n" + dir.Path("none") + "/index.html");
}

TEST_F(HelpViewer, ShippedPagesLinkToEachOther)
{
    ASSERT_TRUE(CHelpViewer::Open(help));
    for (const char* page : {"files.html", "quantification.html", "reports.html", "custom.html", "help.html"})
        EXPECT_TRUE(Browser().Navigate(help + "/" + page)) << page;
}
