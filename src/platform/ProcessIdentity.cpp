#include "platform/ProcessIdentity.h"

#include <cerrno>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <unistd.h>

namespace qx {

std::string CProcessIdentity::StartTime(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return {};
    // The name in parentheses may hold anything: the fields follow its last ")".
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // Field 22 of the line is the start time; the fields read here begin at 3.
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field))
            return {};
    return field;
}

const std::string& CProcessIdentity::Self()
{
    static const std::string self = [] {
        const long pid = static_cast<long>(getpid());
        const std::string start = StartTime(pid);
        return std::to_string(pid) + "-" + (start.empty() ? std::string("0") : start);
    }();
    return self;
}

std::size_t CProcessIdentity::Read(std::string_view text, std::string* identity)
{
    std::size_t i = 0;
    while (i < text.size() && i < 10 && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == 0 || i >= text.size() || text[i] != '-')
        return 0;
    std::size_t j = i + 1;
    while (j < text.size() && j - i - 1 < 20 && text[j] >= '0' && text[j] <= '9')
        ++j;
    if (j == i + 1)
        return 0;
    if (identity != nullptr)
        *identity = std::string(text.substr(0, j));
    return j;
}

bool CProcessIdentity::Runs(const std::string& identity)
{
    const std::size_t dash = identity.find('-');
    if (dash == std::string::npos || dash == 0)
        return true;
    const long pid = std::stol(identity.substr(0, dash));
    if (pid <= 0)
        return true;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    // The id is in use: by the same process only when it started at the same time.
    const std::string start = StartTime(pid);
    const std::string named = identity.substr(dash + 1);
    return start.empty() || named == "0" || start == named;
}

}  // namespace qx
