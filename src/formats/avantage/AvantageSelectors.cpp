/*
 * Turns a selected path into calls on CVGAvantage, asks before whole-tree runs and words the
 * outcome from the counters and failure text the reader is left with. `path` is both input and
 * output: the folder-files and tree entries empty it once past their first checks, so that the
 * caller has nothing left to open. A declined question returns 1, like a finished run.
 */
#include "formats/avantage/AvantageSelectors.h"

#include "convert/ConvertPaths.h"
#include "formats/lab/LabFolders.h"
#include "formats/lab/LabText.h"
#include "formats/avantage/VGAvantage.h"
#include "platform/StringUtil.h"
#include "vamas/ConversionOutputs.h"

namespace avantage {

namespace {

bool Confirm(qx::IReporter& reporter, const std::string& text)
{
    return reporter.Show(text, qx::MsgButtons::YesNo, qx::MsgIcon::None) == qx::MsgAnswer::Yes;
}

// Walks the tree twice with one reader: mode 2 only counts, which gives the question its number,
// and mode 0 converts after a yes.
int ConvertTree(qx::IReporter& reporter, const std::string& folder, int kind)
{
    CVGAvantage reader(reporter);
    std::string working;
    if (reader.ConvertFolderTree(2, folder, working, 0, kind) == 0)
        return 0;
    if (!Confirm(reporter, qx::Format("Convert %d directories containing .avg files below the current directory:\n\n",
                                      reader.m_created_count) +
                               folder + "\n\nContinue?"))
        return 1;
    // The counting walk used these same two members; clearing them keeps its totals out of the
    // final report.
    reader.m_created_count = reader.m_existing_count = 0;
    if (reader.ConvertFolderTree(0, folder, working, 0, kind) == 0)
        return 0;
    reporter.Warn(qx::Format("Number of VMS files Created = %d\n\nNumber of previously existing VMS files = %d",
                             reader.m_created_count, reader.m_existing_count));
    return 1;
}

int OpenTree(qx::IReporter& reporter, const std::string& folder, int kind)
{
    CVGAvantage reader(reporter);
    std::string working;
    if (reader.ConvertFolderTree(2, folder, working, 0, kind) == 0)
        return 0;
    // After the mode 2 walk, the created count stands for folders holding dumps and the existing
    // count for those already converted.
    const bool yes = Confirm(
        reporter,
        "Open existing VAMAS files from.avg directories below the current directory:\n\n\"" + folder + "\"" +
            qx::Format(
                "\n\nNumber of .avg directories = %d.\n\nNumber of VAMAS files already converted corresponding to "
                "directories containing .avg files = %d\n\n",
                reader.m_created_count, reader.m_existing_count) +
            "\n\nContinue?");
    // With no converted file there is nothing to open, so even a yes ends here.
    if (!yes || reader.m_existing_count == 0)
        return 1;
    reader.m_created_count = reader.m_existing_count = 0;
    return reader.ConvertFolderTree(1, folder, working, 0, kind) == 0 ? 0 : 1;
}

}  // namespace

int RunConvertFile(qx::IReporter& reporter, std::string& path, int kind)
{
    // A bare file name lies in the working folder, whose dumps it stands for.
    if (!path.empty() && qx::LastSeparator(path) == std::string::npos)
        path = "./" + path;
    CVGAvantage avantage(reporter);
    std::string mask, folder;
    // Starting at index 1 skips the leading dot of "./": in "./a.avg" the dot found is at 3 and
    // the separator at 1, so the folder is ".". Without such a dot or separator both strings stay
    // empty, and ConvertFile uses the path's own folder.
    const std::size_t dot = path.find('.', 1);
    const std::size_t separator = qx::LastSeparator(path);
    if (dot != std::string::npos && separator != std::string::npos && separator > 0) {
        folder = path.substr(0, separator);
        mask = lab::Join(folder, "*.avg");
    }
    // The folder and tree entries pass variant 0 for every kind.
    const int variant = kind == 4 || kind == 5 ? 1 : 0;
    // Kept because ConvertFile may replace `path` with the output path, while a failure is told
    // against what was selected.
    const std::string selected = path;
    if (avantage.ConvertFile(path, variant, mask, folder, kind) != 0)
        return 1;
    // Say why nothing was written where the reason is plain.
    if (avantage.m_existing_count > 0) {
        // By now `path` holds the derived output path, so the message names the VAMAS file rather
        // than the dump.
        reporter.Warn(path + " already exists; an existing VAMAS file is not overwritten");
    } else if (!avantage.m_failure.empty()) {
        lab::TellFailure(reporter, selected, avantage.m_failure_file, avantage.m_failure);
    } else if (avantage.m_block_files.empty()) {
        const std::string where = !folder.empty() ? folder : qx::FolderPart(path);
        lab::NothingWritten(reporter, "No .avg file in " +
                                          (where.empty() || where == "." ? std::string("the working folder") : where) +
                                          " holds spectra");
    }
    return 0;
}

int RunConvertFolder(qx::IReporter& reporter, std::string& path, int kind)
{
    CVGAvantage avantage(reporter);
    const std::string selected = path;
    if (avantage.ConvertFolder(path, 0, kind) != 0)
        return 1;
    if (!avantage.m_failure.empty())
        lab::TellFailure(reporter, selected, avantage.m_failure_file, avantage.m_failure);
    return 0;
}

int RunConvertVamasFolder(qx::IReporter& reporter, std::string& path)
{
    // Flag 0 opens the VAMAS files of the sub-folders, not those of the path's folder itself.
    return CVGAvantage(reporter).ConvertVamasFolder(path, 0) != 0 ? 1 : 0;
}

int RunConvertFolderFiles(qx::IReporter& reporter, std::string& path, int kind, bool summary)
{
    CVGAvantage avantage(reporter);
    const int result = summary ? avantage.ConvertFolderFilesSummary(path, 0, kind)
                               : avantage.ConvertFolderFiles(path, 0, kind);
    if (result == 0)
        return 0;
    reporter.Warn(qx::Format("Number of VMS files Created = %d\n\nNumber of existing VMS files = %d",
                             avantage.m_created_count, avantage.m_existing_count));
    // The files are opened here: the caller opens nothing, also when that fails.
    const std::string selected = path;
    path.clear();
    // Flag 1 looks in the path's folder and 0 in its sub-folders. Existing files count too, so a
    // repeated run that creates nothing still opens the earlier results.
    if ((avantage.m_created_count > 0 || avantage.m_existing_count > 0) &&
        avantage.ConvertVamasFolder(selected, summary ? 0 : 1) == 0)
        return 0;
    return 1;
}

int RunConvertTree(qx::IReporter& reporter, std::string& path, int kind, bool utf16)
{
    const std::string extension = qx::ToUpper(qx::ExtensionPart(path));
    const std::size_t separator = qx::LastSeparator(path);
    if (separator == std::string::npos) {
        CConversionOutputs::TellReason("its path names no folder, and it stands for the folder tree to convert");
        return 0;
    }
    const std::string folder = path.substr(0, separator);
    path.clear();
    if (utf16) {
        if (!Confirm(reporter,
                     "Convert.avg UTF-16 files to ANSI ASCII Files in directories below the current directory:\n\n\"" +
                         folder + "\"\n\nContinue?"))
            return 1;
        // This rewrites the dumps in place before ConvertTree asks its own question; a no there
        // leaves them rewritten but not converted.
        CVGAvantage(reporter).ConvertUtf16Tree(folder);
        return ConvertTree(reporter, folder, kind);
    }
    // A prefix test on the upper-cased extension, so longer extensions that begin this way also
    // open existing files instead of converting.
    if (extension.rfind(".OVG", 0) == 0 || extension.rfind(".OTH", 0) == 0)
        return OpenTree(reporter, folder, kind);
    return ConvertTree(reporter, folder, kind);
}

}  // namespace avantage
