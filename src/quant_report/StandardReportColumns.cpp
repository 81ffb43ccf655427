/*
 * Defines the standard report columns: one table gives keyword and title by column code, and one
 * method gives the text a row shows for that code. The lookups work on the table alone, while
 * GetColumnText switches on the same enum and reads the row's members. Most columns return text
 * already stored in the row; the rest are formatted from numbers at the time of the call, some
 * depending on the RSF or the application object. Adding a column therefore means changing the
 * enum, the table and the switch together.
 */
#include "quant_report/StandardReportColumns.h"

#include "platform/StringUtil.h"
#include "quant_report/BrowserQuantInfo.h"
#include "quant_report/QuantReportFormat.h"

#include <cmath>

using qx::report::kTiny;

namespace {

// The enum's last entry doubles as the count, so new columns must go before it.
constexpr int kColumnCount = NO_QUANT_ITEMS;

struct Column {
    const char* keyword;
    const char* title;
};

// Indexed by the enum value, so the order must match the enum exactly. An extra entry fails to
// compile, but a missing one leaves null pointers at the end, from which the lookups would build a
// std::string.
constexpr Column kColumns[kColumnCount] = {
    {"VARIABLE", "Variable"},
    {"NAME", "Name"},
    {"POSITION", "Position"},
    {"FWHM", "FWHM"},
    {"AREA", "Area / (T*MFP)"},
    {"RSF", "Library RSF"},
    {"CONCENTRATION", "%At Conc"},
    {"ERROR_BAR", "% St.Dev."},
    {"START", "Start"},
    {"END", "End"},
    {"PEAK_TO_PEAK", "Raw Height"},
    {"PEAK_TO_PEAK_CONC", "%At Conc (PtoP)"},
    {"LINE_SHAPE", "Line Shape"},
    {"AREA_ERROR_BAR", "St Dev Area"},
    {"TRANSITION_TAG", "Tag"},
    {"POSITION_CONST", "Pos Constr."},
    {"AREA_CONST", "Area Constr."},
    {"FWHM_CONST", "FWHM Constr."},
    {"COLUMN_LABEL", "Comp Label"},
    {"DEGREES_OF_FREEDOM", "Degree of Freedom"},
    {"VAMAS_BLOCK_NAME", "Block Id"},
    {"CENTROID", "Centroid"},
    {"MASS", "Mass"},
    {"MASS_CONC", "% Mass Conc"},
    {"SIGNAL_TO_NOISE", "Noise"},
    {"CORRECTED_AREA", "Area/(RSF*T*MFP)"},
    {"TOTAL_SENSITIVITY_FACTOR", "Total RSF"},
    {"TRANSMISSION", "Transmission"},
    {"MEAN_FREE_PATH", "MFP"},
    {"RAW_AREA", "Raw Area"},
    {"PEAK_PLUS", "Peak Plus"},
    {"PEAK_MINUS", "Peak Minus"},
    {"SIMS_PEAK_AREA", "Total Charge"},
    {"VAMAS_BLOCK_SAMPLE_ID", "Sample Id"},
    {"CROSS_SECTION_B", "B"},
    {"CROSS_SECTION_C", "C"},
    {"CROSS_SECTION_D", "D"},
    {"CROSS_SECTION_T0", "T0"},
    {"LOD_ESTIMATE", "LoD Area Estimate"},
    {"LOD_AREA", "LoD Peak Area"},
    {"LOD_PEAK_WIDTH", "LoD Peak Width"},
    {"LOD_BG_VALUE", "LoD Background"},
    {"GOODNESS_OF_FIT", "Not Specified"},
    {"PERCENT_AREA", "Area (Counts eV)"},
    {"PERCENT_AREA_STDEV", "Residual StDev"},
    {"VAMAS_BLOCK_SPECIES", "Species"},
    {"VAMAS_BLOCK_TRANSITION", "Transition"},
    {"UNCORRECTED_RSF", "Uncorrected RSF"},
    {"FILM_THICKNESS_METRIC", "Film Metric"},
    {"EFFECTIVE_RSF", "Effective RSF"},
    {"COMPONENT_AREA_RSF", "Comp Effective RSF"},
    {"BLOCK_ACQUISITION_TIME", "Acquisition Time (s)"},
    {"ROW_VARIABLE", "Variable"},
    {"VAMAS_BLOCK_INDEX", "VB Index"},
    {"COMPONENT_INDEX", "Comp Index"},
    {"ALL_VARIABLES", "Exp. Var. List"},
    {"POSITION_ERROR_BAR", "St Dev Pos."},
    {"FWHM_ERROR_BAR", "St Dev FWHM"},
};

// Area-like numbers with the area decimals, else "%lg"; "0.0" without an
// application object.
std::string AreaText(double value)
{
    // A negative count of decimals selects the general format. The "0.0" for a missing application
    // object is produced in GetColumnText, which then does not call this function.
    const int n = qx::report::DecimalPlaces(qx::report::Places::Area);
    return n >= 0 ? qx::report::Fixed(value, n) : qx::report::G(value);
}

}  // namespace

