// The 58 standard report columns (0..57): keyword, title and, through
// CBrowserQuantInfo::GetColumnText, the text a row shows in each.
#pragma once

#include <string>

enum StandardReportColumn {
    VARIABLE = 0, NAME, POSITION, FWHM, AREA, RSF, CONCENTRATION, ERROR_BAR, START, END, PEAK_TO_PEAK,
    PEAK_TO_PEAK_CONC, LINE_SHAPE, AREA_ERROR_BAR, TRANSITION_TAG, POSITION_CONST, AREA_CONST, FWHM_CONST,
    COLUMN_LABEL, DEGREES_OF_FREEDOM, VAMAS_BLOCK_NAME, CENTROID, MASS, MASS_CONC, SIGNAL_TO_NOISE,
    CORRECTED_AREA, TOTAL_SENSITIVITY_FACTOR, TRANSMISSION, MEAN_FREE_PATH, RAW_AREA, PEAK_PLUS, PEAK_MINUS,
    SIMS_PEAK_AREA, VAMAS_BLOCK_SAMPLE_ID, CROSS_SECTION_B, CROSS_SECTION_C, CROSS_SECTION_D, CROSS_SECTION_T0,
    LOD_ESTIMATE, LOD_AREA, LOD_PEAK_WIDTH, LOD_BG_VALUE, GOODNESS_OF_FIT, PERCENT_AREA, PERCENT_AREA_STDEV,
    VAMAS_BLOCK_SPECIES, VAMAS_BLOCK_TRANSITION, UNCORRECTED_RSF, FILM_THICKNESS_METRIC, EFFECTIVE_RSF,
    COMPONENT_AREA_RSF, BLOCK_ACQUISITION_TIME, ROW_VARIABLE, VAMAS_BLOCK_INDEX, COMPONENT_INDEX, ALL_VARIABLES,
    POSITION_ERROR_BAR, FWHM_ERROR_BAR, NO_QUANT_ITEMS
};

// "NO_QUANT_ITEMS" for 58, "Not Specified" outside 0..58.
std::string StandardReportKeywords(int index);
// "Not Specified" for 42 and outside 0..57.
std::string StandardReportTitles(int index);
// The components report's headings: 42, 43 and 44 differ.
std::string ComponentReportTitles(int index);
// The index of a keyword (exact), or -1.
int StandardReportKeywordIndex(const std::string& keyword);
