// Report templates over the open VAMAS documents: the documents the
// application's all-files operations see (IOpenBrowsers), marked for a
// report by their browser selections.
#pragma once

#include "rpt/ReportCalc.h"
#include "rpt/RptEvaluator.h"

#include <memory>
#include <string>
#include <vector>

class IOpenBrowsers;
struct CDecimalSettings;

// IRptDocumentList over the open documents.
class CRptOpenDocuments : public IRptDocumentList {
public:
    explicit CRptOpenDocuments(IOpenBrowsers& browsers) : m_browsers(browsers) {}

    bool HasVamasTemplate() const override;
    int GetDocumentCount() const override;
    std::string GetBatchMark(int document) const override;
    void SetBatchMark(int document, const std::string& mark) override;
    const IRptItemSource* GetFileItems(int document) const override;

    // Marks every document with a current file whose first browser with a
    // selection holds at least one block.
    void MarkDocumentsWithSelection(const std::string& mark);

private:
    IOpenBrowsers& m_browsers;
    mutable std::vector<std::unique_ptr<CReportCalc>> m_items;
};

namespace rpt {

constexpr const char* kGenerateMark = "GENERATE Report";

// The report decimal places of the application's settings (all -1 without).
CRptDecimals DecimalsOf(const CDecimalSettings* settings);

// Reads a template file into lines; empty when it cannot be read.
std::vector<std::string> ReadRptFile(const std::string& path);

// A report from the template at `path` over the open documents that have a
// selected block, one row each: FALSE, with nothing marked, for an empty
// path or a template without lines.
bool GenerateRptReport(IOpenBrowsers& browsers, const std::string& path, const CRptDecimals& decimals,
                       std::string& report);

} // namespace rpt
