/*
 * Turns a layout file of keywords into the list of column codes for a report. Loading first offers
 * the files of the "QuantTables" folder and falls back to the default file of the report kind when
 * nothing is picked. The file is then read in one piece and parsed line by line. Codes keep the
 * order of the lines, and an empty list is reported as failure.
 */
#include "reports/QuantTableLayout.h"

#include "app/AppPaths.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "platform/StringUtil.h"
#include "quant_report/StandardReportColumns.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kQuantTableBrowserMode = 8;

}  // namespace

const char* CQuantTableLayout::DefaultFileName(int kind)
{
    switch (kind) {
    case 1: return "ComponentQuantTable.txt";
    case 2: return "RegionComponentQuantTable.txt";
    case 3: return "CombineWithTagsQuantTable.txt";
    default: return "RegionQuantTable.txt";
    }
}

// Appends to `codes` without clearing it; ReadFile does that beforehand. Repeated keywords give
// repeated codes. Skipped lines count toward kMaxLines too.
void CQuantTableLayout::Parse(const std::string& text, std::vector<int>& codes)
{
    std::size_t start = 0;
    for (int line = 0; line < kMaxLines && start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();  // a last line without a line feed counts too
        std::string_view raw(text.data() + start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        // The length is measured without the line ending. Codes found before an overlong line are
        // kept.
        if (raw.size() >= kMaxLineLength)
            return;
        const std::string keyword = qx::ToUpper(qx::Trim(raw));
        const int code = StandardReportKeywordIndex(keyword);
        if (code >= 0 && code < NO_QUANT_ITEMS)
            codes.push_back(code);
        // After a last line without a line feed this lies past the end of the text, which ends the
        // loop.
        start = end + 1;
    }
}

bool CQuantTableLayout::ReadFile(const std::string& path, std::vector<int>& codes)
{
    codes.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Enough for 100 lines of up to 1024 characters.
    std::string text(static_cast<std::size_t>(kMaxLines) * (kMaxLineLength + 2), '\0');
    // A file shorter than the buffer is normal; gcount gives the bytes really read, and the resize
    // removes the unused zeros.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    Parse(text, codes);
    return !codes.empty();
}

bool CQuantTableLayout::ChooseFile(const std::string& settings_directory, std::string& path)
{
    std::error_code error;
    // The error_code overload makes a missing folder a plain false instead of an exception.
    if (settings_directory.empty() || !std::filesystem::is_directory(settings_directory + "/QuantTables", error))
        return false;
    // The browser mode is shared state and is set before the dialog is constructed.
    CFileInfoBrowserDlg::FileBrowserMode() = kQuantTableBrowserMode;
    CFileInfoBrowserDlg dialog;
    if (dialog.DoModal() != CFileInfoBrowserDlg::kSelectId)
        return false;
    std::vector<std::string> paths;
    dialog.GetSelectedFiles(paths);
    if (paths.empty() || paths.front().empty())
        return false;
    path = paths.front();
    return true;
}

bool CQuantTableLayout::Load(std::vector<int>& codes, int kind, const std::string& settings_directory)
{
    codes.clear();
    if (settings_directory.empty())
        return false;
    std::string path;
    // `path` is written only on a successful choice. A chosen file that yields no codes is not
    // replaced by the default one.
    if (!ChooseFile(settings_directory, path))
        path = settings_directory + "/" + DefaultFileName(kind);
    return ReadFile(path, codes);
}

bool CQuantTableLayout::Load(std::vector<int>& codes, int kind)
{
    codes.clear();
    const std::string folder = GetAppSettingsDirectory();
    if (folder.empty())
        return false;
    return Load(codes, kind, folder);
}
