/*
 * Edits a tile's display options from a table that ties each caption to an integer member of
 * CTileDisplay. A row's position gives both its control id and its slot in m_checks, so building
 * the page, exchanging data, loading and storing all follow the same list. FillFromTile loads the
 * page from a tile, DoDataExchange moves the values through the controls, and WriteToTile puts
 * them into a tile. Sizes, title, fonts and the options that do not map one to one have members of
 * their own. Apply is passed on to the owning sheet.
 */
#include "pages/display/TileOptionPage.h"

#include "pages/display/PageFont.h"
#include "pages/display/TileDisplayPropSh.h"
#include "platform/DataExchange.h"
#include "tiles/TileDisplay.h"

#include <algorithm>

// Row i is the check box kFirstCheck + i and the value m_checks[i]; "Formula", at row 3, therefore
// has the id kFirstCheck + 3. The code here looks ids up by member instead of writing them as
// numbers. A new row also needs a place in one of the constructor's AddChecks lists, since
// DoDataExchange exchanges every row.
const std::vector<CTileOptionPage::Check>& CTileOptionPage::Checks()
{
    using T = CTileDisplay;
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // between calls.
    static const std::vector<Check> checks = {
        {"Title", &T::m_draw_title},
        {"Use Id Title", &T::m_draw_title_using_sampleid},
        {"Use Title Text", &T::m_draw_title_from_text},
        {"Formula", &T::m_title_formula_mode},
        {"Vamas Block Comment", &T::m_draw_block_comments},
        {"VB Comment 1st Tile Only", &T::m_only_display_block_comment_in_first_tile},
        {"Acquisition Parameters", &T::m_draw_acquisition_parameters},
        {"Annotation", &T::m_draw_annotation},
        {"Annotation 1st Tile Only", &T::m_only_display_annotation_in_first_tile},
        {"Quant. Regions", &T::m_draw_regions},
        {"Clip to Regions", &T::m_clip_to_regions},
        {"Quant. Region Labels", &T::m_draw_region_labels},
        {"Vert. Quant. Region Labels", &T::m_draw_region_labels_vertical},
        {"Synthetic Components", &T::m_draw_components},
        {"Component Labels", &T::m_draw_comp_labels},
        {"Vert. Component Labels", &T::m_draw_comp_labels_vertical},
        {"Component: Label All", &T::m_draw_comp_all_labels},
        {"Display Comps from First Spectrum", &T::m_draw_primary_components},
        {"Residual", &T::m_draw_residual},
        {"Normalise Residual", &T::m_normalise_residual},
        {"Residual StDev", &T::m_display_residual_std},
        {"Spectrum Background", &T::m_draw_background},
        {"Envelope", &T::m_draw_envelope},
        {"Draw Box on Header", &T::m_draw_box_on_header},
        {"Axes Major Lines", &T::m_draw_major_axes_lines},
        {"Grid", &T::m_draw_box_grid},
        {"Draw Graph Box", &T::m_draw_graph_box},
        {"Draw 3D Planes", &T::m_draw_3D_planes},
        {"Half Tile Display", &T::m_half_page},
        {"Draw Lines", &T::m_draw_lines},
        {"Draw Points", &T::m_draw_points},
        {"Fill Below", &T::m_fill_2d_graphs},
        {"Data on Top", &T::m_data_on_top},
        {"Draw Key", &T::m_draw_tile_key},
        {"Key on Left", &T::m_tile_key_left},
        {"Key Both Sides", &T::m_tile_key_both_sides},
        {"Description Key", &T::m_tile_key_description},
        {"Key Scale Colours", &T::m_tile_key_scale_colours},
        {"Sample Id Key", &T::m_tile_key_sample_id},
        {"Include Exp Variable", &T::m_include_exp_variable},
        {"Display Spectrum Index", &T::m_corresponding_variable_index},
        {"Both Sides", &T::m_tick_marks_both_sides},
        {"Inwards", &T::m_tick_marks_inwards},
    };
    return checks;
}

// Searches the table by comparing member pointers; a member listed twice would resolve to its
// first row. A result of -1 means that the member has no row.
int CTileOptionPage::CheckId(int CTileDisplay::*member)
{
    const auto& checks = Checks();
    for (std::size_t i = 0; i < checks.size(); ++i)
        if (checks[i].member == member)
            return kFirstCheck + static_cast<int>(i);
    return -1;
}

// Adds boxes in the order given, which need not be the table's order. Each member must have a row
// in Checks(), because the id is turned straight back into a row index to fetch the caption.
void CTileOptionPage::AddChecks(std::initializer_list<int CTileDisplay::*> members)
{
    bool first = true;
    for (auto member : members) {
        const int id = CheckId(member);
        // Just the first box carries the group style, so one call forms one control group.
        AddCheckBox(id, Checks()[static_cast<std::size_t>(id - kFirstCheck)].caption, {},
                    first ? unsigned{qx::kStyleGroup} : 0u);
        first = false;
    }
}

