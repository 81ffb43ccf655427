// The three readers of ParameterFile.txt: each line is stripped
// and lower-cased, then matched against the keys of the pass in table order;
// the first key that matches handles the line.
#include "app/QuorXPSApp.h"

#include "app/ServerKeyLine.h"
#include "fit/LineShape.h"
#include "platform/StringUtil.h"
#include "quant/BackgroundTypes.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <cmath>
#include <fstream>

namespace {

// Equals demands the whole stripped line, so extra words before or after the key stop it; Contains
// accepts the key anywhere in the line, which makes the row order in a table matter.
enum class Match { Contains, Equals };

// raw refers to a string in the vector given to Apply, so a Line must not outlive the handler
// call. Handlers use key for scanning numbers and raw where the letter case of the text has to
// survive.
struct Line {
    const std::string& raw;  // as read
    std::string key;         // stripped and lower-cased
};

using Handler = void (*)(CQuorXPSApp& app, const Line& line);

// One row of a pass table. The text has to be written in lower case, since it is compared with a
// lower-cased line and a capital letter would never match.
struct Key {
    const char* text;
    Match match;
    Handler handle;
};

// A Contains key also hits longer keys that include it: "escape depth type =" is found inside
// "thermo escape depth type =". The longer key therefore has to stand earlier in its table.
bool Matches(const Key& key, const std::string& line)
{
    if (key.match == Match::Equals)
        return line == key.text;
    return line.find(key.text) != std::string::npos;
}

// Lines are applied in file order, so when two lines set the same member the later one wins. A
// line that no key matches is ignored.
void Apply(CQuorXPSApp& app, const Key* keys, std::size_t count, const std::vector<std::string>& lines)
{
    for (const std::string& raw : lines) {
        const Line line{raw, qx::ToLower(qx::Trim(raw))};
        for (std::size_t i = 0; i < count; ++i) {
            if (Matches(keys[i], line.key)) {
                keys[i].handle(app, line);
                // The first match uses up the line even when its handler finds no readable value;
                // later rows are not tried as a fallback.
                break;
            }
        }
    }
}

// Scans the stripped, lower-cased line from its start with `format`.
bool ScanDouble(const Line& line, const char* format, double& value)
{
    // Scanning goes into a local so that a failed scan leaves the caller's member as it was. Since
    // the scan begins at the start of the line, a line with words before a Contains key still
    // selects the handler but yields no number.
    double v = 0.0;
    if (qx::Scan(line.key.c_str(), format, &v) != 1)
        return false;
    value = v;
    return true;
}

// Works as ScanDouble does, for whole numbers: value changes only when the scan reads its one
// number, and the result tells handlers whether to go on.
bool ScanInt(const Line& line, const char* format, int& value)
{
    int v = 0;
    if (qx::Scan(line.key.c_str(), format, &v) != 1)
        return false;
    value = v;
    return true;
}

// The text after the first `separator` of the line as read, stripped; empty
// when the separator is missing or the first character.
std::string TextAfter(const Line& line, char separator)
{
    // Searching the raw line keeps the letter case of labels and names. Only the first separator
    // splits, so "ssi instrument = A=B" gives "A=B".
    const std::size_t at = line.raw.find(separator);
    if (at == std::string::npos || at == 0)
        return std::string();
    return qx::Trim(std::string_view(line.raw).substr(at + 1));
}

// A double truncated toward zero, limited to the int range first.
int TruncateToInt(double v)
{
    // Only NaN differs from itself. It has to be caught first because both range tests below are
    // false for it and casting it to int is undefined.
    if (!(v == v))
        return 0;
    // Casting a double outside the int range is undefined, so the limits are applied before the
    // cast. Infinities end here or at the lower limit; within the range 5.9 becomes 5 and -5.9
    // becomes -5.
    if (v >= 2147483647.0)
        return 2147483647;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would give a wider type.
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

// The text must equal a word exactly, including its lower case, as the callers pass text from the
// raw line. Both spellings "tpp2m" and "tpp-2m" give 5. Unknown or empty text gives 0, the same
// code as "none".
int EscapeDepthCode(const std::string& text)
{
    static const struct {
        const char* word;
        int code;
    } kCodes[] = {{"none", 0}, {"ke exponent", 1}, {"eal", 2}, {"impf", 3}, {"ch film", 4}, {"tpp2m", 5}, {"tpp-2m", 5}};
    for (const auto& c : kCodes) {
        if (text == c.word)
            return c.code;
    }
    return 0;
}

// Spaces are dropped before the comparison, so "sample block id" and "sampleblockid" both give 3.
// Letter case is kept and has to match.
int TabAsciiFileNameMode(std::string text)
{
    std::string packed;
    for (char c : text) {
        if (c != ' ')
            packed.push_back(c);
    }
    static const char* const kWords[] = {"sampleid", "blockid", "sampleblockid", "prefix",
                                         "numsampleid", "numblockid", "numsampleblockid"};
    // The mode is the word's position plus one, so "prefix" gives 4 and 0 remains for unknown
    // text. The order of kWords thus defines the stored values, and the loop bound must follow its
    // length.
    for (int i = 0; i < 7; ++i) {
        if (packed == kWords[i])
            return i + 1;
    }
    return 0;
}

void SetMeanFreePath(CQuorXPSApp&, const Line& line)
{
    double v = 0.0;
    if (ScanDouble(line, "mean free path = %lg", v)) {
        CVamasBlock temporary;
        temporary.SetMfpExponent(v, 0);
    }
}

void SetBrowserColumnOrder(CQuorXPSApp& app, const Line& line)
{
    // Set before scanning, so a line that has the key but no readable number selects order 1
    // instead of keeping the earlier value.
    app.m_browser_column_order = 1;
    int v = 0;
    if (ScanInt(line, "default browser column order = %d", v))
        app.m_browser_column_order = v % 5;
}

// The code is stored without a check, so a line with an unknown word replaces the preset 7 with 0.
void SetThermoEscapeDepthType(CQuorXPSApp& app, const Line& line)
{
    app.m_thermo_escape_depth_type = EscapeDepthCode(TextAfter(line, '='));
}

// Reached only by lines without the "thermo" form of the key, because that row stands earlier in
// both tables.
void SetEscapeDepthType(CQuorXPSApp& app, const Line& line)
{
    app.m_escape_depth_type = EscapeDepthCode(TextAfter(line, '='));
}

// The result of the scan is not needed: on failure ScanDouble leaves the member alone, so the
// earlier angle stays in force.
void SetDefaultSourceAngle(CQuorXPSApp& app, const Line& line)
{
    ScanDouble(line, "default source analyser angle = %lg", app.m_default_source_analyser_angle);
}

// This handler and SetSourceAngle5444 write the same two flags with opposite values, so the two
// are never both true after either has run. If the file has lines for both, the later line
// decides.
void SetCorrectAngular(CQuorXPSApp& app, const Line&)
{
    app.m_rsf_source_angle_54_44 = false;
    app.m_correct_angular_distribution = true;
}

// Going through SetCorrectAngular keeps the pair of flags opposite here too; this key needs no
// separate "correct for angular distribution" line beside it.
void SetJeolAngular(CQuorXPSApp& app, const Line& line)
{
    SetCorrectAngular(app, line);
    app.m_jeol_angular_distribution = true;
}

// The counterpart of SetCorrectAngular. Both flags have to be written, or an earlier line could
// leave the correction on together with the 54 44 angle.
void SetSourceAngle5444(CQuorXPSApp& app, const Line&)
{
    app.m_rsf_source_angle_54_44 = true;
    app.m_correct_angular_distribution = false;
}

// A line with nothing after the equals sign keeps the earlier name, so the member cannot be
// emptied from the file.
void SetSsiInstrument(CQuorXPSApp& app, const Line& line)
{
    const std::string text = TextAfter(line, '=');
    if (!text.empty())
        app.m_ssi_instrument = text;
}

// These macros expand to lambdas without captures, which is what lets them convert to the plain
// function pointer Handler. Member, value and format are pasted into the body; a lambda that
// captured them would not compile as a table entry.
#define QX_FLAG(member, value) [](CQuorXPSApp& app, const Line&) { app.member = value; }
// The format repeats the text of the key in lower case. If the two drift apart, the key still
// matches but the scan fails and the member silently keeps its value.
#define QX_DOUBLE(member, format) [](CQuorXPSApp& app, const Line& line) { ScanDouble(line, format, app.member); }
// As with QX_DOUBLE, the number is stored without a range check; keys that need limits have a
// lambda of their own.
#define QX_INT(member, format) [](CQuorXPSApp& app, const Line& line) { ScanInt(line, format, app.member); }
// Splits at a colon, so the label may itself contain an equals sign. The text keeps its letter
// case, and an empty label leaves the earlier one in place.
#define QX_LABEL(member)                                    \
    [](CQuorXPSApp& app, const Line& line) {                \
        const std::string text = TextAfter(line, ':');      \
        if (!text.empty())                                  \
            app.member = text;                              \
    }

// The server port is read by CServerKeyLine (ApplyStartupParameterLines).
const Key kPassA[] = {
    {"disable html help option", Match::Contains, QX_FLAG(m_html_help_enabled, false)},
};

// Rows 7 to 20 of pass B (26 to 39 of pass C, where the position-index off
// key is a contains match).
#define QX_SOURCE_LABEL_KEYS(position_index_off_match)                                                              \
    {"ssi source label off", Match::Contains, QX_FLAG(m_ssi_source_label, false)},                                  \
    {"ssi source label", Match::Equals, QX_FLAG(m_ssi_source_label, true)},                                         \
    {"phi source label off", Match::Contains, QX_FLAG(m_phi_source_label, false)},                                  \
    {"phi source label", Match::Equals, QX_FLAG(m_phi_source_label, true)},                                         \
    {"thermo source label off", Match::Contains, QX_FLAG(m_thermo_source_label, false)},                            \
    {"thermo source label", Match::Equals, QX_FLAG(m_thermo_source_label, true)},                                   \
    {"compress image pixel resolution off", Match::Contains, QX_FLAG(m_compress_image_pixel_resolution, false)},    \
    {"compress image pixel resolution", Match::Equals, QX_FLAG(m_compress_image_pixel_resolution, true)},           \
    {"plinex pzr file: use al mono energy off", Match::Contains, QX_FLAG(m_pzr_use_al_mono_energy, false)},         \
    {"plinex pzr file: use al mono energy", Match::Equals, QX_FLAG(m_pzr_use_al_mono_energy, true)},                \
    {"plinex pzr file: include object number off", Match::Contains, QX_FLAG(m_pzr_include_object_number, false)},   \
    {"plinex pzr file: include object number", Match::Equals, QX_FLAG(m_pzr_include_object_number, true)},          \
    {"plinex pzr file: include position index off", position_index_off_match,                                      \
     QX_FLAG(m_pzr_include_position_index, false)},                                                                 \
    {"plinex pzr file: include position index", Match::Equals, QX_FLAG(m_pzr_include_position_index, true)}

// Angle, vendor-format and display options read alike by the later passes.
#define QX_SITE_OPTION_KEYS                                                                                            \
    {"default source analyser angle =", Match::Contains, SetDefaultSourceAngle},                                       \
    {"correct for angular distribution", Match::Contains, SetCorrectAngular},                                          \
    {"jeol angular distribution", Match::Contains, SetJeolAngular},                                                    \
    {"update phi element transition fields", Match::Contains, QX_FLAG(m_update_phi_transition_fields, true)},          \
    {"phi fix xps frr error", Match::Contains, QX_FLAG(m_phi_fix_xps_frr, true)},                                      \
    {"sorvin sampleid format", Match::Contains, QX_FLAG(m_sorvin_sampleid_format, true)},                              \
    {"pelk sampleid format", Match::Contains, QX_FLAG(m_pelk_sampleid_format, true)},                                  \
    {"tile display property page order one", Match::Contains, QX_FLAG(m_tile_display_page_order, 1)},                  \
    {"tile display property page order two", Match::Contains, QX_FLAG(m_tile_display_page_order, 2)},                  \
    {"quantification ulvac phi data bulk rsfs", Match::Contains, QX_FLAG(m_ulvac_phi_bulk_rsfs, true)},                \
    {"rsf table = source angle 54 44", Match::Contains, SetSourceAngle5444}

// The order of rows is part of the behaviour: "thermo escape depth type =" has to precede "escape
// depth type =", which it contains. Behind the shorter key it would never be reached. A new
// Contains key must be checked against the rows on both sides of it.
const Key kPassB[] = {
    {"mean free path =", Match::Contains, SetMeanFreePath},
    {"kalpha exponent =", Match::Contains, QX_DOUBLE(m_kalpha_exponent, "kalpha exponent = %lg")},
    {"eclipse exponent =", Match::Contains, QX_DOUBLE(m_eclipse_exponent, "eclipse exponent = %lg")},
    {"thermo escape depth type =", Match::Contains, SetThermoEscapeDepthType},
    {"escape depth type =", Match::Contains, SetEscapeDepthType},
    {"default browser column order =", Match::Contains, SetBrowserColumnOrder},
    QX_SOURCE_LABEL_KEYS(Match::Equals),
    {"create region width factor =", Match::Contains,
     QX_DOUBLE(m_create_region_width_factor, "create region width factor = %lg")},
    {"poisson factor for multiple data streams =", Match::Contains,
     QX_DOUBLE(m_poisson_factor, "poisson factor for multiple data streams = %lg")},
    QX_SITE_OPTION_KEYS,
    {"mfp use c 1s", Match::Contains, QX_FLAG(m_mfp_reference_energy, 285.0)},
    {"interpolated max peak position", Match::Contains, QX_FLAG(m_interpolated_max_peak_position, true)},
    {"ssi instrument =", Match::Contains, SetSsiInstrument},
    {"plinex tilt factor =", Match::Contains, QX_DOUBLE(m_plinex_tilt_factor, "plinex tilt factor = %lg")},
    {"update npl transmission", Match::Contains, QX_FLAG(m_update_npl_transmission, true)},
    {"update thermo transmission", Match::Contains, QX_FLAG(m_update_thermo_transmission, true)},
    {"split window ratio [0,1] =", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         // An unreadable number returns early and keeps the earlier ratio, unlike a readable one
         // out of range, which is replaced below.
         double v = 0.0;
         if (!ScanDouble(line, "split window ratio [0,1] = %lg", v))
             return;
         // Both ends of -1 to 1 are accepted. Anything else, NaN included, becomes -2, which lies
         // outside the accepted range and so cannot be confused with a real entry: 0.3 stays 0.3,
         // 1.5 becomes -2.
         app.m_split_ratio = (v >= -1.0 && v <= 1.0) ? v : -2.0;
     }},
};

// Declared ahead because the lambdas in kPassC call it, while its definition follows the table.
void SetBackgroundKey(CQuorXPSApp& app, int type);

// Several rows depend on their place. "clip concentration off" precedes "clip concent", which
// would otherwise switch clipping on for that line; the four named "bg = ..." rows precede the
// general "bg ="; "thermo escape depth type =" precedes "escape depth type =". Moving a shorter
// key up changes which handler gets the line.
const Key kPassC[] = {
    {"mean free path =", Match::Contains, SetMeanFreePath},
    {"bg average width =", Match::Contains,
     [](CQuorXPSApp&, const Line& line) {
         double v = 0.0;
         if (!ScanDouble(line, "bg average width = %lg", v))
             return;
         // One more than the truncated number is stored, so 5.7 gives 6 and 0 gives 1. The largest
         // int is kept as it is, because adding one would overflow.
         const int stored = TruncateToInt(v) == 2147483647 ? 2147483647 : TruncateToInt(v) + 1;
         // Numbers of -1 and below give 0 or less and are ignored, while -0.5 truncates to 0 and
         // is stored as 1.
         if (stored > 0) {
             // The class default is set before the default region is told to apply it; in the
             // other order the region would be asked while the earlier width was still the
             // default.
             CQuantRegion::SetDefaultAverageWidth(stored);
             theDefaultRegion().ApplyDefaultAverageWidth();
         }
     }},
    {"quant report component fwhm", Match::Contains, QX_FLAG(m_quant_report_component_fwhm, true)},
    {"use browser edit mode", Match::Contains, QX_FLAG(m_browser_edit_mode, true)},
    {"print file name off", Match::Contains, QX_FLAG(m_print_file_name_off, true)},
    {"user defined selection colours", Match::Contains, QX_FLAG(m_user_selection_colours, true)},
    {"user sff files with vamas files", Match::Contains, QX_FLAG(m_use_sff_files, true)},
    {"use sff files with vamas files", Match::Contains, QX_FLAG(m_use_sff_files, true)},
    {"disable control c bitmap edit copy", Match::Contains, QX_FLAG(m_disable_ctrl_c_bitmap_copy, true)},
    {"default browser column order =", Match::Contains, SetBrowserColumnOrder},
    {"use low english font size", Match::Contains, QX_FLAG(m_english_units, true)},
    {"bitmap scale factor =", Match::Contains, QX_INT(m_bitmap_scale_factor, "bitmap scale factor = %d")},
    {"emf width =", Match::Contains, QX_DOUBLE(m_emf_width, "emf width = %lg")},
    {"emf size", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         // Both numbers are required. With only one readable, nothing is stored and the size stays
         // unfixed, as ApplyDisplayParameterLines set it before the pass.
         int w = 0, h = 0;
         if (qx::Scan(line.key.c_str(), "emf size %d %d", &w, &h) != 2)
             return;
         // 32 and 5120 are themselves accepted. One side out of range rejects the pair, so width
         // and height never come from different lines.
         if (w < 32 || w > 5120 || h < 32 || h > 5120)
             return;
         app.m_emf_picture_width = w;
         app.m_emf_picture_height = h;
         // Set only after both sides are stored, so in this pass the flag stands for a complete,
         // checked size.
         app.m_emf_fixed_size = true;
     }},
    {"browser column width =", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         double v = 0.0;
         if (!ScanDouble(line, "browser column width = %lg", v))
             return;
         // Going through TruncateToInt makes huge and NaN entries harmless to convert: 1e20
         // becomes the largest int and then -2, NaN becomes 0 and then -1.
         const int w = TruncateToInt(v);
         // Widths from 20 to 1000 are stored as they are. Smaller ones become -1 and larger ones
         // -2, so the member can hold a negative code in place of a width: 150.9 gives 150, 19
         // gives -1, 1001 gives -2.
         app.m_browser_column_width = w < 20 ? -1 : (w > 1000 ? -2 : w);
     }},
    {"kore tof dead time ns =", Match::Contains, QX_DOUBLE(m_kore_tof_dead_time, "kore tof dead time ns = %lg")},
    {"kalpha exponent =", Match::Contains, QX_DOUBLE(m_kalpha_exponent, "kalpha exponent = %lg")},
    {"eclipse exponent =", Match::Contains, QX_DOUBLE(m_eclipse_exponent, "eclipse exponent = %lg")},
    {"save tab ascii filename =", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) { app.m_tab_ascii_filename_mode = TabAsciiFileNameMode(TextAfter(line, '=')); }},
    {"thermo escape depth type =", Match::Contains, SetThermoEscapeDepthType},
    {"escape depth type =", Match::Contains, SetEscapeDepthType},
    {"constraint fwhm #", Match::Contains, QX_DOUBLE(m_constraint_fwhm_default, "constraint fwhm # %lg")},
    {"constraint position #", Match::Contains, QX_DOUBLE(m_constraint_position_default, "constraint position # %lg")},
    {"clip concentration off", Match::Contains, QX_FLAG(m_clip_concentration, false)},
    {"clip concent", Match::Contains, QX_FLAG(m_clip_concentration, true)},
    QX_SOURCE_LABEL_KEYS(Match::Contains),
    {"create region width factor =", Match::Contains,
     QX_DOUBLE(m_create_region_width_factor, "create region width factor = %lg")},
    {"poisson factor for multiple data streams =", Match::Contains,
     QX_DOUBLE(m_poisson_factor, "poisson factor for multiple data streams = %lg")},
    {"report spec threshold default =", Match::Contains,
     QX_DOUBLE(m_report_spec_threshold, "report spec threshold default = %lg")},
    QX_SITE_OPTION_KEYS,
    {"order by position", Match::Contains, QX_FLAG(m_order_by_position, true)},
    {"update sample id with locaton id", Match::Contains, QX_FLAG(m_update_sample_id_with_location, true)},
    {"update sample id with location id", Match::Contains, QX_FLAG(m_update_sample_id_with_location, true)},
    {"update analyser info from tarvex comment", Match::Contains, QX_FLAG(m_update_analyser_info_from_comment, true)},
    {"copy vb no filename", Match::Contains, QX_FLAG(m_copy_vb_no_filename, true)},
    {"propagate components only", Match::Contains, QX_FLAG(m_propagate_components_only, true)},
    {"mfp use c 1s", Match::Contains, QX_FLAG(m_mfp_reference_energy, 285.0)},
    {"bg = shirley", Match::Contains, [](CQuorXPSApp& app, const Line&) { SetBackgroundKey(app, 2); }},
    {"bg = tougaard", Match::Contains, [](CQuorXPSApp& app, const Line&) { SetBackgroundKey(app, 3); }},
    {"bg = zero", Match::Contains, [](CQuorXPSApp& app, const Line&) { SetBackgroundKey(app, 21); }},
    {"bg = (p-b)/b", Match::Contains, [](CQuorXPSApp& app, const Line&) { SetBackgroundKey(app, 49); }},
    {"bg =", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         // Reached for "bg =" lines that none of the four fixed rows above took. The name is
         // looked up with the letter case of the file.
         const int type = CQuantRegion::FindBackgroundType(TextAfter(line, '='));
         // A negative result means no type was found; the application, the default region and the
         // class default then all keep the earlier type.
         if (type >= 0)
             SetBackgroundKey(app, type);
     }},
    {"cross section =", Match::Contains,
     [](CQuorXPSApp&, const Line& line) {
         // There is no test for empty text here: a key with nothing after it passes an empty
         // string to both the class default and the default region.
         const std::string text = TextAfter(line, '=');
         CQuantRegion::SetDefaultCrossSectionText(text);
         theDefaultRegion().SetFieldText(8, text);
     }},
    {"hp text bug", Match::Contains, QX_FLAG(m_hp_text_compensation, true)},
    {"emf text bug", Match::Contains, QX_FLAG(m_emf_text_compensation, true)},
    {"standard report use profile format", Match::Contains, QX_FLAG(m_report_use_profile_format, true)},
    {"logo on right", Match::Contains, QX_FLAG(m_logo_on_right, true)},
    {"number of decimal places fwhm =", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         // The same number is copied to the report setting, so one line serves both. A "rpt fwhm"
         // line can still differ, but only if it comes later in the file; placed earlier, it is
         // overwritten here.
         if (ScanInt(line, "number of decimal places fwhm = %d", app.m_decimals_fwhm))
             app.m_decimals_rpt_fwhm = app.m_decimals_fwhm;
     }},
    {"number of decimal places position =", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         // The scan result guards the copy: without a readable number the report setting keeps its
         // own value instead of taking over the one for position.
         if (ScanInt(line, "number of decimal places position = %d", app.m_decimals_position))
             app.m_decimals_rpt_position = app.m_decimals_position;
     }},
    {"number of decimal places area =", Match::Contains,
     QX_INT(m_decimals_area, "number of decimal places area = %d")},
    {"number of decimal places exp var =", Match::Contains,
     QX_INT(m_decimals_exp_var, "number of decimal places exp var = %d")},
    {"number of decimal places height =", Match::Contains,
     QX_INT(m_decimals_height, "number of decimal places height = %d")},
    {"number of decimal places concentration =", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         // The report counterpart has another name, "rpt result", and its line likewise has to
         // follow this one to take effect.
         if (ScanInt(line, "number of decimal places concentration = %d", app.m_decimals_concentration))
             app.m_decimals_rpt_result = app.m_decimals_concentration;
     }},
    {"number of decimal places stdev =", Match::Contains,
     QX_INT(m_decimals_stdev, "number of decimal places stdev = %d")},
    {"number of decimal places rpt fwhm =", Match::Contains,
     QX_INT(m_decimals_rpt_fwhm, "number of decimal places rpt fwhm = %d")},
    {"number of decimal places rpt position =", Match::Contains,
     QX_INT(m_decimals_rpt_position, "number of decimal places rpt position = %d")},
    {"number of decimal places rpt result =", Match::Contains,
     QX_INT(m_decimals_rpt_result, "number of decimal places rpt result = %d")},
    {"interpolated max peak position", Match::Contains, QX_FLAG(m_interpolated_max_peak_position, true)},
    {"region property page display tables", Match::Contains, QX_FLAG(m_region_page_display_tables, true)},
    {"av width fit", Match::Contains,
     [](CQuorXPSApp& app, const Line&) {
         // The application flag and the mode of the default region are set together, so the
         // setting also reaches the default region and not just code that reads the flag.
         app.m_av_width_fit = true;
         theDefaultRegion().SetAverageWidthMode(1);
     }},
    {"dialog fix font size", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         // The key has no equals sign, so a bare "dialog fix font size" line matches too. Its scan
         // fails and 0 is stored, replacing any earlier size.
         int v = 0;
         if (!ScanInt(line, "dialog fix font size = %d", v))
             v = 0;
         // Limits the size to 0 to 200: 250 gives 200 and -3 gives 0.
         app.m_dialog_font_size = v < 0 ? 0 : (v > 200 ? 200 : v);
     }},
    {"height quant param window", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         // A key without a readable number means 250 here, so the bare line is enough to switch
         // the windows on at a usable height.
         int v = 0;
         if (!ScanInt(line, "height quant param window = %d", v))
             v = 250;
         // Negative heights become 0 and heights over 1000 become 1000. The flag below is set
         // whatever the number was; a later "narrow quant param window" line clears it again.
         app.m_height_quant_window = v < 0 ? 0 : (v > 1000 ? 1000 : v);
         app.m_use_quant_windows = true;
     }},
    {"wide quant param window", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         int v = 0;
         if (!ScanInt(line, "wide quant param window = %d", v))
             v = 250;
         // Unlike the height, a negative width becomes 100 and not 0; an entered 0 is kept. An
         // unreadable number has already become 250.
         app.m_wide_quant_window = v > 1000 ? 1000 : (v < 0 ? 100 : v);
         app.m_use_quant_windows = true;
     }},
    {"narrow quant param window", Match::Contains, QX_FLAG(m_use_quant_windows, false)},
    {"ordinate new label :", Match::Contains, QX_LABEL(m_ordinate_new_label)},
    {"ordinate input label :", Match::Contains, QX_LABEL(m_ordinate_input_label)},
    {"ssi instrument =", Match::Contains, SetSsiInstrument},
    {"xps default lineshape :", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         const std::string text = TextAfter(line, ':');
         // A scratch shape used only to test the text. A line that SetFromText rejects leaves the
         // earlier default in place, so later users of the default do not receive it.
         CLineShape check;
         if (!text.empty() && check.SetFromText(text))
             app.m_default_line_shape = text;
     }},
    {"tof lineshape :", Match::Contains, QX_LABEL(m_tof_line_shape)},
    {"trf format use mass bins", Match::Contains, QX_FLAG(m_trf_use_mass_bins, true)},
    {"tof dm factor =", Match::Contains, QX_DOUBLE(m_tof_dm_factor, "tof dm factor = %lg")},
    {"tof dm offset =", Match::Contains,
     [](CQuorXPSApp& app, const Line& line) {
         double v = 0.0;
         // Both 0 and 100 are accepted. Other numbers, NaN included, are dropped rather than
         // limited, so an entry of 120 keeps the earlier offset.
         if (ScanDouble(line, "tof dm offset = %lg", v) && v >= 0.0 && v <= 100.0)
             app.m_tof_dm_offset = v;
     }},
    {"chisq tolerance =", Match::Contains, QX_DOUBLE(m_chisq_tolerance, "chisq tolerance = %lg")},
    {"chisq loop limit =", Match::Contains, QX_INT(m_chisq_loop_limit, "chisq loop limit = %d")},
    {"plinex tilt factor =", Match::Contains, QX_DOUBLE(m_plinex_tilt_factor, "plinex tilt factor = %lg")},
    {"display vb index in browser", Match::Contains, QX_FLAG(m_display_vb_index_in_browser, true)},
    {"display sampleid in browser", Match::Contains, QX_FLAG(m_display_sampleid_in_browser, true)},
    {"update npl transmission", Match::Contains, QX_FLAG(m_update_npl_transmission, true)},
    {"update thermo transmission", Match::Contains, QX_FLAG(m_update_thermo_transmission, true)},
    {"use position of line shape maximum", Match::Contains, QX_FLAG(m_use_line_shape_maximum, true)},
    {"batch processing print on", Match::Contains, QX_FLAG(m_batch_print, true)},
    {"batch processing save emf on", Match::Contains, QX_FLAG(m_batch_save_emf, true)},
    {"ups source label :", Match::Contains, QX_LABEL(m_ups_source_label)},
    {"mg source label :", Match::Contains, QX_LABEL(m_mg_source_label)},
    {"al source label :", Match::Contains, QX_LABEL(m_al_source_label)},
    {"default charge reference binding energy =", Match::Contains,
     QX_DOUBLE(m_default_charge_reference_be, "default charge reference binding energy = %lg")},
    {"abscissa new label :", Match::Contains, QX_LABEL(m_abscissa_new_label)},
    {"abscissa input label :", Match::Contains, QX_LABEL(m_abscissa_input_label)},
};

