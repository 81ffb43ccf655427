// A quantification region: the record of one abscissa interval
// of a block with its definition, its results and the class-wide defaults
// from which new regions start. The background and quantity computations
// are added to this class by their own issues; this file holds the record, its copying and its plain accessors.
#pragma once

#include "fit/LineShape.h"

#include <array>
#include <string>

constexpr int kNumberOfBackgroundTypes = 85;
// The background-type names by code 0..84.
extern const char* const BackgroundTypeNames[kNumberOfBackgroundTypes];

class CQuantRegion {
public:
    // Background type from the application's default type (1 without an
    // application), average-width mode from its "av width fit" setting.
    CQuantRegion();
    // The given background type; the application's default type is not read.
    explicit CQuantRegion(int background_type);
    CQuantRegion(const CQuantRegion& other) = default;
    CQuantRegion& operator=(const CQuantRegion& other) = default;
    virtual ~CQuantRegion() = default;

    // Numeric setter by region-table row code (1, 2, 3, 6, 7, 10..17); FALSE
    // for any other code, which changes nothing.
    bool SetParameter(int code, double value);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetTag() const { return m_tag; }
    void SetTag(const std::string& tag) { m_tag = tag; }
    double GetRSF() const { return m_rsf; }
    double GetUncorrectedRSF() const { return m_uncorrected_rsf; }
    void SetUncorrectedRSF(double rsf) { m_uncorrected_rsf = rsf; }
    double GetStart() const { return m_start; }
    double GetEnd() const { return m_end; }
    int GetBackgroundType() const { return m_background_type; }
    void SetBackgroundType(int type) { m_background_type = type; }
    int GetAverageWidth() const { return m_average_width; }  // stored form w + 1
    void SetAverageWidth(int stored_width) { m_average_width = stored_width; }
    int GetAverageWidthMode() const { return m_average_width_mode; }
    void SetAverageWidthMode(int mode) { m_average_width_mode = mode; }
    double GetStartOffset() const { return m_start_offset; }
    double GetEndOffset() const { return m_end_offset; }
    double GetArea() const { return m_area; }
    double GetRawArea() const { return m_raw_area; }
    double GetFwhm() const { return m_fwhm; }
    double GetPosition() const { return m_position; }
    double GetConcentration() const { return m_percent_concentration; }
    double GetMaxHeight() const { return m_max_height; }
    double GetMinHeight() const { return m_min_height; }
    double GetPeakToPeakHeight() const { return m_max_height - m_min_height; }
    double GetCentroid() const { return m_centroid; }
    double GetMass() const { return m_mass; }
    void SetMass(double mass) { m_mass = mass; }
    double GetShift() const { return m_accumulated_shift; }
    void SetShift(double shift) { m_accumulated_shift = shift; }
    double GetTagStatistic() const { return m_tag_value; }

    void GetCrossSection(double& b, double& c, double& d, double& t0) const;
    void SetCrossSection(double b, double c, double d, double t0);
    // Copies B, C, D and T0 of another region; nothing for null.
    void CopyCrossSectionFrom(const CQuantRegion* region);
    // Region-table row 8 ("Cross Section"): " %lg , %lg , %lg ,
    // %lg " sets B, C, D, T0 (the values scanned are stored even when fewer
    // than four); otherwise " %c %lg " with '#' multiplies all four. FALSE
    // when neither form scans completely.
    bool SetCrossSectionFromText(const std::string& text);

    void SetParameterErrors(double area_sd, double position_sd, double fwhm_sd);
    bool GetParameterErrors(double& area_sd, double& position_sd, double& fwhm_sd) const;
    void ClearParameterErrors();

    // Class-wide defaults.
    static void SetDefaultBackgroundType(int type);
    static int GetDefaultBackgroundType();
    static void SetDefaultCrossSectionText(const std::string& text);
    static std::string GetDefaultCrossSectionText();
    static void SetDefaultAverageWidth(int stored_width);
    static int GetDefaultAverageWidth();
    // The class-wide default type; for 57, 68, 69, 77 also the cross section
    // from the default cross-section text.
    void ApplyDefaultBackgroundType();
    void ApplyDefaultAverageWidth();

    // Code of a background type by its full name (case and surrounding
    // blanks ignored), -1 when none matches.
    static int FindBackgroundType(const std::string& name);

    // Definition fields (stored in the region line).
    std::string m_name = "No Name";
    double m_rsf = 1.0;
    double m_start = 100.0;
    double m_end = 80.0;
    int m_background_type = 1;
    int m_average_width = 1;  // w + 1
    int m_average_width_mode = 0;
    double m_start_offset = 0.0;
    double m_end_offset = 0.0;
    std::string m_tag = "NoTag";
    double m_uncorrected_rsf = 0.0;
    // Working values and results.
    int m_line_shape_valid = 0;
    CLineShape m_line_shape;
    double m_step_scale = 1.0;
    double m_step_base = 0.0;
    double m_area = 0.0;
    double m_fwhm = 1.0;
    double m_position = 90.0;
    double m_percent_concentration = 0.0;
    double m_max_height = 0.0;
    double m_min_height = 0.0;
    double m_peak_to_peak_concentration = 0.0;
    double m_centroid = 0.0;
    double m_spread = 0.0;
    double m_mass = 0.0;
    double m_raw_area = 0.0;
    double m_transmission = 1.0;
    double m_escape_depth_ratio = 1.0;
    double m_rate_area = 0.0;
    double m_background_area = 0.0;
    double m_loss_series_amplitude = 0.0;
    double m_accumulated_shift = 0.0;
    double m_area_stdev = 0.0;
    double m_position_stdev = 0.0;
    double m_fwhm_stdev = 0.0;
    double m_concentration_stdev = 0.0;
    int m_max_channel = -1;
    double m_max_data = 0.0;
    double m_min_data = 0.0;
    double m_tag_value = 0.0;
    double m_tag_background = 0.0;
    double m_peak_data = 0.0;
    double m_peak_background = 0.0;
    double m_left_marker = 0.0;
    double m_right_marker = 0.0;
    double m_window_half_width = 0.0;
    std::array<double, 2> m_start_window_edges{0.0, 0.0};
    std::array<double, 2> m_end_window_edges{0.0, 0.0};
    std::array<double, 2> m_spline_range{0.0, 0.0};
    // The six knot values a0..a5 through which the background spline
    // passes at 0..5.
    std::array<double, 6> m_spline_knots{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    double m_t0 = 9.3;
    double m_b = 299.0;
    double m_c = 542.0;
    double m_d = 275.0;
    double m_background_at_peak = 0.0;
    double m_peak_window_channels = 0.0;
    double m_background_noise = 0.0;
    double m_peak_window_net_counts = 0.0;
};

// The program's default region: new regions are copies of it.
CQuantRegion& theDefaultRegion();

// The region's line in a block's own comment section ("QUOR region (*name*)
// (*type*) ..."), QuantRegionLine.cpp. Writing sets the region's accumulated
// shift to 0; reading fills a default region and is FALSE when the number
// group is malformed.
int WriteRegionComment(CQuantRegion& region, std::string& text);
int ReadRegionComment(CQuantRegion& region, const std::string& line);
