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
    if (IDisplayPagesTarget* target = GetDisplayPagesTarget())
        if (auto* sheet = dynamic_cast<CTileFormatPropSh*>(GetSheet()))
            target->ApplyTileFormatPages(*sheet);
    SetModified(false);
    return CPropertyPage::OnApply();
}

void CTileFmtDlg::FillFromFormat(const CTileFormat& format)
{
    m_direction = format.GetMajorDirectionIndex();
    m_groups = format.m_num_in_major >= 1 && format.m_num_in_major <= 4 ? format.m_num_in_major - 1 : -1;
    for (int line = 0; line < 4; ++line) {
        const int n = format.m_num_in_minor[line];
        m_tiles[line] = n >= 1 && n <= 10 ? n - 1 : -1;
    }
}

void CTileFmtDlg::WriteToFormat(CTileFormat& format) const
{
    if (m_direction >= 0)
        format.m_major_direction = m_direction == 1 ? 1 : 0;
    if (m_groups >= 0 && m_groups < 4)
        format.m_num_in_major = m_groups + 1;
    for (int line = 0; line < 4; ++line)
        if (m_tiles[line] >= 0 && m_tiles[line] < 10)
            format.m_num_in_minor[line] = m_tiles[line] + 1;
}
