/*
 * Shows the element library as a list and turns a click on a line into actions on the active tile.
 * The list holds no text of its own: FillList rebuilds the library indexes and sets the row count,
 * and cells are then read from the library by row. Clicks come back through the callbacks set in
 * the constructor, while ScrollToEnergy works the other way and brings the line nearest a plot
 * position into view. Tile, block and file are reached through the pages target, which is asked
 * for anew in each handler and may be null.
 */
#include "pages/elements/ElEditor.h"

#include "app/AppLibraries.h"
#include "browser/dialogs/EditSpeciesTransDlg.h"
#include "geometry/BlockTransform.h"
#include "elements/ElementLib.h"
#include "pages/elements/ElementPageCommands.h"
#include "pages/elements/ElementPagesTarget.h"
#include "pages/elements/MSThresholdDlg.h"
#include "pages/elements/SourceAnalyserAngleDlg.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

// Per cent of the highest maximum among the candidate blocks; static, so the last accepted value
// is offered the next time and shared by all instances.
double CElEditor::s_linked_threshold = 0.0;
int CElEditor::s_use_library_fwhm = 0;

CElEditor::CElEditor() : CPropertyPage(kIdd, "Element Table", qx::CSize(234, 289))
{
    // With owner data the control keeps only a row count and asks for cell text when it draws, so
    // rows must match the library index.
    AddList(kList, qx::CRect(7, 7, 227, 170),
            qx::kStyleSingleSel | qx::kStyleShowSelAlways | qx::kStyleOwnerDrawFixed | qx::kStyleOwnerData);
    // The list takes the room the sheet's widest page gives.
    SetGrowingControl(kList);
    AddButton(kFindPeaks, "Find Peaks", 0, qx::CRect(7, 176, 77, 190));
    AddButton(kCreateRegions, "Create Regions", 0, qx::CRect(82, 176, 152, 190));
    AddButton(kClearAllElements, "Clear All Elements", 0, qx::CRect(157, 176, 227, 190));
    AddButton(kCreateRegionsBasicReport, "Create Regions Basic Report", 0, qx::CRect(7, 194, 117, 208));
    AddButton(kEditSpeciesTrans, "Edit Block Species/Trans", 0, qx::CRect(122, 194, 227, 208));
    AddCheckBox(kZoomWhenSelected, "Zoom When Line Selected", qx::CRect(7, 213, 117, 225));
    AddCheckBox(kCreateWhenSelected, "Create When Line Selected", qx::CRect(122, 213, 227, 225));
    AddCheckBox(kUseLibraryFwhm, "Use Library FWHM", qx::CRect(7, 230, 117, 242));
    AddEdit(kPosition, qx::CRect(122, 229, 227, 243), qx::kStyleReadOnly | qx::kStyleCentre);
    AddButton(kEditSourceAnalyserAngle, "Edit Source Analyser Angle", 0, qx::CRect(7, 248, 117, 262));
    AddButton(kDisplayLinked, "Display Linked VBs", 0, qx::CRect(122, 248, 227, 262));
    AddButton(kOverlayLinked, "Overlay Linked VBs ", 0, qx::CRect(7, 267, 117, 281));
    AddButton(kNextTileFormat, "#T +", 0, qx::CRect(122, 267, 172, 281));
    AddButton(kPreviousTileFormat, "#T -", 0, qx::CRect(177, 267, 227, 281));

    OnClicked(kFindPeaks, [this] { OnFindPeaks(); });
    OnClicked(kCreateRegions, [this] { OnCreateRegions(false); });
    OnClicked(kCreateRegionsBasicReport, [this] { OnCreateRegions(true); });
    OnClicked(kClearAllElements, [this] { OnClearAllElements(); });
    OnClicked(kEditSpeciesTrans, [this] { OnEditSpeciesTrans(); });
    OnClicked(kEditSourceAnalyserAngle, [this] { OnEditSourceAnalyserAngle(); });
    OnClicked(kDisplayLinked, [this] { ShowLinkedBlocks(true); });
    OnClicked(kOverlayLinked, [this] { ShowLinkedBlocks(false); });
    // The members are refreshed on each click because OnLibraryLineClicked tests the zoom and
    // create switches without an exchange of its own.
    for (const int id : {int{kZoomWhenSelected}, int{kCreateWhenSelected}, int{kUseLibraryFwhm}})
        OnClicked(id, [this] { UpdateData(true); });
    OnClicked(kNextTileFormat, [] {
        if (IElementPagesTarget* target = GetElementPagesTarget())
            target->StepTileFormatIndex(true);
    });
    OnClicked(kPreviousTileFormat, [] {
        if (IElementPagesTarget* target = GetElementPagesTarget())
            target->StepTileFormatIndex(false);
    });

    m_list.get_text = [](int row, int column) { return CellText(row, column); };
    m_list.show_energy = [this](double energy) { OnLibraryLineClicked(energy); };
    m_list.current_titles = [this] { return ColumnTitles(ActiveTechnique()); };
}

