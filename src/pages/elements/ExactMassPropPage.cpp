/*
 * Builds the exact mass page and runs its commands against two shared things: the application's
 * exact-mass library and the view's active block, both looked up again by each command. A typed
 * formula is given a mass, becomes a library entry and is marked on the block. List rows are
 * positions in the library's index, so RefreshList has to follow a change to the entries before
 * rows are used again. Time bins reach the lines from a click in the spectrum or from the block's
 * regions, and the calibration commands then work from those lines.
 */
#include "pages/elements/ExactMassPropPage.h"

#include "app/AppLibraries.h"
#include "elements/ElementLib.h"
#include "pages/elements/AtomicNumberCalc.h"
#include "pages/elements/ELibMiscString.h"
#include "pages/elements/ElementPageCommands.h"
#include "pages/elements/ElementPagesTarget.h"
#include "pages/elements/ExMassTransferToLibDlg.h"
#include "pages/elements/MSThresholdDlg.h"
#include "platform/DataExchange.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "sims/BlockToFCalibration.h"
#include "sims/BlockToFModel.h"
#include "sims/BlockToFPeaks.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

std::string CExactMassPropPage::s_move_symbol = "C";
double CExactMassPropPage::s_create_threshold = 1000.0;
// An odd width, the form OnCreatePeaks stores after the dialog is accepted.
int CExactMassPropPage::s_create_width = 7;
int CExactMassPropPage::s_create_depth = 6;

namespace {
constexpr const char* kLibraryFilter = "Lib. Files (*.lib)|*.lib|All Files (*.*)|*.*||";

// Does nothing when no target is set, so commands can end with it without a check of their own.
void RepaintActiveView()
{
    if (IElementPagesTarget* target = GetElementPagesTarget())
        target->RepaintView();
}
}  // namespace

CExactMassPropPage::CExactMassPropPage() : CPropertyPage(kIdd, "Exact Mass", qx::CSize(234, 289))
{
    AddList(kList, qx::CRect(7, 7, 227, 128),
            qx::kStyleSingleSel | qx::kStyleShowSelAlways | qx::kStyleOwnerDrawFixed | qx::kStyleOwnerData);
    // The list takes the room the sheet's widest page gives.
    SetGrowingControl(kList);
    AddEdit(kFormula, qx::CRect(7, 134, 152, 170), qx::kStyleMultiline | qx::kStyleWantReturn);
    LimitText(kFormula, 256);
    AddButton(kAddFormula, "Add Formula", 0, qx::CRect(159, 134, 227, 148));
    struct Button {
        int id;
        const char* text;
    };
    const Button buttons[] = {
        {kDeleteEntry, "Delete Entry"}, {kDeleteAll, "Delete All"},     {kClearMarkers, "Clear Markers"},
        {kSave, "Save ..."},            {kLoad, "Load ..."},            {kMoveToLib, "Move to Lib ..."},
        {kExactMassTable, "Ex M T"},    {kCalibrate, "Calib C,t0"},     {kThreePointCalib, "3P Calib"},
        {kFindPeaks, "Find Peaks"},     {kLoadRegions, "Load Regions"}, {kCreatePeaks, "Create Peaks"},
        {kAdjustPeaks, "Adjust Peaks"},
    };
    int i = 0;
    // Thirteen buttons fill rows of three, 76 units apart across and 18 down: index 4 lands at
    // left 83, top 194. The last one, index 12, stands alone at top 248, which leaves room beside
    // it for the Zoom and Create boxes.
    for (const Button& b : buttons) {
        const int left = 7 + 76 * (i % 3);
        const int top = 176 + 18 * (i / 3);
        AddButton(b.id, b.text, 0, qx::CRect(left, top, left + 68, top + 14));
        ++i;
    }
    AddCheckBox(kZoom, "Zoom", qx::CRect(83, 249, 151, 261));
    AddCheckBox(kCreate, "Create", qx::CRect(159, 249, 227, 261));
    AddCheckBox(kDefineTime, "Define Time", qx::CRect(7, 267, 75, 279));

    OnClicked(kAddFormula, [this] { OnAddFormula(); });
    OnChanged(kFormula, [this] { OnFormulaChange(); });
    OnClicked(kDeleteEntry, [this] { OnDeleteEntry(); });
    OnClicked(kDeleteAll, [this] { OnDeleteAll(); });
    OnClicked(kClearMarkers, [this] { OnClearMarkers(); });
    OnClicked(kSave, [this] { OnSave(); });
    OnClicked(kLoad, [this] { OnLoad(); });
    OnClicked(kMoveToLib, [this] { OnMoveToLib(); });
    OnClicked(kExactMassTable, [this] { OnCreateMassTableFromFormulae(); });
    OnClicked(kCalibrate, [this] { OnCalibrate(false); });
    OnClicked(kThreePointCalib, [this] { OnCalibrate(true); });
    OnClicked(kFindPeaks, [this] { OnFindPeaks(); });
    OnClicked(kLoadRegions, [this] { OnLoadRegions(); });
    OnClicked(kCreatePeaks, [this] { OnCreatePeaks(); });
    OnClicked(kAdjustPeaks, [this] { OnAdjustPeaks(); });
    // SelectNearestMass tests m_define_time without reading the controls, so this box is read as
    // soon as it is clicked. Zoom and Create are read in ShowMassRange instead.
    OnClicked(kDefineTime, [this] { UpdateData(true); });

    // The list is created with the owner-data style: it holds no text and asks for each cell by
    // row and column when it needs it.
    m_list.get_text = [](int row, int column) { return CellText(row, column); };
    m_list.show_range = [this](double low, double high) { ShowMassRange(low, high); };
    // The list calls this after show_range. ShowMassRange has by then read the check boxes into
    // the members, so writing the members back here keeps what the user ticked.
    m_list.show_formula = [this](const std::string& formula) {
        m_formula = formula;
        UpdateData(false);
    };
}

