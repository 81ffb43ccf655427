#include "images/ImageStatistics.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>

namespace images {

namespace {

CImageStats StatsOf(const std::vector<double>& v)
{
    CImageStats s;
    double sum = 0.0;
    s.minimum = v[0];
    s.maximum = v[0];
    for (double x : v) {
        sum += x;
        s.minimum = std::min(s.minimum, x);
        s.maximum = std::max(s.maximum, x);
    }
    s.mean = sum / static_cast<double>(v.size());
    double squares = 0.0;
    for (double x : v)
        squares += (x - s.mean) * (x - s.mean);
    s.deviation = std::sqrt(squares / static_cast<double>(v.size() - 1));
    return s;
}

}  // namespace

bool ImageStatistics(const CVamasFile* file, int block, CImageStats& stats)
{
    const CVamasBlock* b = file ? file->GetBlock(block) : nullptr;
    int n = 0;
    const double* v = nullptr;
    if (b == nullptr || !b->GetOrdinateArray(b->GetActiveVariableIndex(), n, v) || v == nullptr || n < 2)
        return false;
    stats = StatsOf(std::vector<double>(v, v + n));
    return true;
}

std::string FormatImageStatistics(const CImageStats& s)
{
    return qx::Format("Mean: %lg     St Dev: %lg     Min: %lg     Max %lg", s.mean, s.deviation, s.minimum,
                      s.maximum);
}

int ZoneStatistics(const CVamasFile* file, int block, const std::vector<int>& labels, int width, int height,
                   std::vector<std::string>& lines, std::vector<double>& means, bool positive_only)
{
    const CVamasBlock* b = file ? file->GetBlock(block) : nullptr;
    CImage image;
    if (b == nullptr || !GetImage(*b, -1, image) || image.width != width || image.height != height ||
        static_cast<long long>(labels.size()) != image.Count())
        return 0;
    const int zones = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
    int reported = 0;
    std::vector<double> values;
    for (int zone = 0; zone < zones; ++zone) {
        values.clear();
        for (std::size_t k = 0; k < labels.size(); ++k)
            if (labels[k] == zone && (!positive_only || image.values[k] >= 0.0))
                values.push_back(image.values[k]);
        if (values.size() <= 2)
            continue;
        const CImageStats s = StatsOf(values);
        lines.push_back(qx::Format("%s\tLUT %d #Pixels %d: ", b->GetBlockIdentifier().c_str(), zone,
                                   static_cast<int>(values.size())) +
                        FormatImageStatistics(s));
        means.push_back(s.mean);
        ++reported;
    }
    return reported;
}

std::string ZoneQuantificationTable(const CVamasFile* file, const std::vector<int>& blocks,
                                    const std::vector<int>& labels, int width, int height)
{
    if (blocks.size() < 2)
        return {};
    std::vector<std::string> lines;
    std::vector<double> means;
    int zones = -1;
    for (int index : blocks) {
        const int c = ZoneStatistics(file, index, labels, width, height, lines, means);
        if (zones < 0)
            zones = c;
        if (c != zones)
            return {};
    }
    const std::size_t n = blocks.size();
    const std::size_t c = static_cast<std::size_t>(zones);
    // Images that give no zone (another size than the map) show the heading alone.
    if (means.size() != c * n)
        return {};
    std::string table = "%Concentration\r\n";
    for (std::size_t j = 0; j < c; ++j) {
        double total = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            total += means[i * c + j];
        if (!(total > kTiny))
            continue;
        for (std::size_t i = 0; i < n; ++i)
            table += qx::Format("%lg\t", 100.0 * means[i * c + j] / total) + lines[i * c + j] + "\r\n";
        table += "\r\n";
    }
    return table;
}

void SetCommentFromText(CVamasBlock& block, const std::string& text)
{
    block.ClearCommentLines();
    std::size_t at = 0;
    for (int line = 0; line < 100; ++line) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            if (at < text.size())
                block.AddCommentLine(text.substr(at));
            return;
        }
        block.AddCommentLine(text.substr(at, end - at));
        at = end + 2;
    }
}

}  // namespace images
