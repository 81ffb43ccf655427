// What a read that succeeds still reports: a missing or misplaced "end of
// experiment", data that end inside the last block and text after a number;
// and what a failed read leaves (a marked object that no caller keeps).
#include "platform/RecordingReporter.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasFile.h"
#include "VamasTestSupport.h"
#include "settings/Settings.h"

using namespace vamas_test;

namespace {

std::string VamasReadWarningMinimal()
{
    return ReadText(Fixture("vamas/minimal.vms"));
}

// The 1-based number of the line that starts right after `marker`'s first "\n".
int LineAfter(const std::string& text, const std::string& marker)
{
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    return 2 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Values of the first corresponding variable in the last block, the place where a shortened file
// loses data. A block without an array gives an empty list.
std::vector<double> LastBlockValues(CVamasFile& file)
{
    int count = 0;
    const double* values = nullptr;
    file.GetBlock(file.GetNumberOfBlocks() - 1)->GetOrdinateArray(0, count, values);
    return values != nullptr ? std::vector<double>(values, values + count) : std::vector<double>{};
}

}  // namespace

TEST(VamasReadWarning, EachSilentFaultIsNamedWithItsLine)
{
    const std::string good = VamasReadWarningMinimal();
    const std::string tail = "\n50\n60\nend of experiment";
    // The tail begins at the line break before 50, so LineAfter gives the line of 50, and one more
    // is the line of 60. The expected line numbers around the end of the file are counted from
    // here, which keeps them right when the fixture grows.
    const int last_value_line = LineAfter(good, tail) + 1;
    // Expected result when the count says 1000 but the file holds three values: the array keeps
    // its declared size and everything after 60 is 0.
    std::vector<double> cut_values(1000, 0.0);
    cut_values[0] = 40;
    cut_values[1] = 50;
    cut_values[2] = 60;
    const std::string after_end = "Warning: the file goes on after \"end of experiment\" on line " +
                                  std::to_string(last_value_line + 1) +
                                  " (another experiment, or other text); the rest of the file is not read.";
    // Each case edits the good text in one place. A file that stops after "6" reads as a complete
    // value 6, so the missing end line is the only sign of the cut. In the last block the lines
    // are the count 3, minimum 40, maximum 60, then 40, 50 and 60; the count is therefore five
    // lines above the last value. Numbers followed by text keep their leading part: "50x2" is 50
    // and "3 1" is 3. Blank lines after the end line give no warning.
    struct Case {
        const char* name;
        std::string text;
        int blocks;
        std::vector<double> last_values;
        std::string warning;
    } cases[] = {
        {"clean", good, 2, {40, 50, 60}, ""},
        {"last value cut, no end line", ReplaceLast(good, "60\nend of experiment\n", "6"), 2, {40, 50, 6},
         "Warning: \"end of experiment\" is missing after line " + std::to_string(last_value_line) +
             ", the end of the 2 blocks the file declares; its last value may be cut."},
        {"end line missing after complete data", ReplaceLast(good, "end of experiment", "\n\n"), 2, {40, 50, 60},
         "Warning: \"end of experiment\" is missing after line " + std::to_string(last_value_line) +
             ", the end of the 2 blocks the file declares; its last value may be cut."},
        {"fewer blocks declared than held", ReplaceLast(good, "\n2\nBlock A", "\n1\nBlock A"), 1, {10, 20, 30},
         "Warning: line " + std::to_string(LineAfter(good, "\nBlock B")) +
             ": \"end of experiment\" expected after the 1 blocks the file declares; the rest of the file is not read."},
        {"data end inside the last block", ReplaceLast(good, "60\nend of experiment\n", ""), 2, {40, 50, 0},
         "Warning: the data of the last block end early (unexpected end of file at line " +
             std::to_string(last_value_line) + "); the values not read are 0."},
        {"data end long before the last block's count", ReplaceLast(good, "\n3\n40\n60\n40", "\n1000\n40\n60\n40"), 2,
         cut_values, "Warning: the data of the last block end early (number expected at line " +
                         std::to_string(last_value_line + 1) + "); the values not read are 0."},
        {"text after an ordinate value", ReplaceLast(good, tail, "\n50x2\n60\nend of experiment"), 2, {40, 50, 60},
         "Warning: line " + std::to_string(last_value_line - 1) + ": the text after the number is ignored: \"50x2\""},
        {"text after a count", ReplaceLast(good, "\n3\n40\n60\n40", "\n3 1\n40\n60\n40"), 2, {40, 50, 60},
         "Warning: line " + std::to_string(last_value_line - 5) + ": the text after the number is ignored: \"3 1\""},
        {"blank lines after the end line", good + "\n  \n\n", 2, {40, 50, 60}, ""},
        {"two files joined", good + "\n" + good, 2, {40, 50, 60}, after_end},
        {"text after the end line", good + "\n\nmore\n", 2, {40, 50, 60}, after_end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScopedSettings settings;
        qx::CRecordingReporter reporter;
        CScratchDir dir;
        WriteText(dir / "in.vms", c.text);
        // The reporter is passed in to catch what opening shows to the user; the same text must
        // also stay readable through GetReadWarning.
        const std::unique_ptr<CVamasFile> file =
            OpenVamasFile(dir / "in.vms", true, nullptr, nullptr, std::string(), CElementLibraries(), &reporter);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), c.blocks);
        EXPECT_EQ(LastBlockValues(*file), c.last_values);
        const std::string& expected = c.warning;
        EXPECT_EQ(file->GetReadWarning(), expected);
        // Shown once, when the file opens.
        EXPECT_EQ(reporter.Texts(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
        // Asking again returns false and adds no second message, both when the warning was already
        // shown and when there was none.
        EXPECT_FALSE(file->ShowReadWarning());
        EXPECT_EQ(reporter.Texts().size(), expected.empty() ? 0u : 1u);
    }
}

// Follows one object through a failed read, a refused save and a good read, because the failure
// mark has to last through the save and end with the next successful read.
TEST(VamasReadWarning, FailedReadIsMarkedRefusesToSaveAndIsNotHandedOut)
{
    CScopedSettings settings;
    CScratchDir dir;
    // The second block breaks inside its items.
    std::string text = VamasReadWarningMinimal();
    // rfind picks the second block, so the first has already been read when "abc" turns up where
    // the abscissa start should be. The object is then partly filled, and saving it would drop
    // data.
    text.replace(text.rfind("\nKinetic Energy\neV\n1200"), 24, "\nKinetic Energy\neV\nabc");
    WriteText(dir / "bad.vms", text);
    WriteText(dir / "target.vms", "old content");

    CVamasFile file;
    EXPECT_EQ(ReadVamasFile(file, dir / "bad.vms"), 0);
    EXPECT_TRUE(file.IsReadFailed());
    // A copy, because the refused save below replaces the last error with its own text, and the
    // read's reason is compared once more after that.
    const std::string read_error = file.GetLastError();
    EXPECT_NE(read_error, "");
    const qx::CFileResult refused = file.Write(dir / "target.vms");
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(file.GetLastError(), "Error writing VAMAS file: the file was not read completely and is not saved.");
    EXPECT_EQ(refused.kind, qx::FileResultKind::kNotReadWhole);
    EXPECT_EQ(refused.reason, file.GetLastError());
    // The refusal has to come before the target is opened for writing; otherwise the old content
    // would be gone although nothing was saved.
    EXPECT_EQ(ReadText(dir / "target.vms"), "old content");

    // Open hands back the reason with no file.
    std::string error;
    // A caller of OpenVamasFile never sees the marked object. It gets a null pointer, and the text
    // in `error` is the same as the one the direct read left.
    EXPECT_EQ(OpenVamasFile(dir / "bad.vms", true, &error), nullptr);
    EXPECT_EQ(error, read_error);
    EXPECT_EQ(OpenVamasFile(dir / "missing.vms"), nullptr);

    // A later good read clears the mark.
    WriteText(dir / "good.vms", VamasReadWarningMinimal());
    // Reuses the object whose read failed, and then saves to the very target that was refused
    // before.
    ASSERT_EQ(ReadVamasFile(file, dir / "good.vms"), 1);
    EXPECT_FALSE(file.IsReadFailed());
    EXPECT_TRUE(file.Write(dir / "target.vms").Ok());
}

TEST(VamasReadWarning, AnInstrumentFileOpensWithoutOne)
{
    CScopedSettings settings;
    // The same file with three kinds of line end. A "\r" left on a line would count as text after
    // a number, and a file with "\r" alone must not be taken for one long line.
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        CScratchDir dir;
        WriteText(dir / "kratos.vms", WithLineEnds(ReadText(Fixture("kratos-axis-mjr9_59c.vms")), eol));
        CVamasFile file;
        ASSERT_EQ(ReadVamasFile(file, dir / "kratos.vms"), 1);
        EXPECT_EQ(file.GetReadWarning(), "");
    }
}