// Sizes m_checks from the table, which lets the later loops use one index for both. The layout
// comes first and the handlers are bound after it.
CTileOptionPage::CTileOptionPage() : CPropertyPage(169, "Display"), m_checks(Checks().size(), 0)
{
    using T = CTileDisplay;
    BeginColumns();
    BeginGroup(-1, "Title");
    AddChecks({&T::m_draw_title, &T::m_draw_title_using_sampleid, &T::m_draw_title_from_text,
               &T::m_title_formula_mode});
    AddEdit(kTitleText);
    AddButton(kTitleFont, "Font");
    EndGroup();
    BeginGroup(-1, "Fonts");
    AddButton(kHeaderFont, "Header Font");
    AddButton(kAxesFont, "Axes Font");
    AddButton(kAxesLabelFont, "Axes Label Font");
    EndGroup();
    BeginGroup(-1, "Sizes");
    AddStatic(-1, "Line Width", {}, qx::kStyleGroup);
    AddEdit(kLineWidth);
    AddStatic(-1, "Shape Width");
    AddEdit(kShapeWidth);
    AddStatic(-1, "Point Spacing");
    AddEdit(kPointSpacing);
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Annotation");
    AddChecks({&T::m_draw_block_comments, &T::m_only_display_block_comment_in_first_tile,
               &T::m_draw_acquisition_parameters, &T::m_draw_annotation, &T::m_only_display_annotation_in_first_tile});
    // Kept out of the table because its sense is reversed: the tile stores whether the tables are
    // drawn, the box whether they are left out.
    AddCheckBox(kExcludeAnnotTables, "Exclude Annot. Tables");
    EndGroup();
    BeginGroup(-1, "Regions");
    AddChecks({&T::m_draw_regions, &T::m_clip_to_regions, &T::m_draw_region_labels,
               &T::m_draw_region_labels_vertical});
    EndGroup();
    BeginGroup(-1, "Axes Tickmarks");
    AddChecks({&T::m_tick_marks_both_sides, &T::m_tick_marks_inwards});
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Components");
    AddChecks({&T::m_draw_components, &T::m_draw_comp_labels, &T::m_draw_comp_labels_vertical,
               &T::m_draw_comp_all_labels, &T::m_draw_primary_components});
    // These two boxes share the single tile field m_dashed_lines, so neither can be a table row.
    AddCheckBox(kDashedComps, "Dashed Comps");
    AddCheckBox(kDashedLines, "Dashed Lines");
    // A separate call, so the group style is set again at "Residual".
    AddChecks({&T::m_draw_residual, &T::m_normalise_residual, &T::m_display_residual_std, &T::m_draw_background,
               &T::m_draw_envelope});
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Graph");
    AddChecks({&T::m_draw_box_on_header, &T::m_draw_major_axes_lines, &T::m_draw_box_grid, &T::m_draw_graph_box,
               &T::m_draw_3D_planes, &T::m_half_page, &T::m_draw_lines, &T::m_draw_points, &T::m_fill_2d_graphs,
               &T::m_data_on_top});
    EndGroup();
    BeginGroup(-1, "Key");
    AddChecks({&T::m_draw_tile_key, &T::m_tile_key_left, &T::m_tile_key_both_sides, &T::m_tile_key_description,
               &T::m_tile_key_scale_colours, &T::m_tile_key_sample_id, &T::m_include_exp_variable,
               &T::m_corresponding_variable_index});
    EndGroup();
    EndColumns();

    for (std::size_t i = 0; i < Checks().size(); ++i)
        OnClicked(kFirstCheck + static_cast<int>(i), [this] { SetModified(); });
    for (int id : {kExcludeAnnotTables, kDashedComps, kDashedLines})
        OnClicked(id, [this] { SetModified(); });
    for (int id : {CheckId(&T::m_draw_lines), CheckId(&T::m_draw_points)})
        OnClicked(id, [this] {
            // Brings the contents of the whole page into the members at the click:
            // UpdateData(true) runs DoDataExchange in the saving direction, range checks included.
            UpdateData(true);
            SetModified();
        });
    for (int id : {kTitleText, kLineWidth, kShapeWidth, kPointSpacing})
        OnChanged(id, [this] { SetModified(); });
    // The handler captures pointers to this page's own font and colour members, so the dialog
    // works directly on them and the page must stay at its address while the handlers are bound.
    const auto font_button = [this](int id, qx::LogFont* font, qx::COLORREF* colour) {
        OnClicked(id, [this, font, colour] {
            if (ChooseDisplayFont(*font, *colour))
                SetModified();
        });
    };
    font_button(kTitleFont, &m_title_font, &m_title_colour);
    font_button(kHeaderFont, &m_header_font, &m_header_colour);
    font_button(kAxesFont, &m_axes_font, &m_axes_colour);
    // Works on copies of the axes font, so the choice leaves m_axes_font and m_axes_colour alone.
    // The page keeps no label font of its own; an accepted one goes straight to the sheet.
    OnClicked(kAxesLabelFont, [this] {
        qx::LogFont font = m_axes_font;
        qx::COLORREF colour = m_axes_colour;
        if (!ChooseDisplayFont(font, colour))
            return;
        if (auto* sheet = dynamic_cast<CTileDisplayPropSh*>(GetSheet()))
            sheet->SetAxisLabelFonts(font, colour);
        SetModified();
    });
}

