/*
 * Edits the SNMS values of the active tile's first block and starts the calculations that use
 * them. Refresh reads the block through CSnmsCalibration into the members and fields, and
 * OnUpdateValues takes them back into the block. Handlers that need blocks fetch the file and the
 * tile's block indices from the context anew instead of keeping pointers, and return when there
 * are none. The percentage buttons only pass their choice to a callback set from outside.
 */
#include "pages/sims/SNMSCalibration.h"

#include "app/AppLibraries.h"
#include "browser/dialogs/EditSpeciesTransDlg.h"
#include "elements/ElementLib.h"
#include "elements/IsotopeMassTable.h"
#include "pages/sims/SimsContext.h"
#include "pages/sims/SimsSelectionCopy.h"
#include "platform/DataExchange.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace {

// The concentration kind "Update Values" last used while the program runs.
int& RememberedKind()
{
    // The prefix matters: this is the kind of CSnmsCalibration, while a bare kWeight inside the
    // page class is the control id 1723.
    static int kind = CSnmsCalibration::kWeight;
    return kind;
}

}  // namespace

CSNMSCalibration::CSNMSCalibration(ISimsContext* context)
    : CPropertyPage(kIdd, "SNMS RSF Calculator", qx::CSize(278, 260)), m_context(context)
{
    m_kind = RememberedKind();
    AddEdit(kBlockName, qx::CRect(7, 7, 271, 21), qx::kStyleReadOnly);
    AddList(kList, qx::CRect(7, 25, 271, 100), qx::kStyleSingleSel | qx::kStyleShowSelAlways | qx::kStyleOwnerData);
    AddRadioButton(kWeight, "% Weight", qx::CRect(7, 107, 60, 117), qx::kStyleGroup);
    AddRadioButton(kAtomic, "% Atomic", qx::CRect(62, 107, 115, 117));
    AddEdit(kConcentration, qx::CRect(120, 105, 168, 119));
    AddStatic(-1, "Mass per Mole (g)", qx::CRect(7, 127, 95, 137));
    AddEdit(kMassPerMole, qx::CRect(98, 125, 168, 139), qx::kStyleMultiline);
    AddStatic(-1, "Signal Isotopic Mass", qx::CRect(7, 161, 95, 171));
    AddEdit(kSignalMass, qx::CRect(98, 159, 168, 173), qx::kStyleMultiline);
    AddStatic(-1, "Intensity (CPS)", qx::CRect(7, 195, 95, 205));
    AddEdit(kIntensity, qx::CRect(98, 193, 168, 207), qx::kStyleReadOnly);
    AddButton(kUpdate, "Update Values", 0, qx::CRect(174, 105, 271, 119));
    AddButton(kCalculateSfs, "Calculate SFs", 0, qx::CRect(174, 123, 271, 137));
    AddButton(kCalculateRsfs, "Calculate RSFs", 0, qx::CRect(174, 141, 271, 155));
    AddButton(kAddMissing, "Add Missing Element", 0, qx::CRect(174, 159, 271, 173));
    AddButton(kCopyRsf, "Copy RSF to Selected VBs", 0, qx::CRect(174, 193, 271, 207));
    AddGroupBox(-1, "SNMS Quantification", qx::CRect(7, 216, 271, 252));
    AddButton(kAtomicPercent, "Atomic %", 0, qx::CRect(14, 230, 74, 244));
    AddButton(kMassPercent, "Mass %", 0, qx::CRect(80, 230, 140, 244));
    AddCheckBox(kNanometres, "Use Nano metres", qx::CRect(150, 231, 264, 243));

    // An edit of a value or of its kind enables "Update Values"; Refresh and OnUpdateValues
    // disable it again, so the button shows that the fields may hold changes not yet stored.
    for (int id : {kConcentration, kWeight, kAtomic})
        OnChanged(id, [this] { EnableControl(kUpdate, true); });
    OnClicked(kWeight, [this] { EnableControl(kUpdate, true); });
    OnClicked(kAtomic, [this] { EnableControl(kUpdate, true); });
    OnChanged(kMassPerMole, [this] { EnableControl(kUpdate, true); });
    OnChanged(kSignalMass, [this] { EnableControl(kUpdate, true); });
    // Return turns the typed text into a mass: the average atomic mass for the mass per mole, the
    // formula mass for the signal mass.
    On(kMassPerMole, qx::Notify::Return, [this] { OnMassEdit(kMassPerMole, false); });
    On(kSignalMass, qx::Notify::Return, [this] { OnMassEdit(kSignalMass, true); });
    OnClicked(kUpdate, [this] { OnUpdateValues(); });
    OnClicked(kCalculateSfs, [this] { CalculateFactors(false); });
    OnClicked(kCalculateRsfs, [this] { CalculateFactors(true); });
    OnClicked(kAddMissing, [this] { OnAddMissingElement(); });
    OnClicked(kCopyRsf, [this] { OnCopyRsfToSelection(); });
    for (int id : {kAtomicPercent, kMassPercent}) {
        OnClicked(id, [this, id] {
            // A field out of range stops here, before any profile is asked for. The callback is
            // tested next because calling an empty std::function throws.
            if (!UpdateData(true))
                return;
            if (make_concentration_profiles)
                make_concentration_profiles(id == kMassPercent, m_nanometres != 0);
        });
    }
    qx::CListCtrl& list = List(kList);
    // The list holds a row count and no text of its own; cells are fetched through on_get_text, so
    // repainting after a change is enough to show new values.
    list.virtual_rows = true;
    list.single_select = true;
    list.on_get_text = [this](int row, int column) {
        const std::vector<int> blocks = TileBlocks();
        CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
        // The tile may have fewer blocks now than when the rows were counted, so a row past the
        // end gives empty text. The test for row < 0 keeps the cast to size_t from turning -1 into
        // a huge index.
        if (file == nullptr || row < 0 || row >= static_cast<int>(blocks.size()))
            return std::string();
        return CSnmsCalibration::ListText(file->GetBlock(blocks[static_cast<std::size_t>(row)]), row, column);
    };
}

