// What every text-table reader shares: fields of a line, the line-delimiter
// probe, the folder scan and the guard around a reading pass.
#include "formats/standard/ASCIIColumnsFile.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/ConversionFailure.h"
#include "formats/standard/NistSTDFiles.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <ios>

namespace column_fields {

// Compares with fixed characters, so the result does not depend on the locale, and negative char
// values, which std::isspace does not accept, need no cast.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace column_fields

// Looks at the current field without moving on: the scan position is local, so repeated calls give
// the same value until Next() is called.
bool CASCIIColumnsFile::CFields::Read(double& value) const
{
    if (m_ended)
        return false;
    std::size_t pos = 0;
    return qx::ScanNumber(m_rest, pos, value);
}

bool CASCIIColumnsFile::CFields::Next()
{
    if (m_ended)
        return false;
    std::size_t start = 0;
    // Leading blanks go first, so that with a blank separator the search below finds the end of
    // the field and not the padding before it: "  12 7" becomes "12 7" and then "7".
    while (start < m_rest.size() && column_fields::IsBlank(m_rest[start]))
        ++start;
    m_rest.remove_prefix(start);
    // The search starts at index 1, so a separator in first place does not count as the end of the
    // field. When none is found, the field was the last one and the line is marked as ended.
    const std::size_t at = m_rest.size() > 1 ? m_rest.find(m_separator, 1) : std::string_view::npos;
    if (at == std::string_view::npos) {
        m_ended = true;
        return false;
    }
    m_rest.remove_prefix(at + 1);
    return true;
}

bool CASCIIColumnsFile::CFields::Take(double& value)
{
    if (!Read(value)) {
        // Tells a line cut by text from one that simply ran out: after the 5, "5,abc" sets the
        // flag, while "5," leaves nothing but blanks and does not.
        m_at_text = !m_ended && std::any_of(m_rest.begin(), m_rest.end(),
                                            [](char c) { return !column_fields::IsBlank(c); });
        m_ended = true;
        return false;
    }
    // The result is ignored on purpose: the last field has no successor, yet its value counts. The
    // following Take() then fails because the line has ended.
    Next();
    return true;
}

// Uses the fields up as it counts and stops at the first that is not a number: "1,2,x,4" gives 2.
// With a limit of 2 or less the x is never reached and m_at_text is not set by it.
int CASCIIColumnsFile::CFields::Count(int limit)
{
    int count = 0;
    double value = 0.0;
    while (count < limit && Take(value))
        ++count;
    return count;
}

char CASCIIColumnsFile::ProbeDelimiter(std::string_view text, std::size_t max_line)
{
    // As a text stream reads the first line: CR LF counts as one line feed,
    // so a line of the longest length may end in CR LF.
    const std::size_t lf = text.substr(0, std::min(text.size(), max_line + 2)).find('\n');
    if (lf == std::string_view::npos)
        return '\r';
    std::string_view first = text.substr(0, lf);
    if (!first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    // A carriage return left inside the first line means that lines end in CR alone: "1 2\r3 4\n"
    // gives '\r', while "1 2\r\n3 4" gives '\n'.
    return first.size() > max_line || first.find('\r') != std::string_view::npos ? '\r' : '\n';
}

// Skips lines of zero length only; a line of spaces is returned as the first.
bool CASCIIColumnsFile::FirstLine(qx::CTextLines& lines, std::string_view& line)
{
    do {
        if (!lines.Next(line))
            return false;
    } while (line.empty());
    return true;
}

bool CASCIIColumnsFile::ReadInput(const std::string& path, std::string& text)
{
    std::error_code error;
    // The file type is tested first, with an error code instead of an exception, so that a folder
    // or a missing path simply gives false.
    return !path.empty() && std::filesystem::is_regular_file(path, error) && CNistSTDFiles::ReadWholeFile(path, text);
}

bool CASCIIColumnsFile::LoadTable(int index, std::string& text)
{
    if (index < 0 || index >= static_cast<int>(m_file_list.size()) ||
        !ReadInput(m_file_list[static_cast<std::size_t>(index)], text)) {
        std::error_code error;
        // Looked up again only to choose the wording. The bounds are tested once more because a
        // bad index also leads here.
        const bool folder = index >= 0 && index < static_cast<int>(m_file_list.size()) &&
                            std::filesystem::is_directory(m_file_list[static_cast<std::size_t>(index)], error);
        m_failure = folder ? "it is a folder, not a file" : "it cannot be opened or read";
        return false;
    }
    // Probed anew for each table, since files of one folder may end their lines differently and
    // NoteCutLine counts lines by this delimiter.
    m_line_delimiter = ProbeDelimiter(text, kMaxTableLine);
    return true;
}

bool CASCIIColumnsFile::ScanFolder(const std::string& conversion)
{
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(conversion, mask, folder))
        return false;
    // The list holds at most kMaxFiles names, while m_files_matched is filled separately;
    // TellFilesLeftOut passes on both numbers.
    m_file_list = CNistSTDFiles::ListFolderFiles(folder, ".txt", kMaxFiles, true, &m_files_matched);
    return true;
}

void CASCIIColumnsFile::TellFilesLeftOut(const std::string& selected) const
{
    standard_formats::TellLeftOut(m_reporter, selected, m_file_list.size(), m_files_matched, "\".txt\" files");
}

void CASCIIColumnsFile::NoteCutLine(std::string_view text, const qx::CTextLines& lines)
{
    // Only the first cut line has its number worked out, from the reader's current position, so
    // this must be called before the next line is read. Later ones are just counted.
    if (m_cut_lines++ == 0)
        m_first_cut_line = standard_formats::LineNumberAt(text, lines.Position(), m_line_delimiter);
}

std::string CASCIIColumnsFile::TakeCutLines(const std::string& selected, const std::string& file)
{
    if (m_cut_lines == 0)
        return {};
    const std::string more =
        m_cut_lines == 1 ? std::string()
                         : qx::Format(" (and %d more line%s)", m_cut_lines - 1, m_cut_lines == 2 ? "" : "s");
    const std::string note = standard_formats::InFile(
        selected, file,
        qx::Format("line %d%s: a value is text, not a number, so it and the values after it on that line were not "
                   "read and are 0",
                   m_first_cut_line, more.c_str()));
    // Cleared as the note is taken, so that the next table starts its own count.
    m_cut_lines = 0;
    m_first_cut_line = 0;
    return note;
}

void CASCIIColumnsFile::TellNotes(const std::string& selected, const std::vector<std::string>& notes) const
{
    for (const std::string& note : notes)
        if (!note.empty())
            TellConversionNote(m_reporter, selected, note);
}

// Keeps the reason for TellTableFailure and returns 0, so a reader can refuse and leave in one
// statement.
int CASCIIColumnsFile::Refuse(const std::string& why)
{
    m_failure = why;
    return 0;
}

int CASCIIColumnsFile::TellTableFailure(const std::string& selected, int index) const
{
    // The order matters: an empty list and a negative index are dealt with first, because the last
    // case uses the index on the list unchecked. The caller must pass an index below the list's
    // size.
    if (m_file_list.empty())
        return standard_formats::TellFailure(m_reporter, selected,
                                             "its folder holds no .txt table, so no VAMAS file was written");
    if (index < 0)
        return standard_formats::TellFailure(m_reporter, selected,
                                             "no .txt table of its folder holds data, so no VAMAS file was written");
    return standard_formats::TellFailure(
        m_reporter, selected,
        standard_formats::InFile(selected, m_file_list[static_cast<std::size_t>(index)],
                                 (m_failure.empty() ? std::string("it cannot be read") : m_failure) +
                                     ", so no VAMAS file was written"));
}

int CASCIIColumnsFile::Guarded(qx::IReporter& reporter, const std::function<int()>& pass)
{
    // std::ios_base::failure derives from std::exception, so it has to be caught first or format
    // errors would be told as library errors. Each caught exception ends as one warning and a
    // result of 0.
    try {
        return pass();
    } catch (const std::ios_base::failure&) {
        reporter.Warn("File : Input format error");
    } catch (const std::exception&) {
        reporter.Warn("System : Standard library error");
    } catch (...) {
        reporter.Warn("System : Unknown error");
    }
    return 0;
}

bool CASCIIColumnsFile::Option(const std::string& conversion, const char* option, std::string* value)
{
    const std::size_t at = conversion.find(option);
    // An option at position 0 would leave no path before it, so it counts as not found.
    if (at == std::string::npos || at == 0)
        return false;
    // Keeps the earliest option position, so the options may be asked for in any order: in "a.txt
    // -n 5", "-n" lowers the path end to 6.
    if (at < m_path_end)
        m_path_end = at;
    if (value != nullptr)
        *value = qx::TrimLeft(std::string_view(conversion).substr(at + std::char_traits<char>::length(option)));
    return true;
}
