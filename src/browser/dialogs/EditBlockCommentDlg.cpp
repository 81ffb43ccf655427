#include "browser/dialogs/EditBlockCommentDlg.h"

#include "platform/DataExchange.h"

#include <string>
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

void CEditBlockCommentDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kTextId, m_text);
    if (!dx.IsSaving())
        return;
    // The edit ends its lines with a bare LF; the text ends them with CR LF,
    // which every reader of it splits at.
    std::string text;
    text.reserve(m_text.size() + m_text.size() / 16);
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        if (m_text[i] == '\n' && (i == 0 || m_text[i - 1] != '\r'))
            text += '\r';
        text += m_text[i];
    }
    m_text = std::move(text);
}
