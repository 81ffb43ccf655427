// The "RPT Report" page of the quantification sheet: a report over the open
// documents from an RPT template file, the auto-fit options of propagated
// fits, the decimal places of report numbers, and the quantification
// reports over all open files. Values come from the application's settings
// when the page is built and go back only through its update buttons.
#pragma once

#include "platform/PropertyPage.h"

#include <ctime>
#include <string>
#include <vector>

class IRptPageContext;

class CBatchProcPrPage : public qx::CPropertyPage {
public:
    enum : int {
        kGenerateReport = 1628,
        kTolerance = 1722,
        kIterationLimit = 1723,
        kUpdateAutoFit = 1724,
        kNdpResult = 1791,
        kNdpPosition = 1792,
        kNdpFwhm = 1793,
        kNdpExpVar = 1794,
        kUpdateNdp = 1795,
        kRegions = 1833,
        kComponents = 1834,
        kRegionsAndComps = 1835,
        kAllReports = 1836,
        kAllReportsSeparated = 1837,
        kAllReportsBlocks = 1838,
        kConsolidatedRegions = 1839,
        kConsolidatedComps = 1840,
        kConsolidatedBoth = 1841,
    };

    explicit CBatchProcPrPage(IRptPageContext* context = nullptr);
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The buttons; each reads the page's values back first where it says so.
    void OnGenerateReport();
    // Runs the report over a chosen template (the file dialog's part left out).
    void GenerateReport(const std::string& path);
    void OnUpdateAutoFit();
    void OnUpdateNdp();
    void OnRawAreaReport(int mode);
    void OnAllReports();
    void OnAllReportsSeparated();
    void OnAllReportsAsBlocks();
    void OnConsolidated(int mode);

    // "Report Copied on: <local time>\t\r\n", or empty when the time does
    // not format.
    static std::string DateHeader(std::time_t now);
    // The line that names the files a report over all open files left out
    // because nothing is selected in them; empty when there are none.
    static std::string LeftOutNote(const std::vector<std::string>& files);

    int m_iteration_limit = 3;
    double m_tolerance = 0.01;
    int m_ndp_result = -1;
    int m_ndp_position = -1;
    int m_ndp_fwhm = -1;
    int m_ndp_exp_var = -1;

private:
    // Shows a report over all open files, naming the files it left out.
    void Show(const std::string& text);
    // A report that produced nothing: says so when files were left out.
    void ShowNothing();

    IRptPageContext* m_context;
};
