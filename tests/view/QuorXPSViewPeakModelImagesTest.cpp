// The view's launcher of the peak-model images: the Fermi-edge question, the
// images opening as a document after the worker, the source marked modified,
// and the false-colour variant's refusal without spectra.
#include "ViewTestSupport.h"

#include "images/ImageFrame.h"
#include "platform/WorkerThread.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

namespace {

// Runs the view's peak-model image launcher over three displayed spectra and checks the files it
// hands over. The document sink takes ownership of each file and keeps it with its title, so the
// tests can inspect the images after the launcher returns. The fixture connects the sink to a
// hosted view and adds quantification regions on request, since the launcher makes images from
// regions. A headless desktop supplies the answers to questions and collects the messages.
class PeakImagesViewDocuments : public images::IImageDocuments {
public:
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title) override
    {
        files.push_back(std::move(file));
        titles.push_back(title);
        return true;
    }
    std::vector<std::unique_ptr<CVamasFile>> files;
    std::vector<std::string> titles;
};

struct PeakImagesViewFixture {
    PeakImagesViewFixture() : h(3)
    {
        h.view.SetImageDocuments(&documents);
        h.host.Resize(qx::CSize(800, 600));
        h.view.DisplayBlocksInActiveTile({0, 1, 2});
    }
    // Only block 0 gets the region, yet the images cover all three displayed blocks. The type
    // decides whether the launcher asks its question: 43 does, 1 does not.
    void AddRegion(int type)
    {
        CQuantRegion region(type);
        region.SetParameter(CQuantRegion::PARAM_START, 1020.0);
        region.SetParameter(CQuantRegion::PARAM_END, 1150.0);
        region.SetName("Peak");
        h.document.file->GetBlock(0)->AddRegion(region);
    }
    qx::CHeadlessDesktopScope desktop;
    view_test::HostedView h;
    PeakImagesViewDocuments documents;
};

TEST(QuorXPSViewPeakModelImages, RegionImagesOpenAfterTheRun)
{
    PeakImagesViewFixture f;
    EXPECT_EQ(f.h.view.StartPeakModelImageThread(1), 0) << "no regions, no images";
    EXPECT_TRUE(f.documents.files.empty());
    f.AddRegion(1);
    // The result follows the spectra, not the images: it is 3 here for one image, and 3 again when
    // a Fermi-edge region gives three.
    EXPECT_EQ(f.h.view.StartPeakModelImageThread(1), 3);
    EXPECT_FALSE(qx::IsWorkerBusy());
    ASSERT_EQ(f.documents.files.size(), 1u);
    const CVamasFile& images = *f.documents.files[0];
    ASSERT_EQ(images.GetNumberOfBlocks(), 1);
    EXPECT_EQ(images.GetBlock(0)->GetBlockIdentifier(), "Peak");
    int w = 0, h = 0;
    ASSERT_TRUE(images.GetBlock(0)->GetImageDimensions(w, h));
    // One pixel per displayed spectrum: three blocks give an image 1 wide and 3 high.
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 3);
    EXPECT_TRUE(f.h.document.modified) << "the pixel spectra were requantified";
    EXPECT_TRUE(f.desktop->Messages().empty());
}

TEST(QuorXPSViewPeakModelImages, AFermiEdgeRegionAsksForTheEdgeImages)
{
    PeakImagesViewFixture f;
    f.AddRegion(43);
    f.desktop->QueueAnswer(qx::MsgAnswer::No);
    EXPECT_EQ(f.h.view.StartPeakModelImageThread(1), 3);
    // Checked before the second run, which may add its own question to the list. That run has no
    // queued answer and is expected to go on as if Yes were chosen.
    ASSERT_EQ(f.desktop->Messages(), std::vector<std::string>{"Create Image from Fermi Edge?"});
    ASSERT_EQ(f.documents.files.size(), 1u);
    EXPECT_EQ(f.documents.files[0]->GetNumberOfBlocks(), 1);
    EXPECT_EQ(f.h.view.StartPeakModelImageThread(1), 3) << "Yes: three images per region";
    ASSERT_EQ(f.documents.files.size(), 2u);
    ASSERT_EQ(f.documents.files[1]->GetNumberOfBlocks(), 3);
    EXPECT_EQ(f.documents.files[1]->GetBlock(0)->GetBlockIdentifier(), "Peak:Fermi Edge");
    EXPECT_EQ(f.documents.files[1]->GetBlock(2)->GetBlockIdentifier(), "Peak:Amplitude");
}

TEST(QuorXPSViewPeakModelImages, FalseColourModeNeedsSpectra)
{
    PeakImagesViewFixture f;
    // With a region present, the refusal below can only come from the null spectra argument.
    f.AddRegion(1);
    EXPECT_EQ(f.h.view.StartPeakModelImageThread(2, nullptr), 0);
    EXPECT_EQ(f.desktop->Messages(), std::vector<std::string>{"No False Colour specta selected."});
    EXPECT_TRUE(f.documents.files.empty());
}

}  // namespace