#undef QX_FLAG
#undef QX_DOUBLE
#undef QX_INT
#undef QX_LABEL
#undef QX_SOURCE_LABEL_KEYS
#undef QX_SITE_OPTION_KEYS

// Rows 61 to 65 of pass C: the application's default type, the default
// region's type and the class-wide default of new regions.
void SetBackgroundKey(CQuorXPSApp& app, int type)
{
    // All three places have to change together; otherwise the application, its default region and
    // newly made regions would disagree on the background.
    app.m_default_background_type = type;
    CQuantRegion& region = theDefaultRegion();
    region.SetBackgroundType(type);
    // Only types carrying the kUnitCrossSection flag get these four values. For other types the
    // default region's cross section is left alone.
    if (BackgroundTypeHas(type, BackgroundTypeInfo::kUnitCrossSection))
        region.SetCrossSection(0.0, -650.0, 0.0, 0.0);
    CQuantRegion::SetDefaultBackgroundType(type);
}

}  // namespace

// A missing file and an empty one both give an empty list. cut_at_line may be null; otherwise it
// receives 0, or the one-based number of the line at which reading stopped.
std::vector<std::string> CQuorXPSApp::ReadParameterLines(const std::string& path, std::size_t* cut_at_line)
{
    std::vector<std::string> lines;
    // Cleared before the early returns, so a caller also gets 0 for an empty path or a file that
    // does not open, not a leftover value.
    if (cut_at_line != nullptr)
        *cut_at_line = 0;
    if (path.empty())
        return lines;
    // Binary mode turns off line-end translation, so files with CR LF ends look the same on each
    // platform and the loop removes the CR itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The length is tested after the CR is gone: 4095 characters pass, 4096 stop the reading.
        // The whole rest of the file is dropped, not just this line, and the 100001st line has the
        // same effect.
        if (line.size() > 4095 || lines.size() >= 100000) {
            // The offending line is not in the list, so with 10 lines stored the number reported
            // is 11.
            if (cut_at_line != nullptr)
                *cut_at_line = lines.size() + 1;
            break;
        }
        lines.push_back(line);
    }
    return lines;
}

