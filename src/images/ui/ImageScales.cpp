/*
 * Builds and runs a property page that edits a copy of the active tile's display settings. Values
 * take two hops: the exchange moves them between controls and members, while CopyFrom and CopyTo
 * move them between members and a local CTileDisplay that the context fills and takes back. The
 * members reach the tile through ApplyToTile, which OnChannel also ends in, while OnAddFalseColour
 * sets just the two scale limits. The zone, line, false colour and calculator buttons hand their
 * work to the context or to helpers.
 */
#include "images/ui/ImageScales.h"

#include "images/ui/ImageContext.h"
#include "images/ui/ImagePhSheet.h"
#include "platform/StringUtil.h"
#include "platform/DataExchange.h"
#include "tiles/TileDisplay.h"
#include "vamas/ImageLines.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <array>

namespace {

// Captions indexed by scale type, the number CopyTo stores in the tile, so reordering them would
// give a stored type another name.
constexpr const char* kScaleNames[CImageScales::kScaleTypes] = {
    "Grey", "Thermal", "Red",    "Bi-colour", "False",   "Log",    "Tri-colour", "Mask Buffer",
    "Purple", "Pink", "Blue",   "Green",     "Yellow",  "Magenta", "Cyan"};

// Radio button ids in template order: 1538 to 1540, then 1556 on.
int ScaleId(int type)
{
    // Types 0 to 2 give 1538 to 1540. The ids from 1541 belong to the limit edits, so type 3 jumps
    // to 1556 and type 14 ends at 1567.
    return type < 3 ? CImageScales::kScaleGrey + type : 1556 + (type - 3);
}

constexpr double kLimit = 1e37;

}  // namespace

// Lays out the controls, then binds the buttons. The handlers look at m_context when clicked, not
// now, so the page can be built with a null context and given one later by SetContext.
CImageScales::CImageScales(IImageContext* context) : CPropertyPage(211, "Colour Scales"), m_context(context)
{
    BeginColumns();
    // The radio group in index order: its index is the tile's scale type.
    BeginGroup(-1, "Colour Scale");
    // Only type 0 carries the group style: it opens the radio group and the 14 after it join in,
    // which lets the exchange treat them as one index.
    for (int type = 0; type < kScaleTypes; ++type)
        AddRadioButton(ScaleId(type), kScaleNames[type], {}, type == 0 ? qx::kStyleGroup : 0u);
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Limits");
    // Maxima and minima as form rows side by side, so that the rows line up.
    BeginColumns();
    AddStatic(-1, "Max", {}, qx::kStyleCentre);
    AddStatic(-1, "Scale:");
    AddEdit(kScaleMax);
    AddStatic(-1, "Red:");
    AddEdit(kRedMax);
    AddStatic(-1, "Green:");
    AddEdit(kGreenMax);
    AddStatic(-1, "Blue:");
    AddEdit(kBlueMax);
    NextColumn();
    AddStatic(-1, "Min", {}, qx::kStyleCentre);
    // Empty captions fill the rows that hold "Scale:", "Red:" and so on in the Max column, so that
    // a minimum sits level with its maximum. The ids must keep that column's order.
    for (int id : {kScaleMin, kRedMin, kGreenMin, kBlueMin}) {
        AddStatic(-1, "");
        AddEdit(id);
    }
    EndColumns();
    AddCheckBox(kAutoscale, "Autoscale Limits", {}, qx::kStyleGroup);
    AddCheckBox(kBelowBlue, "Below Threshold = Blue", {}, qx::kStyleGroup);
    EndGroup();
    BeginRow();
    AddButton(kApply, "Apply", qx::kStyleGroup);
    AddButton(kRefresh, "Refresh", qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddButton(kFirst, "1st", qx::kStyleGroup);
    AddButton(kSecond, "2nd", qx::kStyleGroup);
    AddButton(kThird, "3rd", qx::kStyleGroup);
    EndRow();
    BeginGroup(-1, "False Colour");
    AddButton(kAddFalseColour, "Add False Colour", qx::kStyleGroup);
    AddButton(kDefineZone, "Define False Colour Zone", qx::kStyleGroup);
    AddButton(kOrderFalseColours, "Order False Colours", qx::kStyleGroup);
    AddButton(kCalc, "Calc", qx::kStyleGroup);
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Line Scan and Histogram");
    AddCheckBox(kHistogram, "Histogram Active", {}, qx::kStyleGroup);
    AddCheckBox(kDisplayLinescan, "Display Linescan", {}, qx::kStyleGroup);
    AddCheckBox(kDisplayLine, "Display Line", {}, qx::kStyleGroup);
    AddCheckBox(kDisplaySpectrum, "Display Spectrum", {}, qx::kStyleGroup);
    AddCheckBox(kFlipDirection, "Flip Direction", {}, qx::kStyleGroup);
    AddButton(kSetPosition, "Set Position", qx::kStyleGroup);
    AddButton(kShiftPosition, "Shift Position", qx::kStyleGroup);
    EndGroup();
    EndColumns();
    AddEdit(kReadOut, {}, qx::kStyleReadOnly | qx::kStyleGroup);

    OnClicked(kApply, [this] { ApplyToTile(); });
    OnClicked(kRefresh, [this] { UpdateFromActiveTile("", 0.0, 0.0); });
    OnClicked(kFirst, [this] { OnChannel(0); });
    OnClicked(kSecond, [this] { OnChannel(1); });
    OnClicked(kThird, [this] { OnChannel(2); });
    OnClicked(kOrderFalseColours, [this] { OnOrderFalseColours(); });
    OnClicked(kAddFalseColour, [this] { OnAddFalseColour(); });
    OnClicked(kDefineZone, [this] {
        if (!m_context)
            return;
        // False asks for the same kind of zone as "Create Zone" on the quantification page;
        // "Create Circular Zone" passes true.
        m_context->DefineImageZone(false);
        m_context->RescaleAllTiles();
    });
    OnClicked(kCalc, [this] { OnCalc(); });
    OnClicked(kSetPosition, [this] { OnPlaceLine(false); });
    OnClicked(kShiftPosition, [this] { OnPlaceLine(true); });
}

void CImageScales::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kAutoscale, m_autoscale);
    // Naming the first button is enough, since the value is the index within the group: "Red", id
    // 1540, is 2 and "Bi-colour", id 1556, is 3.
    qx::DDX_Radio(dx, kScaleGrey, m_scale_type);
    // Pointers, not values, so that one loop serves both directions of the exchange.
    const std::array<std::pair<int, double*>, 8> limits = {{{kBlueMax, &m_blue_max},
                                                            {kBlueMin, &m_blue_min},
                                                            {kGreenMax, &m_green_max},
                                                            {kGreenMin, &m_green_min},
                                                            {kRedMax, &m_red_max},
                                                            {kRedMin, &m_red_min},
                                                            {kScaleMax, &m_scale_max},
                                                            {kScaleMin, &m_scale_min}}};
    for (const auto& [id, value] : limits) {
        qx::DDX_Text(dx, id, *value);
        qx::DDV_MinMaxDouble(dx, *value, -kLimit, kLimit);
    }
    qx::DDX_Text(dx, kReadOut, m_text);
    qx::DDX_Check(dx, kBelowBlue, m_below_blue);
    qx::DDX_Check(dx, kHistogram, m_histogram);
    qx::DDX_Check(dx, kDisplayLinescan, m_display_linescan);
    qx::DDX_Check(dx, kDisplayLine, m_display_line);
    qx::DDX_Check(dx, kDisplaySpectrum, m_display_spectrum);
    qx::DDX_Check(dx, kFlipDirection, m_flip_direction);
}

