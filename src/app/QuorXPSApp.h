// The application object: program-wide settings and state that
// every subsystem reads through GetQuorXPSApp(), the names derived from the
// install root, and the parameter-file readers. Start-up,
// frames, templates and pictures come with the application shell.
#pragma once

#include "elements/ElementLib.h"
#include "elements/IsotopeMassTable.h"
#include "platform/Colour.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CVamasBlock;

class CQuorXPSApp {
public:
    // Constructing the object makes it the application of this process until
    // it is destroyed (the previous one, if any, is current again then), so a
    // test gives the code under test its settings by constructing one.
    // Every member takes its default; nothing is read from disk.
    CQuorXPSApp();
    virtual ~CQuorXPSApp();
    CQuorXPSApp(const CQuorXPSApp&) = delete;
    CQuorXPSApp& operator=(const CQuorXPSApp&) = delete;

    // Stores the text of the last read or conversion error.
    void SetErrorText(const std::string& text);
    void SetErrorText(const char* text);  // null is ignored
    void SetCurrentFilePath(const std::string& path) { m_current_file_path = path; }

    // --- Names derived from the install root ----------------------------
    // On Linux there is no help file beside the program: the root is a path
    // that stands for it, "<dir>/QuorXPS.hlp", from which the settings
    // directory ("<dir>/QuorXPS.DEF") and the library names derive exactly
    // as they derive from the help path there. Names needing the ".hlp"
    // test are empty when the root does not end in ".hlp" (any case).
    void SetHelpPath(const std::string& path) { m_help_path = path; }
    // Sets the root from a data directory: "<dir>/QuorXPS.hlp".
    void SetInstallDirectory(const std::string& directory);
    const std::string& GetHelpPath() const { return m_help_path; }
    bool HasSettingsDirectory() const;
    std::string GetSettingsDirectory() const;
    std::string GetParameterFilePath() const;
    std::string GetSlideShowFolder() const;
    std::string GetElementLibraryName() const;
    std::string GetCrossSectionLibraryName() const;
    std::string GetQuantLibraryName() const;
    std::string GetScratchFileName() const;
    std::string GetAltDisplayDirectory() const;

    // --- Parameter file ------------------------------------
    // Pass A: server port and help switch.
    bool ReadStartupParameters();
    // Pass B: its resets, then the keys of table B.
    bool ReadParameterFile();
    // Pass C: its resets, then the keys of table C; CQuorXPSApp::
    // ReadDisplayDefaults calls it in mode 2 after the
    // display-default files.
    bool ReadDisplayParameters();
    // The passes over text already read (one line per entry, as the file
    // gives them); the file readers above feed them. Used by tests.
    void ApplyStartupParameterLines(const std::vector<std::string>& lines);
    void ApplyParameterFileLines(const std::vector<std::string>& lines);
    void ApplyDisplayParameterLines(const std::vector<std::string>& lines);
    // Reads a parameter file: lines up to LF (a trailing CR dropped), at
    // most 4095 characters; a longer line ends the reading there. Empty
    // when the file cannot be opened.
    static std::vector<std::string> ReadParameterLines(const std::string& path);

    // --- Element libraries and isotope masses (QuorXPSAppLibraries.cpp) ----
    CElementLib* GetElementLibrary() { return &m_element_library; }
    CElementLib* GetCrossSectionLibrary() { return &m_cross_section_library; }
    CElementLib* GetQuantLibrary() { return &m_quant_library; }
    CElementLib* GetExactMassLibrary() { return &m_exact_mass_library; }
    // The mass of a formula over the isotope table; 0 for a bad formula,
    // with "Error in Formula : " and the formula when `report_errors`.
    double GetFormulaMass(const std::string& formula, bool report_errors);

    // Library file types of the main library, by number.
    enum LibraryFileType {
        kLibQuorXPS = 0, kLibPlinex = 1, kLibSSIType1 = 2, kLibSSIType2 = 3, kLibPZR = 4, kLibSimpleTable = 5,
        kLibRBDTable = 6, kLibVGScofield = 7, kLibVGWagner = 8, kLibJEOLAES = 9, kLibThermo = 10,
        kLibUlvacPHI = 11, kLibJEOLXPS = 12
    };
    // Empties the main library and loads the file as its type says; the
    // result of the (first) read, 0 for an unknown type (library untouched).
    int LoadElementLibrary(const std::string& path, int type);
    // The same, appending to the entries present.
    int MergeElementLibrary(const std::string& path, int type);
    // Empty the companion library and load an own library file into it; 1
    // when the file was read.
    int LoadScofieldLibrary(const std::string& path);
    int LoadQuantLibrary(const std::string& path);
    // Writes the main library with RSFs corrected for the angle (degrees)
    // and mode, or with the correction removed; 1 when written.
    int SaveCorrectedElementLibrary(const std::string& path, double angle, int mode, int remove);
    // Loads the main install library again (type 0); TRUE.
    bool ReloadElementLibrary();
    // Start-up: the main, cross-section and quantification install libraries,
    // each when its name can be built; a missing file leaves that one empty.
    void LoadInstallLibraries();
    // Vendor libraries (SSI types 1 and 2, Plinex) are converted into an own
    // library file before they are loaded; the vendor-format readers install
    // the converter. It writes `output` and returns 1 on success.
    using LibraryConverter = int (*)(int type, const std::string& path, const std::string& output);
    static void SetLibraryConverter(LibraryConverter converter);

