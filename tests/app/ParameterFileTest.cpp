/*
 * Checks the application object's defaults, the names it derives from its root folder, and the
 * three passes that read settings from the parameter file: startup, pass B and pass C. The
 * table-driven tests hand single lines to a pass and look at the members it sets, while one test
 * near the end sends a real file through all three in start-up order. Passes B and C put some
 * members back to their defaults before they apply any line, so a setting whose line has gone does
 * not linger. The background, cross-section, average-width and mean-free-path keys also change
 * state shared by the whole process, so the tests that use them save it or set it back.
 */
#include "app/QuorXPSApp.h"
#include "../quant/RegionTestSupport.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The doubles are compared exactly; that holds because each default is the very literal written
// here, with no arithmetic in between. Many later tests read "still the default" as "line not
// accepted", so a changed default must be changed there too, for instance the port -1 and the
// split ratio 0.6.
TEST(QuorXPSAppDefaults, MembersTakeTheirDefaults)
{
    const CQuorXPSApp app;
    EXPECT_EQ(app.m_server_port, -1);
    EXPECT_TRUE(app.m_html_help_enabled);
    EXPECT_EQ(app.m_split_ratio, 0.6);
    EXPECT_EQ(app.m_default_line_shape, "LA(40)");
    EXPECT_EQ(app.m_print_footnote, " ");
    EXPECT_EQ(app.m_browser_column_order, 1);
    EXPECT_TRUE(app.m_compress_image_pixel_resolution);
    EXPECT_EQ(app.m_thermo_escape_depth_type, 7);
    EXPECT_EQ(app.m_kalpha_exponent, -0.6);
    EXPECT_EQ(app.m_eclipse_exponent, -1e37);
    EXPECT_EQ(app.m_mfp_reference_energy, -1e37);
    EXPECT_EQ(app.m_default_source_analyser_angle, -1.0);
    EXPECT_EQ(app.m_chisq_tolerance, 0.01);
    EXPECT_EQ(app.m_chisq_loop_limit, 3);
    EXPECT_EQ(app.m_default_charge_reference_be, 285.0);
    EXPECT_EQ(app.m_kore_tof_dead_time, 20.0);
    EXPECT_EQ(app.m_tof_dm_factor, 250.0);
    EXPECT_EQ(app.m_report_spec_threshold, 1.5);
    EXPECT_TRUE(app.m_report_use_config_file);
    EXPECT_EQ(app.m_decimals_exp_var, -1);
    EXPECT_EQ(app.m_spectra_colours[0], qx::RGB(180, 0, 0));
    EXPECT_EQ(app.m_spectra_colours[8], qx::RGB(50, 180, 50));
    // The two entries checked fit the spectra table shifted by two places and wrapped at 16: 0 + 2
    // = 2, and 15 + 2 = 17 wraps to 1.
    EXPECT_EQ(app.m_component_colours[0], app.m_spectra_colours[2]);
    EXPECT_EQ(app.m_component_colours[15], app.m_spectra_colours[1]);
    EXPECT_EQ(app.m_region_limit_colours[7], qx::RGB(72, 72, 255));
    EXPECT_EQ(app.m_symbol_shapes[9], 9);
    EXPECT_EQ(app.m_selection_colours[4], qx::RGB(210, 230, 210));
    EXPECT_EQ(app.m_selection_colours[9], qx::RGB(160, 230, 160));
    EXPECT_EQ(app.GetFontUnitFactor(), 2.54);
    EXPECT_EQ(app.GetReferenceBlock(), nullptr);
}