bool CExactMassPropPage::OnInitDialog()
{
    const bool focus = CPropertyPage::OnInitDialog();
    // Attach comes first because RefreshList returns at once while the list is not attached.
    m_list.Attach(List(kList));
    RefreshList();
    return focus;
}

void CExactMassPropPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kFormula, m_formula);
    qx::DDX_Check(dx, kZoom, m_zoom);
    qx::DDX_Check(dx, kCreate, m_create);
    qx::DDX_Check(dx, kDefineTime, m_define_time);
}

std::vector<std::string> CExactMassPropPage::ColumnTitles()
{
    return {"Name", "Mass", "Time Bin", "Rel.Abund.", "Line Shape", "Ex. Source", "Element", "Transition", "Misc"};
}

// Passes no library when there is no active block, the same condition under which RefreshList
// shows no rows.
std::string CExactMassPropPage::CellText(int row, int column)
{
    return CElListCtrl::LibraryCellText(GetActiveBlock() ? CExactMassListCtrl::ExactMassLibrary() : nullptr, row,
                                        column);
}

CVamasBlock* CExactMassPropPage::GetActiveBlock()
{
    IElementPagesTarget* target = GetElementPagesTarget();
    return target ? target->GetActiveBlock() : nullptr;
}

// Rebuilds the library's index and gives the list its new row count. Without a library or an
// active block the count is 0, so the table is emptied on screen while the entries stay in the
// library. Before the window exists it does nothing.
void CExactMassPropPage::RefreshList()
{
    if (!HasWindow() || !m_list.IsAttached())
        return;
    CElementLib* library = CExactMassListCtrl::ExactMassLibrary();
    int rows = 0;
    if (library && GetActiveBlock()) {
        library->BuildIndex(std::string(), nullptr);
        rows = library->GetIndexCount();
    }
    m_list.SetUpColumns(rows, ColumnTitles(), 9);
}

