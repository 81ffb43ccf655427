/*
 * Builds the propagation dialog and works on its own copy of the choice, so the caller's object
 * stays unchanged and the result is read from m_choice. The constructor lays out the controls,
 * OnInitDialog fills the block list, and DoDataExchange ties check boxes and radio buttons to the
 * copy.
 */
#include "view/BrowserOperations.h"

#include "platform/DataExchange.h"

namespace {
// The options' captions in the order of the options.
constexpr const char* kOptionCaptions[8] = {"Processing",        "Regions",          "Components",
                                            "Region Error Bars", "Comp Error Bars",  "Annotation",
                                            "Match Species/Transition", "Auto Fit Comps"};
// The order the check boxes are shown in: the propagated contents, then the error bars and the fit.
constexpr int kShownOrder[8] = {1, 2, 0, 5, 3, 4, 7, 6};
}  // namespace

CBrowserOperations::CBrowserOperations(const CQuorXPSView::PropagationChoice& choice)
    : CDialog(kIdd, "Browser Operations"), m_choice(choice)
{
    // An empty source text is replaced by one blank, so the control never gets an empty string.
    AddStatic(kSourceId, m_choice.source_text.empty() ? std::string(" ") : m_choice.source_text);
    AddList(kListId, qx::CRect(7, 20, 260, 100), qx::kStyleShowSelAlways);
    AddGroupBox(-1, "Propagate", {}, qx::kStyleGroup);
    // The id comes from the option and not from the place on screen: the first box shown is option
    // 1, "Regions", with id 1211. DoDataExchange relies on this, so kShownOrder can be rearranged
    // freely as long as each option appears once.
    for (const int option : kShownOrder)
        AddCheckBox(kFirstOptionId + option, kOptionCaptions[option]);
    AddGroupBox(-1, "Quantification", {}, qx::kStyleGroup);
    AddRadioButton(kFirstReportId, "None", {}, qx::kStyleGroup);
    AddRadioButton(kFirstReportId + 1, "Regions");
    AddRadioButton(kFirstReportId + 2, "Comps");
    AddRadioButton(kFirstReportId + 3, "Combined");
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup);
    AddButton(qx::IDCANCEL, "Cancel");
}

bool CBrowserOperations::OnInitDialog()
{
    const bool result = CDialog::OnInitDialog();
    qx::CListCtrl& list = List(kListId);
    list.InsertColumn(0, "Selected Block Id.", qx::ListAlign::Left, 120);
    list.InsertColumn(1, "File Name", qx::ListAlign::Left, 120);
    int row = 0;
    for (const auto& [block, file] : m_choice.blocks) {
        // The file name goes to the row that the list reports, not to the one asked for.
        const int at = list.InsertItem(row++, block);
        list.SetItemText(at, 1, file);
    }
    return result;
}

void CBrowserOperations::DoDataExchange(qx::CDataExchange& dx)
{
    for (int option = 0; option < 8; ++option)
        qx::DDX_Check(dx, kFirstOptionId + option, m_choice.options[static_cast<std::size_t>(option)]);
    qx::DDX_Radio(dx, kFirstReportId, m_choice.report_mode);
}