std::string CImageScales::s_calc_expression;

bool CImageScales::OnInitDialog()
{
    const bool result = CPropertyPage::OnInitDialog();
    UpdateFromActiveTile("", 0.0, 0.0);
    return result;
}

// Leaves m_text alone, as the read-out is no tile setting; a refresh with an empty text therefore
// keeps the last read-out.
void CImageScales::CopyFrom(const CTileDisplay& tile)
{
    m_autoscale = tile.m_autoscale_flag;
    m_scale_type = tile.m_colour_scale_type;
    m_blue_max = tile.m_overlay_blue_max;
    m_blue_min = tile.m_overlay_blue_min;
    m_green_max = tile.m_overlay_green_max;
    m_green_min = tile.m_overlay_green_min;
    m_red_max = tile.m_overlay_red_max;
    m_red_min = tile.m_overlay_red_min;
    m_scale_max = tile.m_colour_scale_max;
    m_scale_min = tile.m_colour_scale_min;
    m_below_blue = tile.m_above_limit_eq_blue;
    m_histogram = tile.m_histogram_active;
    m_display_linescan = tile.m_display_linescan;
    m_display_line = tile.m_display_line;
    m_display_spectrum = tile.m_display_spectrum;
    m_flip_direction = tile.m_flip_direction;
}

