// A save's outcome as a file result: each way a save ends is a kind of its
// own, with the words the save has always given.
#include "vamas/VamasSave.h"

#include <gtest/gtest.h>

#include <set>

// Runs one table through both the file result and the plain failure text, so the two routes to a
// reason cannot drift apart.
TEST(VamasSaveResult, EachFailureHasItsOwnKindAndItsWords)
{
    using Kind = qx::FileResultKind;
    // `message` is what the save caught and `reason` what the user gets. Open, stream and standard
    // failures put "Error writing VAMAS file: " before the message, a VAMAS failure passes it on
    // bare, and the rows with an empty message expect a fixed text.
    struct Case {
        EVamasSaveFailure failure;
        const char* message;
        Kind kind;
        const char* reason;
    } cases[] = {
        {EVamasSaveFailure::kOpen, "cannot create a file in /x: No such file or directory", Kind::kCannotCreate,
         "Error writing VAMAS file: cannot create a file in /x: No such file or directory"},
        {EVamasSaveFailure::kReadOnly, "", Kind::kReadOnly, "Error writing File: File not saved!\nFile could be read-only?"},
        {EVamasSaveFailure::kVamas, "Illegal or No Technique found.", Kind::kFormat, "Illegal or No Technique found."},
        {EVamasSaveFailure::kStream, "No space left on device", Kind::kStream,
         "Error writing VAMAS file: No space left on device"},
        {EVamasSaveFailure::kStandard, "std::bad_alloc", Kind::kStandard, "Error writing VAMAS file: std::bad_alloc"},
        {EVamasSaveFailure::kUnknown, "", Kind::kUnknown, "Error writing VAMAS file: unknown error"},
    };
    // A set drops duplicates, so its size equals the number of rows only if no two failures share
    // a kind.
    std::set<Kind> kinds;
    for (const Case& c : cases) {
        const CVamasSaveResult save{c.failure, c.message};
        const qx::CFileResult result = VamasSaveFileResult(save, "/d/a.vms");
        EXPECT_FALSE(result.Ok()) << c.reason;
        EXPECT_FALSE(static_cast<bool>(result)) << c.reason;
        EXPECT_EQ(result.kind, c.kind) << c.reason;
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.reason, VamasSaveFailureText(save));
        EXPECT_EQ(result.output, "") << "a failed save names no file";
        kinds.insert(result.kind);
    }
    EXPECT_EQ(kinds.size(), std::size(cases)) << "one kind for each failure";

    // A default-constructed save result counts as success; only then does the path come back as
    // the output.
    const qx::CFileResult saved = VamasSaveFileResult(CVamasSaveResult{}, "/d/a.vms");
    EXPECT_TRUE(saved.Ok());
    EXPECT_EQ(saved.kind, Kind::kDone);
    EXPECT_EQ(saved.output, "/d/a.vms");
    EXPECT_EQ(saved.reason, "");
}
