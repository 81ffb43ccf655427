/*
 * Exercises the desktop services with no real desktop behind them. A scope object puts up a
 * headless desktop; a test queues answers on it, calls qx::Desktop() as program code would, and
 * then checks the results or the calls that were recorded. The same arrangement covers tasks
 * posted from a worker thread, a sheet that frees itself on closing and the folder a file dialog
 * starts in. Answers must be queued before the call that consumes them.
 */
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/FileDialogFolder.h"
#include "platform/ImageBuffer.h"
#include "platform/Picture.h"
#include "platform/PropertyPage.h"
#include "platform/PropertySheet.h"
#include "platform/WorkerThread.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

#include "support/DialogFixtures.h"
#include "support/TempDir.h"

#include <filesystem>

namespace {

TEST(HeadlessDesktop, ColourAndFontDialogsAnswerFromTheirQueues)
{
    qx::CHeadlessDesktopScope desktop;
    std::array<qx::COLORREF, 16> custom{};
    qx::COLORREF colour = qx::RGB(1, 2, 3);
    std::array<qx::COLORREF, 16> edited{};
    edited[0] = qx::RGB(9, 9, 9);
    // Answers are consumed in the order they are queued: this Cancel goes to the first
    // ChooseColour, the red to the second, and the third call finds nothing left.
    desktop->QueueColour(std::nullopt, edited);  // Cancel, with a custom colour edited
    desktop->QueueColour(qx::RGB(255, 0, 0));
    EXPECT_FALSE(qx::Desktop().ChooseColour(colour, custom));
    EXPECT_EQ(colour, qx::RGB(1, 2, 3));
    EXPECT_EQ(custom[0], qx::RGB(9, 9, 9)) << "custom colours survive Cancel";
    EXPECT_TRUE(qx::Desktop().ChooseColour(colour, custom));
    EXPECT_EQ(colour, qx::RGB(255, 0, 0));
    EXPECT_FALSE(qx::Desktop().ChooseColour(colour, custom)) << "an empty queue cancels";

    qx::FontChoice choice;
    choice.font.face = "Arial";
    qx::FontChoice answer;
    // Every field checked later differs from what choice holds, so the test sees the answer
    // replace the caller's font.
    answer.font.face = "Times New Roman";
    answer.font.height = -16;
    answer.font.underline = true;
    answer.colour = qx::RGB(0, 0, 255);
    desktop->QueueFont(answer);
    ASSERT_TRUE(qx::Desktop().ChooseFont(choice));
    EXPECT_EQ(choice.font, answer.font);
    EXPECT_EQ(choice.colour, qx::RGB(0, 0, 255));
}

TEST(HeadlessDesktop, ClipboardPicturesImagesAndOpening)
{
    qx::CHeadlessDesktopScope desktop;
    EXPECT_FALSE(qx::Desktop().GetClipboardText());
    qx::Desktop().SetClipboardText("a\tb\r\n");
    EXPECT_EQ(qx::Desktop().GetClipboardText(), std::optional<std::string>("a\tb\r\n"));
    qx::CImageBuffer bitmap(4, 3);
    qx::Desktop().SetClipboardImage(bitmap);
    EXPECT_FALSE(qx::Desktop().GetClipboardText()) << "the clipboard holds one thing at a time";
    EXPECT_EQ(desktop->ClipboardImage().Width(), 4);

    // The size is in hundredths of a millimetre: 2540 is one inch and 5080 two, which at 96 dots
    // per inch gives the 96 by 192 pixels checked below.
    auto picture = qx::Desktop().CreatePicture({"/tmp/p.svg", qx::CSize(2540, 5080), 96.0, "page"});
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->Context().IsPicture());
    EXPECT_EQ(picture->Context().Caps().size, qx::CSize(96, 192));
    EXPECT_TRUE(picture->Finish());

    qx::CImageBuffer image(10, 10, qx::RGB(255, 255, 255));
    {
        // The inner block ends the drawing context before the image's pixels are read.
        auto dc = qx::Desktop().CreateImageContext(image);
        dc->FillSolidRect(qx::CRect(0, 0, 5, 5), qx::RGB(255, 0, 0));
    }
    EXPECT_EQ(image.GetPixel(2, 2), qx::RGB(255, 0, 0));
    desktop->SetImageFile("/set/Logo.bmp", image);
    EXPECT_EQ(qx::Desktop().LoadImage("/set/Logo.bmp")->GetPixel(0, 0), qx::RGB(255, 0, 0));
    EXPECT_FALSE(qx::Desktop().LoadImage("/set/none.bmp"));

    EXPECT_TRUE(qx::Desktop().OpenWithDesktop("https://example.org/help/index.html"));
    std::vector<std::string> kinds;
    for (const auto& call : desktop->Calls())
        kinds.push_back(call.kind);
    // Only the calls that changed or opened something are listed; reading the clipboard, loading
    // an image and making an image context leave no entry.
    EXPECT_EQ(kinds, (std::vector<std::string>{"ClipboardText", "ClipboardImage", "Picture", "Open"}));
}

