/*
 * Asks for a tile count: the exchange passes the edit's text to or from m_count, then checks it
 * against 1..100.
 */
#include "view/SplitTileDlg.h"

#include "platform/DataExchange.h"

CSplitTileDlg::CSplitTileDlg() : CDialog(kIdd, "Split Tile")
{
    AddStatic(-1, "Number of new tiles:");
    AddEdit(kCountId);
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
}

void CSplitTileDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kCountId, m_count);
    qx::DDV_MinMaxInt(dx, m_count, 1, 100);
}
