// The region's line in a block's own comment section.
#include "quant/QuantRegion.h"

#include "platform/StringUtil.h"

namespace {

// The first "(*" and the first "*)" at or after `from`, each searched on its
// own: the text between them when at least one character lies there.
// Without a "(*", `unopened` takes the text from the second character up to
// the "*)". `close` is the position of that "*)" (npos when there is none).
bool FindBracketed(const std::string& line, std::size_t from, std::string& text, std::size_t& close,
                   bool unopened = false)
{
    const std::size_t open = line.find("(*", from);
    close = line.find("*)", from);
    std::size_t first = open + 2;
    if (open == std::string::npos) {
        if (!unopened)
            return false;
        first = from + 1;
    }
    if (close == std::string::npos || close <= first)
        return false;
    text = line.substr(first, close - first);
    return true;
}

// A text between "(*" and "*)": made line-safe, and short enough that the
// whole line stays within what a reader takes.
std::string Field(const std::string& text)
{
    return CQuantRegion::MakeLineSafe(text.substr(0, 2048));
}

// " %.8lg", or as many digits as read back the same value: limits moved
// by a calibration sit a rounding error away from a channel, and 8 digits
// would put them on it, so that a reopened file counted another channel.
void AppendNumber(std::string& text, double value)
{
    text += ' ';
    qx::AppendExactG(text, value, 8);
}

std::string Rest(const std::string& line, std::size_t close)
{
    if (close == std::string::npos || close + 2 >= line.size())
        return std::string();
    return line.substr(close + 2);
}

}  // namespace

// The region keeps its accumulated shift: a calibration set after the save
// must still take the old shift off before it applies its own.
int WriteRegionComment(const CQuantRegion& region, std::string& text)
{
    std::string type_name;
    region.GetFieldText(4, type_name);
    double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
    region.GetCrossSection(b, c, d, t0);
    text = "QUOR region (*" + Field(region.GetName()) + "*) (*" + type_name + "*)";
    for (const double value : {region.GetStart(), region.GetEnd(), region.GetRSF()})
        AppendNumber(text, value);
    qx::AppendFormat(text, " %d", region.GetAverageWidth());
    for (const double value : {region.GetStartOffset(), region.GetEndOffset(), b, c, d, t0})
        AppendNumber(text, value);
    text += " (*" + Field(region.GetTag()) + "*)";
    AppendNumber(text, region.GetMass());
    qx::AppendFormat(text, " %d", region.GetAverageWidthMode() == 1 ? 1 : 0);
    AppendNumber(text, region.GetUncorrectedRSF());
    return 1;
}

int ReadRegionComment(CQuantRegion& region, const std::string& line)
{
    std::string field;
    std::size_t close = std::string::npos;
    if (FindBracketed(line, 0, field, close))
        region.SetName(field);
    std::string rest = Rest(line, close);

    // A full name or an abbreviation; one that names no type keeps the default.
    if (FindBracketed(rest, 0, field, close, true))
        region.SetFieldText(4, field);
    if (close != std::string::npos && close + 2 < rest.size())
        rest = rest.substr(close + 2);

    double start = 0.0, end = 0.0, rsf = 0.0, start_offset = 0.0, end_offset = 0.0;
    double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
    int width = 0;
    const int n = qx::Scan(rest.c_str(), " %lg %lg %lg %d %lg %lg %lg %lg %lg %lg ", &start, &end, &rsf, &width,
                           &start_offset, &end_offset, &b, &c, &d, &t0);
    if (n >= 1)
        region.SetParameter(CQuantRegion::PARAM_START, start);
    if (n >= 2)
        region.SetParameter(CQuantRegion::PARAM_END, end);
    if (n >= 3)
        region.SetParameter(CQuantRegion::PARAM_RSF, rsf);
    if (n >= 4)
        region.SetAverageWidth(width);
    if (n >= 5)
        region.SetParameter(CQuantRegion::PARAM_START_OFFSET, start_offset);
    if (n >= 6)
        region.SetParameter(CQuantRegion::PARAM_END_OFFSET, end_offset);
    if (n != 4 && n != 6 && n != 10) {
        // A malformed group keeps what it read, the cross section included.
        if (n >= 7)
            region.m_b = b;
        if (n >= 8)
            region.m_c = c;
        if (n >= 9)
            region.m_d = d;
        return 0;
    }
    if (n == 4) {
        region.SetParameter(CQuantRegion::PARAM_START_OFFSET, 0.0);
        region.SetParameter(CQuantRegion::PARAM_END_OFFSET, 0.0);
    }
    if (n == 10)
        region.SetCrossSection(b, c, d, t0);
    else
        region.SetCrossSection(396.0, 551.0, 436.0, 9.0);
    region.SetAverageWidthMode(0);

    if (!FindBracketed(rest, 0, field, close, true))
        return 1;
    region.SetFieldText(9, field);
    if (close + 2 < rest.size()) {
        region.SetUncorrectedRSF(0.0);
        region.SetMass(0.0);
        double mass = 0.0, uncorrected = 0.0;
        int mode = 0;
        const int m = qx::Scan(rest.c_str() + close + 2, " %lg %d %lg ", &mass, &mode, &uncorrected);
        if (m >= 1)
            region.SetMass(mass);
        if (m >= 2)
            region.SetAverageWidthMode(mode == 1 ? 1 : 0);
        if (m >= 3)
            region.SetUncorrectedRSF(uncorrected);
    }
    return 1;
}
