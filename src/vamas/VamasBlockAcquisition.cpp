// How a block was acquired, as short texts for tile headers, reports and
// exports: total time, analyser settings, date, source, instrument comment
// lines; and the default source label of XPS blocks.
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include "platform/StringUtil.h"
#include "vamas/VamasRounding.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTechniqueXRF = 13;
constexpr int kAnalyserFAT = 0;
constexpr int kAnalyserFRR = 1;

bool IsSet(double value)
{
    return value != CVamasBlock::kUnset;
}

bool IsMapsv(const CVamasFile* file)
{
    return file->GetExperiment().GetExperimentMode() == kModeMAPSV;
}

bool IsBlankLabel(const std::string& label)
{
    return qx::Trim(label).empty() || label == "Not Specified" || label == "?" || label == "XRayDummy";
}

}  // namespace

int CVamasBlock::FormatTotalAcquisitionTime(std::string& text, const CVamasFile* file) const
{
    if (file == nullptr || !IsSet(m_signal_collection_time))
        return 0;
    const double c = m_signal_collection_time;
    const int scans = m_number_of_scans;
    const bool image = IsMapsv(file);
    const double total = image ? scans * c : scans * c * m_points_per_ordinate;
    const int minutes = vamas_rounding::FloorToInt(total / 60.0);
    const double seconds = total - 60.0 * minutes;
    if (image) {
        int d1 = 0, d2 = 0;
        GetImageDimensions(d1, d2);
        text = minutes <= 0
                   ? qx::Format("Total Acqu Time %.3lf s (%.1lf ms x %d x %d x %d)", seconds, 1000.0 * c, scans, d1, d2)
                   : qx::Format("Total Acqu Time %d mins %.3lf s (%.1lf ms x %d x %d x %d)", minutes, seconds, 1000.0 * c,
                                scans, d1, d2);
    } else {
        const int p = m_points_per_ordinate;
        text = minutes <= 0 ? qx::Format("Total Acqu Time %.3lf s (%.1lf ms x %d x %d)", seconds, 1000.0 * c, scans, p)
                            : qx::Format("Total Acqu Time %d mins %.3lf s (%.1lf ms x %d x %d)", minutes, seconds,
                                         1000.0 * c, scans, p);
    }
    return 1;
}

int CVamasBlock::FormatAnalyserSettings(std::string& text, const CVamasFile* file) const
{
    text.clear();
    if (IsSet(m_analyser_pass_energy)) {
        if (m_analyser_mode == kAnalyserFAT)
            text = qx::Format("Pass Energy: %lg", m_analyser_pass_energy);
        else if (m_analyser_mode == kAnalyserFRR)
            text = qx::Format("Retardation Ratio: %lg", m_analyser_pass_energy);
        else
            return 0;
    }
    if (IsSet(m_magnification))
        qx::AppendFormat(text, "   Magn.: %lg", m_magnification);
    if (IsSet(m_work_function))
        qx::AppendFormat(text, "   W.F.: %lg", m_work_function);
    if (file != nullptr && !IsMapsv(file) && !HasAbscissaVariable()) {
        const double q = std::fabs(m_abscissa_increment);
        if (m_technique == kTechniqueSIMS) {
            if (IsToFTimeBinSpectrum())
                qx::AppendFormat(text, q > 0.01 ? " Time Bin Step %.3lf" : " Time Bin Step %.6lf", q);
            else
                qx::AppendFormat(text, q > 0.01 ? " Mass Step %.3lf amu" : " Mass Step %.6lf amu", q);
        } else {
            qx::AppendFormat(text, q >= 0.01 ? " Energy Step %.3lf eV" : " Energy Step %.5lf eV", q);
        }
    }
    return 1;
}

int CVamasBlock::FormatAcquiredOn(std::string& text) const
{
    if (m_day == 0)
        return 0;
    text = qx::Format("Acquired On: %4d/%2d/%2d %d:%d:%d", m_year, m_month, m_day, m_hours, m_minutes, m_seconds);
    return 1;
}

int CVamasBlock::FormatAcquisitionDate(std::string& text) const
{
    if (m_day == 0)
        return 0;
    text = qx::Format(" %4d %2d %2d ", m_year, m_month, m_day);
    return 1;
}

int CVamasBlock::GetAcquisitionTimeInMinutes(double& minutes) const
{
    if (m_day == 0)
        return 0;
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = m_year % 4 == 0;
    // Years from 1968 on; a wild year from a file is bounded by the loop's range.
    double days = 0.0;
    const int last_year = std::min(m_year, 1000000);
    for (int year = 1968; year < last_year; ++year)
        days += year % 4 == 0 ? 366.0 : 365.0;
    for (int month = 1; month < m_month && month <= 12; ++month)
        days += month == 2 && leap ? 29.0 : kMonthDays[month - 1];
    days += m_day;
    minutes = days * 1440.0 + m_hours * 60.0 + m_minutes + m_seconds / 60.0;
    return 1;
}

int CVamasBlock::FormatSourceDescription(std::string& text) const
{
    std::string strength = " ";
    if (IsSet(m_source_strength)) {
        strength = m_technique == kTechniqueXPS || m_technique == kTechniqueXRF
                       ? qx::Format(" (%lg W)", m_source_strength)
                       : qx::Format(" (%lg nA)", m_source_strength);
    }
    std::string width;
    if (IsSet(m_source_beam_width_x) && IsSet(m_source_beam_width_y))
        width = qx::Format(" (Width (%lg , %lg) um)", m_source_beam_width_x, m_source_beam_width_y);
    std::string label = m_analysis_source_label;
    if (label.find("Sync") != std::string::npos || label.find("sync") != std::string::npos)
        qx::AppendFormat(label, "(%lg eV)", m_source_energy);
    text = "Source: " + label + strength + width;
    return 1;
}

int CVamasBlock::GetInstrumentCommentSettings(std::string& lens, std::string& neutraliser) const
{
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
    for (const std::string& line : m_comment_lines) {
        for (const auto& m : kMarkers) {
            if (line.find(m.marker) != std::string::npos)
                (m.lens ? lens : neutraliser) += line + "; ";
        }
    }
    return 1;
}

int CVamasBlock::SetDefaultSourceLabel()
{
    if (m_technique != kTechniqueXPS || !IsBlankLabel(m_analysis_source_label))
        return 1;
    if (std::fabs(m_source_energy - 1253.6) < 1.0)
        m_analysis_source_label = "Mg";
    else if (std::fabs(m_source_energy - 1486.6) < 1.0)
        m_analysis_source_label = "Al";
    return 1;
}
