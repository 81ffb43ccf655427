#include "browser/dialogs/EditBlockCommentDlg.h"

#include "platform/DataExchange.h"

#include <utility>

CEditBlockCommentDlg::CEditBlockCommentDlg(std::string caption)
    : CDialog(kIdd, "Edit Block Comment", {494, 228}), m_caption(std::move(caption))
{
    AddEdit(kTextId, {7, 7, 487, 200}, qx::kStyleMultiline | qx::kStyleWantReturn);
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup, {383, 207, 433, 221});
    AddButton(qx::IDCANCEL, "Cancel", 0, {437, 207, 487, 221});
}

bool CEditBlockCommentDlg::OnInitDialog()
{
    if (!m_caption.empty())
        SetCaption(m_caption);
    return CDialog::OnInitDialog();
}

void CEditBlockCommentDlg::DoDataExchange(qx::CDataExchange& dx) { qx::DDX_Text(dx, kTextId, m_text); }
