// How the standard-format converters tell why a conversion wrote nothing.
#pragma once

#include "convert/ConvertPaths.h"
#include "platform/DesktopServices.h"
#include "vamas/ConversionOutputs.h"

#include <string>

namespace standard_formats {

// Tells the person why the conversion of `selected` wrote nothing: the
// conversion running on this thread shows `reason` after the selected
// file's name; without one, a message box does. Returns 0.
inline int TellFailure(const std::string& selected, const std::string& reason)
{
    if (!CConversionOutputs::TellReason(reason))
        qx::Desktop().Message(qx::FileNamePart(selected) + ": " + reason);
    return 0;
}

// `reason` for a file of the selected file's folder: the file named first,
// unless it is the selected file itself.
inline std::string InFile(const std::string& selected, const std::string& file, const std::string& reason)
{
    const std::string name = qx::FileNamePart(file);
    return name == qx::FileNamePart(selected) ? reason : name + ", " + reason;
}

}  // namespace standard_formats