void CElEditor::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kZoomWhenSelected, m_zoom_on_select);
    qx::DDX_Check(dx, kCreateWhenSelected, m_create_on_select);
    qx::DDX_Check(dx, kUseLibraryFwhm, s_use_library_fwhm);
    qx::DDX_Text(dx, kPosition, m_position_text);
}

bool CElEditor::OnInitDialog()
{
    const bool focus = CPropertyPage::OnInitDialog();
    // The list has to be attached before FillList, which sets up columns and rows on it.
    m_list.Attach(List(kList));
    FillList();
    return focus;
}

// Both sets have nine titles in matching positions, the count passed to SetUpColumns. Only the
// headings differ by technique; CellText reads the same column numbers for either.
std::vector<std::string> CElEditor::ColumnTitles(int technique)
{
    if (technique == kTechniqueSIMS)
        return {"Name", "Mass", "Time Bin", "Rel.Abund.", "Line Shape", "Ex. Source", "Element", "Transition", "Misc"};
    return {"Name", "Energy", "FWHM", "R.S.F.", "Line Shape", "Ex. Source", "Element", "Transition", "Misc"};
}

std::string CElEditor::CellText(int row, int column)
{
    return CElListCtrl::LibraryCellText(GetAppElementLibrary(), row, column);
}

int CElEditor::ActiveTechnique() const
{
    IElementPagesTarget* target = GetElementPagesTarget();
    const CVamasBlock* block = target ? target->GetActiveBlock() : nullptr;
    // Without a target or an active block the page behaves as for XPS.
    return block ? block->GetTechnique() : kTechniqueXPS;
}

// Rows are positions in the library index, so the index is rebuilt before its count is read.
// Without an element library the list is set up with no rows and the XPS titles.
void CElEditor::FillList()
{
    int rows = 0;
    int technique = kTechniqueXPS;
    if (CElementLib* library = GetAppElementLibrary()) {
        library->BuildIndex(std::string(), nullptr);
        GetAppCrossSectionLibrary()->BuildIndex(std::string(), nullptr);
        GetAppQuantLibrary()->BuildIndex(std::string(), nullptr);
        rows = library->GetIndexCount();
        technique = ActiveTechnique();
    }
    m_list.SetUpColumns(rows, ColumnTitles(technique), 9);
}

bool CElEditor::MatchesLibrarySource(const std::string& text) const
{
    const CElementLib* library = GetAppElementLibrary();
    // With no window or library there is nothing to compare against, and the line counts as
    // matching.
    if (!HasWindow() || !library)
        return true;
    return library->MatchesIndexSource(text);
}

void CElEditor::RebuildIndexes()
{
    // Before the window exists there is no list to fill; OnInitDialog does it then.
    if (HasWindow())
        FillList();
}