TEST(QuorXPSAppDefaults, ColourTablesAndSymbols)
{
    CQuorXPSApp app;
    qx::COLORREF twenty[20];
    for (int i = 0; i < 20; ++i)
        twenty[i] = qx::RGB(i, i, i);
    // Twenty colours are offered to a table whose last checked entry is 15; a count above the
    // table's size is accepted and the entries that fit are taken.
    app.SetSpectraColours(twenty, 20);
    EXPECT_EQ(app.m_spectra_colours[15], qx::RGB(15, 15, 15));
    const qx::COLORREF before = app.m_background_colours[5];
    // A short list changes only its own entries: entry 4 becomes twenty[14], and entry 5 keeps the
    // colour saved above.
    app.SetBackgroundColours(twenty + 10, 5);
    EXPECT_EQ(app.m_background_colours[4], qx::RGB(14, 14, 14));
    EXPECT_EQ(app.m_background_colours[5], before);
    qx::COLORREF out[3] = {};
    app.GetSpectraColours(out, 3);
    EXPECT_EQ(out[2], qx::RGB(2, 2, 2));
    // 16 and -1 lie just outside the table on either side and must be ignored. By default each
    // symbol's shape equals its index, so the loop would show a stray write to any entry.
    app.SetSymbolShape(16, 99);
    app.SetSymbolShape(-1, 99);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(app.m_symbol_shapes[i], i);
    app.SetSymbolShape(3, 7);
    EXPECT_EQ(app.m_symbol_shapes[3], 7);
}

TEST(QuorXPSAppPaths, NamesDeriveFromTheRoot)
{
    CQuorXPSApp app;
    // Before a root is set there is no settings folder, and the parameter file path is empty
    // rather than relative to the current folder.
    EXPECT_FALSE(app.HasSettingsDirectory());
    EXPECT_EQ(app.GetParameterFilePath(), "");
    // The install directory only supplies the help path, folder plus "QuorXPS.hlp"; the names
    // below come from that path with its ending replaced.
    app.SetInstallDirectory("/opt/quorxps/");
    EXPECT_EQ(app.GetHelpPath(), "/opt/quorxps/QuorXPS.hlp");
    EXPECT_EQ(app.GetSettingsDirectory(), "/opt/quorxps/QuorXPS.DEF");
    EXPECT_EQ(app.GetParameterFilePath(), "/opt/quorxps/QuorXPS.DEF/ParameterFile.txt");
    EXPECT_EQ(app.GetSlideShowFolder(), "/opt/quorxps/QuorXPS.DEF/SlideShow/");
    EXPECT_EQ(app.GetElementLibraryName(), "/opt/quorxps/QuorXPS.lib");
    EXPECT_EQ(app.GetCrossSectionLibraryName(), "/opt/quorxps/QuorXPS_scofield.lib");
    EXPECT_EQ(app.GetQuantLibraryName(), "/opt/quorxps/QuorXPS_quant.lib");
    EXPECT_EQ(app.GetScratchFileName(), "/opt/quorxps/QuorXPS_tempfile");
    EXPECT_EQ(app.GetAltDisplayDirectory(), "/opt/quorxps/QuorXPS_ALT_Display.DEF");
    // The ending is matched without regard to case, and the stem "Prog" takes the place of
    // "QuorXPS" in the derived names.
    app.SetHelpPath("/x/Prog.HLP");
    EXPECT_EQ(app.GetSettingsDirectory(), "/x/Prog.DEF");
    EXPECT_EQ(app.GetScratchFileName(), "/x/Prog_tempfile");
    // A help path that is ".hlp" alone names no scratch file.
    app.SetHelpPath(".hlp");
    EXPECT_EQ(app.GetScratchFileName(), "");
    // Any ending other than .hlp leaves the settings folder and the scratch file without a name.
    app.SetHelpPath("/x/Prog.exe");
    EXPECT_FALSE(app.HasSettingsDirectory());
    EXPECT_EQ(app.GetScratchFileName(), "");
    EXPECT_EQ(app.GetQuantLibraryName(), "/x/Prog_quant.lib") << "library names need no .hlp";
}

