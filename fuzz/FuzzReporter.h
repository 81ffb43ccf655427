// The reporter of the fuzz targets: what a converter tells goes to the
// desktop, which the targets run headless, as it does in the program.
#pragma once

#include "platform/DesktopReporter.h"

inline qx::IReporter& FuzzReporter()
{
    static qx::CDesktopReporter reporter;
    return reporter;
}