// Goes over the lines twice, once for the table and once for the port, so a port line is read
// whatever the table made of it. Of several valid port lines the last one counts.
void CQuorXPSApp::ApplyStartupParameterLines(const std::vector<std::string>& lines)
{
    Apply(*this, kPassA, std::size(kPassA), lines);
    // The port key matches as the command server's other keys do.
    for (const std::string& line : lines) {
        const CServerKeyLine read = CServerKeyLine::Read(line);
        // Both tests are needed: a port key with an invalid number must not replace a port set
        // earlier.
        if (read.key == CServerKeyLine::Key::Port && read.valid)
            m_server_port = read.port;
    }
}

void CQuorXPSApp::ApplyParameterFileLines(const std::vector<std::string>& lines)
{
    // These presets come before Apply because the keys for the two flags and the page order only
    // switch things on. Without them, a line removed from the file would keep its effect at the
    // next reading. Other members keep their value when the file has no line for them.
    m_ulvac_phi_bulk_rsfs = false;
    m_tile_display_page_order = 0;
    m_pelk_sampleid_format = false;
    // EscapeDepthCode returns 0 to 5, so 7 remains only when no thermo line was applied and can be
    // told from an explicit "none".
    m_thermo_escape_depth_type = 7;
    Apply(*this, kPassB, std::size(kPassB), lines);
}