TEST(ParameterFile, StartupPass)
{
    // A port of -1 with help enabled is the untouched default, so those rows show lines that were
    // refused. 4295004097 is 2^32 + 36801: cut to 32 bits it would pass for port 36801. The key
    // must open the line, blanks aside, and a number followed by a fraction or by letters is
    // refused whole rather than read as far as it goes.
    struct Case {
        const char* line;
        int port;
        bool help;
    } cases[] = {
        {"  Server Port Number = 5000  ", 5000, true},
        {"port: server port number = 5000", -1, true},
        {"server port number = 0", 0, true},
        {"server  port number=5000", 5000, true},   // the rule of every server key
        {"server port number = 4295004097", -1, true},  // not taken modulo 2^32
        {"server port number = 36801.9", -1, true},
        {"server port number = 36801abc", -1, true},
        {"DISABLE HTML HELP OPTION", -1, false},
    };
    // A new object for each line, so that no row sees a port left by the one before.
    for (const Case& c : cases) {
        CQuorXPSApp app;
        app.ApplyStartupParameterLines({c.line});
        EXPECT_EQ(app.m_server_port, c.port) << c.line;
        EXPECT_EQ(app.m_html_help_enabled, c.help) << c.line;
    }
}

TEST(ParameterFile, PassBKeys)
{
    // `check` is a plain function pointer, so the lambdas in the table can capture nothing; what
    // they need has to come from the application object. Keys match without regard to case, but
    // some values do not: "TPP-2M" gives 0 where "tpp-2m" gives 5. Some out-of-range numbers are
    // replaced by a code, not clamped: a split ratio of 1.5 becomes -2.0, while -0.3 is stored as
    // it is.
    struct Case {
        const char* line;
        void (*check)(const CQuorXPSApp&);
    } cases[] = {
        {"Escape Depth Type = TPP-2M", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_escape_depth_type, 0); }},
        {"escape depth type = tpp-2m", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_escape_depth_type, 5); }},
        {"escape depth type = ke exponent", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_escape_depth_type, 1); }},
        {"thermo escape depth type = eal",
         [](const CQuorXPSApp& a) {
             // The key contains "escape depth type" as well, so the second check makes sure the
             // general setting stays at its default of 1.
             EXPECT_EQ(a.m_thermo_escape_depth_type, 2);
             EXPECT_EQ(a.m_escape_depth_type, 1);
         }},
        {"split window ratio [0,1] = 1.5", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_split_ratio, -2.0); }},
        {"split window ratio [0,1] = -0.3", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_split_ratio, -0.3); }},
        {"split window ratio [0,1] = 0", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_split_ratio, 0.0); }},
        {"default browser column order = 7", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_browser_column_order, 2); }},
        {"default browser column order = x", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_browser_column_order, 1); }},
        {"default browser column order = -7", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_browser_column_order, -2); }},
        {"ssi source label", [](const CQuorXPSApp& a) { EXPECT_TRUE(a.m_ssi_source_label); }},
        {"ssi source label on", [](const CQuorXPSApp& a) { EXPECT_FALSE(a.m_ssi_source_label); }},
        {"compress image pixel resolution off",
         [](const CQuorXPSApp& a) { EXPECT_FALSE(a.m_compress_image_pixel_resolution); }},
        {"mfp use c 1s", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_mfp_reference_energy, 285.0); }},
        {"default source analyser angle = 54.7",
         [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_default_source_analyser_angle, 54.7); }},
        {"jeol angular distribution",
         [](const CQuorXPSApp& a) {
             // One line sets two switches here, the angular distribution and its correction; the
             // third check keeps it apart from the 54 44 table of the next row.
             EXPECT_TRUE(a.m_jeol_angular_distribution);
             EXPECT_TRUE(a.m_correct_angular_distribution);
             EXPECT_FALSE(a.m_rsf_source_angle_54_44);
         }},
        {"rsf table = source angle 54 44",
         [](const CQuorXPSApp& a) {
             EXPECT_TRUE(a.m_rsf_source_angle_54_44);
             EXPECT_FALSE(a.m_correct_angular_distribution);
         }},
        {"SSI Instrument = M-Probe 2 ", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_ssi_instrument, "M-Probe 2"); }},
        {"=ssi instrument = x", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_ssi_instrument, ""); }},
        {"plinex pzr file: include position index off extra",
         [](const CQuorXPSApp& a) { EXPECT_FALSE(a.m_pzr_include_position_index); }},
        {"kalpha exponent = -0.75", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_kalpha_exponent, -0.75); }},
        {"tile display property page order two", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_tile_display_page_order, 2); }},
        {"update npl transmission", [](const CQuorXPSApp& a) { EXPECT_TRUE(a.m_update_npl_transmission); }},
        {"nothing we know", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_split_ratio, 0.6); }},
    };
    for (const Case& c : cases) {
        CQuorXPSApp app;
        app.ApplyParameterFileLines({c.line});
        // The expectations sit inside the lambdas, where a failure would name only the member; the
        // trace adds the parameter line that was applied.
        SCOPED_TRACE(c.line);
        c.check(app);
    }
}

