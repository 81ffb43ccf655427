/*
 * Presents a tile format as radio groups and carries the choices as zero-based indices.
 * FillFromFormat loads the members, DoDataExchange moves them to and from the buttons, and
 * WriteToFormat puts them back into a format. The page also reports to its sheet when it becomes
 * active, and on Apply it hands that whole sheet to the target.
 */
#include "pages/display/TileFmtDlg.h"

#include "pages/display/DisplayPagesTarget.h"
#include "pages/display/TileFormatPropSh.h"
#include "platform/DataExchange.h"
#include "tiles/TileFormat.h"

#include <string>

CTileFmtDlg::CTileFmtDlg(std::string caption) : CPropertyPage(137, std::move(caption))
{
    BeginGroup(-1, "Tiles Arranged in");
    BeginRow();
    AddRadioButton(kRows, "Rows", {}, qx::kStyleGroup);
    AddRadioButton(kRows + 1, "Columns");
    EndRow();
    EndGroup();
    BeginGroup(-1, "Number of Rows/Columns");
    BeginRow();
    for (int i = 0; i < 4; ++i)
        AddRadioButton(kGroupsFirst + i, std::to_string(i + 1), {}, i == 0 ? unsigned{qx::kStyleGroup} : 0u);
    EndRow();
    EndGroup();
    BeginGroup(-1, "Tiles per Row/Column");
    for (int line = 0; line < 4; ++line) {
        BeginRow();
        for (int i = 0; i < 10; ++i)
            AddRadioButton(kTilesFirst + 10 * line + i, std::to_string(i + 1), {},
                           i == 0 ? unsigned{qx::kStyleGroup} : 0u);
        EndRow();
    }
    EndGroup();
    for (const int id : ControlIds())
        OnClicked(id, [this] { SetModified(); });
}

void CTileFmtDlg::DoDataExchange(qx::CDataExchange& dx)
{
    // A group is named by its first button and exchanged as an index, so choosing "3" rows or
    // columns makes m_groups 2.
    qx::DDX_Radio(dx, kRows, m_direction);
    qx::DDX_Radio(dx, kGroupsFirst, m_groups);
    for (int line = 0; line < 4; ++line)
        qx::DDX_Radio(dx, kTilesFirst + 10 * line, m_tiles[line]);
}

bool CTileFmtDlg::OnSetActive()
{
    if (auto* sheet = dynamic_cast<CTileFormatPropSh*>(GetSheet()))
        sheet->SetLastActivePage(this);
    return CPropertyPage::OnSetActive();
}

bool CTileFmtDlg::OnApply()
{
    // The target gets the sheet rather than this page, so one Apply can cover edits on the other
    // tabs.
    if (IDisplayPagesTarget* target = GetDisplayPagesTarget())
        if (auto* sheet = dynamic_cast<CTileFormatPropSh*>(GetSheet()))
            target->ApplyTileFormatPages(*sheet);
    SetModified(false);
    return CPropertyPage::OnApply();
}

void CTileFmtDlg::FillFromFormat(const CTileFormat& format)
{
    m_direction = format.GetMajorDirectionIndex();
    m_groups = format.GetNumInMajorIndex();
    for (int line = 0; line < 4; ++line)
        m_tiles[line] = format.GetNumInMinorIndex(line);
}

void CTileFmtDlg::WriteToFormat(CTileFormat& format) const
{
    // A choice outside its buttons is refused and the format keeps its value.
    format.SetMajorDirectionIndex(m_direction);
    format.SetNumInMajorIndex(m_groups);
    for (int line = 0; line < 4; ++line)
        format.SetNumInMinorIndex(line, m_tiles[line]);
}
