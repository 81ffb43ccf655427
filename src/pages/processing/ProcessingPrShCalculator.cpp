// The spectrum calculator's operations on the displayed spectra: pairs and
// block lists changed in place, and new documents from the tiles.
#include "pages/processing/ProcessingPrSh.h"

#include "pages/processing/ProcessingContext.h"
#include "processing/CalculatorSpectra.h"
#include "processing/SpectrumSplit.h"
#include "processing/TransmissionCurve.h"
#include "vamas/VamasFile.h"

#include <ctime>

namespace {

// Takes ownership of `file`, which must not be null. The path is set before the move because the
// pointer is empty afterwards.
int OpenResult(IProcessingContext* context, std::unique_ptr<CVamasFile> file, const std::string& name)
{
    file->SetPath(name);
    return context->OpenNewDocument(std::move(file), name) ? 1 : 0;
}

}  // namespace

// An empty text means that no pair was combined, and the document is then not marked as modified.
// Once there are tiles to work on, the view is redrawn either way.
std::string CProcessingPrSh::CombineTwoSpectra(int code)
{
    CVamasFile* file = GetCurrentFile();
    CCalculatorSpectra::Tiles tiles;
    if (!file || !m_context->GetAllTileBlockIndices(tiles) || tiles.empty())
        return {};
    const std::string message = CCalculatorSpectra::CombineTwo(*file, tiles, code);
    if (!message.empty())
        m_context->SetModified();
    m_context->InvalidateView(true);
    return message;
}

bool CProcessingPrSh::ApplyCalculatorOperation(int code, std::string& message)
{
    CVamasFile* file = GetCurrentFile();
    std::vector<int> blocks;
    // Codes from kAdd to kTotalIonNorm, both included, work on the browser selection; codes
    // outside that range work on the active tile. Adding a code to the enumeration therefore also
    // decides which blocks it changes.
    const bool tile = code < CCalculatorSpectra::kAdd || code > CCalculatorSpectra::kTotalIonNorm;
    if (!file || !(tile ? GetActiveTileBlocks(blocks) : GetBrowserSelection(blocks))) {
        message = "An error occurred during computation of results";
        return false;
    }
    // `message` is input as well as output, so it must reach this call as the caller filled it.
    // The document is marked as modified and the view redrawn whatever the result.
    const bool ok = CCalculatorSpectra::ApplyOperation(*file, blocks, code, m_context->GetReferenceBlock(), message);
    m_context->SetModified();
    m_context->InvalidateView(true);
    return ok;
}

int CProcessingPrSh::CumulativeSpectra()
{
    CVamasFile* file = GetCurrentFile();
    CCalculatorSpectra::Tiles tiles;
    std::unique_ptr<CVamasFile> result;
    // The order of the tests matters: a non-null file shows that m_context is set before the
    // context is asked for its tiles.
    if (!file || !m_context->GetAllTileBlockIndices(tiles) || !CCalculatorSpectra::Cumulative(*file, tiles, result))
        return 0;
    return OpenResult(m_context, std::move(result),
                      CSpectrumSplit::ResultName(m_context->GetDocumentTitle(), "_cumulative", true));
}

// `copies` and `factor` are passed on unchecked, so any limits have to come from Simulate or the
// caller.
int CProcessingPrSh::SimulateSpectra(int copies, double factor)
{
    CVamasFile* file = GetCurrentFile();
    CCalculatorSpectra::Tiles tiles;
    std::unique_ptr<CVamasFile> result;
    if (!file || !m_context->GetAllTileBlockIndices(tiles) ||
        !CCalculatorSpectra::Simulate(*file, tiles, copies, factor, result))
        return 0;
    return OpenResult(m_context, std::move(result),
                      CSpectrumSplit::ResultName(m_context->GetDocumentTitle(), "_simulation", true));
}

int CProcessingPrSh::PercentageSpectra()
{
    CVamasFile* file = GetCurrentFile();
    std::vector<int> blocks;
    std::unique_ptr<CVamasFile> result;
    // At least two blocks are needed on the active tile; with a single one nothing is opened and 0
    // is returned.
    if (!file || !GetActiveTileBlocks(blocks) || blocks.size() < 2 ||
        !CCalculatorSpectra::Percentage(*file, blocks, result))
        return 0;
    return OpenResult(m_context, std::move(result),
                      CSpectrumSplit::ResultName(m_context->GetDocumentTitle(), "_Percent", false));
}

// The file and tiles are fetched after PrepareSnapshot, because that step relabels and reorders
// the active document and block indexes read earlier could point to other blocks.
int CProcessingPrSh::Snapshot()
{
    if (!Ready() || !m_context->PrepareSnapshot())
        return 0;
    CVamasFile* file = GetCurrentFile();
    CCalculatorSpectra::Tiles tiles;
    std::unique_ptr<CVamasFile> result;
    int opened = 0;
    if (file && m_context->GetAllTileBlockIndices(tiles) && CCalculatorSpectra::Snapshot(*file, tiles, result))
        opened = OpenResult(m_context, std::move(result),
                            CSpectrumSplit::ResultName(m_context->GetDocumentTitle(), "_Snapshot", true) +
                                CTransmissionCurve::TimeStamp(std::time(nullptr)));
    // Reached even when no document was opened, because the block order has already been changed
    // by PrepareSnapshot.
    m_context->BlockOrderChanged();
    return opened;
}