TEST(ParameterFile, PassBResetsAndOnlyPassBKnowsTheSplitRatio)
{
    CQuorXPSApp app;
    // Set by hand to values other than the defaults, so that the empty pass below has something to
    // undo.
    app.m_ulvac_phi_bulk_rsfs = true;
    app.m_thermo_escape_depth_type = 3;
    app.m_tile_display_page_order = 2;
    app.ApplyParameterFileLines({});
    EXPECT_FALSE(app.m_ulvac_phi_bulk_rsfs);
    // The reset goes to the constructor's default, which is 7 for this member and not zero.
    EXPECT_EQ(app.m_thermo_escape_depth_type, 7);
    EXPECT_EQ(app.m_tile_display_page_order, 0);
    // The same text given to pass C has no effect: the ratio stays 0.6 instead of becoming 0.2.
    app.ApplyDisplayParameterLines({"split window ratio [0,1] = 0.2"});
    EXPECT_EQ(app.m_split_ratio, 0.6);
}

TEST(ParameterFile, PassCKeys)
{
    // Limits differ from key to key. A browser width of 10 or 5000 turns into the codes -1 or -2,
    // and 250.7 is cut to 250. The wide quantification window is held between 100 and 1000, the
    // height one goes down to 0, and either key without a number gives 250. A TOF offset of 150 is
    // ignored where 50 is taken. Some keys are accepted in two spellings, such as "locaton" and
    // "location", so both must go on working.
    struct Case {
        const char* line;
        void (*check)(const CQuorXPSApp&);
    } cases[] = {
        {"browser column width = 10", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_browser_column_width, -1); }},
        {"browser column width = 5000", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_browser_column_width, -2); }},
        {"browser column width = 250.7", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_browser_column_width, 250); }},
        {"emf size 31 600", [](const CQuorXPSApp& a) { EXPECT_FALSE(a.m_emf_fixed_size); }},
        {"emf size 800 600",
         [](const CQuorXPSApp& a) {
             // Width and height are accepted together: in the row above, a width of 31 leaves the
             // fixed size off although 600 is a valid height.
             EXPECT_TRUE(a.m_emf_fixed_size);
             EXPECT_EQ(a.m_emf_picture_width, 800);
             EXPECT_EQ(a.m_emf_picture_height, 600);
         }},
        {"wide quant param window = -5",
         [](const CQuorXPSApp& a) {
             // Giving a window size also switches the use of these windows on.
             EXPECT_EQ(a.m_wide_quant_window, 100);
             EXPECT_TRUE(a.m_use_quant_windows);
         }},
        {"height quant param window = -5", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_height_quant_window, 0); }},
        {"wide quant param window", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_wide_quant_window, 250); }},
        {"height quant param window", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_height_quant_window, 250); }},
        {"wide quant param window = 5000", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_wide_quant_window, 1000); }},
        {"dialog fix font size = 500", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_dialog_font_size, 200); }},
        {"dialog fix font size", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_dialog_font_size, 0); }},
        {"clip concentration off", [](const CQuorXPSApp& a) { EXPECT_FALSE(a.m_clip_concentration); }},
        {"clip concentrations", [](const CQuorXPSApp& a) { EXPECT_TRUE(a.m_clip_concentration); }},
        {"use low english font size",
         [](const CQuorXPSApp& a) {
             // The unit factor follows this switch: 1.0 with English units, 2.54 by default.
             EXPECT_TRUE(a.m_english_units);
             EXPECT_EQ(a.GetFontUnitFactor(), 1.0);
         }},
        {"user sff files with vamas files", [](const CQuorXPSApp& a) { EXPECT_TRUE(a.m_use_sff_files); }},
        {"use sff files with vamas files", [](const CQuorXPSApp& a) { EXPECT_TRUE(a.m_use_sff_files); }},
        {"update sample id with locaton id",
         [](const CQuorXPSApp& a) { EXPECT_TRUE(a.m_update_sample_id_with_location); }},
        {"update sample id with location id",
         [](const CQuorXPSApp& a) { EXPECT_TRUE(a.m_update_sample_id_with_location); }},
        {"number of decimal places fwhm = 3",
         [](const CQuorXPSApp& a) {
             // One key feeds two members, the FWHM decimals and those of the report.
             EXPECT_EQ(a.m_decimals_fwhm, 3);
             EXPECT_EQ(a.m_decimals_rpt_fwhm, 3);
         }},
        {"number of decimal places concentration = 2",
         [](const CQuorXPSApp& a) {
             // Again one line with two effects, seen through the getters: the decimals for results
             // follow those for concentrations.
             EXPECT_EQ(a.GetConcentrationDecimalPlaces(), 2);
             EXPECT_EQ(a.GetResultDecimalPlaces(), 2);
         }},
        {"number of decimal places exp var = 4", [](const CQuorXPSApp& a) { EXPECT_EQ(a.GetExpVarDecimalPlaces(), 4); }},
        {"tof dm offset = 150", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_tof_dm_offset, 0.0); }},
        {"tof dm offset = 50", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_tof_dm_offset, 50.0); }},
        {"TOF Lineshape : LA(3,2.6,0) ", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_tof_line_shape, "LA(3,2.6,0)"); }},
        {"Ordinate New Label : Counts / s",
         [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_ordinate_new_label, "Counts / s"); }},
        {"abscissa input label : Binding Energy (eV)",
         [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_abscissa_input_label, "Binding Energy (eV)"); }},
        {"Al Source Label : (9.8, 6.4, 11.8, 3.2)",
         [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_al_source_label, "(9.8, 6.4, 11.8, 3.2)"); }},
        {"save tab ascii filename = Num Sample ID",
         [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_tab_ascii_filename_mode, 0); }},
        {"save tab ascii filename = num sample id",
         [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_tab_ascii_filename_mode, 5); }},
        {"constraint fwhm # 1.2", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_constraint_fwhm_default, 1.2); }},
        {"chisq loop limit = 9", [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_chisq_loop_limit, 9); }},
        {"order by position", [](const CQuorXPSApp& a) { EXPECT_TRUE(a.m_order_by_position); }},
        {"batch processing save emf on", [](const CQuorXPSApp& a) { EXPECT_TRUE(a.m_batch_save_emf); }},
        {"default charge reference binding energy = 284.8",
         [](const CQuorXPSApp& a) { EXPECT_EQ(a.m_default_charge_reference_be, 284.8); }},
    };
    // Each line starts from a freshly built object, so a row's result depends on no other row.
    for (const Case& c : cases) {
        CQuorXPSApp app;
        app.ApplyDisplayParameterLines({c.line});
        SCOPED_TRACE(c.line);
        c.check(app);
    }
}

