// Decimal places of the numbers in tables and reports (-1: the default).
// Part of CSettings (settings/Settings.h); code that reads only these
// settings includes this header.
#pragma once

struct CDecimalSettings {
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
};

// These settings of the installed CSettings, or null when none are installed.
CDecimalSettings* GetDecimalSettings();
