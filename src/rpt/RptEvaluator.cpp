#include "rpt/RptEvaluator.h"

#include "calculator/Calculator.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The calculator over a file's item references.
class CRptCalculator : public CCalculator {
public:
    explicit CRptCalculator(const IRptItemSource& source) : m_source(source) {}

    bool LookupVariable(const std::string& name, int& count, const double*& values) override
    {
        if (!m_source.GetItemValue(name, m_value)) {
            count = 0;
            values = nullptr;
            return false;
        }
        count = 1;
        values = &m_value;
        return true;
    }

private:
    const IRptItemSource& m_source;
    double m_value = 0.0;
};

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts)
{
    for (std::string_view part : parts)
        if (Contains(text, part))
            return true;
    return false;
}

int FormulaDecimals(const std::string& line, const CRptDecimals& decimals)
{
    // Compared as written, anywhere after the first character.
    auto after_first = [&line](const char* key) { return line.find(key, 1) != std::string::npos; };
    if (after_first(";INTENSITY;") || after_first(";RAW_AREA;"))
        return decimals.result;
    if (after_first(";POSITION;"))
        return decimals.position;
    if (after_first(";FWHM;"))
        return decimals.fwhm;
    return decimals.result;
}

// The item references written in `line` that name a block, region or
// component the file does not have: added to the file's own names, they read
// as the item source's undefined value instead of failing the formula.
std::vector<std::string> WithReferencesOfLine(const std::vector<std::string>& names, const std::string& line)
{
    std::vector<std::string> all = names;
    const auto digits = [&line](std::size_t at) {
        std::size_t end = at;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9')
            ++end;
        return end;
    };
    for (std::size_t at = line.find("vb"); at != std::string::npos; at = line.find("vb", at + 1)) {
        std::size_t end = digits(at + 2);
        if (end == at + 2 || end >= line.size() || line[end] != ';')
            continue;
        for (const std::string& key : rpt::Keywords()) {
            const std::size_t kind = end + 1 + key.size();
            if (line.compare(end + 1, key.size(), key) != 0 || kind + 1 >= line.size() || line[kind] != ';' ||
                (line[kind + 1] != 'r' && line[kind + 1] != 'c' && line[kind + 1] != 'v'))
                continue;
            const std::size_t last = digits(kind + 2);
            if (last == kind + 2)
                continue;
            const std::string reference = line.substr(at, last - at);
            if (std::find(all.begin(), all.end(), reference) == all.end())
                all.push_back(reference);
        }
    }
    return all;
}

std::string FormatValue(double value, int places)
{
    if (places >= 0 && places <= 8)
        return qx::Format("%.*f", places, value);
    return qx::Format("%g", value);
}

} // namespace

namespace rpt {

const std::vector<std::string>& Keywords()
{
    static const std::vector<std::string> keywords = {
        "INTENSITY", "RAW_AREA", "POSITION", "FWHM", "STDEV", "MAX_HEIGHT", "MIN_HEIGHT", "RSF", "MASS",
        "PEAK_TO_PEAK", "CROSS_SECTION_B", "CROSS_SECTION_C", "CROSS_SECTION_D", "CROSS_SECTION_T0",
        "ACQU_TIME", "DWELL_TIME", "PASS_ENERGY"};
    return keywords;
}

std::vector<std::string> ItemReferences(const IRptItemSource& source)
{
    std::vector<std::string> names;
    const int blocks = source.GetBlockCount();
    for (int b = 0; b < blocks; ++b) {
        const int regions = source.GetRegionCount(b);
        for (int r = 0; r < regions; ++r)
            for (const std::string& key : Keywords())
                names.push_back(qx::Format("vb%d;%s;r%d", b, key.c_str(), r));
        const int components = source.GetComponentCount(b);
        for (int c = 0; c < components; ++c)
            for (const std::string& key : Keywords())
                names.push_back(qx::Format("vb%d;%s;c%d", b, key.c_str(), c));
        for (const std::string& key : Keywords())
            names.push_back(qx::Format("vb%d;%s;v%d", b, key.c_str(), 0));
    }
    return names;
}

std::vector<std::string> ReadRptLines(std::string_view text)
{
    constexpr std::size_t kMaxLine = 1023;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool has_end = end != std::string_view::npos;
        if (!has_end)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // The line end is "\n" or "\r\n"; a buffer of 1,024 holds 1,023
        // characters of a line with its "\n" not counted.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > kMaxLine)
            break;
        lines.emplace_back(line);
        start = has_end ? end + 1 : end;
    }
    return lines;
}

bool EvaluateRptForFile(const IRptItemSource* source, bool first_file, const std::vector<std::string>& lines,
                        std::string& report, const CRptDecimals& decimals, const std::string& separator,
                        const std::string& row_end)
{
    if (source == nullptr || lines.empty())
        return false;

    const std::vector<std::string> names = ItemReferences(*source);
    for (const std::string& line : lines) {
        const std::string key = qx::ToLower(qx::TrimLeft(line));
        if (key.starts_with("vf")) {
            if (first_file || !ContainsAny(key, {"header;dir", "version"}))
                report += source->EvaluateFileItem(line) + separator;
        } else if (key.starts_with("text;")) {
            report += line.substr(std::min<std::size_t>(5, line.size())) + separator;
        } else if (key.starts_with("header;")) {
            if (!first_file)
                continue;
            const std::string text = line.substr(line.find(';') + 1);
            const std::string text_key = qx::ToLower(qx::TrimLeft(text));
            if (text_key.starts_with("vb") && ContainsAny(text_key, {"sampleid", "blockid", "item_name"}))
                report += source->EvaluateBlockItem(text);
            else
                report += text;
            report += separator;
        } else if (key.starts_with("blank")) {
            report += separator;
        } else if (key.starts_with("newline")) {
            if (first_file)
                report += row_end;
        } else if (key.starts_with("nextrow")) {
            report += row_end;
        } else if (key.starts_with("vb") && ContainsAny(key, {"exp_var", "sampleid", "blockid", "item_name", "fit"})) {
            report += source->EvaluateBlockItem(line) + separator;
        } else {
            CRptCalculator calc(*source);
            calc.SetExpression(line);
            if (!calc.Evaluate(names.empty() ? names : WithReferencesOfLine(names, line))) {
                report += "Error in Formula: " + line + separator;
                continue;
            }
            int count = 0;
            const double* values = nullptr;
            if (calc.GetResult(count, values) && count == 1)
                report += FormatValue(values[0], FormulaDecimals(line, decimals)) + separator;
        }
    }
    report += row_end;
    return true;
}

bool EvaluateRptForMarkedDocuments(IRptDocumentList& documents, const std::string& mark,
                                   const std::vector<std::string>& lines, std::string& report,
                                   const CRptDecimals& decimals, const std::string& separator,
                                   const std::string& row_end)
{
    report.clear();
    if (!documents.HasVamasTemplate())
        return false;
    bool first = true;
    const int count = documents.GetDocumentCount();
    for (int i = 0; i < count; ++i) {
        if (documents.GetBatchMark(i) != mark)
            continue;
        const IRptItemSource* source = documents.GetFileItems(i);
        if (source == nullptr || lines.empty())
            continue;
        documents.SetBatchMark(i, "Done");
        EvaluateRptForFile(source, first, lines, report, decimals, separator, row_end);
        first = false;
    }
    return true;
}

} // namespace rpt