    // --- Colour and symbol tables ---------------------------------------
    void SetSpectraColours(const qx::COLORREF* colours, int count);
    void SetBackgroundColours(const qx::COLORREF* colours, int count);
    void SetComponentColours(const qx::COLORREF* colours, int count);
    void SetResidualColours(const qx::COLORREF* colours, int count);
    void SetRegionLimitColours(const qx::COLORREF* colours, int count);
    void SetEnvelopeColours(const qx::COLORREF* colours, int count);
    void GetSpectraColours(qx::COLORREF* colours, int count) const;
    void GetBackgroundColours(qx::COLORREF* colours, int count) const;
    void GetComponentColours(qx::COLORREF* colours, int count) const;
    void GetResidualColours(qx::COLORREF* colours, int count) const;
    void GetRegionLimitColours(qx::COLORREF* colours, int count) const;
    void GetEnvelopeColours(qx::COLORREF* colours, int count) const;
    void GetSymbolShapes(int* shapes, int count) const;
    void SetSymbolShape(int index, int shape);
    void GetBrowserBackgroundColour(qx::COLORREF& colour) const { colour = m_browser_background_colour; }

    // --- Decimal places ---------------------------------------------------
    int GetAreaDecimalPlaces() const { return m_decimals_area; }
    void SetAreaDecimalPlaces(int n) { m_decimals_area = n; }
    int GetConcentrationDecimalPlaces() const { return m_decimals_concentration; }
    void SetConcentrationDecimalPlaces(int n) { m_decimals_concentration = n; }
    int GetStdevDecimalPlaces() const { return m_decimals_stdev; }
    int GetHeightDecimalPlaces() const { return m_decimals_height; }
    void SetHeightDecimalPlaces(int n) { m_decimals_height = n; }
    int GetFwhmOutputDecimalPlaces() const { return m_decimals_fwhm; }
    void SetFwhmOutputDecimalPlaces(int n) { m_decimals_fwhm = n; }
    int GetPositionOutputDecimalPlaces() const { return m_decimals_position; }
    void SetPositionOutputDecimalPlaces(int n) { m_decimals_position = n; }
    int GetExpVarDecimalPlaces() const { return m_decimals_exp_var; }
    void SetExpVarDecimalPlaces(int n) { m_decimals_exp_var = n; }
    int GetFwhmDecimalPlaces() const { return m_decimals_rpt_fwhm; }
    void SetFwhmDecimalPlaces(int n) { m_decimals_rpt_fwhm = n; }
    int GetPositionDecimalPlaces() const { return m_decimals_rpt_position; }
    void SetPositionDecimalPlaces(int n) { m_decimals_rpt_position = n; }
    int GetResultDecimalPlaces() const { return m_decimals_rpt_result; }
    void SetResultDecimalPlaces(int n) { m_decimals_rpt_result = n; }

    // --- Reference spectrum -------------------------------------------------
    CVamasBlock* GetReferenceBlock() const { return m_reference_block.get(); }
    int GetReferenceScanMode() const { return m_reference_scan_mode; }
    void SetPrintFootnote(const std::string& text) { m_print_footnote = text; }

    // --- Display units ("use low english font size") ---------------------
    // 2.54 under the metric mapping mode, 1.0 under the English one.
    double GetFontUnitFactor() const { return m_english_units ? 1.0 : 2.54; }

    // Owned objects and texts.
    CIsotopeMassTable m_isotope_mass_table;
    CElementLib m_element_library;
    CElementLib m_cross_section_library;
    CElementLib m_quant_library;
    CElementLib m_exact_mass_library;
    std::unique_ptr<CVamasBlock> m_reference_block;
    int m_reference_scan_mode = 0;
    int m_logo_width = 0;
    int m_logo_height = 0;
    std::vector<qx::COLORREF> m_logo_pixels;
    std::vector<std::string> m_slide_show_files;
    int m_slide_show_index = -1;
    std::string m_last_error_text;
    std::string m_default_directory;
    std::string m_current_file_path;
    std::string m_print_footnote = " ";
    std::string m_default_line_shape = "LA(40)";
    std::string m_tof_line_shape;
    std::string m_ups_source_label;
    std::string m_mg_source_label;
    std::string m_al_source_label;
    std::string m_ssi_instrument;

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