// A mark can outlive the row it was set on when the table shrinks, so a row outside the current
// count is reported as -1, the same as no mark.
int CExactMassPropPage::GetMarkedRow()
{
    const int row = m_list.GetMarkedRow(true);
    return row >= 0 && row < m_list.GetRowCount() ? row : -1;
}

// Refuses a formula when there is no library or block, when its mass is not above zero (the
// negated test also catches NaN), or when the name is already used. Nothing has been changed when
// it returns false.
bool CExactMassPropPage::AddFormula(const std::string& formula, const std::string& misc)
{
    CElementLib* exact_library = GetAppExactMassLibrary();
    CVamasBlock* block = GetActiveBlock();
    if (!exact_library)
        return false;
    const double mass = GetAppFormulaMass(formula, &qx::DesktopReporter());
    if (!(mass > 0.0) || !block)
        return false;
    CElementLib& library = *exact_library;
    if (!library.IsNameUnused(formula))
        return false;
    // The formula serves as both name and element field; the list reads the element field back to
    // find the marker. The last argument is the time bin, where OnLoadRegions passes a region's
    // time, and -1.0 stands for none yet.
    library.AddEntry(formula, formula, mass, "Any", misc, -1.0);
    RefreshList();
    if (!SelectLibraryLine(*block, formula))
        DeselectLibraryLine(*block, formula);
    RepaintActiveView();
    return true;
}

void CExactMassPropPage::OnAddFormula()
{
    if (!HasWindow())
        return;
    UpdateData(true);
    std::string misc = " ";
    EstimateMeanZ(m_formula, misc);
    AddFormula(m_formula, misc);
}

// Runs on each edit of the formula box, which accepts Return as text. A line break means "add this
// formula": the breaks are stripped, the formula is added and the cleaned text is written back.
void CExactMassPropPage::OnFormulaChange()
{
    UpdateData(true);
    const bool enter = m_formula.find('\n') != std::string::npos;
    std::string cleaned;
    for (const char c : m_formula)
        if (c != '\n' && c != '\r')
            cleaned.push_back(c);
    // Ordinary typing ends here, which leaves the box alone. It also ends the matter if writing
    // the cleaned text back raises another change, since no break is left to find.
    if (cleaned == m_formula)
        return;
    m_formula = cleaned;
    if (enter) {
        std::string misc = " ";
        EstimateMeanZ(m_formula, misc);
        AddFormula(m_formula, misc);
    }
    UpdateData(false);
}

// Splits the text at the first comma into a length in nm and an expression, and works out lengths
// scaled by the mean atomic number. An expression that cannot be evaluated returns early with both
// strings untouched. Otherwise the prefix is removed and the text is shown read-only, even when no
// mean could be formed.
void CExactMassPropPage::EstimateMeanZ(std::string& formula, std::string& misc)
{
    const std::size_t comma = formula.find(',');
    if (comma == std::string::npos)
        return;
    double length = 1.0;
    // A length that does not parse counts as 1 nm, whatever the failed call left in the variable.
    if (!qx::ParseDouble(qx::Trim(formula.substr(0, comma)), length))
        length = 1.0;
    const std::string proper = formula.substr(comma + 1);

    std::vector<std::string> symbols;
    CElementLib::GetElementSymbols(symbols);
    CAtomicNumberCalc calc(proper);
    if (!calc.Evaluate(symbols))
        return;
    int count = 0;
    const double* values = nullptr;
    // Two values are needed, since the mean is their quotient; the lower bounds here and on d keep
    // the divisions away from zero.
    if (calc.GetResult(count, values) && count == 2 && values[1] > 1e-200) {
        const double mean_z = values[0] / values[1];
        const double d = std::pow(mean_z, 0.38);
        if (d > 1e-200) {
            // For a mean Z of 6, d is about 1.976, eal about 3.81 nm and a about 0.857; a length
            // of 2 nm then gives 1.71 nm as the adjusted length.
            const double eal = 0.65 + 0.007 * std::pow(1486.6, 0.93) / d;
            const double a = std::pow(4.0, 0.38) / d;
            misc = qx::Format("%g nm * (Mean Z)^0.38 = %g : %g / (Mean Z)^0.38 = %g nm : EAL (1486.6 eV) = %g nm : "
                              "CH Adjustment = %g (%g)",
                              length, length * d, length, length / d, eal, a, a * length);
            // A formula already in the table gets its new text here, because AddFormula turns away
            // a used name and would drop the text.
            if (CElementLib* library = CExactMassListCtrl::ExactMassLibrary()) {
                int position = -1;
                if (library->FindIndexByName(qx::Trim(proper), position))
                    library->SetIndexedMisc(position, misc);
            }
        }
    }
    // The caller passes this string on to AddFormula, so the prefix has to be gone by now.
    formula = qx::Trim(proper);
    CELibMiscString dialog;
    dialog.m_title = formula;
    dialog.m_misc = misc;
    dialog.SetReadOnly(CELibMiscString::kMisc, true);
    dialog.DoModal();
}

