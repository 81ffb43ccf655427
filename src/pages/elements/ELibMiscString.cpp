/*
 * Lays out a dialog with a read-only title above an editable text, both exchanged with string
 * members.
 */
#include "pages/elements/ELibMiscString.h"

#include "platform/DataExchange.h"

CELibMiscString::CELibMiscString() : CDialog(kIdd, "Element Library Misc. String", qx::CSize(260, 72))
{
    AddEdit(kTitle, qx::CRect(7, 7, 253, 21), qx::kStyleReadOnly);
    AddEdit(kMisc, qx::CRect(7, 27, 253, 41));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(75, 51, 125, 65));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(135, 51, 185, 65));
    // The limit sits on the edit itself, so the exchange carries no length check.
    LimitText(kMisc, 256);
}

void CELibMiscString::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kTitle, m_title);
    qx::DDX_Text(dx, kMisc, m_misc);
}
