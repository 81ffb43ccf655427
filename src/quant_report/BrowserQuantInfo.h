// One row of quantification results: one region or one component of one
// block, with the numbers the group statistics need and a ready-made text for
// each of the standard report columns (see StandardReportColumns.h).
#pragma once

#include <array>
#include <string>

class CBlockTransform;
class CComponent;
class CQuantRegion;
class CVamasBlock;

class CBrowserQuantInfo {
public:
    // The stored texts, each named by the keyword of the column that shows it.
    enum Text {
        T_VARIABLE, T_ROW_VARIABLE, T_ALL_VARIABLES, T_NAME, T_RSF, T_POSITION, T_AREA, T_FWHM,
        T_CONCENTRATION, T_ERROR_BAR, T_START, T_END, T_PEAK_TO_PEAK, T_PEAK_TO_PEAK_CONC, T_LINE_SHAPE,
        T_CENTROID, T_MASS_CONC, T_FILM_THICKNESS_METRIC, T_EFFECTIVE_RSF, T_COMPONENT_AREA_RSF,
        T_POSITION_CONST, T_AREA_CONST, T_FWHM_CONST, T_COLUMN_LABEL, T_DEGREES_OF_FREEDOM,
        T_GOODNESS_OF_FIT, T_VAMAS_BLOCK_NAME, T_VAMAS_BLOCK_SAMPLE_ID, T_VAMAS_BLOCK_SPECIES,
        T_VAMAS_BLOCK_TRANSITION, T_VAMAS_BLOCK_INDEX, T_COMPONENT_INDEX, T_SIGNAL_TO_NOISE, T_PEAK_PLUS,
        T_PEAK_MINUS, T_UNCORRECTED_RSF, T_BLOCK_ACQUISITION_TIME, T_TRANSITION_TAG, kTextCount
    };
    enum Kind { KIND_NONE = 0, KIND_REGION = 1, KIND_COMPONENT = 2 };

    CBrowserQuantInfo();

    // --- Filling (BrowserQuantInfoFill.cpp) ----------------------------------
    // Nothing happens for a null region or component; a null block skips
    // every block-dependent step.
    void FillFromRegion(const CQuantRegion* region, CBlockTransform transform, const CVamasBlock* block);
    void FillFromComponent(const CComponent* component, CBlockTransform transform, const CVamasBlock* block,
                           bool with_concentration);

    // --- Block and group texts --------------------------------------------
    void SetVariable(double value);
    void SetVariableText(const std::string& text) { m_text[T_VARIABLE] = text; }
    void SetRowVariable(double value);
    void SetRowVariableText(const std::string& text) { m_text[T_ROW_VARIABLE] = text; }
    void SetAllVariables(const std::string& text) { m_text[T_ALL_VARIABLES] = text; }
    void SetBlockName(const std::string& text) { m_text[T_VAMAS_BLOCK_NAME] = text; }
    void SetSampleId(const std::string& text) { m_text[T_VAMAS_BLOCK_SAMPLE_ID] = text; }
    void SetSpecies(const std::string& text) { m_text[T_VAMAS_BLOCK_SPECIES] = text; }
    void SetTransition(const std::string& text) { m_text[T_VAMAS_BLOCK_TRANSITION] = text; }
    void SetBlockIndex(int index);
    void SetAcquisitionTime(double seconds);
    void SetSignalToNoise(const std::string& text) { m_text[T_SIGNAL_TO_NOISE] = text; }
    void SetGoodnessOfFit(double value);
    void SetDegreesOfFreedom(double value);
    void SetColumnLabel(const std::string& text) { m_text[T_COLUMN_LABEL] = text; }
    void SetNoMatch() { m_text[T_CONCENTRATION] = "No Match"; }
    void MarkGroupStart() { m_group_start = 1; }

    // --- Statistics (BrowserQuantInfoStats.cpp) -----------------------------
    void SetConcentration(double total_intensity, double scale);
    void ScaleConcentration(double factor);
    void SetMassConcentration(double total_mass_intensity, double scale);
    void ScaleMassConcentration(double factor);
    void SetPeakToPeakConcentration(double total_peak_to_peak);
    void SetConcentrationErrorBar(double total_intensity, double summed_variance);
    void SetErrorBar(double percent);
    void SetFilmThicknessMetric(double reference_position, double reference_intensity, double reference_mass);

    // --- Accessors ------------------------------------------------------------
    int GetKind() const { return m_kind; }
    int GetColourIndex() const { return m_colour_index; }
    int IsGroupStart() const { return m_group_start; }
    const std::string& GetName() const { return m_text[T_NAME]; }
    double GetRSF() const { return m_rsf; }
    double GetPosition() const { return m_position; }
    double GetMass() const { return m_mass; }
    double GetTransmission() const { return m_transmission; }
    double GetArea() const { return m_area; }
    double GetAreaStdDev() const { return m_area_stdev; }
    // Guarded: 0 when |RSF| <= 1e-200.
    double GetIntensity() const;
    double GetRawArea() const;
    double GetPeakToPeakIntensity() const;
    double GetCorrectedAreaVariance() const;
    const std::string& GetText(Text which) const { return m_text[which]; }
    void SetText(Text which, const std::string& text) { m_text[which] = text; }
    // The text of a standard report column (0..57); any other index leaves
    // `text` as it was (StandardReportColumns.cpp).
    void GetColumnText(int index, std::string& text) const;

    void SetAreaStdDev(double value) { m_area_stdev = value; }
    void SetPeakToPeak(double value) { m_peak_to_peak = value; }
    void SetPercentArea(double value, double stdev) { m_percent_area = value; m_percent_area_stdev = stdev; }

private:
    // A percentage with the concentration decimals (clipped to 0..100 with
    // the clip option); "Unknown" when not valid.
    void WriteConcentration(Text which, bool valid, double value);
    void ScaleText(Text which, double factor);

    int m_kind = 0;
    int m_colour_index = -1;
    int m_group_start = 0;
    double m_area = 0.0;
    double m_rsf = 0.0;
    double m_area_stdev = 0.0;
    double m_position_stdev = 0.0;
    double m_fwhm_stdev = 0.0;
    double m_peak_to_peak = 0.0;
    double m_position = 0.0;
    double m_mass = 0.0;
    double m_total_sensitivity = 0.0;
    double m_transmission = 0.0;
    double m_mean_free_path = 0.0;
    double m_sims_counts = 0.0;
    double m_cross_section[4] = {0.0, 0.0, 0.0, 0.0};
    double m_lod_estimate = 0.0;
    double m_lod_area = 0.0;
    double m_lod_background = 0.0;
    double m_lod_width = 0.0;
    double m_percent_area = 0.0;
    double m_percent_area_stdev = 0.0;
    std::array<std::string, kTextCount> m_text;
};
