/*
 * Reads name and formula pairs from a text and expands macros among them. The steps are separate:
 * the caller reads the file, appends its pairs to a table that may already hold rows, then expands
 * the macros over the whole table.
 */
#include "reports/ReportDefinitionFile.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <fstream>
#include <sstream>

bool CReportDefinitionFile::ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The stream is copied whole; an empty file gives an empty text and still returns true.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

void CReportDefinitionFile::AppendEntries(const std::string& text, ReportTable& table)
{
    std::string name;
    // Tells whether the next content line is a formula or a name. Blank and comment lines leave it
    // alone, so they may stand between a name and its formula.
    bool have_name = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Pairs completed before the overlong line stay in the table.
        if (line.size() > kMaxLineLength)
            break;
        const std::string content = qx::TrimLeft(line);
        if (content.empty() || content.compare(0, 2, "//") == 0)
            continue;
        if (!have_name) {
            name = qx::Trim(content);
            have_name = true;
            continue;
        }
        table.names.push_back(name);
        table.formulas.push_back(qx::Trim(content));
        have_name = false;
    }
}

namespace {

// The first ">" must be the last character: "<a>" is a macro, "<a>b" and "<a>b>" are not.
bool IsMacroName(const std::string& name, std::string& macro)
{
    macro = qx::TrimRight(name);
    return !macro.empty() && macro.front() == '<' && macro.find('>') == macro.size() - 1;
}

// Replaces `name` by "(" expansion ")" in `formula`, at most
// kMaxReplacements times, searching on after each inserted text.
void Replace(std::string& formula, const std::string& name, const std::string& expansion)
{
    const std::string bracketed = "(" + expansion + ")";
    std::size_t from = 0;
    for (int n = 0; n < CReportDefinitionFile::kMaxReplacements; ++n) {
        const std::size_t at = formula.find(name, from);
        if (at == std::string::npos)
            return;
        if (formula.size() - name.size() + bracketed.size() > CReportDefinitionFile::kMaxFormulaLength)
            return;
        formula.replace(at, name.size(), bracketed);
        // Continuing after the inserted text keeps a macro that contains its own name from being
        // expanded again inside itself.
        from = at + bracketed.size();
    }
}

}  // namespace

void CReportDefinitionFile::ExpandMacros(ReportTable& table)
{
    const std::size_t n = std::min(table.names.size(), table.formulas.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::string macro;
        if (!IsMacroName(table.names[i], macro))
            continue;
        // Later macros are expanded too, before their own turn. With "<A>" as "x + y" and "<B>" as
        // "<A> / 2", a following "<B>" becomes "((x + y) / 2)".
        for (std::size_t j = i + 1; j < n; ++j)
            Replace(table.formulas[j], macro, table.formulas[i]);
        table.formulas[i].clear();
    }
    // Runs backwards so that an erase does not shift rows still to be visited.
    for (std::size_t i = n; i-- > 0;) {
        if (!table.formulas[i].empty())
            continue;
        table.names.erase(table.names.begin() + static_cast<std::ptrdiff_t>(i));
        table.formulas.erase(table.formulas.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
