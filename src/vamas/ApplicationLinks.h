// What the file model asks of the application around it, answered by the
// application object: the view that holds progress bars while files are
// read and written, and the path of the help file, beside which the
// transmission files lie. Without an application: none and empty.
#pragma once

#include <string>

const void* GetAppProgressOwner();
std::string GetAppHelpPath();
