/*
 * Builds the colour page and keeps working copies of a tile's colours, tables, flags and colour
 * mode. FillFromTile loads the copies, the button handlers edit them, and WriteToTile stores them,
 * so a tile's colours stay as they were until the sheet applies the page. Check boxes and radio
 * buttons reach the members only through DoDataExchange, so handlers that need the current mode or
 * a flag call UpdateData(true) first. Edited shape lists take another path: they wait in the
 * class-wide tables of the two shape dialogs.
 */
#include "pages/display/TileColourPage.h"

#include "pages/display/ColoursAndShapesDlg.h"
#include "pages/display/DisplayPagesTarget.h"
#include "pages/display/DrawShapesDialog.h"
#include "pages/display/OwnerDrawList.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "tiles/TileDisplay.h"

#include <algorithm>

const std::vector<CTileColourPage::Flag>& CTileColourPage::Flags()
{
    using T = CTileDisplay;
    // The position in this table is also the index into m_flags, and the data exchange, fill and
    // write loops all rely on it. A new row is exchanged and copied by those loops, but its check
    // box appears only if the constructor also places its id in a group.
    static const std::vector<Flag> flags = {
        {1638, "Colour Components using Comp Index", &T::m_colour_with_comp_index},
        {1639, "Combine Comp Index", &T::m_combine_components},
        {1640, "Fill Combined Components", &T::m_fill_combined_components},
        {1641, "Components Displayed as Background", &T::m_use_comps_for_bg},
        {1642, "Display Spectrum use Scale", &T::m_graph_colour_use_scale},
        {1643, "Change Colour for each Tile", &T::m_cycle_graph_colour},
        {1644, "Mark Comp Position", &T::m_mark_component_position},
        {1645, "Mark Comp FWHM", &T::m_draw_fwhm_marker},
        {1646, "Mark Last Region", &T::m_draw_last_region_marker},
        {1647, "Last Region Mark Automatic", &T::m_last_region_marker_auto},
        {1648, "Fill Translucent Components", &T::m_translucent},
        {1649, "Mark Region Av. Width", &T::m_draw_region_av_width_markers},
        {1650, "High Quality Draw Components", &T::m_high_quality_draw_components_option},
        {1651, "Colour by VB Column", &T::m_use_column_index_to_colour_graph},
        {1652, "Fill One Colour", &T::m_use_one_fill_colour},
        {1653, "Draw Comp Index Outline", &T::m_draw_comp_index_outline},
    };
    return flags;
}

namespace {
const char* const kModes[6] = {"Light Tile", "Blue/Red", "Dark Tile", "Automatic", "Red/Yellow", "Grey"};
}