// Finds the line with x as passed in, then converts x and y to data coordinates for the position
// text only. The lookup therefore has to come before the transform below.
void CElEditor::ScrollToEnergy(double x, double y)
{
    const CElementLib* library = GetAppElementLibrary();
    if (!HasWindow() || !library)
        return;
    const int position = library->FindIndexByEnergy(x);
    if (position >= 0 && position < library->GetIndexCount()) {
        m_selected_line = position;
        if (qx::CListCtrl* list = m_list.GetList()) {
            const qx::CRect item = list->GetItemRect(position);
            // Scrolls by the distance from the row's top to the middle of the list. With the row
            // at 300 and a client height of 200, the list moves by 200 and the row ends up at 100.
            list->Scroll(0, item.top - list->GetClientSize().cy / 2);
        }
    }
    IElementPagesTarget* target = GetElementPagesTarget();
    if (!target)
        return;
    double energy = 0.0;
    bool iss = false;
    if (const CVamasBlock* block = target->GetActiveBlock()) {
        // Time-bin spectra skip the transform, so their position is shown just as it was passed
        // in.
        if (!block->IsToFTimeBinSpectrum()) {
            CBlockTransform transform;
            if (CElementLib::GetActiveTransform(transform)) {
                x = transform.ToDataX(x);
                y = transform.ToDataY(y);
            }
        }
        if (block->IsISS()) {
            iss = true;
            // Uses x after the transform, taking it as a mass. A result that is not above zero
            // falls back to the two-number text.
            energy = block->ISSEnergyForMass(x);
        }
    }
    m_position_text = iss && energy > 0.0 ? qx::Format("%g : %g : %g", energy, x, y) : qx::Format("%.4f : %g", x, y);
    UpdateData(false);
}

// Depending on the two switches, zooms the tile around the line and creates a region or a
// component, whichever of those pages is active. A line at 284 gives the window 259 to 309.
void CElEditor::OnLibraryLineClicked(double energy)
{
    IElementPagesTarget* target = GetElementPagesTarget();
    if (!HasWindow() || !GetAppElementLibrary() || !target)
        return;
    double low = energy - 25.0;
    double high = energy + 25.0;
    if (const CVamasBlock* block = target->GetActiveBlock(); block && block->IsToFTimeBinSpectrum()) {
        // For time-bin spectra the line's value is a mass, so the window is 10 mass units either
        // side, converted to time bins.
        low = block->MassToTimeBin(energy - 10.0);
        high = block->MassToTimeBin(energy + 10.0);
    }
    if (m_zoom_on_select)
        target->ZoomActiveTile(low, high);
    if (m_create_on_select && target->IsRegionsPageActive())
        target->CreateRegionFromLibraryLine(energy);
    if (m_create_on_select && target->IsComponentsPageActive()) {
        // Brings the FWHM check box up to date before its value is passed on.
        UpdateData(true);
        target->CreateComponentFromLibraryLine(energy, s_use_library_fwhm != 0);
    }
}

int CElEditor::GetSelectedIndex(bool keep)
{
    if (!HasWindow() || !m_list.IsAttached())
        return -1;
    const int row = m_list.GetMarkedRow(keep);
    // Callers take a negative result as no line selected, so a marked row beyond the current row
    // count is turned into -1 as well.
    return row >= 0 && row < m_list.GetRowCount() ? row : -1;
}

void CElEditor::OnFindPeaks()
{
    elpages::FindPeaksAndElements();
}

void CElEditor::OnCreateRegions(bool basic_report)
{
    elpages::CreateRegionsFromMarkers(2, basic_report);
}

void CElEditor::OnClearAllElements()
{
    if (elpages::ClearActiveTileMarkers(false))
        GetElementPagesTarget()->RefreshPeakLabelsPage();
}

void CElEditor::OnEditSpeciesTrans()
{
    IElementPagesTarget* target = GetElementPagesTarget();
    CVamasBlock* block = target ? target->GetActiveBlock() : nullptr;
    CVamasFile* file = target ? target->GetActiveFile() : nullptr;
    if (!block || !file)
        return;
    // The dialog starts from the selected library line if there is one, otherwise from the block's
    // own labels. Nothing is written to the block unless OK is pressed.
    CEditSpeciesTransDlg dialog;
    const int line = GetSelectedIndex(false);
    if (line >= 0) {
        dialog.m_species = qx::Trim(CellText(line, kElFieldElement));
        dialog.m_transition = qx::Trim(CellText(line, kElFieldTransition));
    } else {
        block->GetSpeciesLabel(dialog.m_species);
        block->GetTransitionLabel(dialog.m_transition);
    }
    if (dialog.DoModal() != qx::IDOK)
        return;
    block->SetSpeciesLabel(dialog.m_species);
    block->SetTransitionLabel(dialog.m_transition);
    // Rebuilt once both labels are in place, so the region list is made with the new names.
    file->BuildSpectralRegionList();
    target->DocumentModified(true);
}

