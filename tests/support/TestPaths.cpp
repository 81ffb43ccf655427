/*
 * Wraps two path macros in functions, so callers need only the declarations.
 */
#include "support/TestPaths.h"

namespace qx_test {

const char* TestDataDirectory() { return QUORXPS_TESTDATA_PATH; }
const char* SourceDirectory() { return QUORXPS_SOURCE_PATH; }

}  // namespace qx_test
