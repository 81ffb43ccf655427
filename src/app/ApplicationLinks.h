// What the application answers about itself to the user interface and the
// converters, which hand it down to the reads and writes they start: the
// view that holds progress bars while files are read and written, and the
// path of the help file, beside which the transmission files lie. Without an
// application: none and empty.
#pragma once

#include <string>

const void* GetAppProgressOwner();
std::string GetAppHelpPath();
