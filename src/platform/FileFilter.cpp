/*
 * Turns a filter string into names with patterns, tests file names against one pattern, and
 * completes a path that lacks an extension. The matcher works without recursion: it remembers the
 * latest star and retries from there.
 */
#include "platform/FileFilter.h"

#include "platform/StringUtil.h"

#include <cctype>

namespace qx {

std::vector<FileFilter> ParseFileFilter(std::string_view filter)
{
    std::vector<FileFilter> out;
    const std::vector<std::string> parts = Split(filter, "|", true);
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;
        FileFilter f;
        f.name = Trim(parts[i]);
        for (const std::string& p : Split(parts[i + 1], ";", false)) {
            const std::string t = Trim(p);
            if (!t.empty())
                f.patterns.push_back(t);
        }
        // An entry left without patterns accepts every name.
        if (f.patterns.empty())
            f.patterns.push_back("*");
        out.push_back(std::move(f));
    }
    return out;
}

namespace {

bool Match(std::string_view s, std::string_view p)
{
    std::size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' ||
                              std::tolower(static_cast<unsigned char>(p[pi])) ==
                                  std::tolower(static_cast<unsigned char>(s[si])))) {
            ++si;
            ++pi;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star takes one more character and matching resumes after
            // it. For "a.b.c" against "*.c" the star grows from nothing to "a", then to "a.b",
            // where ".c" fits.
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars may stand for nothing, so "abc" fits "abc*".
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

}  // namespace

bool MatchesPattern(std::string_view file_name, std::string_view pattern)
{
    // Taken literally, "*.*" would need a dot and refuse "README".
    if (pattern == "*.*" || pattern == "*")
        return true;
    return Match(file_name, pattern);
}

std::string WithDefaultExtension(const std::string& path, std::string_view default_ext)
{
    std::string_view ext = default_ext;
    if (!ext.empty() && ext.front() == '.')
        ext.remove_prefix(1);
    if (ext.empty())
        return path;
    const auto slash = path.find_last_of('/');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    // A dot anywhere in the name counts as an extension, so "run.1" stays as it is; dots in folder
    // names do not count.
    if (name.empty() || name.find('.') != std::string_view::npos)
        return path;
    return path + "." + std::string(ext);
}

}  // namespace qx
