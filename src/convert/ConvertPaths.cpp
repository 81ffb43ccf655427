// Path helpers of the converters.
#include "convert/ConvertPaths.h"

#include "platform/StringUtil.h"

#include <filesystem>
#include <system_error>

namespace qx {

// Splits paths at their last separator and finds names in folders, treating '/' and '\' alike. The
// splitting helpers share one search and work on text alone; only the name lookup at the end reads
// the disk. A path without a separator is all name, so its folder part is empty.
std::size_t LastSeparator(std::string_view path)
{
    return path.find_last_of("/\\");
}

std::size_t NameStart(std::string_view path)
{
    const std::size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? 0 : sep + 1;
}

std::string FileNamePart(std::string_view path)
{
    const std::size_t sep = LastSeparator(path);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string FolderPart(std::string_view path)
{
    const std::size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep));
}

std::string ExtensionPart(std::string_view path)
{
    const std::size_t sep = LastSeparator(path);
    const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    // The dot is sought in the name alone: "run.1/data" has no extension, "a.tar.gz" gives ".gz"
    // and "name." gives ".".
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// The path is taken by value, so a caller may pass the same string as an output; clearing the
// outputs would otherwise wipe the input first.
bool GetFolderSearchMask(std::string path, std::string& searchMask, std::string& folder)
{
    searchMask.clear();
    folder.clear();
    const std::size_t dot = path.rfind('.');
    const std::size_t sep = LastSeparator(path);
    if (dot == std::string::npos || dot == 0 || sep == std::string::npos || sep == 0)
        return false;
    folder = path.substr(0, sep);
    searchMask = folder + path[sep] + "*";
    return true;
}

std::string ResolveNameInFolder(const std::string& folder, std::string_view name)
{
    const std::string leaf = FileNamePart(TrimView(name));
    if (leaf.empty() || leaf == "." || leaf == "..")
        return {};
    namespace fs = std::filesystem;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    std::error_code ec;
    if (fs::exists(dir / leaf, ec))
        return (dir / leaf).string();
    // The exact name was tried first, so it wins over an entry that differs in case. An unreadable
    // folder sets `ec`, which ends the loop.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (EqualsNoCase(entry, leaf))
            return it->path().string();
    }
    // Nothing matched, yet a path is returned: a nonempty result does not prove that the file
    // exists.
    return (dir / leaf).string();
}

}  // namespace qx