TEST(ParameterFile, PassCResetsSwitchesWhoseLineIsGone)
{
    CQuorXPSApp app;
    app.ApplyDisplayParameterLines({"use sff files with vamas files", "hp text bug", "order by position"});
    EXPECT_TRUE(app.m_use_sff_files);
    EXPECT_TRUE(app.m_hp_text_compensation);
    // The same object gets a pass without lines, as if the user had deleted them from the file and
    // it were read again.
    app.ApplyDisplayParameterLines({});
    EXPECT_FALSE(app.m_use_sff_files);
    EXPECT_FALSE(app.m_order_by_position);
    EXPECT_TRUE(app.m_hp_text_compensation) << "no off key and no reset";
}

TEST(ParameterFile, BackgroundKeysAndDefaultRegion)
{
    CQuorXPSApp app;
    // A background name is matched without regard to case, as "Shirley" here and "NONE" below
    // show.
    app.ApplyDisplayParameterLines({"BG = Shirley"});
    EXPECT_EQ(app.m_default_background_type, 2);
    // The key does more than set the member: the class-wide default type, the default region and
    // every region constructed from now on take the type too.
    EXPECT_EQ(region_test::DefaultBackgroundType(), CQuantRegion::BG_SHIRLEY);
    EXPECT_EQ(theDefaultRegion().GetBackgroundType(), CQuantRegion::BG_SHIRLEY);
    EXPECT_EQ(CQuantRegion().GetBackgroundType(), CQuantRegion::BG_SHIRLEY) << "new regions take the application's type";
    app.ApplyDisplayParameterLines({"bg = NONE"});
    EXPECT_EQ(app.m_default_background_type, 0);
    // An unknown name is no error; the type in force before the line, here 0, stays.
    app.ApplyDisplayParameterLines({"bg = no such background"});
    EXPECT_EQ(app.m_default_background_type, 0);
    app.ApplyDisplayParameterLines({"bg = (P-B)/B"});
    EXPECT_EQ(app.m_default_background_type, 49);
    app.ApplyDisplayParameterLines({"bg = U 2 Tougaard"});
    EXPECT_EQ(app.m_default_background_type, 57);
    double b, c, d, t0;
    // Read after the U 2 Tougaard line and before any cross-section line, so it shows the value of
    // c when the file gives none.
    theDefaultRegion().GetCrossSection(b, c, d, t0);
    EXPECT_EQ(c, -650.0);
    // The four numbers go to b, c, d and t0 in that order, so the first and last checks would
    // catch a reversed list.
    app.ApplyDisplayParameterLines({"cross section = 300, 1600, 10, 5"});
    theDefaultRegion().GetCrossSection(b, c, d, t0);
    EXPECT_EQ(b, 300.0);
    EXPECT_EQ(t0, 5.0);
    // The text is kept as well as the four numbers.
    EXPECT_EQ(CQuantRegion::GetDefaultCrossSectionText(), "300, 1600, 10, 5");
    app.ApplyDisplayParameterLines({"bg average width = 3.7"});
    // Rounded to the nearest whole number, 3.7 to 4, unlike the browser width above, which drops
    // its fraction.
    EXPECT_EQ(region_test::DefaultAverageWidth(), 4);
    EXPECT_EQ(theDefaultRegion().GetAverageWidth(), 4);
    // A negative width is ignored and the 4 from the previous line remains.
    app.ApplyDisplayParameterLines({"bg average width = -3"});
    EXPECT_EQ(region_test::DefaultAverageWidth(), 4);
    app.ApplyDisplayParameterLines({"av width fit"});
    EXPECT_TRUE(app.m_av_width_fit);
    // The line sets both the application's switch and the mode of the default region.
    EXPECT_EQ(theDefaultRegion().GetAverageWidthMode(), 1);
    // Put the class-wide state back for other tests.
    app.ApplyDisplayParameterLines({"bg = linear", "bg average width = 0", "cross section = 0,-650,0,0"});
    theDefaultRegion().SetAverageWidthMode(0);
    // This has to come after the cross-section line above, because such a line writes to the
    // default region and would overwrite these four values.
    theDefaultRegion().SetCrossSection(299.0, 542.0, 275.0, 9.3);
    EXPECT_EQ(region_test::DefaultBackgroundType(), CQuantRegion::BG_LINEAR);
}