// m_flags gets one zeroed entry for each row of Flags(), which keeps the two the same length for
// the index loops.
CTileColourPage::CTileColourPage() : CPropertyPage(170, "Colours"), m_flags(Flags().size(), 0)
{
    // Looks the caption up by id, so it is written once in the table; an id without a row adds no
    // check box.
    const auto flag = [this](int id, unsigned style = 0) {
        for (const Flag& f : Flags())
            if (f.id == id)
                AddCheckBox(id, f.caption, {}, style);
    };
    BeginColumns();
    BeginGroup(-1, "Colours");
    AddButton(kTileBackground, "Tile Background");
    AddButton(kRegionBackground, "Region Background");
    AddButton(kPageBackground, "Page Background");
    AddButton(k3DBackground, "3D Background");
    AddButton(k3DFill, "3D Fill");
    EndGroup();
    BeginGroup(-1, "Colour Tables");
    AddButton(kSpectra, "Spectra");
    AddButton(kSpectraBackground, "Spectra Background");
    AddButton(kSynthComps, "Synthetic Components");
    AddButton(kResiduals, "Residual Trace");
    AddButton(kRegionMarkers, "Region Markers");
    AddButton(kEnvelope, "Synthetic Envelope");
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Copy Tables");
    AddButton(kSpectraFromComps, "Spectra = Components");
    AddButton(kCompsFromSpectra, "Components = Spectra");
    AddButton(kTraceFromSpectra, "Trace = Spectra");
    AddButton(kBackgroundFromSpectra, "Background = Spectra");
    AddButton(kEnvelopeFromSpectra, "Syn Env = Spec.");
    AddButton(kSpectraFromScale, "Spectra = Scale");
    AddButton(kCompsFromScale, "Comp = Scale");
    AddButton(kSpectraFromTile, "Spectra = Tile Clr");
    AddButton(kSpectraFromTile2, "Spectra = Tile Clr +2");
    EndGroup();
    BeginGroup(-1, "Shapes");
    AddButton(kShapeList, "Shape Option List");
    AddButton(kShapeColourList, "Shape and Colour Option List");
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Spectrum Colour Modes");
    // The ids must stay consecutive because the mode is the offset from kLightTile: "Dark Tile" is
    // 1787 + 2 = 1789, mode 2. The group style on the first button opens the radio group, and the
    // one on 1642 below opens the next.
    for (int i = 0; i < 6; ++i)
        AddRadioButton(kLightTile + i, kModes[i], {}, i == 0 ? unsigned{qx::kStyleGroup} : 0u);
    flag(1642, qx::kStyleGroup);
    flag(1643);
    flag(1651);
    EndGroup();
    BeginGroup(-1, "Markers");
    for (int id : {1644, 1645, 1646, 1647, 1649})
        flag(id, id == 1644 ? unsigned{qx::kStyleGroup} : 0u);
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Components");
    for (int id : {1638, 1639, 1640, 1641, 1648, 1650, 1652, 1653})
        flag(id, id == 1638 ? unsigned{qx::kStyleGroup} : 0u);
    EndGroup();
    EndColumns();

    OnClicked(kTileBackground, [this] { EditColour(m_tile_background); });
    OnClicked(kRegionBackground, [this] { EditColour(m_region_background); });
    OnClicked(kPageBackground, [this] { EditColour(m_page_background); });
    OnClicked(k3DBackground, [this] { EditColour(m_3d_background); });
    OnClicked(k3DFill, [this] { EditColour(m_3d_fill); });
    OnClicked(kSpectra, [this] { EditTable(m_spectra); });
    OnClicked(kSpectraBackground, [this] { EditTable(m_spectra_bkgrd); });
    OnClicked(kSynthComps, [this] { EditTable(m_synth_comps); });
    OnClicked(kResiduals, [this] { EditTable(m_residuals); });
    OnClicked(kRegionMarkers, [this] { EditTable(m_region_limits); });
    OnClicked(kEnvelope, [this] { EditTable(m_envelope); });
    // The copy buttons overwrite the target table before the dialog opens, so the user sees the
    // copied colours and can still cancel back to the old ones.
    OnClicked(kSpectraFromComps, [this] { FillAndEdit(m_spectra, [this](ColourTable& t) { t = m_synth_comps; }); });
    OnClicked(kCompsFromSpectra, [this] { FillAndEdit(m_synth_comps, [this](ColourTable& t) { t = m_spectra; }); });
    OnClicked(kTraceFromSpectra, [this] { FillAndEdit(m_residuals, [this](ColourTable& t) { t = m_spectra; }); });
    OnClicked(kBackgroundFromSpectra,
              [this] { FillAndEdit(m_spectra_bkgrd, [this](ColourTable& t) { t = m_spectra; }); });
    OnClicked(kEnvelopeFromSpectra, [this] {
        FillAndEdit(m_envelope, [this](ColourTable& t) {
            // Each envelope colour is the contrast of the spectrum colour at the same index, not a
            // plain copy as for the other tables.
            for (std::size_t i = 0; i < 16; ++i)
                t[i] = COwnerDrawList::Contrast(m_spectra[i]);
        });
    });
    OnClicked(kSpectraFromScale, [this] { FillAndEdit(m_spectra, [this](ColourTable& t) { t = ScaleColours(); }); });
    OnClicked(kCompsFromScale, [this] { FillAndEdit(m_synth_comps, [this](ColourTable& t) { t = ScaleColours(); }); });
    OnClicked(kSpectraFromTile, [this] { SpectraFromTile(0); });
    OnClicked(kSpectraFromTile2, [this] { SpectraFromTile(2); });
    OnClicked(kShapeList, [this] { EditShapeList(); });
    OnClicked(kShapeColourList, [this] { EditShapeColourList(); });
    // These handlers only mark the page as modified; the new states stay in the controls until the
    // next data exchange.
    for (const Flag& f : Flags())
        OnClicked(f.id, [this] { SetModified(); });
    for (int i = 0; i < 6; ++i)
        OnClicked(kLightTile + i, [this] { SetModified(); });
}

// Moves the flags and the mode between controls and members in the direction dx carries; the
// colours have no controls here and are not exchanged.
void CTileColourPage::DoDataExchange(qx::CDataExchange& dx)
{
    const auto& flags = Flags();
    for (std::size_t i = 0; i < flags.size(); ++i)
        qx::DDX_Check(dx, flags[i].id, m_flags[i]);
    qx::DDX_Radio(dx, kLightTile, m_colour_mode);
}

// Returns a reference into m_flags, so a caller can change the flag in place, but the check box
// follows only after UpdateData(false).
int& CTileColourPage::FlagValue(int id)
{
    const auto& flags = Flags();
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i].id == id)
            return m_flags[i];
    return m_flags.at(flags.size());  // throws: not a flag
}

