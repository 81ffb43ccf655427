// Images of fitted peak models on a worker: the rows of the active tile's
// pixel spectra are fitted one by one behind the stop dialog; the images
// open as a new document on the interface thread once every row is done.
#include "view/QuorXPSView.h"

#include "images/ImageZoneMap.h"
#include "images/PeakModelImages.h"
#include "platform/DesktopServices.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/ViewDocument.h"

namespace {

// Background types whose first region offers the Fermi-edge images.
bool PeakImagesIsEdgeType(int type)
{
    return type == CQuantRegion::BG_STEP_UP || type == CQuantRegion::BG_STEP_DOWN || type == CQuantRegion::BG_FERMI ||
           type == CQuantRegion::BG_EDGE_DOWN || type == CQuantRegion::BG_EDGE_UP;
}

}  // namespace

int CQuorXPSView::StartPeakModelImageThread(int mode, CVamasFile* false_colour_spectra)
{
    CVamasBlock* reference = nullptr;
    images::CImageSource source;
    std::vector<int> lines;
    if (!GetActiveBlock(reference) || !reference || !GetImageSource(source) || !source.documents ||
        !GetActiveTileBlockIndices(lines) || lines.empty() || IsWorkerRunning())
        return 0;
    CVamasFile& file = *source.file;
    if (reference->GetNumberOfComponents() == 0)
        for (int index : lines)
            if (CVamasBlock* block = file.GetBlock(index); block && block->GetNumberOfComponents() > 0) {
                reference = block;
                break;
            }
    if (mode == images::kPeakModelRegions && reference->GetNumberOfRegions() > 0 &&
        PeakImagesIsEdgeType(reference->GetRegion(0)->GetBackgroundType()) &&
        qx::Desktop().Ask("Create Image from Fermi Edge?"))
        mode = images::kPeakModelFermiEdge;

    images::CPeakModelImages run;
    if (mode == images::kPeakModelFalseColour) {
        if (false_colour_spectra == nullptr) {
            qx::Desktop().Message("No False Colour specta selected.");
            return 0;
        }
        const CImageZoneMap& map = CImageZoneMap::Instance();
        std::string message;
        if (!run.BeginFalseColour(*reference, file, lines, *false_colour_spectra,
                                  {map.m_width, map.m_height, &map.m_labels}, message)) {
            if (!message.empty())
                qx::Desktop().Message(message);
            return 0;
        }
    } else if (!run.Begin(*reference, file, lines, mode)) {
        return 0;
    }

    // A row that cannot be processed, or a stop within a row, ends the run
    // without images; Stop is asked after every pixel.
    bool failed = false;
    const int rows = run.Rows();
    const int done = RunWorker(rows, [&run, &failed](int row, const std::function<bool()>& stopped) {
        if (!failed && !run.ProcessRow(row, stopped))
            failed = true;
    });
    if (done <= 0)
        return 0;
    // The pixel spectra were refitted, stopped or not.
    m_view_document->SetModified(true);
    m_view_document->UpdateAllViews();
    if (done < rows || failed)
        return done;
    if (std::unique_ptr<CVamasFile> images = run.BuildFile())
        source.documents->OpenNewDocument(std::move(images), std::string());
    return done;
}