TEST(ParameterFile, MeanFreePathSetsTheProcessDefault)
{
    // Taken before any line is applied: the key changes the exponent that blocks built later start
    // with, and this value is put back at the end.
    const double saved = CVamasBlock().GetMfpExponent();
    CQuorXPSApp app;
    app.ApplyParameterFileLines({"Mean Free Path = 0.75"});
    EXPECT_EQ(CVamasBlock().GetMfpExponent(), 0.75);
    // Both passes know this key, so at start-up the one applied later decides.
    app.ApplyDisplayParameterLines({"mean free path = 0.5"});
    EXPECT_EQ(CVamasBlock().GetMfpExponent(), 0.5);
    CVamasBlock temporary;
    temporary.SetMfpExponent(saved, 0);
}

TEST(ParameterFile, DefaultLineShapeIsTakenOnlyWhenItParses)
{
    // One object serves the whole table, unlike in the tests above: each row starts from the shape
    // the row before left behind.
    CQuorXPSApp app;
    struct Case {
        const char* line;
        const char* expected;  // the setting after the line
    } cases[] = {
        {"XPS Default Lineshape : GL(50)", "GL(50)"},  // the text keeps its case
        {"xps default lineshape : Nonsense(1)", "GL(50)"},
        {"xps default lineshape : LA(1.53,243)", "LA(1.53,243)"},
        {"xps default lineshape : GL(", "LA(1.53,243)"},
        {"xps default lineshape :", "LA(1.53,243)"},
    };
    // The order of the rows matters. "GL(" and the empty text are refused, and LA(1.53,243) is
    // expected after them only because the third row set it.
    for (const Case& c : cases) {
        app.ApplyDisplayParameterLines({c.line});
        EXPECT_EQ(app.m_default_line_shape, c.expected) << c.line;
    }
}

