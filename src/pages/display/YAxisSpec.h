// The "Y Axis" page of the tile display sheet: ordinate type and labels,
// range (shown per second or per bin), log scale, offsets, normalisation,
// side labels and the vertical label font.
#pragma once

#include "pages/display/AxisPage.h"

#include <string>

class CYAxisSpec : public CAxisPage {
public:
    enum : int {
        kCountsPerSec = 1200,  // radio group: per second, per bin
        kCountsPerBin = 1201,
        kCpsLabel = 1202,
        kCpbinLabel = 1203,
        kMin = 1204,
        kMax = 1205,
        kDisplayLabel = 1206,
        kZeroBaseline = 1207,
        kLogScale = 1208,
        kX10Label = 1209,
        kScientific = 1210,
        kOffsetEnabled = 1211,
        kOffsetPercent = 1212,
        kFont = 1213,
        kMinorTicks = 1214,
        kDisplayScale = 1215,
        kExpVariableLeft = 1216,
        kExpVariableRight = 1217,
        kSampleIdLeft = 1218,
        kSampleIdRight = 1219,
        kSampleIdCentred = 1220,
        kIncludeBg = 1221,
        kNormaliseRange = 1222,
        kNormaliseDisplay = 1223,
        kNormaliseWidth = 1224,
        kAlwaysMarkers = 1225,
        kBgSubtracted = 1226,
        kArbitraryUnits = 1227,
        kArbitraryLabel = 1228,
        kArbitraryLabelFlag = 1229,
    };

    CYAxisSpec();

    void DoDataExchange(qx::CDataExchange& dx) override;

    // Keeps D only when it is above 1e-20.
    void SetDwellTime(double dwell);
    double GetDwellTime() const { return m_dwell_time; }
    double CountsToRate(double x) const { return x / m_dwell_time; }
    double RateToCounts(double x) const { return x * m_dwell_time; }
    // The font turned through a right angle: escapement and orientation
    // -900, or 900 under the printer's vertical-text compensation.
    void GetLabelFont(qx::LogFont& font, qx::COLORREF& colour) const;

    int m_ordinate_type = 1;  // 0 per second, 1 per bin
    std::string m_cps_label;
    std::string m_cpbin_label;
    int m_display_label = 0;
    int m_zero_baseline = 0;
    int m_log_scale = 0;
    int m_x10_label = 0;
    int m_scientific = 0;
    int m_offset_enabled = 0;
    int m_offset_percent = 90;
    int m_minor_ticks = 0;
    int m_display_scale = 0;
    int m_exp_variable_left = 0;
    int m_exp_variable_right = 0;
    int m_sampleid_left = 0;
    int m_sampleid_right = 0;
    int m_sampleid_centred = 0;
    int m_include_bg = 0;
    int m_normalise_range = 0;
    int m_normalise_display = 0;
    int m_normalise_width = 0;
    int m_always_markers = 0;
    int m_bg_subtracted = 0;
    int m_arbitrary_units = 0;
    std::string m_arbitrary_label;
    int m_arbitrary_label_flag = 0;

private:
    void OnOrdinateType(int type);

    double m_dwell_time = 1.0;
};
