// What the application answers about itself to the user interface and the
// converters, which hand it down to the reads and writes they start: the
// view that holds progress bars while files are read and written, and the
// path of the help file, beside which the transmission files lie, and the
// default-angle question the reads of one command share. Without an
// application: none, empty and null.
#pragma once

#include <string>

class CDefaultAngleQuestion;

const void* GetAppProgressOwner();
std::string GetAppHelpPath();
CDefaultAngleQuestion* GetAppAngleQuestion();