// Removes the marked line together with its marker. The formula is read before the entry goes,
// since the row no longer leads to it afterwards, and is left in the edit box, where it can be
// added again. With no marked row the list is only refreshed.
void CExactMassPropPage::OnDeleteEntry()
{
    CElementLib* library = CExactMassListCtrl::ExactMassLibrary();
    CVamasBlock* block = GetActiveBlock();
    if (!HasWindow() || !library || !block)
        return;
    const int row = GetMarkedRow();
    if (row >= 0) {
        std::string formula;
        library->GetIndexedFieldText(row, kElFieldElement, formula);
        DeselectLibraryLine(*block, formula);
        m_formula = formula;
        library->DeleteIndexedEntry(row);
    }
    RefreshList();
    m_selected_row = GetMarkedRow();
    RepaintActiveView();
    UpdateData(false);
}

void CExactMassPropPage::OnDeleteAll()
{
    if (!qx::Desktop().Ask("Delete All Entries from the Exact Mass Table?"))
        return;
    CElementLib* library = CExactMassListCtrl::ExactMassLibrary();
    CVamasBlock* block = GetActiveBlock();
    if (!library || !block)
        return;
    // Entries and index are cleared together so that no index position refers to a removed entry.
    // Markers are cleared on the active block only.
    library->m_entries.clear();
    library->m_index.clear();
    block->m_selected_library_lines.clear();
    RefreshList();
    RepaintActiveView();
}

void CExactMassPropPage::OnClearMarkers()
{
    elpages::ClearActiveTileMarkers(true);
}

void CExactMassPropPage::OnSave()
{
    CElementLib* library = CExactMassListCtrl::ExactMassLibrary();
    if (!library)
        return;
    qx::FileDialogSpec spec;
    spec.title = "Save Library File";
    spec.filter = kLibraryFilter;
    spec.default_ext = "lib";
    spec.default_name = "ExactMass.lib";
    try {
        const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
        if (path && !path->empty()) {
            // The format is set on the shared library just before the save and stays set
            // afterwards; a cancelled dialog leaves it as it was.
            library->m_file_format = 2;
            static_cast<void>(library->SaveLibrary(*path));  // a failure is told by the save
        }
    } catch (const std::exception&) {
    }
}

void CExactMassPropPage::OnLoad()
{
    CElementLib* library = CExactMassListCtrl::ExactMassLibrary();
    if (!library)
        return;
    qx::FileDialogSpec spec;
    spec.title = "Load Exact Mass Library File";
    spec.filter = kLibraryFilter;
    spec.default_name = "ExactMass.lib";
    const std::optional<std::string> path = elpages::ChooseOneFile(spec);
    if (!path)
        return;
    // The markers refer to lines of the table being loaded over, so they go first, but only once a
    // file has been chosen: Cancel keeps them.
    if (CVamasBlock* block = GetActiveBlock())
        block->m_selected_library_lines.clear();
    // The lines read before a broken one stay, as the loader leaves them.
    library->LoadLibrary(*path);
    RefreshList();
}

