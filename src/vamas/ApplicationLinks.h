// What the application answers about itself to the file model and the user
// interface: the view that holds progress bars while files are read and
// written (which the interface hands to the reads and writes it starts), and
// the path of the help file, beside which the transmission files lie.
// Without an application: none and empty.
#pragma once

#include <string>

const void* GetAppProgressOwner();
std::string GetAppHelpPath();
