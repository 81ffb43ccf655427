/*
 * Builds the entry dialog in its constructor and carries one library line through it as text.
 * FillFromEntry turns the entry's fields into strings before the dialog runs, DoDataExchange moves
 * them between the strings and the controls, and WriteToEntry puts them back afterwards. The
 * dialog itself never changes the library: its buttons end it with an id, and the caller acts on
 * that id.
 */
#include "pages/elements/ElEntryPopupDlg.h"

#include "geometry/BlockTransform.h"
#include "elements/ElLibEntry.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"

#include <algorithm>

namespace {
// Two columns of label and edit box, indexed by Field::column; both edit boxes are 75 units wide.
constexpr int kLabelLeft[2] = {7, 135};
constexpr int kEditLeft[2] = {50, 178};
constexpr int kEditRight[2] = {125, 253};
}  // namespace

CElEntryPopupDlg::CElEntryPopupDlg() : CDialog(kIdd, "Edit Entry", qx::CSize(260, 136))
{
    struct Field {
        int id;
        const char* label;
        int column;
        int row;
    };
    const Field fields[] = {
        {kName, "Name", 0, 0},         {kElement, "Element", 1, 0}, {kEnergy, "Energy", 0, 1},
        {kTransition, "Transition", 1, 1}, {kFwhm, "FWHM", 0, 2},  {kRsf, "R.S.F.", 1, 2},
        {kSource, "Source", 0, 3},     {kMisc, "Misc", 1, 3},
    };
    for (const Field& f : fields) {
        // Rows step by 18: row 3 starts at 7 + 18 * 3 = 61 and its edit box ends at 75, just above
        // the line shape row placed by hand at 79.
        const int top = 7 + 18 * f.row;
        AddStatic(-1, f.label, qx::CRect(kLabelLeft[f.column], top + 2, kEditLeft[f.column] - 3, top + 12));
        AddEdit(f.id, qx::CRect(kEditLeft[f.column], top, kEditRight[f.column], top + 14));
        LimitText(f.id, f.id == kElement ? 10 : 100);
    }
    AddButton(kLineshapeButton, "Lineshape", 0, qx::CRect(7, 79, 47, 93));
    AddEdit(kLineShape, qx::CRect(50, 79, 125, 93));
    LimitText(kLineShape, 100);
    AddGroupBox(-1, "Ionization Mechanism", qx::CRect(135, 79, 253, 105));
    AddRadioButton(kPhoton, "Photon", qx::CRect(141, 90, 191, 102), qx::kStyleGroup);
    AddRadioButton(kAuger, "Auger", qx::CRect(195, 90, 249, 102));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(22, 114, 72, 128));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(80, 114, 130, 128));
    AddButton(kCreate, "Create", 0, qx::CRect(138, 114, 188, 128));
    AddButton(kDelete, "Delete", 0, qx::CRect(196, 114, 246, 128));
    OnClicked(kCreate, [this] {
        // Create needs texts that can be read, so a failed exchange keeps the dialog open.
        if (UpdateData(true))
            EndDialog(kCreate);
    });
    OnClicked(kDelete, [this] {
        // The result is ignored here because deleting uses none of the texts.
        UpdateData(true);
        EndDialog(kDelete);
    });
    OnClicked(kLineshapeButton, [this] { OnLineshape(); });
}

bool CElEntryPopupDlg::OnInitDialog()
{
    // Room for a long misc text shown cut short, so that it comes back unchanged.
    LimitText(kMisc, std::max(100, static_cast<int>(m_misc_shown.size())));
    return CDialog::OnInitDialog();
}

void CElEntryPopupDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kElement, m_element);
    qx::DDX_Text(dx, kEnergy, m_energy);
    qx::DDX_Text(dx, kFwhm, m_fwhm);
    qx::DDX_Text(dx, kLineShape, m_line_shape);
    qx::DDX_Text(dx, kName, m_name);
    qx::DDX_Text(dx, kRsf, m_rsf);
    qx::DDX_Text(dx, kSource, m_source);
    qx::DDX_Text(dx, kTransition, m_transition);
    // 0 is Photon and 1 is Auger, the order of the radio group; -1 stands for neither.
    qx::DDX_Radio(dx, kPhoton, m_ionisation);
    qx::DDX_Text(dx, kMisc, m_misc);
}

void CElEntryPopupDlg::OnOK()
{
    if (UpdateData(true))
        EndDialog(qx::IDOK);
}

void CElEntryPopupDlg::OnLineshape()
{
    // Reads the controls first, so that the question quotes the shape just typed. A No leaves the
    // dialog open; the replacing is left to the caller.
    if (!UpdateData(true))
        return;
    if (qx::Desktop().Ask("Replace ALL lineshapes in the current library with the lineshape " + m_line_shape + " ?"))
        EndDialog(kLineshapeButton);
}

void CElEntryPopupDlg::FillFromEntry(const CElLibEntry& entry, const CBlockTransform* transform)
{
    entry.GetFieldText(kElFieldElement, m_element, transform);
    entry.GetFieldText(kElFieldEnergy, m_energy, transform);
    entry.GetFieldText(kElFieldFwhm, m_fwhm, transform);
    entry.GetFieldText(kElFieldLineShape, m_line_shape, transform);
    entry.GetFieldText(kElFieldName, m_name, transform);
    entry.GetFieldText(kElFieldRsf, m_rsf, transform);
    entry.GetFieldText(kElFieldSource, m_source, transform);
    entry.GetFieldText(kElFieldTransition, m_transition, transform);
    entry.GetFieldText(kElFieldMisc, m_misc, transform);
    m_misc_shown = m_misc;
    m_misc_whole = entry.GetMisc();
    // Another kind becomes -1, which WriteToEntry skips, so confirming such an entry without
    // choosing a button keeps its kind.
    m_ionisation = entry.GetKind() == 0 || entry.GetKind() == 1 ? entry.GetKind() : -1;
}

bool CElEntryPopupDlg::WriteToEntry(CElLibEntry& entry, const CBlockTransform* transform) const
{
    if (m_ionisation == 0 || m_ionisation == 1)
        entry.SetAuger(m_ionisation);
    // In this order, so that the energy is read with the new kind; a number
    // field that does not read leaves its value, and without a transform the
    // energy is not taken.
    const std::pair<int, const std::string*> texts[] = {
        {kElFieldElement, &m_element}, {kElFieldName, &m_name},           {kElFieldTransition, &m_transition},
        {kElFieldEnergy, &m_energy},   {kElFieldLineShape, &m_line_shape}, {kElFieldFwhm, &m_fwhm},
        {kElFieldRsf, &m_rsf},         {kElFieldSource, &m_source},       {kElFieldMisc, &m_misc},
    };
    for (const auto& [code, text] : texts)
        entry.SetFieldText(code, *text, transform);
    // The loop has just stored the shown text. If that was cut short and not edited, the whole
    // text goes back over it; an edited one stays as typed.
    if (m_misc == m_misc_shown && m_misc_shown != m_misc_whole)
        entry.SetFieldText(kElFieldMisc, m_misc_whole, transform);
    return true;
}