std::string StandardReportKeywords(int index)
{
    // Must come before the range test, which would otherwise catch this value, as it equals
    // kColumnCount.
    if (index == NO_QUANT_ITEMS)
        return "NO_QUANT_ITEMS";
    if (index < 0 || index >= kColumnCount)
        return "Not Specified";
    return kColumns[index].keyword;
}

// Titles are not unique: codes 0 and 52 both give "Variable". Use the keyword, not the title, to
// get back to a code.
std::string StandardReportTitles(int index)
{
    if (index < 0 || index >= kColumnCount)
        return "Not Specified";
    return kColumns[index].title;
}

// Overrides three titles whose wording differs for components, for example "%Area" in place of
// "Area (Counts eV)", and passes every other code, invalid ones included, to StandardReportTitles.
std::string ComponentReportTitles(int index)
{
    switch (index) {
    case GOODNESS_OF_FIT: return "Goodness of Fit";
    case PERCENT_AREA: return "%Area";
    case PERCENT_AREA_STDEV: return "%Area StDev";
    default: return StandardReportTitles(index);
    }
}

// The comparison is case-sensitive and scans the table from the start. The end marker's name is
// accepted too, so a result of 58 is possible and is not a column; check for it as well as for -1
// before indexing by the result.
int StandardReportKeywordIndex(const std::string& keyword)
{
    for (int i = 0; i < kColumnCount; ++i)
        if (keyword == kColumns[i].keyword)
            return i;
    return keyword == "NO_QUANT_ITEMS" ? NO_QUANT_ITEMS : -1;
}

