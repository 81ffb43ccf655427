// The "Report Spec." page of the quantification sheet: the standard
// quantification reports over the active browser's selection, and the
// Name/Formula table of the active file with the buttons that fill it and
// evaluate it into the file's custom report.
#pragma once

#include <memory>
#include "platform/PropertyPage.h"
#include "quant_report/CustomReport.h"

#include <string>
#include <vector>

class IQuantReportHost;
class CQuantRowCollector;

class CReportSpecPage : public qx::CPropertyPage {
public:
    enum : int {
        kIdd = 161,
        kItemNames = 1227, kTable = 1228, kUseConfigFile = 1479, kUseProfileFormat = 1480, kReviewReport = 1481,
        kRegions = 1235, kComps = 1236, kRegionsAndComps = 1395, kCombinedWithTags = 1237,
        kUpdateEffectiveRsf = 1238, kCreateTagProfile = 1239,
        kFillRegions = 1230, kFillComps = 1393, kFillAll = 1394, kClear = 1637, kStDev = 1638,
        kRatioRegion = 1432, kRatioComp = 1433, kRatioAll = 1434, kScale = 1765,
        kSumTagRegions = 1435, kSumTagComps = 1436, kSumTagAll = 1437,
        kAreaReport = 1229, kHeightReport = 1335, kTagDefinedReport = 1336,
        kUseAreaThreshold = 1813, kAreaThreshold = 1814, kSetTags = 1337,
    };
    // A list text this long or longer is shown as its row and column numbers.
    static constexpr std::size_t kMaxListText = 1024;

    explicit CReportSpecPage(IQuantReportHost* host = nullptr);
    ~CReportSpecPage() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    // Reloads the item names and the table from the active file.
    void RefreshLists();
    // Writes the table to the active file.
    void CommitTable();
    // The entry editor for one row of the table; nothing for a row outside it.
    void EditEntry(int row);
    // A click on the table's header: "Names" appends a new entry, "Formula"
    // loads a definition file of the custom report folder.
    void OnTableColumnClick(int column);
    // "Set TAGs": the tag dialog, then the tags of the selected blocks.
    void OnSetTags();
    // The custom report of the table (mode 0 area, 1 height, 2 tag defined,
    // 3 area with threshold); the message, if any, is shown.
    void ComputeCustomReport(int mode, double threshold);

    const ReportTable& GetTable() const { return m_table; }
    const std::vector<std::string>& GetItemNames() const { return m_item_names; }

    // The text a list row shows: `text`, or "row , column" when too long.
    static std::string ListText(const std::string& text, int row, int column);

    static double s_area_threshold;
    static bool s_use_area_threshold;
    static int s_last_scale;
    // The last "Set TAGs" choices of the run.
    static std::string s_last_tag;
    static int s_last_update_regions;
    static int s_last_update_components;

private:
    bool Selection(CQuantRowCollector*& rows);
    void LoadDefinitionFile();
    void SizeColumns();
    void OpenReport(int kind);
    void FillNames(int kind);
    void Ratio(int kind);
    void TagSums(int kind);
    void OnAreaReport();
    void ShowLists();
    void Tell(const std::string& message);

    IQuantReportHost* m_host = nullptr;
    bool m_use_config_file = false;
    bool m_use_profile_format = false;
    int m_scale = 0;
    bool m_review_report = false;
    std::vector<std::string> m_item_names;
    ReportTable m_table;
    int m_current_entry = -1;
    std::unique_ptr<CQuantRowCollector> m_rows;
};
