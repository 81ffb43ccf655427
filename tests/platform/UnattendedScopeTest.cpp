// While nobody may be at the screen: questions answer their least harmful
// button, choosers and modal dialogs are cancelled, a print job that would
// show its dialog does not run, and what was asked is kept; outside the
// scope the desktop asks again.
#include "platform/Dialog.h"
#include "platform/DesktopServices.h"
#include "platform/Printing.h"
#include "platform/UnattendedScope.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

namespace {

class CPage : public qx::IPrintable {
public:
    bool OnPreparePrinting(qx::CPrintInfo& info) override
    {
        info.max_page = 1;
        info.direct = direct;
        return true;
    }
    void OnPrint(qx::CDrawContext&, qx::CPrintInfo&) override { ++printed; }
    bool direct = false;
    int printed = 0;
};

TEST(UnattendedScope, NothingWaitsForAPerson)
{
    qx::CHeadlessDesktopScope desktop;
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    {
        qx::CUnattendedScope unattended;
        EXPECT_EQ(qx::Desktop().Message("a", qx::MsgButtons::Ok), qx::MsgAnswer::Ok);
        EXPECT_EQ(qx::Desktop().Message("b", qx::MsgButtons::YesNo), qx::MsgAnswer::No);
        EXPECT_EQ(qx::Desktop().Message("c", qx::MsgButtons::YesNoCancel), qx::MsgAnswer::Cancel);
        EXPECT_EQ(qx::Desktop().Message("d", qx::MsgButtons::AbortRetryIgnore), qx::MsgAnswer::Abort);
        EXPECT_FALSE(qx::Desktop().ChooseOpenFiles({"Open", "", "", "", "", false}));
        EXPECT_FALSE(qx::Desktop().ChooseFolder("Folder", ""));
        qx::CDialog dialog(1, "Settings", {100, 50});
        EXPECT_EQ(dialog.DoModal(), qx::IDCANCEL);
        {
            qx::CUnattendedScope inner;
            EXPECT_FALSE(qx::Desktop().Ask("e"));
            EXPECT_EQ(inner.Questions(), std::vector<std::string>{"e"});
        }
        CPage page;
        EXPECT_EQ(qx::Desktop().Print(page, {}), -1);
        EXPECT_EQ(page.printed, 0);
        page.direct = true;
        EXPECT_EQ(qx::Desktop().Print(page, {}), 1);
        EXPECT_EQ(unattended.Questions(), (std::vector<std::string>{"a", "b", "c", "d", "Open", "Folder", "Settings"}));
    }
    EXPECT_TRUE(desktop->Messages().empty());
    EXPECT_EQ(&qx::Desktop(), &*desktop);
    EXPECT_TRUE(qx::Desktop().Ask("f"));  // the queued answer, kept for the person
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"f"});
}

}  // namespace