void CExactMassPropPage::OnMoveToLib()
{
    CElementLib* exact_library = GetAppExactMassLibrary();
    if (!exact_library)
        return;
    CExMassTransferToLibDlg dialog;
    dialog.m_element = s_move_symbol;
    if (dialog.DoModal() != qx::IDOK)
        return;
    // Stored before the check, so a rejected symbol is offered again for correction the next time
    // the dialog opens.
    s_move_symbol = dialog.m_element;
    if (CElementLib::GetAtomicNumber(qx::Trim(s_move_symbol)) <= 0) {
        qx::Desktop().Message("Please enter a valid Element Symbol (e.g. C for carbon or Au for gold)");
        return;
    }
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    std::string source;
    block->GetAnalysisSourceLabel(source);
    CElementLib& exact = *exact_library;
    CElementLib& main = *GetAppElementLibrary();
    // New lines take the active block's scale.
    main.BuildIndex(std::string(), nullptr);
    // Adds each indexed line to the main library and leaves it in the exact-mass table too. The
    // positions come from the index that RefreshList last built.
    for (int position = 0; position < exact.GetIndexCount(); ++position) {
        std::string formula;
        exact.GetIndexedFieldText(position, kElFieldElement, formula);
        // The mass is worked out again from the formula instead of being taken from the line. The
        // formula becomes the entry's name and the entered symbol its element, so C2H5 moved with
        // C is listed under C.
        const double mass = GetAppFormulaMass(formula, &qx::DesktopReporter());
        main.AddEntry(formula, qx::Trim(s_move_symbol), mass, source, " ", -1.0);
    }
}

void CExactMassPropPage::OnCreateMassTableFromFormulae()
{
    qx::FileDialogSpec spec;
    spec.title = "Create Mass Table from Formulae File";
    spec.filter = "All Files (*.*)|*.*||";
    const std::optional<std::string> path = elpages::ChooseOneFile(spec);
    if (!path)
        return;
    // The table goes beside the list under the list's name: never over the
    // list itself, and over another file only when the user says so.
    const std::string output = CElementLib::FormulaListOutputPath(*path);
    std::error_code error;
    // The file-system test recognises one file under two spellings or through a link; comparing
    // the names still catches an identical path when that test fails with an error.
    if (std::filesystem::equivalent(*path, output, error) || output == *path) {
        qx::Desktop().Message("The mass table would replace the formulae file " + *path +
                              ".\nPlease give the formulae file another extension.");
        return;
    }
    if (std::filesystem::exists(output, error) && !qx::Desktop().Ask(output + " exists.\n\nReplace it?"))
        return;
    // A library of its own does the conversion, so the application's libraries keep their entries.
    CElementLib converter;
    converter.SetReporter(qx::DesktopReporter());
    converter.ConvertFormulaList(*path, GetAppIsotopeMassTable());
}

void CExactMassPropPage::SelectNearestMass(double mass, double abscissa)
{
    CElementLib* library = CExactMassListCtrl::ExactMassLibrary();
    if (!HasWindow() || !m_list.IsAttached() || !library || !GetActiveBlock())
        return;
    const int marked = GetMarkedRow();
    // Fifteen significant digits keep the clicked position precise in the text field. The box is
    // then cleared, so one tick sets the time of one line and later clicks only look for the
    // nearest mass.
    if (marked >= 0 && m_define_time) {
        library->SetIndexedFieldText(marked, kElFieldFwhm, qx::Format("%.15g", abscissa));
        m_define_time = 0;
        m_list.GetList()->Invalidate();
        UpdateData(false);
    }
    const int position = library->FindIndexByEnergy(mass);
    if (position >= 0 && position < m_list.GetRowCount()) {
        m_selected_row = position;
        qx::CListCtrl& list = *m_list.GetList();
        // Scrolls by the distance from the row's top to the middle of the list: a top at 180 in a
        // list 200 high scrolls by 80, which brings it to 100.
        list.Scroll(0, list.GetItemRect(position).top - list.GetClientSize().cy / 2);
    }
}

