// How the standard-format converters tell why a conversion wrote nothing.
#pragma once

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "platform/StringUtil.h"
#include "vamas/ConversionOutputs.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace standard_formats {

// Tells the person why the conversion of `selected` wrote nothing: the
// conversion running on this thread shows `reason` after the selected
// file's name; without one, `reporter` tells it. Returns 0.
inline int TellFailure(qx::IReporter& reporter, const std::string& selected, const std::string& reason)
{
    TellConversionFailure(reporter, selected, reason);
    return 0;
}

// The number, counted from 1, of the line of `text` that ends just before
// `pos` (a last line without `delimiter` counts too); 0 at the start.
inline int LineNumberAt(std::string_view text, std::size_t pos, char delimiter)
{
    const std::string_view read = text.substr(0, std::min(pos, text.size()));
    const auto ends = std::count(read.begin(), read.end(), delimiter);
    return static_cast<int>(ends) + (!read.empty() && read.back() != delimiter ? 1 : 0);
}

// `reason` for a file of the selected file's folder: the file named first,
// unless it is the selected file itself.
inline std::string InFile(const std::string& selected, const std::string& file, const std::string& reason)
{
    const std::string name = qx::FileNamePart(file);
    return name == qx::FileNamePart(selected) ? reason : name + ", " + reason;
}

// Notes on the conversion of `selected` that only the first `kept` of the
// `matched` `what` (say ".txt" files) in its folder, in name order, were
// converted; nothing when none was left out.
inline void TellLeftOut(qx::IReporter& reporter, const std::string& selected, std::size_t kept, std::size_t matched,
                        const std::string& what)
{
    if (matched > kept)
        TellConversionNote(reporter, selected,
                           qx::Format("only the first %zu of the %zu %s in its folder, in name order, were "
                                      "converted: a conversion takes at most %zu, %zu left out",
                                      kept, matched, what.c_str(), kept, matched - kept));
}

}  // namespace standard_formats
