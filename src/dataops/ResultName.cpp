/*
 * Builds result names from a source title by cutting the extension and folder, replacing blanks
 * and making a time stamp, with no state but the clock that TimeStamp reads when given 0.
 */
#include "dataops/ResultName.h"

#include <array>

namespace dataops {

std::string CutExtension(const std::string& title)
{
    const std::size_t dot = title.rfind('.');
    // A dot at position 0 is no extension mark, so ".vms" stays whole and the result is not empty.
    if (dot != std::string::npos && dot > 0)
        return title.substr(0, dot);
    return title;
}

std::string CutDirectory(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0)
        return name.substr(slash + 1);
    return name;
}

std::string BlanksToUnderscores(std::string name)
{
    for (char& c : name) {
        if (c == ' ')
            c = '_';
    }
    return name;
}

std::string BaseName(const std::string& title)
{
    return BlanksToUnderscores(CutDirectory(CutExtension(title)));
}

std::string TimeStamp(std::time_t when)
{
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (when == 0)
        when = std::time(nullptr);
    std::tm local{};
    // A time that cannot be converted gives an empty stamp, so the name then ends at its suffix.
    if (localtime_r(&when, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11)
        return {};
    auto two = [](int v) {
        // tm_year counts from 1900, so 2026 arrives as 126 and gives "26". Adding 100 keeps years
        // before 1900 in range: -5 gives "95".
        v = ((v % 100) + 100) % 100;
        return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    };
    return "-" + std::string(kMonths[static_cast<std::size_t>(local.tm_mon)]) + two(local.tm_mday) +
           two(local.tm_year) + two(local.tm_hour) + two(local.tm_min) + two(local.tm_sec);
}

}  // namespace dataops