void CElEditor::OnEditSourceAnalyserAngle()
{
    IElementPagesTarget* target = GetElementPagesTarget();
    CVamasFile* file = target ? target->GetActiveFile() : nullptr;
    if (!file || !CSourceAnalyserAngleDlg::EditFileAngle(*file))
        return;
    target->DocumentModified(false);
    target->RescaleActiveTile();
}

// Collects blocks whose species label is a wanted mass and whose maximum reaches the threshold,
// then displays or overlays them. With a library line selected, the masses come from all lines
// sharing its transition and every block in the file is a candidate. Otherwise both come from the
// blocks selected in the browser.
void CElEditor::ShowLinkedBlocks(bool display)
{
    CElementLib* library = GetAppElementLibrary();
    IElementPagesTarget* target = GetElementPagesTarget();
    if (!library || !target)
        return;
    const int line = GetSelectedIndex(false);
    std::string transition;
    if (line >= 0)
        library->GetIndexedFieldText(line, kElFieldTransition, transition);
    CMSThresholdDlg dialog;
    // Clamped to the int range first, since converting a double that does not fit is undefined
    // behaviour.
    dialog.m_threshold = static_cast<int>(std::clamp(s_linked_threshold, 0.0, 2147483647.0));
    dialog.m_caption = line < 0 ? std::string("From Selected VAMAS Blocks") : transition;
    if (dialog.DoModal() != qx::IDOK)
        return;
    s_linked_threshold = dialog.m_threshold;
    CVamasFile* file = target->GetActiveFile();
    if (!file || file->GetNumberOfBlocks() < 1)
        return;
    qx::WaitCursor wait;
    std::vector<int> candidates;
    std::vector<int> masses;
    // Reads the leading whole number of a species label, so "28" gives 28. A missing block or a
    // label without a number gives 0.
    const auto mass_of = [](const CVamasBlock* block) {
        std::string species;
        int mass = 0;
        if (block)
            block->GetSpeciesLabel(species);
        return block && qx::Scan(qx::Trim(species).c_str(), "%d", &mass) == 1 ? mass : 0;
    };
    if (line < 0) {
        candidates = target->GetBrowserSelectedBlocks();
        for (const int index : candidates)
            masses.push_back(mass_of(file->GetBlock(index)));
    } else {
        for (int i = 0; i < file->GetNumberOfBlocks(); ++i)
            candidates.push_back(i);
        // Transitions are compared without regard to case or surrounding blanks.
        const std::string wanted = qx::ToLower(qx::Trim(transition));
        for (int position = 0; position < library->GetIndexCount(); ++position) {
            std::string text;
            if (library->GetIndexedFieldText(position, kElFieldTransition, text) && qx::ToLower(qx::Trim(text)) == wanted)
                masses.push_back(static_cast<int>(std::floor(
                    std::clamp(library->m_index[static_cast<std::size_t>(position)].m_energy + 0.5, -2e9, 2e9))));
        }
    }
    // Also guarantees that max_element below has an element to point at.
    if (candidates.empty() || masses.empty())
        return;
    // Runs parallel to candidates, so a missing block still gets an entry of 0 to keep the indexes
    // aligned.
    std::vector<double> maxima;
    for (const int index : candidates) {
        const CVamasBlock* block = file->GetBlock(index);
        maxima.push_back(block ? block->GetMaximumOrdinate() : 0.0);
    }
    // With a highest maximum of 5000 and a threshold of 10, blocks below 500 are left out.
    const double cut = *std::max_element(maxima.begin(), maxima.end()) * s_linked_threshold / 100.0;
    std::vector<int> chosen;
    // The outer loop runs over the masses, so chosen follows their order rather than that of the
    // file. The label must equal the number exactly, and a block already chosen is not added again
    // when a mass occurs twice.
    for (const int mass : masses) {
        const std::string label = qx::Format("%d", mass);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const CVamasBlock* block = file->GetBlock(candidates[i]);
            std::string species;
            if (block)
                block->GetSpeciesLabel(species);
            if (block && qx::Trim(species) == label && maxima[i] >= cut &&
                std::find(chosen.begin(), chosen.end(), candidates[i]) == chosen.end())
                chosen.push_back(candidates[i]);
        }
    }
    if (chosen.empty())
        return;
    // Display puts the blocks in file order, while an overlay keeps the order of the masses.
    if (display)
        std::sort(chosen.begin(), chosen.end());
    target->DisplayLinkedBlocks(chosen, display);
}
