// Colour and symbol tables, single colours, tool bars, the window layout,
// picture export and the browser: the settings the views and tiles read.
// Part of CSettings (settings/Settings.h); code that reads only these
// settings includes this header.
#pragma once

#include "platform/Colour.h"
#include "platform/DrawContext.h"

#include <array>
#include <string>

struct CDisplaySettings {
    // The default colour and symbol tables and selection colours.
    CDisplaySettings();

    // "use low english font size": 2.54 under the metric mapping mode, 1.0
    // under the English one.
    double GetFontUnitFactor() const { return m_english_units ? 1.0 : 2.54; }
    // The mapping mode of tile drawing, printing and pictures: 0.01 inch
    // with "use low english font size", else 0.1 mm.
    qx::MapMode GetDrawingMapMode() const { return m_english_units ? qx::MapMode::LoEnglish : qx::MapMode::LoMetric; }

    // Colour and symbol tables (16 entries each).
    std::array<qx::COLORREF, 16> m_spectra_colours{};
    std::array<qx::COLORREF, 16> m_component_colours{};
    std::array<qx::COLORREF, 16> m_background_colours{};
    std::array<qx::COLORREF, 16> m_residual_colours{};
    std::array<qx::COLORREF, 16> m_envelope_colours{};
    std::array<qx::COLORREF, 16> m_region_limit_colours{};
    std::array<int, 16> m_symbol_shapes{};

    // Single colours.
    qx::COLORREF m_tile_background_colour = qx::RGB(255, 255, 255);
    qx::COLORREF m_3d_background_colour = qx::RGB(255, 255, 230);
    qx::COLORREF m_3d_fill_colour = qx::RGB(230, 230, 230);
    qx::COLORREF m_region_colour = qx::RGB(230, 255, 255);
    qx::COLORREF m_default_font_colour = qx::RGB(0, 0, 0);
    qx::COLORREF m_view_background_colour = qx::RGB(240, 240, 240);
    qx::COLORREF m_browser_background_colour = qx::RGB(255, 255, 255);
    std::array<qx::COLORREF, 10> m_selection_colours{};

    // Tool-bar flags.
    bool m_show_sims_bar = false;
    bool m_show_shortcut_bar = false;
    bool m_show_small_shortcut_bar = false;
    bool m_show_processing_shortcut_bar = false;
    bool m_show_large_tool_bar = false;
    bool m_show_large_options_bar = false;
    bool m_show_large_sims_bar = false;

    double m_split_ratio = 0.6;
    int m_tile_display_page_order = 0;
    int m_dialog_font_size = 0;
    double m_emf_width = 0.0;
    int m_bitmap_scale_factor = 1;
    bool m_emf_fixed_size = false;
    bool m_disable_ctrl_c_bitmap_copy = false;
    // Vertical text is turned the other way on printers ("hp text bug") and
    // in metafiles copied to the clipboard ("emf text bug").
    bool m_hp_text_compensation = false;
    bool m_emf_text_compensation = false;
    bool m_display_vb_index_in_browser = false;
    bool m_display_sampleid_in_browser = false;
    int m_browser_column_order = 1;
    int m_browser_column_width = 0;
    bool m_browser_edit_mode = false;
    bool m_user_selection_colours = false;
    bool m_english_units = false;        // "use low english font size"
    int m_emf_picture_width = 0;         // "emf size": CClipboardImageSize
    int m_emf_picture_height = 0;
    std::string m_ordinate_new_label;    // tile-header label substitution
    std::string m_ordinate_input_label;
    std::string m_abscissa_new_label;
    std::string m_abscissa_input_label;

    // Colour and symbol tables: at most 16 entries copied in or out.
    void SetSpectraColours(const qx::COLORREF* colours, int count);
    void SetBackgroundColours(const qx::COLORREF* colours, int count);
    void SetComponentColours(const qx::COLORREF* colours, int count);
    void SetResidualColours(const qx::COLORREF* colours, int count);
    void SetRegionLimitColours(const qx::COLORREF* colours, int count);
    void SetEnvelopeColours(const qx::COLORREF* colours, int count);
    void GetSpectraColours(qx::COLORREF* colours, int count) const;
    void SetSymbolShape(int index, int shape);
    void GetBrowserBackgroundColour(qx::COLORREF& colour) const { colour = m_browser_background_colour; }

    // The escapement of vertical text: -900, or +900 while printing with the
    // printer compensation on or copying a metafile with the metafile one on.
    int VerticalTextAngle(bool printing) const
    {
        return (m_hp_text_compensation && printing) || (m_emf_copy_in_progress && m_emf_text_compensation) ? 900
                                                                                                          : -900;
    }

    // What the drawing is made for while a picture is being copied (not
    // kept in the settings files).
    bool m_emf_all_in_progress = false;
    bool m_bitmap_copy_in_progress = false;
    bool m_emf_copy_in_progress = false;
};

// These settings of the installed CSettings, or null when none are installed.
CDisplaySettings* GetDisplaySettings();
