// Reports over every open file: the quantification rows of each open
// document's browser selection written as one TAB table, with headings
// repeated only where the names change (also across files).
#pragma once

#include "geometry/BlockTransform.h"
#include "quant_report/QuantSelection.h"

#include <ctime>
#include <string>
#include <vector>

// One browser of an open document, in the order the reports visit them.
struct OpenBrowser {
    QuantSelection selection;
    CBlockTransform transform;      // the active tile's, or the default one
    bool has_spectrum_view = true;  // a browser without one stops the reports
};

// The open documents' browsers; the shell implements it.
class IOpenDocuments {
public:
    virtual ~IOpenDocuments() = default;
    // The browsers of the VAMAS documents that have a current file: the
    // documents in order, each document's browsers in view order.
    virtual std::vector<OpenBrowser> GetOpenBrowsers() = 0;
};

class CAllFilesReport {
public:
    // Row kinds as the collector takes them (0 both, 1 regions, 2
    // components); 4 refuses. Each returns false when nothing is selected
    // anywhere, for kind 4, or at a browser without a spectrum view, with
    // the text written so far.
    static bool Concentration(const std::vector<OpenBrowser>& browsers, int kind, std::string& text);
    static bool RawArea(const std::vector<OpenBrowser>& browsers, int kind, std::string& text, std::time_t now);
    static bool Separated(const std::vector<OpenBrowser>& browsers, int kind, int column, const std::string& title,
                          std::string& text, std::time_t now);
    static bool AsBlocks(const std::vector<OpenBrowser>& browsers, int kind, int column, const std::string& title,
                         std::string& text);

    // The number of selected cells over all browsers.
    static int CountSelectedBlocks(const std::vector<OpenBrowser>& browsers);
};