// Loads all page values except the page background, which the sheet sets from the application
// settings after this call.
void CTileColourPage::FillFromTile(const CTileDisplay& tile)
{
    m_spectra = tile.m_colour_spectra;
    m_spectra_bkgrd = tile.m_colour_spectra_bkgrd;
    m_synth_comps = tile.m_colour_synth_comps;
    m_residuals = tile.m_colour_residuals;
    m_region_limits = tile.m_colour_region_limits;
    m_envelope = tile.m_colour_envelope;
    m_tile_background = tile.m_colour_background;
    m_3d_background = tile.m_3d_plane_color;
    m_3d_fill = tile.m_colour_3d_fill;
    m_region_background = tile.m_colour_regions;
    const auto& flags = Flags();
    // Any non-zero switch becomes 1, so a tile value of 5 shows as checked and is written back as
    // 1.
    for (std::size_t i = 0; i < flags.size(); ++i)
        m_flags[i] = tile.*flags[i].member != 0 ? 1 : 0;
    // A type outside 0 to 5 becomes -1, no mode, which WriteToTile skips; a tile with type 9
    // therefore keeps 9 unless the user picks a mode.
    m_colour_mode = tile.m_graph_colour_scale_type >= 0 && tile.m_graph_colour_scale_type <= 5
                        ? tile.m_graph_colour_scale_type
                        : -1;
}

// Colours keep their 24 RGB bits whatever a caller stored above them.
void CTileColourPage::WriteToTile(CTileDisplay& tile) const
{
    // Masks a copy of the table, leaving the page's own entries alone: 0x02123456 is stored as
    // 0x123456.
    const auto rgb = [](const ColourTable& table) {
        ColourTable out;
        std::transform(table.begin(), table.end(), out.begin(), [](qx::COLORREF c) { return c & 0xFFFFFF; });
        return out;
    };
    // The spectra table goes in through the tile's setter, while the other five tables are
    // assigned directly.
    tile.SetSpectraColours(rgb(m_spectra).data(), 16);
    tile.m_colour_spectra_bkgrd = rgb(m_spectra_bkgrd);
    tile.m_colour_synth_comps = rgb(m_synth_comps);
    tile.m_colour_residuals = rgb(m_residuals);
    tile.m_colour_region_limits = rgb(m_region_limits);
    tile.m_colour_envelope = rgb(m_envelope);
    tile.m_colour_background = m_tile_background & 0xFFFFFF;
    tile.m_3d_plane_color = m_3d_background & 0xFFFFFF;
    tile.m_colour_3d_fill = m_3d_fill & 0xFFFFFF;
    tile.m_colour_regions = m_region_background & 0xFFFFFF;
    const auto& flags = Flags();
    for (std::size_t i = 0; i < flags.size(); ++i)
        tile.*flags[i].member = m_flags[i];
    // No mode chosen keeps the tile's own.
    if (m_colour_mode >= 0)
        tile.m_graph_colour_scale_type = m_colour_mode;
}

// The dialog works on a local colour and a throwaway set of custom colours, so Cancel changes
// nothing and custom colours mixed here are not kept for the next call.
void CTileColourPage::EditColour(qx::COLORREF& colour)
{
    qx::COLORREF chosen = colour;
    std::array<qx::COLORREF, 16> custom{};
    if (!qx::Desktop().ChooseColour(chosen, custom))
        return;
    colour = chosen;
    SetModified();
}

bool CTileColourPage::EditTable(ColourTable& table)
{
    // The table itself is passed as the dialog's 16 custom colours and is the result of the edit.
    // The single colour picked is dropped; entry 0 only gives the dialog its starting colour.
    qx::COLORREF chosen = table[0];
    if (!qx::Desktop().ChooseColour(chosen, table))
        return false;
    SetModified();
    return true;
}

void CTileColourPage::FillAndEdit(ColourTable& table, const std::function<void(ColourTable&)>& fill)
{
    // The copy must be taken before the fill, since the fill overwrites the table and Cancel has
    // to bring back the colours from before both steps.
    const ColourTable kept = table;
    fill(table);
    if (!EditTable(table))
        table = kept;
}

// Entry i of the graph colour scale of the page's mode and background at (15 i) mod 256.
CTileColourPage::ColourTable CTileColourPage::ScaleColours()
{
    // Brings a mode just clicked into m_colour_mode; without it the scale would be built for the
    // mode of the last exchange.
    UpdateData(true);
    CTileDisplay::ColourScale scale{};
    CTileDisplay::BuildGraphColourScale(m_colour_mode, m_tile_background, scale);
    ColourTable table{};
    // The entries read are 0, 15, 30 and so on up to 15 * 15 = 225, so the modulo never wraps and
    // the scale above 225 is not sampled.
    for (std::size_t i = 0; i < 16; ++i)
        table[i] = scale[(15 * i) % 256];
    return table;
}

