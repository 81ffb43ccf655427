/*
 * Ties three pages to one context and builds concentration profiles on request of the second page.
 * The finished profiles leave as a new document, while Refresh passes a change of the active view
 * on to each page.
 */
#include "pages/sims/DynamicSIMSPrSh.h"

#include "pages/sims/SimsContext.h"
#include "sims/DepthProfileBuilder.h"
#include "sims/SnmsCalibration.h"
#include "vamas/VamasFile.h"

#include <algorithm>

CDynamicSIMSPrSh::CDynamicSIMSPrSh(ISimsContext* context, int start_page)
    : CPropertySheet("Dynamic SIMS", start_page),
      m_calibration(context),
      m_snms(context),
      m_prepare(context),
      m_context(context)
{
    AddPage(m_calibration);
    AddPage(m_snms);
    AddPage(m_prepare);
    // The page calls back through this function and gets no result, so a failure ends silently.
    m_snms.make_concentration_profiles = [this](bool mass, bool nm) { MakeConcentrationProfiles(mass, nm); };
}

CDynamicSIMSPrSh::~CDynamicSIMSPrSh() = default;

void CDynamicSIMSPrSh::Refresh()
{
    m_calibration.RefreshFromActiveTile();
    m_snms.Refresh();
    m_prepare.RefreshSourceList();
}

bool CDynamicSIMSPrSh::IsCalibrationPageActive() const
{
    const int index = GetActiveIndex();
    return index >= 0 && index < GetPageCount() && GetPage(index) == &m_calibration;
}

bool CDynamicSIMSPrSh::MakeConcentrationProfiles(bool mass_percent, bool nanometres)
{
    std::vector<int> blocks, row;
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(blocks) || blocks.empty())
        return false;
    // The measurement is the browser row of the tile's first block; a block
    // in no row has no partner species to be a share of.
    if (!m_context->GetRowBlocks(blocks[0], row))
        return false;
    // Gaps are negative indices; a row of gaps alone gives no profiles.
    row.erase(std::remove_if(row.begin(), row.end(), [](int b) { return b < 0; }), row.end());
    if (row.empty())
        return false;
    std::unique_ptr<CVamasFile> result = CDepthProfileBuilder::Concentrations(*file, row, mass_percent, nanometres);
    if (!result)
        return false;
    // Regions and block numbers are brought up to date before the file is handed over, as
    // ownership goes with it.
    result->BuildSpectralRegionList();
    result->RenumberBlocks();
    const std::string name = CDepthProfileBuilder::ResultTitle(
        m_context->GetDocumentTitle(), mass_percent ? CSnmsCalibration::kMassSuffix : CSnmsCalibration::kAtomicSuffix);
    return m_context->OpenNewDocument(std::move(result), name);
}

void CDynamicSIMSPrSh::OnClose()
{
    if (m_context != nullptr)
        m_context->InvalidateView();
    CPropertySheet::OnClose();
    // Stays last: the receiver may let go of the sheet, so no member is used after the call.
    if (on_closed)
        on_closed();
}