void CExactMassPropPage::ShowMassRange(double low, double high)
{
    IElementPagesTarget* target = GetElementPagesTarget();
    if (!HasWindow() || !target)
        return;
    // Zoom and Create have no click handler, so their state is fetched here before it is tested.
    UpdateData(true);
    // Zooming comes before the region is made, because the region takes its limits from the range
    // the tile shows at that moment.
    if (m_zoom)
        target->ZoomActiveTile(low, high);
    CVamasBlock* block = GetActiveBlock();
    CElementLib* library = CExactMassListCtrl::ExactMassLibrary();
    CElementLib* exact_library = GetAppExactMassLibrary();
    if (!m_create || !target->IsRegionsPageActive() || !block || !library || !exact_library)
        return;
    const int marked = GetMarkedRow();
    std::string formula;
    double start = 0.0, end = 0.0;
    if (marked < 0 || !library->GetIndexedFieldText(marked, kElFieldElement, formula) ||
        !target->GetActiveTileAbscissaRange(start, end))
        return;
    formula = qx::Trim(formula);
    target->CreateNamedRegion(formula, start, end);
    const double mass = GetAppFormulaMass(formula, &qx::DesktopReporter());
    if (!(mass > 0.0))
        return;
    // Matches by name, so an older region with the same formula also gets the mass and tag, not
    // just the new one.
    for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
        CQuantRegion* region = block->GetRegion(i);
        if (region->GetName() == formula) {
            region->SetMass(mass);
            region->SetTag(qx::Format("%g", mass));
        }
    }
    target->UpdateQuantificationSheet();
}

// Both forms need lines with time bins, so Define Time or OnLoadRegions has to supply them first.
void CExactMassPropPage::OnCalibrate(bool three_term)
{
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    // "3P Calib" is the three-point adjustment: it refuses fewer than three lines.
    if (three_term)
        AdjustToFMassCalibration(*block, GetAppExactMassLibrary(), qx::DesktopReporter());
    else
        CalibrateToFMassFromLibrary(*block, 0, GetAppExactMassLibrary());
    RepaintActiveView();
}

void CExactMassPropPage::OnFindPeaks()
{
    CVamasBlock* block = GetActiveBlock();
    IElementPagesTarget* target = GetElementPagesTarget();
    // Peak finding is for SIMS blocks only. For other blocks, or after Cancel, the view is still
    // repainted but no peaks are sought.
    if (block && target && block->GetTechnique() == kTechniqueSIMS) {
        CMSThresholdDlg dialog;
        if (dialog.DoModal() == qx::IDOK) {
            std::vector<int> centres, lower, upper;
            FindToFPeaks(*block, dialog.m_threshold, centres, lower, upper, 1, 1,
                         dialog.PeakPositionBackgroundType());
            target->UpdateQuantificationSheet();
        }
    }
    RepaintActiveView();
}