TEST(HeadlessDesktop, PostedTasksRunInOrderFromAnyThread)
{
    qx::CHeadlessDesktopScope desktop;
    std::vector<int> order;
    qx::CWorkerThread worker;
    // The worker only posts; order is touched by the tasks, which run on this thread in RunPosted,
    // so it needs no lock. Each task copies i because the loop has moved on by the time it runs.
    worker.Start([&] {
        for (int i = 0; i < 5; ++i)
            qx::PostToUiThread([&order, i] { order.push_back(i); });
    });
    // Joining first guarantees that all five tasks are posted, so the empty list shows that they
    // wait, not that the worker is late.
    worker.Join();
    EXPECT_TRUE(order.empty()) << "nothing runs until the interface thread pumps";
    EXPECT_EQ(desktop->RunPosted(), 5);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A modeless sheet that frees itself when closed, as the option sheets do.
class CModelessSheet : public qx::CPropertySheet {
public:
    // The pages are members, so they are already built when the body adds them and they live as
    // long as the sheet.
    explicit CModelessSheet(bool* closed) : CPropertySheet("Quantification Parameters"), m_closed(closed)
    {
        m_show_buttons = false;
        AddPage(m_a);
        AddPage(m_b);
    }
    // The flag is set before the delete because m_closed is itself a member. The sheet must come
    // from new, and nothing may use it after this returns.
    void PostNcDestroy() override
    {
        *m_closed = true;
        delete this;
    }
    test::CPageA m_a;
    test::CPageB m_b;

private:
    bool* m_closed;
};

TEST(PropertySheet, ModelessSheetClosesAndFreesItself)
{
    qx::CHeadlessDesktopScope desktop;
    bool closed = false;
    auto* sheet = new CModelessSheet(&closed);
    ASSERT_TRUE(sheet->Create());
    EXPECT_TRUE(sheet->m_a.IsCreated());
    EXPECT_FALSE(sheet->m_b.IsCreated()) << "a page has a window only once shown";
    EXPECT_TRUE(sheet->SetActivePage(1));
    EXPECT_TRUE(sheet->m_b.IsCreated());
    // The sheet is deleted inside this call, so from here on only the local flag may be read.
    sheet->OnClose();  // Escape
    EXPECT_TRUE(closed);
}

}  // namespace

namespace {

// A file dialog opens in the folder its caller names, else that of the name
// it offers, else where the person last chose a file; folders that are gone
// are passed over.
TEST(FileDialogFolder, TheNamedFolderThenTheOfferedNamesThenTheLastChosen)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const std::string named = dir.Path("named"), offered = dir.Path("offered"), last = dir.Path("last");
    for (const std::string& folder : {named, offered, last})
        std::filesystem::create_directory(folder);
    const std::string gone = dir.Path("gone");
    struct Case {
        std::string initial_dir, default_name, expected;
    };
    // No file has been chosen yet, so the last-chosen folder is empty. Row two passes over the
    // missing folder and takes the offered name's; in row three the name has no folder, and in row
    // four its folder is missing, so both give an empty answer.
    const std::vector<Case> before = {{named, offered + "/a.vms", named},
                                      {gone, offered + "/a.vms", offered},
                                      {"", "a.vms", ""},
                                      {"", gone + "/a.vms", ""}};
    for (const Case& c : before) {
        qx::FileDialogSpec spec;
        spec.initial_dir = c.initial_dir;
        spec.default_name = c.default_name;
        EXPECT_EQ(qx::FileDialogStartFolder(spec), c.expected) << c.initial_dir << " | " << c.default_name;
    }
    desktop->QueueSaveFile(last + "/b.txt");
    ASSERT_TRUE(qx::Desktop().ChooseSaveFile({}));
    qx::FileDialogSpec bare;
    bare.default_name = "a.vms";
    // A cancelled dialog still records the folder it opened in, which is how the test reads it,
    // and the cancel leaves the last-chosen folder as it was.
    desktop->QueueCancel();
    EXPECT_FALSE(qx::Desktop().ChooseOpenFiles(bare));
    EXPECT_EQ(desktop->Calls().back().folder, last);
    EXPECT_EQ(qx::FolderDialogStartFolder(gone), last);
    qx::NoteWorkingFolder(gone + "/c.vms");
    EXPECT_EQ(qx::WorkingFolder(), last) << "a folder that does not exist is not noted";
    // b.txt was only named, not written, so the folder is empty and can be removed.
    std::filesystem::remove(last);
    EXPECT_EQ(qx::WorkingFolder(), "") << "nor kept once gone";
}

}  // namespace