void CQuorXPSApp::ApplyDisplayParameterLines(const std::vector<std::string>& lines)
{
    // As in ApplyParameterFileLines, the presets have to precede Apply, or they would wipe out
    // what the file just set. Members absent from this list, such as m_logo_on_right, stay as they
    // were until a line changes them.
    m_order_by_position = false;
    m_quant_report_component_fwhm = false;
    m_use_sff_files = false;
    m_update_analyser_info_from_comment = false;
    m_emf_fixed_size = false;
    m_ulvac_phi_bulk_rsfs = false;
    m_print_file_name_off = false;
    m_tile_display_page_order = 0;
    m_pelk_sampleid_format = false;
    m_use_line_shape_maximum = false;
    m_batch_print = false;
    m_batch_save_emf = false;
    m_thermo_escape_depth_type = 7;
    Apply(*this, kPassC, std::size(kPassC), lines);
}

// Returns true even without a settings directory or a file, so the result does not tell whether
// anything was read.
bool CQuorXPSApp::ReadStartupParameters()
{
    if (HasSettingsDirectory())
        ApplyStartupParameterLines(ReadParameterLines(GetParameterFilePath()));
    return true;
}

// Reads the file afresh instead of sharing lines with the other passes, so edits made in between
// are seen.
bool CQuorXPSApp::ReadParameterFile()
{
    if (HasSettingsDirectory())
        ApplyParameterFileLines(ReadParameterLines(GetParameterFilePath()));
    return true;
}

// Passes B and C share many members, so for those the pass that ran last decides. The place where
// a long file was cut is not asked for here.
bool CQuorXPSApp::ReadDisplayParameters()
{
    if (HasSettingsDirectory())
        ApplyDisplayParameterLines(ReadParameterLines(GetParameterFilePath()));
    return true;
}
