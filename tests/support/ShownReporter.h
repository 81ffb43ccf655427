// The reporter for tests that watch what deep code tells the person on the
// headless desktop: it shows each text there, as the program's shell does.
#pragma once

#include "platform/DesktopReporter.h"

inline qx::IReporter& ShownReporter()
{
    static qx::CDesktopReporter reporter;
    return reporter;
}