TEST(ParameterFile, ReadsTheFileWithoutTheLocale)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorxps_param_test";
    std::filesystem::create_directories(dir / "QuorXPS.DEF");
    {
        // Binary mode keeps the line ends exactly as written, so the file mixes "\r\n" and "\n"
        // and both must be read.
        std::ofstream out(dir / "QuorXPS.DEF" / "ParameterFile.txt", std::ios::binary);
        out << "Server Port Number = 6001\r\n"
            << "split window ratio [0,1] = 0.25\r\n"
            << "plinex tilt factor = 1.5\n"
            << "emf width = 12.5\r\n"
            << std::string(5000, 'x') << "\n"
            << "kalpha exponent = -0.9\n";
    }
    // With a null argument setlocale only asks for the current name. The string it returns may be
    // overwritten by the next call, hence the copy before the locale is changed.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    // German writes a decimal comma, so a reader that follows the locale would stop at the point
    // and turn 0.25 into 0. If the locale is not installed the call returns null and changes
    // nothing; the checks then still hold but prove less.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    CQuorXPSApp app;
    // No trailing separator here, unlike in the paths test; the file must be found all the same.
    app.SetInstallDirectory(dir.string());
    app.ReadStartupParameters();
    app.ReadParameterFile();
    app.ReadDisplayParameters();
    // Put back before the checks, so that the rest of the program does not go on under the German
    // locale.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(app.m_server_port, 6001);
    // Set by pass B, and still there after pass C has run and made its resets.
    EXPECT_EQ(app.m_split_ratio, 0.25);
    EXPECT_EQ(app.m_plinex_tilt_factor, 1.5);
    EXPECT_EQ(app.m_emf_width, 12.5);
    // The exponent line follows the line of 5000 characters and is never reached, so -0.9 must not
    // appear.
    EXPECT_EQ(app.m_kalpha_exponent, -0.6) << "a line longer than 4095 characters ends the reading";
    std::size_t cut_at_line = 0;
    EXPECT_EQ(CQuorXPSApp::ReadParameterLines((dir / "QuorXPS.DEF" / "ParameterFile.txt").string(), &cut_at_line).size(),
              4u);
    EXPECT_EQ(cut_at_line, 5u);
    if (!german)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; read in the C locale only";
    std::filesystem::remove_all(dir);

    // With no root set, or with a folder that does not exist, reading still returns true: a
    // missing parameter file is not a failure, and the defaults stand.
    CQuorXPSApp none;
    EXPECT_TRUE(none.ReadParameterFile());
    none.SetInstallDirectory("/nonexistent/dir");
    EXPECT_TRUE(none.ReadDisplayParameters());
    EXPECT_EQ(none.m_thermo_escape_depth_type, 7);
}

}  // namespace
