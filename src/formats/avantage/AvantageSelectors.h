// What the conversion dispatcher does for each Avantage selector: the
// entry it calls, the confirmations and reports around folder and tree
// conversions, and the path it leaves to open.
#pragma once

#include <string>

namespace avantage {

// `reader` is the entry's name ("CVGAvantage::ConvertFile", ...), `kind`
// the dump kind of the selector. 1 for success, 0 for failure.
int RunSelector(const std::string& reader, std::string& path, int kind);

}  // namespace avantage