void CTileOptionPage::DoDataExchange(qx::CDataExchange& dx)
{
    for (std::size_t i = 0; i < m_checks.size(); ++i)
        qx::DDX_Check(dx, kFirstCheck + static_cast<int>(i), m_checks[i]);
    qx::DDX_Check(dx, kExcludeAnnotTables, m_exclude_annot_tables);
    qx::DDX_Check(dx, kDashedComps, m_dashed_comps);
    qx::DDX_Check(dx, kDashedLines, m_dashed_lines);
    qx::DDX_Text(dx, kTitleText, m_title);
    qx::DDX_Text(dx, kLineWidth, m_line_width);
    // The limits of the three sizes are repeated as clamps in WriteToTile, so a change to one
    // belongs in both places.
    qx::DDV_MinMaxInt(dx, m_line_width, 0, 20);
    qx::DDX_Text(dx, kShapeWidth, m_shape_width);
    qx::DDV_MinMaxInt(dx, m_shape_width, 0, 30);
    qx::DDX_Text(dx, kPointSpacing, m_point_spacing);
    qx::DDV_MinMaxInt(dx, m_point_spacing, 0, 1000);
}

bool CTileOptionPage::OnApply()
{
    // The sheet applies the settings before the base class finishes; outside a CTileDisplayPropSh,
    // just the base class handling runs.
    if (auto* sheet = dynamic_cast<CTileDisplayPropSh*>(GetSheet()))
        sheet->ApplyToView();
    return CPropertyPage::OnApply();
}

// Fills the members only; the controls show them at the next exchange towards the screen. The
// title is an argument rather than the tile's m_heading_text, so the caller decides which text
// appears.
void CTileOptionPage::FillFromTile(const CTileDisplay& tile, const std::string& title)
{
    const auto& checks = Checks();
    // A nonzero flag becomes 1: a tile value of 2 shows as checked, and WriteToTile would store it
    // back as 1.
    for (std::size_t i = 0; i < checks.size(); ++i)
        m_checks[i] = tile.*checks[i].member != 0 ? 1 : 0;
    m_exclude_annot_tables = tile.m_draw_annot_tables == 0 ? 1 : 0;
    // The field packs two choices: 1 for components, 2 for lines, 3 for both. Other values show
    // both boxes clear.
    m_dashed_lines = tile.m_dashed_lines == 2 || tile.m_dashed_lines == 3 ? 1 : 0;
    m_dashed_comps = tile.m_dashed_lines == 1 || tile.m_dashed_lines == 3 ? 1 : 0;
    m_line_width = tile.m_line_width;
    m_shape_width = tile.m_shape_width;
    m_point_spacing = tile.m_draw_points_step_factor;
    m_title = title;
    m_title_font = tile.m_heading_font;
    m_title_colour = tile.m_heading_colour;
    m_header_font = tile.m_describe_font;
    m_header_colour = tile.m_describe_colour;
    m_axes_font = tile.m_data_area_font;
    m_axes_colour = tile.m_data_area_colour;
}

// Passing with_title as false leaves the tile's heading text alone, while the heading font and
// colour are still written.
void CTileOptionPage::WriteToTile(CTileDisplay& tile, bool with_title) const
{
    const auto& checks = Checks();
    for (std::size_t i = 0; i < checks.size(); ++i)
        tile.*checks[i].member = m_checks[i];
    tile.m_draw_annot_tables = m_exclude_annot_tables ? 0 : 1;
    // Packs what FillFromTile unpacked: components alone give 1 + 0 = 1, lines alone 0 + 2 = 2,
    // both 3.
    tile.m_dashed_lines = (m_dashed_comps ? 1 : 0) + (m_dashed_lines ? 2 : 0);
    // Sizes stay within the page's ranges whatever a caller stored.
    tile.m_line_width = std::clamp(m_line_width, 0, 20);
    // A stored shape width of 35, for example, reaches the tile as 30, and -4 as 0.
    tile.m_shape_width = std::clamp(m_shape_width, 0, 30);
    tile.m_draw_points_step_factor = std::clamp(m_point_spacing, 0, 1000);
    if (with_title)
        tile.m_heading_text = m_title;
    tile.m_heading_font = m_title_font;
    tile.m_heading_colour = m_title_colour;
    tile.m_describe_font = m_header_font;
    tile.m_describe_colour = m_header_colour;
    tile.m_data_area_font = m_axes_font;
    tile.m_data_area_colour = m_axes_colour;
}
