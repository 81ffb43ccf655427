/*
 * Turns the acquisition fields of a block into short display texts, and its date into a count of
 * minutes. The functions keep no state and do not call one another. They share IsSet, which tells
 * a recorded number from the block's unset marker, and IsMapsv, which tells image files from
 * others. The date functions take day 0 to mean that no date was recorded.
 */
#include "vamas/AcquisitionTexts.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasRounding.h"

#include <algorithm>
#include <cmath>

namespace acquisition_texts {

namespace {

constexpr int kTechniqueXRF = 13;
constexpr int kAnalyserFAT = 0;
constexpr int kAnalyserFRR = 1;

bool IsSet(double value)
{
    // Compared exactly: a value merely close to the marker counts as set.
    return value != CVamasBlock::kUnset;
}

bool IsMapsv(const CVamasFile* file)
{
    // The file is not checked here, so callers must rule out null first.
    return file->GetExperiment().GetExperimentMode() == kModeMAPSV;
}

}  // namespace

int TotalAcquisitionTime(const CVamasBlock& block, const CVamasFile* file, std::string& text)
{
    if (file == nullptr || !IsSet(block.m_signal_collection_time))
        return 0;
    const double c = block.m_signal_collection_time;
    const int scans = block.m_number_of_scans;
    const bool image = IsMapsv(file);
    // For an image only scans and collection time count; the dimensions appear in the text but not
    // in the total. Otherwise 10 scans of 0.5 s over 181 points make 905 s, shown as 15 mins 5.000
    // s.
    const double total = image ? scans * c : scans * c * block.m_points_per_ordinate;
    const int minutes = vamas_rounding::FloorToInt(total / 60.0);
    const double seconds = total - 60.0 * minutes;
    if (image) {
        int d1 = 0, d2 = 0;
        block.GetImageDimensions(d1, d2);
        text = minutes <= 0
                   ? qx::Format("Total Acqu Time %.3lf s (%.1lf ms x %d x %d x %d)", seconds, 1000.0 * c, scans, d1, d2)
                   : qx::Format("Total Acqu Time %d mins %.3lf s (%.1lf ms x %d x %d x %d)", minutes, seconds, 1000.0 * c,
                                scans, d1, d2);
    } else {
        const int p = block.m_points_per_ordinate;
        text = minutes <= 0 ? qx::Format("Total Acqu Time %.3lf s (%.1lf ms x %d x %d)", seconds, 1000.0 * c, scans, p)
                            : qx::Format("Total Acqu Time %d mins %.3lf s (%.1lf ms x %d x %d)", minutes, seconds,
                                         1000.0 * c, scans, p);
    }
    return 1;
}

int AnalyserSettings(const CVamasBlock& block, const CVamasFile* file, std::string& text)
{
    text.clear();
    if (IsSet(block.m_analyser_pass_energy)) {
        // One field holds either quantity and the mode says which. A set value under another mode
        // ends the text here, while an unset value skips the mode test and lets the later parts
        // follow.
        if (block.m_analyser_mode == kAnalyserFAT)
            text = qx::Format("Pass Energy: %lg", block.m_analyser_pass_energy);
        else if (block.m_analyser_mode == kAnalyserFRR)
            text = qx::Format("Retardation Ratio: %lg", block.m_analyser_pass_energy);
        else
            return 0;
    }
    if (IsSet(block.m_magnification))
        qx::AppendFormat(text, "   Magn.: %lg", block.m_magnification);
    if (IsSet(block.m_work_function))
        qx::AppendFormat(text, "   W.F.: %lg", block.m_work_function);
    // Without a file only the step is left out. A single increment describes the step only when
    // the abscissa is regular.
    if (file != nullptr && !IsMapsv(file) && !block.HasAbscissaVariable()) {
        // The increment may be negative on a descending axis; the text shows its size.
        const double q = std::fabs(block.m_abscissa_increment);
        if (block.m_technique == kTechniqueSIMS) {
            if (block.IsToFTimeBinSpectrum())
                qx::AppendFormat(text, q > 0.01 ? " Time Bin Step %.3lf" : " Time Bin Step %.6lf", q);
            else
                qx::AppendFormat(text, q > 0.01 ? " Mass Step %.3lf amu" : " Mass Step %.6lf amu", q);
        } else {
            qx::AppendFormat(text, q >= 0.01 ? " Energy Step %.3lf eV" : " Energy Step %.5lf eV", q);
        }
    }
    return 1;
}

int AcquiredOn(const CVamasBlock& block, std::string& text)
{
    if (block.m_day == 0)
        return 0;
    // Month and day are padded with spaces, not zeros: 5 March 2021, 09:07:03 gives "2021/ 3/ 5
    // 9:7:3".
    text = qx::Format("Acquired On: %4d/%2d/%2d %d:%d:%d", block.m_year, block.m_month, block.m_day, block.m_hours,
                      block.m_minutes, block.m_seconds);
    return 1;
}

int AcquisitionDate(const CVamasBlock& block, std::string& text)
{
    if (block.m_day == 0)
        return 0;
    text = qx::Format(" %4d %2d %2d ", block.m_year, block.m_month, block.m_day);
    return 1;
}

int AcquisitionTimeInMinutes(const CVamasBlock& block, double& minutes)
{
    if (block.m_day == 0)
        return 0;
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Every fourth year counts as a leap year, here and in the loop below, which agrees with the
    // calendar from 1968 to 2099.
    const bool leap = block.m_year % 4 == 0;
    // Years from 1968 on; a wild year from a file is bounded by the loop's range.
    double days = 0.0;
    const int last_year = std::min(block.m_year, 1000000);
    for (int year = 1968; year < last_year; ++year)
        days += year % 4 == 0 ? 366.0 : 365.0;
    // Adds the full months before the block's own; the bound of 12 keeps the table index in range
    // whatever month the file gives.
    for (int month = 1; month < block.m_month && month <= 12; ++month)
        days += month == 2 && leap ? 29.0 : kMonthDays[month - 1];
    // The day is added whole, so 1 January 1968 at 0:00 gives 1440 minutes, not 0. The offset is
    // the same for every date and cancels in differences. 1 March 1968 counts 31 + 29 + 1 = 61
    // days.
    days += block.m_day;
    minutes = days * 1440.0 + block.m_hours * 60.0 + block.m_minutes + block.m_seconds / 60.0;
    return 1;
}

int SourceDescription(const CVamasBlock& block, std::string& text)
{
    std::string strength = " ";
    if (IsSet(block.m_source_strength)) {
        // Strength is given in watts for the two X-ray techniques and as a current in nA for the
        // others.
        strength = block.m_technique == kTechniqueXPS || block.m_technique == kTechniqueXRF
                       ? qx::Format(" (%lg W)", block.m_source_strength)
                       : qx::Format(" (%lg nA)", block.m_source_strength);
    }
    std::string width;
    if (IsSet(block.m_source_beam_width_x) && IsSet(block.m_source_beam_width_y))
        width = qx::Format(" (Width (%lg , %lg) um)", block.m_source_beam_width_x, block.m_source_beam_width_y);
    // A copy, since the energy is appended to it and the block must not change. A label "Sync"
    // with 650 becomes "Sync(650 eV)"; the spelling "SYNC" is not matched.
    std::string label = block.m_analysis_source_label;
    if (label.find("Sync") != std::string::npos || label.find("sync") != std::string::npos)
        qx::AppendFormat(label, "(%lg eV)", block.m_source_energy);
    text = "Source: " + label + strength + width;
    return 1;
}

int InstrumentCommentSettings(const CVamasBlock& block, std::string& lens, std::string& neutraliser)
{
    // The flag picks the output: true for the lens text, false for the neutraliser text.
    static const struct {
        const char* marker;
        bool lens;
    } kMarkers[] = {{"Tilt :", true},
                    {"Description : (", true},
                    {"Charge Neutraliser :", false},
                    {"Filament Current :", false},
                    {"Filament Bias :", false},
                    {"Charge Balance :", false},
                    {"Collimation :", true},
                    {"Lens :", true}};
    lens.clear();
    neutraliser.clear();
    for (const std::string& line : block.m_comment_lines) {
        for (const auto& m : kMarkers) {
            // A marker may stand anywhere in the line, and the search goes on after a match, so a
            // line with a lens and a neutraliser marker goes into both texts.
            if (line.find(m.marker) != std::string::npos)
                (m.lens ? lens : neutraliser) += line + "; ";
        }
    }
    // Also returned when no line matched; both texts are then empty.
    return 1;
}

}  // namespace acquisition_texts