    // Settings (unset doubles: -1e37).
    int m_server_port = -1;
    bool m_html_help_enabled = true;
    double m_split_ratio = 0.6;
    int m_tile_display_page_order = 0;
    int m_dialog_font_size = 0;
    double m_emf_width = 0.0;
    int m_bitmap_scale_factor = 1;
    bool m_emf_fixed_size = false;
    bool m_disable_ctrl_c_bitmap_copy = false;
    bool m_hp_text_compensation = false;
    bool m_emf_text_compensation = false;
    bool m_logo_on_right = false;
    bool m_print_file_name_off = false;
    bool m_use_sff_files = false;
    bool m_display_vb_index_in_browser = false;
    bool m_display_sampleid_in_browser = false;
    int m_browser_column_order = 1;
    int m_browser_column_width = 0;
    bool m_browser_edit_mode = false;
    bool m_user_selection_colours = false;
    bool m_order_by_position = false;
    bool m_ssi_source_label = false;
    bool m_phi_source_label = false;
    bool m_thermo_source_label = false;
    bool m_pzr_use_al_mono_energy = false;
    bool m_pzr_include_object_number = false;
    bool m_pzr_include_position_index = false;
    double m_plinex_tilt_factor = 1.0;
    bool m_update_phi_transition_fields = false;
    bool m_phi_fix_xps_frr = false;
    bool m_sorvin_sampleid_format = false;
    bool m_pelk_sampleid_format = false;
    bool m_update_sample_id_with_location = false;
    bool m_update_analyser_info_from_comment = false;
    bool m_compress_image_pixel_resolution = true;
    bool m_trf_use_mass_bins = false;
    double m_kore_tof_dead_time = 20.0;
    double m_tof_dm_factor = 250.0;
    double m_tof_dm_offset = 0.0;
    double m_default_source_analyser_angle = -1.0;
    bool m_update_npl_transmission = false;
    bool m_update_thermo_transmission = false;
    int m_default_background_type = 1;
    double m_create_region_width_factor = 0.9;
    bool m_clip_concentration = false;
    double m_poisson_factor = 0.0;
    bool m_rsf_source_angle_54_44 = false;
    bool m_correct_angular_distribution = false;
    bool m_jeol_angular_distribution = false;
    int m_escape_depth_type = 1;
    int m_thermo_escape_depth_type = 7;
    double m_kalpha_exponent = -0.6;
    double m_eclipse_exponent = -1e37;
    double m_mfp_reference_energy = -1e37;  // the SSI and C 1s reference energy
    bool m_ulvac_phi_bulk_rsfs = false;
    bool m_interpolated_max_peak_position = false;
    bool m_av_width_fit = false;
    bool m_use_quant_windows = false;
    int m_wide_quant_window = 0;
    int m_height_quant_window = 0;
    double m_chisq_tolerance = 0.01;
    int m_chisq_loop_limit = 3;
    double m_constraint_fwhm_default = -1e37;
    double m_constraint_position_default = -1e37;
    double m_default_charge_reference_be = 285.0;
    bool m_use_line_shape_maximum = false;
    bool m_propagate_components_only = false;
    bool m_copy_vb_no_filename = false;
    bool m_region_page_display_tables = false;
    bool m_quant_report_component_fwhm = false;
    bool m_report_use_config_file = true;
    bool m_report_review = false;
    bool m_report_use_profile_format = false;
    double m_report_spec_threshold = 1.5;
    int m_tab_ascii_filename_mode = 0;
    bool m_batch_print = false;
    bool m_batch_save_emf = false;
    int m_decimals_fwhm = -1;
    int m_decimals_position = -1;
    int m_decimals_area = -1;
    int m_decimals_height = -1;
    int m_decimals_stdev = -1;
    int m_decimals_concentration = -1;
    int m_decimals_exp_var = -1;
    int m_decimals_rpt_fwhm = -1;
    int m_decimals_rpt_position = -1;
    int m_decimals_rpt_result = -1;

    // Settings that the parameter file hands to other subsystems; they read
    // them from here.
    bool m_english_units = false;        // "use low english font size"
    int m_emf_picture_width = 0;         // "emf size": CClipboardImageSize
    int m_emf_picture_height = 0;
    std::string m_ordinate_new_label;    // tile-header label substitution
    std::string m_ordinate_input_label;
    std::string m_abscissa_new_label;
    std::string m_abscissa_input_label;

    // Settings that the document model and the annotations read.
    int m_row_label_mode = 0;            // row labels of new files
    bool m_printer_vertical_text = false;

    // State flags.
    bool m_browser_background_picture = false;
    bool m_server_opening_file = false;
    bool m_emf_all_in_progress = false;
    bool m_bitmap_copy_in_progress = false;
    bool m_emf_copy_in_progress = false;
    bool m_emf_copy_text_compensation = false;
    bool m_alt_display_loaded = false;

private:
    int ReadIntoElementLibrary(const std::string& path, int type);

    std::string m_help_path;
    CQuorXPSApp* m_previous_app = nullptr;
};

// The application object, or null when none exists (callers then do nothing).
CQuorXPSApp* GetQuorXPSApp();
