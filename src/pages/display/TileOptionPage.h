// The "Display" page of the tile display sheet: the items a tile draws,
// its title and fonts, line and point sizes and key.
#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"
#include "platform/PropertyPage.h"

#include <string>
#include <vector>

class CTileDisplay;

class CTileOptionPage : public qx::CPropertyPage {
public:
    enum : int {
        kTitleText = 1400,
        kTitleFont = 1401,
        kHeaderFont = 1402,
        kAxesFont = 1403,
        kAxesLabelFont = 1404,
        kExcludeAnnotTables = 1405,
        kDashedComps = 1406,
        kDashedLines = 1407,
        kLineWidth = 1408,
        kShapeWidth = 1409,
        kPointSpacing = 1410,
        kFirstCheck = 1420,  // the plain check boxes, in the order of Checks()
    };

    // A check box that shows one tile switch as it is.
    struct Check {
        const char* caption;
        int CTileDisplay::*member;
    };
    static const std::vector<Check>& Checks();
    // The control id of a switch, -1 when the tile member has no check box here.
    static int CheckId(int CTileDisplay::*member);

    CTileOptionPage();
    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnApply() override;

    // The switches from a tile and back (the checks, dashes, excluded tables, sizes, fonts).
    void FillFromTile(const CTileDisplay& tile, const std::string& title);
    void WriteToTile(CTileDisplay& tile, bool with_title) const;

    std::vector<int> m_checks;  // by Checks() index
    int m_exclude_annot_tables = 0;
    int m_dashed_comps = 0;
    int m_dashed_lines = 0;
    int m_line_width = 1;
    int m_shape_width = 1;
    int m_point_spacing = 0;
    std::string m_title;
    qx::LogFont m_title_font;
    qx::COLORREF m_title_colour = 0;
    qx::LogFont m_header_font;
    qx::COLORREF m_header_colour = 0;
    qx::LogFont m_axes_font;
    qx::COLORREF m_axes_colour = 0;

private:
    void AddChecks(std::initializer_list<int CTileDisplay::*> members);
};