std::vector<int> CSNMSCalibration::TileBlocks() const
{
    std::vector<int> blocks;
    if (m_context != nullptr)
        m_context->GetActiveTileBlockIndices(blocks);
    return blocks;
}

bool CSNMSCalibration::OnInitDialog()
{
    m_kind = RememberedKind();
    const bool focus = CPropertyPage::OnInitDialog();
    Refresh();
    // Repeated here because Refresh returns early when the tile has no block.
    EnableControl(kUpdate, false);
    return focus;
}

void CSNMSCalibration::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kBlockName, m_block_name);
    qx::DDX_Radio(dx, kWeight, m_kind);
    qx::DDX_Text(dx, kConcentration, m_concentration);
    qx::DDV_MinMaxDouble(dx, m_concentration, 0.0, 100.0);
    qx::DDX_Text(dx, kMassPerMole, m_mass_per_mole);
    qx::DDV_MinMaxDouble(dx, m_mass_per_mole, 0.0, 100000.0);
    qx::DDX_Text(dx, kSignalMass, m_signal_mass);
    qx::DDV_MinMaxDouble(dx, m_signal_mass, 0.0, 100000.0);
    qx::DDX_Text(dx, kIntensity, m_intensity);
    qx::DDV_MinMaxDouble(dx, m_intensity, 0.0, 1e37);
    qx::DDX_Check(dx, kNanometres, m_nanometres);
}

void CSNMSCalibration::Refresh()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const std::vector<int> blocks = TileBlocks();
    // The first block alone fills the fields, while the list below shows every block of the tile.
    const CVamasBlock* block = file && !blocks.empty() ? file->GetBlock(blocks[0]) : nullptr;
    if (block == nullptr)
        return;
    const SSnmsValues values = CSnmsCalibration::ReadValues(*block);
    m_block_name = values.name;
    m_intensity = values.intensity;
    m_mass_per_mole = values.mass_per_mole;
    m_signal_mass = values.signal_mass;
    m_concentration = values.concentration;
    // The members are set even before the window exists; only the controls need it.
    if (!HasWindow())
        return;
    qx::CListCtrl& list = List(kList);
    list.SetItemCount(0);
    // m_list_columns is both the insert position and the mark that the columns exist, so a second
    // Refresh adds none. A client width of 500 gives 500 / 6 = 83 for each column.
    if (m_list_columns == 0) {
        const int width = list.GetClientSize().cx / 6;
        for (const char* title : {"Name", "% Wt", "% Atomic", "Mass per Mole", "SF", "Isotope"})
            list.InsertColumn(m_list_columns++, title, qx::ListAlign::Left, width);
    }
    m_list_rows = static_cast<int>(blocks.size());
    list.SetItemCount(m_list_rows);
    UpdateData(false);
    // Comes after UpdateData, so that a change notice raised while the fields are filled cannot
    // leave the button enabled.
    EnableControl(kUpdate, false);
}

