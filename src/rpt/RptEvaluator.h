// Turns one VAMAS file into one row of a tab-separated report by reading the
// lines of a report template (.rpt) against the file's items.
#pragma once

#include "rpt/RptItemSource.h"

#include <string>
#include <string_view>
#include <vector>

// Decimal places of report numbers (-1 or 9: "%g").
struct CRptDecimals {
    int result = -1;
    int position = -1;
    int fwhm = -1;
};

// The open documents a report runs over, in the order of the VAMAS document
// template.
class IRptDocumentList {
public:
    virtual ~IRptDocumentList() = default;
    // FALSE when the VAMAS document template does not exist.
    virtual bool HasVamasTemplate() const = 0;
    virtual int GetDocumentCount() const = 0;
    virtual std::string GetBatchMark(int document) const = 0;
    virtual void SetBatchMark(int document, const std::string& mark) = 0;
    // The document's current file, or null.
    virtual const IRptItemSource* GetFileItems(int document) const = 0;
};

namespace rpt {

// Keywords of the item references, in their listing order.
const std::vector<std::string>& Keywords();

// The item references of a file: per block, regions, components, then the
// block itself ("vb%d;%s;v0").
std::vector<std::string> ItemReferences(const IRptItemSource& source);

// Splits template text into lines as a 1,024-character line buffer reads it:
// line ends dropped, the first line longer than 1,023 characters ends the
// reading, a last line without a line end still counts.
std::vector<std::string> ReadRptLines(std::string_view text);

// One file's row appended to `report`. FALSE, appending nothing, for a null
// source or no lines.
bool EvaluateRptForFile(const IRptItemSource* source, bool first_file, const std::vector<std::string>& lines,
                        std::string& report, const CRptDecimals& decimals, const std::string& separator = "\t",
                        const std::string& row_end = "\r\n");

// Empties `report`, then appends a row for every document marked `mark`
// that has a file (re-marking it "Done"). FALSE when there is no VAMAS
// document template.
bool EvaluateRptForMarkedDocuments(IRptDocumentList& documents, const std::string& mark,
                                   const std::vector<std::string>& lines, std::string& report,
                                   const CRptDecimals& decimals, const std::string& separator = "\t",
                                   const std::string& row_end = "\r\n");

} // namespace rpt