// Takes the spectra colours from the active tile's image colours or from the graph scale spread
// over its blocks, then lets the user edit them. After OK it also lines the tile's shape list up
// with the shifted colours. With no target or no blocks the dialog opens on the unchanged table.
void CTileColourPage::SpectraFromTile(int shift)
{
    IDisplayPagesTarget* target = GetDisplayPagesTarget();
    int n = 0;
    int lut_lines = 0;
    const bool mapping = target && target->GetScanMode() == 2;
    ColourTable lut{};
    if (target) {
        n = target->GetActiveTileBlockCount();
        if (mapping && n > 0)
            lut_lines = target->GetActiveTileImageLutColours(lut.data(), 16);
    }
    UpdateData(true);
    const ColourTable kept = m_spectra;
    if (n > 0) {
        // Image colours replace the whole table and ignore the shift; a mapping tile that returns
        // no lines falls back to the graph scale.
        if (mapping && lut_lines > 0) {
            m_spectra = lut;
        } else {
            CTileDisplay::ColourScale scale{};
            CTileDisplay::BuildGraphColourScale(m_colour_mode, m_tile_background, scale);
            // Dividing by n + 1 spreads the blocks while staying inside the scale: 4 blocks give
            // step 51 and entries 0, 51, 102 and 153. With 256 blocks or more the step is 0 and
            // each filled slot takes entry 0.
            const int step = 256 / (n + 1);
            // With shift 2 the colours go into slots 2 to 15, at most 14 of them, and slots 0 and
            // 1 keep what they had.
            for (int j = 0; j < 16 - shift && j < n; ++j)
                m_spectra[static_cast<std::size_t>(shift + j)] = scale[static_cast<std::size_t>((j * step) % 256)];
        }
    }
    // Cancel puts the old colours back and leaves before the shape list is touched.
    if (!EditTable(m_spectra)) {
        m_spectra = kept;
        return;
    }
    CTileDisplay* tile = target ? target->GetActiveTile() : nullptr;
    if (tile) {
        int shapes[16];
        CTileDisplay(*tile).GetShapeSymbolList(shapes, 16);
        // Rotates right by the shift: with 2, old entry 0 moves to slot 2 and old entries 14 and
        // 15 land in slots 0 and 1, where 7 and 8 replace them. With 0 the order stays.
        std::rotate(shapes, shapes + 16 - shift, shapes + 16);
        if (shift == 2) {
            shapes[0] = 7;
            shapes[1] = 8;
        }
        // The shapes are only parked in the dialog's table here; the changed flag is what makes
        // ApplyEditedShapes copy them into a tile.
        CDrawShapesDialog::SetShapes(shapes, 16);
        CDrawShapesDialog::SetChanged();
    }
}

void CTileColourPage::EditShapeList()
{
    if (CDrawShapesDialog::EditActiveTileShapes())
        SetModified();
}

void CTileColourPage::EditShapeColourList()
{
    IDisplayPagesTarget* target = GetDisplayPagesTarget();
    CColoursAndShapesDlg dialog;
    // Without an active tile the dialog opens on whatever its class-wide tables already hold.
    if (const CTileDisplay* tile = target ? target->GetActiveTile() : nullptr) {
        int shapes[16];
        tile->GetShapeSymbolList(shapes, 16);
        CColoursAndShapesDlg::SetShapes(shapes, 16);
        CColoursAndShapesDlg::SetColours(m_spectra.data(), 16);
        dialog.SetTileColours(m_spectra.data(), 16, m_tile_background);
    }
    if (dialog.DoModal() != qx::IDOK) {
        // Clearing the flag keeps ApplyEditedShapes from storing a cancelled shape list.
        CColoursAndShapesDlg::ClearChanged();
        return;
    }
    // Must come before the flag is read, and before UpdateData(false) below, which would otherwise
    // overwrite clicks not yet fetched from the controls.
    UpdateData(true);
    int& use_scale = FlagValue(kUseScale);
    // Asked only while the scale flag is on. Yes switches the flag off so that the 16 custom
    // colours count; either answer still takes over the dialog's colours.
    if (use_scale && qx::Desktop().MessageBox(kActivateScaleQuestion, qx::kProgramName, qx::MsgButtons::YesNo,
                                              qx::MsgIcon::Question) == qx::MsgAnswer::Yes) {
        use_scale = 0;
        UpdateData(false);
    }
    CColoursAndShapesDlg::GetColours(m_spectra.data(), 16);
    SetModified();
}
