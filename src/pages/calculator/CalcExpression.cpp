/*
 * Lays out the dialog, fills it from the public strings before display and reads the edit text
 * back when the window is destroyed.
 */
#include "pages/calculator/CalcExpression.h"

CCalcExpression::CCalcExpression() : CDialog(kIdd, "VAMAS Block Expression", {710, 319})
{
    AddStatic(-1, "Example: vb0 * 2.3 + (vb3 - vb2) / 2", {17, 15, 270, 23});
    AddEdit(kEditId, {7, 31, 703, 287},
            qx::kStyleMultiline | qx::kStyleWantReturn | qx::kStyleVScroll | qx::kStyleAutoHScroll);
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup, {7, 298, 57, 312});
    AddButton(qx::IDCANCEL, "Cancel", 0, {653, 298, 703, 312});
}

bool CCalcExpression::OnInitDialog()
{
    if (!m_caption.empty())
        SetCaption(m_caption);
    const bool result = CDialog::OnInitDialog();
    if (!m_expression_text.empty())
        SetDlgItemText(kEditId, m_expression_text);
    return result;
}

void CCalcExpression::OnDestroy()
{
    // Lines come back ended by carriage return and line feed.
    const std::string text = GetDlgItemText(kEditId);
    m_expression_text.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The carriage return of a pair is skipped and its line feed then writes the pair, so
        // "a\r\nb" stays unchanged, while a lone "\r" or "\n" becomes "\r\n".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n' || text[i] == '\r')
            m_expression_text += "\r\n";
        else
            m_expression_text += text[i];
    }
}