// Mirror of CopyFrom: a setting added to one belongs in the other and in DoDataExchange. Fields
// not listed keep what the passed tile already holds.
void CImageScales::CopyTo(CTileDisplay& tile) const
{
    tile.m_autoscale_flag = m_autoscale;
    tile.m_colour_scale_type = m_scale_type;
    tile.m_overlay_blue_max = m_blue_max;
    tile.m_overlay_blue_min = m_blue_min;
    tile.m_overlay_green_max = m_green_max;
    tile.m_overlay_green_min = m_green_min;
    tile.m_overlay_red_max = m_red_max;
    tile.m_overlay_red_min = m_red_min;
    tile.m_colour_scale_max = m_scale_max;
    tile.m_colour_scale_min = m_scale_min;
    tile.m_above_limit_eq_blue = m_below_blue;
    tile.m_histogram_active = m_histogram;
    tile.m_display_linescan = m_display_linescan;
    tile.m_display_line = m_display_line;
    tile.m_display_spectrum = m_display_spectrum;
    tile.m_flip_direction = m_flip_direction;
}

void CImageScales::UpdateFromActiveTile(const std::string& text, double x, double y)
{
    if (!HasWindow() || !m_context)
        return;
    CTileDisplay tile;
    if (!m_context->GetActiveTileDisplay(tile))
        return;
    // Must precede the test below, which then sees the tile's own histogram and line-scan
    // switches. Settings typed on the page but not applied are replaced here.
    CopyFrom(tile);
    if (!text.empty()) {
        m_text = text;
        if (m_histogram || m_display_linescan) {
            // The two ends may come in either order: x = 20 and y = 80 give a maximum of 80 and a
            // minimum of 20.
            m_scale_max = std::max(x, y);
            m_scale_min = std::min(x, y);
        }
    }
    UpdateData(false);
}

void CImageScales::ApplyToTile()
{
    // A limit the exchange refuses has its complaint shown; the values read
    // before it are written with the rest of the page.
    UpdateData(true);
    if (!m_context)
        return;
    // The tile is fetched first because CopyTo fills in only part of it; the rest goes back as it
    // came.
    CTileDisplay tile;
    if (!m_context->GetActiveTileDisplay(tile))
        return;
    CopyTo(tile);
    if (m_context->SetActiveTileDisplay(tile))
        m_context->InvalidateView(true);
}

// The channel must be 0, 1 or 2, as it indexes the table directly. With scale limits 10 to 500,
// channel 1 sets green to 10 to 500 and leaves red and blue as they were.
void CImageScales::OnChannel(int channel)
{
    UpdateData(true);
    double* limits[3][2] = {{&m_red_max, &m_red_min}, {&m_green_max, &m_green_min}, {&m_blue_max, &m_blue_min}};
    *limits[channel][0] = m_scale_max;
    *limits[channel][1] = m_scale_min;
    // Has to come before ApplyToTile, which reads the controls again: the old channel limits still
    // in the edits would otherwise replace the new ones.
    UpdateData(false);
    ApplyToTile();
}

void CImageScales::OnOrderFalseColours()
{
    CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    if (!block)
        return;
    // Works on the block itself, so the tiles and the processing sheet are brought up to date
    // afterwards.
    image_lines::RecolourLuts(*block);
    m_context->RescaleAllTiles();
    m_context->UpdateProcessingSheet();
}

// With page limits 10 to 50 and image extremes 0 to 200, the range is added for 10 to 50 and then
// page and tile move to 0 to 200. In the other order the 10 to 50 would be lost.
void CImageScales::OnAddFalseColour()
{
    if (!m_context)
        return;
    // The page's stored limits; the controls are not read first.
    m_context->AddImageLutRanges(m_scale_min, m_scale_max);
    CTileDisplay tile;
    if (!m_context->GetActiveTileDisplay(tile))
        return;
    // A tile not drawn yet has no extremes: its scale stays. Only the two
    // scale limits change on the page; other values typed stay.
    if (tile.m_image_max > tile.m_image_min) {
        tile.m_colour_scale_max = tile.m_image_max;
        tile.m_colour_scale_min = tile.m_image_min;
        m_context->SetActiveTileDisplay(tile);
        m_scale_max = tile.m_image_max;
        m_scale_min = tile.m_image_min;
    }
    UpdateData(false);
    m_context->RescaleAllTiles();
}

// The controls are not read here, so switches ticked since the last "Apply" are not yet in the
// tile when the line is placed.
void CImageScales::OnPlaceLine(bool shift)
{
    if (!m_context)
        return;
    m_context->PlaceImageLineScan(shift);
    m_context->InvalidateView(true);
}

void CImageScales::OnCalc()
{
    UpdateData(true);
    const CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    if (!block || !m_context->GetCurrentFile())
        return;
    // For block index 3 and limits 0 to 500 the new first line is "(vb3 CLIP_BELOW 0) CLIP_ABOVE
    // 500". Earlier text moves down behind the line break, so another press adds another line.
    s_calc_expression = qx::Format("(vb%d CLIP_BELOW %lg) CLIP_ABOVE %lg", block->GetBlockIndex(), m_scale_min,
                                   m_scale_max) +
                        "\r\n" + s_calc_expression;
    CImagePhSheet::RunImageCalculator(m_context, s_calc_expression);
}
