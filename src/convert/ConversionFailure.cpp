#include "convert/ConversionFailure.h"

#include "convert/ConvertPaths.h"
#include "platform/DesktopServices.h"
#include "vamas/ConversionOutputs.h"

void TellConversionFailure(const std::string& path, const std::string& reason)
{
    if (!CConversionOutputs::TellReason(reason))
        qx::Desktop().Message(qx::FileNamePart(path) + ": " + reason);
}

void TellConversionNote(const std::string& path, const std::string& note)
{
    if (!CConversionOutputs::TellNote(note))
        qx::Desktop().Message(path.empty() ? note : qx::FileNamePart(path) + ": " + note);
}
