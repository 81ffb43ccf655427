/*
 * Translates face names in both directions by searching a small table: MapFontFace goes from a
 * stored name to an installed face, PortableFontFace goes back. Both trim the name first, and both
 * return a name that is not in their table trimmed but otherwise unchanged.
 */
#include "platform/FontFaces.h"

#include "platform/StringUtil.h"

namespace qx {
namespace {

struct FaceMapping {
    const char* face;
    const char* installed;
};

// Whole names are compared, so "Arial" does not catch "Arial Narrow" and the order of the rows
// does not matter.
constexpr FaceMapping kFaces[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Tms Rmn", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Helv", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Verdana", "Liberation Sans"},
    {"Segoe UI", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Lucida Console", "Liberation Mono"},
    {"Consolas", "Liberation Mono"},
};

}  // namespace

std::string MapFontFace(std::string_view face)
{
    const std::string_view trimmed = TrimView(face);
    if (trimmed.empty())
        return "Liberation Sans";
    for (const FaceMapping& m : kFaces)
        if (EqualsNoCase(trimmed, m.face))
            return m.installed;
    return std::string(trimmed);
}

std::string PortableFontFace(std::string_view installed)
{
    // One row for each installed face, since kFaces has several: "Tahoma" maps to "Liberation
    // Sans", which comes back as "Arial".
    static constexpr FaceMapping kBack[] = {
        {"Times New Roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Courier New", "Liberation Mono"},
    };
    const std::string_view trimmed = TrimView(installed);
    for (const FaceMapping& m : kBack)
        if (EqualsNoCase(trimmed, m.installed))
            return m.face;
    return std::string(trimmed);
}

}  // namespace qx