void CExactMassPropPage::OnLoadRegions()
{
    CElementLib* exact_library = GetAppExactMassLibrary();
    CVamasBlock* block = GetActiveBlock();
    CElementLib* library = CExactMassListCtrl::ExactMassLibrary();
    if (!exact_library || !block || !library || !block->IsToFTimeBinSpectrum() || !HasWindow() || !m_list.IsAttached())
        return;
    struct Kept {
        std::string name;
        double mass;
        double time;
    };
    // Candidates are gathered apart from the library, so too few matches or a "no" from the user
    // leaves the table and markers as they were.
    std::vector<Kept> kept;
    bool have_previous = false;
    double previous = 0.0;
    int misses = 0;
    for (int i = 0; i < block->GetNumberOfRegions() && misses < 2; ++i) {
        const CQuantRegion& region = *block->GetRegion(i);
        const double mass = GetAppFormulaMass(region.GetName(), &qx::DesktopReporter());
        double time = 0.0, right = 0.0;
        region.GetMarkers(time, right);
        const bool fresh = !have_previous || mass != previous;
        // A region is kept when its name gives a mass above 10 that lies within 0.3 of the mass at
        // its first marker and differs from the region before. With 12 at 12.1, 12 again, 27 at
        // 27.5 and 41 at 41.2, the first and last are kept: the repeat is passed over, 27 counts
        // as a miss and 41 sets the misses back to 0. Two misses with no match between them end
        // the scan.
        if (mass > 10.0 && std::fabs(mass - block->TimeBinToMass(time)) < 0.3 && fresh) {
            kept.push_back({region.GetName(), mass, time});
            misses = 0;
        } else if (mass > 10.0 && fresh) {
            ++misses;
        }
        previous = mass;
        have_previous = true;
    }
    // One matching region is not enough to replace the table, and the user is not asked.
    if (kept.size() < 2)
        return;
    if (!qx::Desktop().Ask("Replace All Entries in the Exact Mass Table with Region information?"))
        return;
    library->m_entries.clear();
    library->m_index.clear();
    block->m_selected_library_lines.clear();
    for (const Kept& k : kept)
        library->AddEntry(k.name, k.name, k.mass, "Any", " ", k.time);
    RefreshList();
    RepaintActiveView();
}

void CExactMassPropPage::OnCreatePeaks()
{
    IElementPagesTarget* target = GetElementPagesTarget();
    CVamasFile* file = target ? target->GetActiveFile() : nullptr;
    const std::vector<int> blocks = target ? target->GetActiveTileBlockIndices() : std::vector<int>();
    if (!file || blocks.empty()) {
        RepaintActiveView();
        return;
    }
    CMSThresholdDlg dialog;
    dialog.ShowNoiseFilter();
    // The stored value is a double and the dialog holds an int; a double outside the int range
    // must not be cast, so it is clamped first.
    dialog.m_threshold = static_cast<int>(std::clamp(s_create_threshold, 0.0, 2147483647.0));
    dialog.m_noise_width = s_create_width;
    dialog.m_noise_depth = s_create_depth;
    if (dialog.DoModal() != qx::IDOK)
        return;
    s_create_threshold = std::max(1.0, static_cast<double>(dialog.m_threshold));
    // An even width is raised to the next odd one and the result capped at 49: 8 becomes 9, 7
    // stays, 60 becomes 61 and then 49.
    s_create_width = std::min(49, dialog.m_noise_width % 2 == 0 ? dialog.m_noise_width + 1 : dialog.m_noise_width);
    s_create_depth = dialog.m_noise_depth;
    // Six blocks or more show their progress across the top of the browser.
    std::unique_ptr<qx::IProgress> progress;
    // The target may return no progress bar; the pointer is then empty and the work goes on
    // without one.
    if (blocks.size() >= 6 && (progress = target->CreateBrowserProgress(20))) {
        progress->SetRange(0, static_cast<int>(blocks.size()));
        progress->SetStep(1);
    }
    for (const int index : blocks) {
        // Steps before the block is tested, so skipped blocks count too and the bar reaches the
        // range set from the full list.
        if (progress)
            progress->StepIt();
        CVamasBlock* block = file->GetBlock(index);
        if (!block || block->GetTechnique() != kTechniqueSIMS)
            continue;
        std::vector<int> centres, lower, upper;
        CreatePeaksFromSecondDerivative(*block, s_create_threshold, s_create_width, s_create_depth, centres, lower,
                                        upper);
    }
    // The bar is taken away before the sheet and the view are updated.
    progress.reset();
    target->UpdateQuantificationSheet();
    target->DocumentModified(false);
    target->RepaintView();
}

void CExactMassPropPage::OnAdjustPeaks()
{
    IElementPagesTarget* target = GetElementPagesTarget();
    // An empty tile has no blocks to adjust, so the target is not called.
    if (target && !target->GetActiveTileBlockIndices().empty())
        target->AdjustPeakConstraints();
}
