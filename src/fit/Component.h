// A synthetic component: one peak of a block's peak model, a line
// shape at a position with a FWHM and an area, each limited or linked to
// another component of the block by its index. This file holds the record,
// its copying and plain accessors; the evaluation, links and constraint
// texts are added by their own issues.
#pragma once

#include "fit/LineShape.h"

#include <string>
#include <vector>

class CComponent {
public:
    // Line-shape text: the application's default XPS line shape, "GL(30)"
    // without an application. (The embedded shape is tabulated from the text
    // once the line-shape parser is present.)
    CComponent();
    CComponent(const CComponent& other) = default;
    CComponent& operator=(const CComponent& other) = default;
    virtual ~CComponent() = default;

    // Codes 1 RSF, 3 area, 4 area limits, 5 FWHM, 6 FWHM limits, 7 position,
    // 8 position limits, 12 % concentration; 11 accepted without change.
    bool SetParameter(int code, double value, double second_value);
    // Codes 1, 3, 5, 7, 11 (asymmetry index of the line shape), 12.
    bool GetParameter(int code, double& value) const;
    // Codes 3 (area link factor), 5 (FWHM link value), 7 (position offset).
    bool SetLink(int code, double link_value, int index);
    bool SetLinkIndex(int code, int index);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    double GetRsf() const { return m_rsf; }
    double GetRSF() const { return m_rsf; }
    double GetCorrection() const { return m_correction; }
    void SetCorrection(double value) { m_correction = value; }
    double GetEscapeDepth() const { return m_escape_depth; }
    void SetEscapeDepth(double value) { m_escape_depth = value; }
    const std::string& GetLineShapeText() const { return m_lineshape_text; }
    double GetUncorrectedRsf() const { return m_uncorrected_rsf; }
    void SetUncorrectedRsf(double value) { m_uncorrected_rsf = value; }
    double GetArea() const { return m_area; }
    double GetAreaMin() const { return m_area_min; }
    double GetAreaMax() const { return m_area_max; }
    int GetAreaLinkIndex() const { return m_area_link; }
    void SetAreaLinkIndex(int index) { m_area_link = index; }
    double GetAreaLinkFactor() const { return m_area_link_factor; }
    double GetFwhm() const { return m_fwhm; }
    double GetFwhmMin() const { return m_fwhm_min; }
    double GetFwhmMax() const { return m_fwhm_max; }
    int GetFwhmLinkIndex() const { return m_fwhm_link; }
    void SetFwhmLinkIndex(int index) { m_fwhm_link = index; }
    double GetFwhmLinkValue() const { return m_fwhm_link_value; }
    int GetFwhmLinkMode() const { return m_fwhm_link_mode; }
    void SetFwhmLinkMode(int mode) { m_fwhm_link_mode = mode; }
    double GetPosition() const { return m_position; }
    double GetPositionMin() const { return m_position_min; }
    double GetPositionMax() const { return m_position_max; }
    int GetPositionLinkIndex() const { return m_position_link; }
    void SetPositionLinkIndex(int index) { m_position_link = index; }
    double GetPositionLinkOffset() const { return m_position_link_offset; }
    void SetPositionLinkOffset(double offset) { m_position_link_offset = offset; }
    double GetPercentConc() const { return m_percent_conc; }
    double GetMass() const { return m_mass; }
    void SetMass(double mass) { m_mass = mass; }
    int GetCompIndex() const { return m_comp_index; }
    // Stores 0..15, anything else as -1.
    void SetCompIndex(int index) { m_comp_index = (index >= 0 && index <= 15) ? index : -1; }
    double GetShift() const { return m_shift; }
    void SetShift(double shift) { m_shift = shift; }
    const std::string& GetTag() const { return m_tag; }
    void SetTag(const std::string& tag) { m_tag = tag; }
    int IsMarked() const { return m_marked; }
    void SetMarked(int marked) { m_marked = marked; }
    void ToggleMarked() { m_marked = m_marked ? 0 : 1; }
    double GetPercentConcStdev() const { return m_percent_conc_stdev; }
    void SetPercentConcStdev(double value) { m_percent_conc_stdev = value; }
    void SetAreaStdev(double value) { m_area_stdev = value; }
    void SetPositionStdev(double value) { m_position_stdev = value; }
    void SetFwhmStdev(double value) { m_fwhm_stdev = value; }
    bool GetParameterErrors(double& area_sd, double& position_sd, double& fwhm_sd) const;
    bool ClearErrors();
    const std::string& GetParsedLineShapeText() const { return m_lineshape.m_text; }

    std::string m_name = "No Name";
    double m_rsf = 1.0;
    double m_correction = 1.0;
    double m_escape_depth = 1.0;
    std::string m_lineshape_text;
    CLineShape m_lineshape;
    double m_uncorrected_rsf = 0.0;
    double m_area = 0.0;
    double m_area_min = 0.0;
    double m_area_max = 0.0;
    int m_area_link = -1;
    double m_area_link_factor = 1.0;
    std::string m_area_sum_text;
    std::vector<int> m_area_sum_index;
    std::vector<double> m_area_sum_factor;
    double m_fwhm = 1.0;
    double m_fwhm_min = 1.0;
    double m_fwhm_max = 1.0;
    int m_fwhm_link = -1;
    double m_fwhm_link_value = 1.0;
    int m_fwhm_link_mode = 1;
    double m_position = 90.0;
    double m_position_min = 90.0;
    double m_position_max = 90.0;
    int m_position_link = -1;
    double m_position_link_offset = 1.0;
    double m_percent_conc = 0.0;
    double m_mass = 0.0;
    int m_comp_index = -1;
    double m_shift = 0.0;
    std::string m_tag = "NoTag";
    int m_marked = 0;
    double m_area_stdev = 0.0;
    double m_position_stdev = 0.0;
    double m_fwhm_stdev = 0.0;
    double m_percent_conc_stdev = 0.0;
};

// The component's line in a block's own comment section ("QUOR comp (*name*)
// (*shape*) Area ..."), ComponentLine.cpp. Writing sets the component's
// accumulated shift to 0; reading fills a default component and is FALSE
// when the Area, FWHM, Position or RSF group does not read.
int WriteComponentComment(CComponent& component, std::string& text);
int ReadComponentComment(CComponent& component, const std::string& line);
