// The folders the tests read: the repository's test data and its root.
#pragma once

namespace qx_test {
const char* TestDataDirectory();
const char* SourceDirectory();
}  // namespace qx_test

#define QUORXPS_TESTDATA_DIR (::qx_test::TestDataDirectory())
#define QUORXPS_SOURCE_DIR (::qx_test::SourceDirectory())
