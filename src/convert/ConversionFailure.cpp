/*
 * Offers a text to the running conversion first and warns through the reporter when
 * CConversionOutputs does not take it.
 */
#include "convert/ConversionFailure.h"

#include "convert/ConvertPaths.h"
#include "platform/Reporter.h"
#include "vamas/ConversionOutputs.h"

void TellConversionFailure(qx::IReporter& reporter, const std::string& path, const std::string& reason)
{
    // The bare reason is offered, without the file's name.
    if (!CConversionOutputs::TellReason(reason))
        reporter.Warn(qx::FileNamePart(path) + ": " + reason);
}

void TellConversionNote(qx::IReporter& reporter, const std::string& path, const std::string& note)
{
    if (!CConversionOutputs::TellNote(note))
        reporter.Warn(path.empty() ? note : qx::FileNamePart(path) + ": " + note);
}