void CSNMSCalibration::OnMassEdit(int id, bool formula)
{
    EnableControl(kUpdate, true);
    std::string text = GetDlgItemText(id);
    // The fields are multiline, so Return can leave line breaks in the text, which must not reach
    // the mass lookup.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }), text.end());
    double mass = 0.0;
    if (CIsotopeMassTable* table = GetAppIsotopeMassTable()) {
        mass = formula ? table->GetFormulaMass(text, &qx::DesktopReporter())
                       : CElementLib::GetAverageAtomicMass(text);
    }
    // Text without a positive mass is put back as typed, less the line breaks. %lg keeps six
    // significant digits: 107.8682 is shown as 107.868.
    SetDlgItemText(id, mass > 0.0 ? qx::Format("%lg", mass) : text);
}

void CSNMSCalibration::OnUpdateValues()
{
    EnableControl(kUpdate, false);
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const std::vector<int> blocks = TileBlocks();
    CVamasBlock* block = file && !blocks.empty() ? file->GetBlock(blocks[0]) : nullptr;
    if (block == nullptr || !UpdateData(true))
        return;
    RememberedKind() = m_kind;
    // Name and intensity are not filled in, as the page shows both read-only.
    SSnmsValues values;
    values.concentration = m_concentration;
    values.mass_per_mole = m_mass_per_mole;
    values.signal_mass = m_signal_mass;
    CSnmsCalibration::StoreValues(*block, values, m_kind);
    UpdateData(false);
    List(kList).Invalidate();
}

void CSNMSCalibration::CalculateFactors(bool relative)
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const std::vector<int> blocks = TileBlocks();
    if (file == nullptr || blocks.empty())
        return;
    std::vector<std::string> messages;
    // Works on all blocks of the tile; the selected list row goes along, or -1 when none is
    // selected. The messages are collected and shown once the calculation has ended.
    CSnmsCalibration::CalculateFactors(*file, blocks, relative, GetSelectedRow(), messages);
    for (const std::string& text : messages)
        qx::Desktop().Message(text);
    if (HasWindow())
        List(kList).Invalidate();
}

int CSNMSCalibration::GetSelectedRow()
{
    if (!HasWindow())
        return -1;
    const std::vector<int> rows = List(kList).GetSelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void CSNMSCalibration::OnAddMissingElement()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr || file->GetNumberOfBlocks() < 1)
        return;
    CEditSpeciesTransDlg dialog;
    dialog.m_show_transition = false;
    if (dialog.DoModal() != qx::IDOK)
        return;
    // Only leading blanks are cut: " Si" becomes "Si", and an entry of blanks alone adds nothing.
    const std::size_t first = dialog.m_species.find_first_not_of(" \t");
    if (first == std::string::npos)
        return;
    const std::string text = dialog.m_species.substr(first);
    CIsotopeMassTable* table = GetAppIsotopeMassTable();
    const double formula_mass = table ? table->GetFormulaMass(text, &qx::DesktopReporter()) : 0.0;
    if (!CSnmsCalibration::AddMissingElement(*file, text, formula_mass, CElementLib::GetAverageAtomicMass(text)))
        return;
    // m_context needs no test here, since the file was obtained through it above.
    m_context->SetModified();
    m_context->UpdateDocumentViews();
}

void CSNMSCalibration::OnCopyRsfToSelection()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const std::vector<int> blocks = TileBlocks();
    const CVamasBlock* active = file && !blocks.empty() ? file->GetBlock(blocks[0]) : nullptr;
    if (active == nullptr)
        return;
    // Run gives -1 on Cancel and 0 when nothing was copied, so the view is repainted only after a
    // real copy.
    if (CSimsSelectionCopy::Run(*active, {active}, CSimsSelectionCopy::kRsf) > 0)
        m_context->InvalidateView();
}