// An unknown index leaves `text` as the caller set it. Callers rely on this: ColumnText passes an
// empty string, while the report view passes a blank that then stays in the cell.
void CBrowserQuantInfo::GetColumnText(int index, std::string& text) const
{
    using qx::report::G;
    const bool rsf_ok = std::fabs(m_rsf) > kTiny;
    const bool app = qx::report::HasApplication();
    // The value is shown undivided; the RSF only decides whether it is shown at all. A row with a
    // zero RSF gives "0.0" even if the value itself is not zero.
    auto guarded = [&](double value) { return rsf_ok ? G(value) : std::string("0.0"); };
    switch (index) {
    case VARIABLE: text = m_text[T_VARIABLE]; break;
    case NAME: text = m_text[T_NAME]; break;
    case POSITION: text = m_text[T_POSITION]; break;
    case FWHM: text = m_text[T_FWHM]; break;
    case AREA: text = m_text[T_AREA]; break;
    case RSF: text = m_text[T_RSF]; break;
    case CONCENTRATION: text = m_text[T_CONCENTRATION]; break;
    case ERROR_BAR: text = m_text[T_ERROR_BAR]; break;
    case START: text = m_text[T_START]; break;
    case END: text = m_text[T_END]; break;
    case PEAK_TO_PEAK: text = m_text[T_PEAK_TO_PEAK]; break;
    case PEAK_TO_PEAK_CONC: text = m_text[T_PEAK_TO_PEAK_CONC]; break;
    case LINE_SHAPE: text = m_text[T_LINE_SHAPE]; break;
    case AREA_ERROR_BAR:
        // A deviation of zero shows as a blank, not as "0". Otherwise it is scaled like the
        // corrected area: 50 with an RSF of 2 gives 25. With a zero RSF the unscaled 50 is shown,
        // whereas the corrected area falls back to "0.0".
        if (std::fabs(m_area_stdev) > kTiny)
            text = G(rsf_ok ? m_area_stdev / m_rsf : m_area_stdev);
        else
            text = " ";
        break;
    case TRANSITION_TAG: text = m_text[T_TRANSITION_TAG]; break;
    case POSITION_CONST: text = m_text[T_POSITION_CONST]; break;
    case AREA_CONST: text = m_text[T_AREA_CONST]; break;
    case FWHM_CONST: text = m_text[T_FWHM_CONST]; break;
    case COLUMN_LABEL: text = m_text[T_COLUMN_LABEL]; break;
    case DEGREES_OF_FREEDOM: text = m_text[T_DEGREES_OF_FREEDOM]; break;
    case VAMAS_BLOCK_NAME: text = m_text[T_VAMAS_BLOCK_NAME]; break;
    case CENTROID: text = m_text[T_CENTROID]; break;
    // Formatted from the number at each call, unlike the neighbouring columns, which return stored
    // text.
    case MASS: text = G(m_mass); break;
    case MASS_CONC: text = m_text[T_MASS_CONC]; break;
    case SIGNAL_TO_NOISE: text = m_text[T_SIGNAL_TO_NOISE]; break;
    // Needs both a usable RSF for the division and an application object for the decimals. An area
    // of 300 with an RSF of 1.5 is formatted as 200.
    case CORRECTED_AREA: text = (rsf_ok && app) ? AreaText(m_area / m_rsf) : std::string("0.0"); break;
    case TOTAL_SENSITIVITY_FACTOR: text = guarded(m_total_sensitivity); break;
    case TRANSMISSION: text = guarded(m_transmission); break;
    case MEAN_FREE_PATH: text = guarded(m_mean_free_path); break;
    // No division here, so a zero RSF does not suppress the value; only the missing application
    // object does.
    case RAW_AREA: text = app ? AreaText(GetRawArea()) : std::string("0.0"); break;
    case PEAK_PLUS: text = m_text[T_PEAK_PLUS]; break;
    case PEAK_MINUS: text = m_text[T_PEAK_MINUS]; break;
    case SIMS_PEAK_AREA: text = G(m_sims_counts); break;
    case VAMAS_BLOCK_SAMPLE_ID: text = m_text[T_VAMAS_BLOCK_SAMPLE_ID]; break;
    // The four cross-section columns map to elements 0 to 3 of one array, in the order B, C, D,
    // T0.
    case CROSS_SECTION_B: text = G(m_cross_section[0]); break;
    case CROSS_SECTION_C: text = G(m_cross_section[1]); break;
    case CROSS_SECTION_D: text = G(m_cross_section[2]); break;
    case CROSS_SECTION_T0: text = G(m_cross_section[3]); break;
    case LOD_ESTIMATE: text = G(m_lod_estimate); break;
    case LOD_AREA: text = G(m_lod_area); break;
    case LOD_PEAK_WIDTH: text = G(m_lod_width); break;
    case LOD_BG_VALUE: text = G(m_lod_background); break;
    case GOODNESS_OF_FIT: text = m_text[T_GOODNESS_OF_FIT]; break;
    case PERCENT_AREA: text = G(m_percent_area); break;
    case PERCENT_AREA_STDEV:
        // Rounding residue is shown as a plain zero: 4e-7 gives "0" rather than an exponent form.
        // The limit is a literal of its own, separate from kTiny.
        text = std::fabs(m_percent_area_stdev) < 1e-6 ? std::string("0") : G(m_percent_area_stdev);
        break;
    case VAMAS_BLOCK_SPECIES: text = m_text[T_VAMAS_BLOCK_SPECIES]; break;
    case VAMAS_BLOCK_TRANSITION: text = m_text[T_VAMAS_BLOCK_TRANSITION]; break;
    case UNCORRECTED_RSF: text = m_text[T_UNCORRECTED_RSF]; break;
    case FILM_THICKNESS_METRIC: text = m_text[T_FILM_THICKNESS_METRIC]; break;
    case EFFECTIVE_RSF: text = m_text[T_EFFECTIVE_RSF]; break;
    case COMPONENT_AREA_RSF: text = m_text[T_COMPONENT_AREA_RSF]; break;
    case BLOCK_ACQUISITION_TIME: text = m_text[T_BLOCK_ACQUISITION_TIME]; break;
    case ROW_VARIABLE: text = m_text[T_ROW_VARIABLE]; break;
    case VAMAS_BLOCK_INDEX: text = m_text[T_VAMAS_BLOCK_INDEX]; break;
    case COMPONENT_INDEX: text = m_text[T_COMPONENT_INDEX]; break;
    case ALL_VARIABLES: text = m_text[T_ALL_VARIABLES]; break;
    // Position and FWHM deviations show a blank when they are zero, and unlike the area deviation
    // they are not scaled by the RSF.
    case POSITION_ERROR_BAR: text = std::fabs(m_position_stdev) > kTiny ? G(m_position_stdev) : " "; break;
    case FWHM_ERROR_BAR: text = std::fabs(m_fwhm_stdev) > kTiny ? G(m_fwhm_stdev) : " "; break;
    default: break;
    }
}
