// Corrupt files fail with the reader's message, never with a crash, a hang
// or an allocation the file cannot back.
#include "processing/ReadVamasFile.h"
#include "vamas/VamasFile.h"
#include "VamasTestSupport.h"
#include "settings/Settings.h"

using namespace vamas_test;

// Feeds damaged, foreign and borderline files to ReadVamasFile and checks its result, 1 for read
// and 0 for failed, with the text left in the CVamasFile. Inputs are either stored fixtures or
// files written into a scratch directory. Failures put their text in GetLastError, while data that
// end early in the last block still count as read and set GetReadWarning instead. Each read is
// made with a CScopedSettings alive.
TEST(VamasBadInput, EachFaultFailsTheReadWithItsMessage)
{
    struct Case {
        const char* fixture;
        const char* error;  // the whole text, or its beginning for ours ending in "..."
    } cases[] = {
        {"vamas/truncated.vms", "Error reading VAMAS file: unexpected end of file at line 83"},
        {"vamas/blocks-0.vms", "Illegal Number of Blocks."},
        {"vamas/blocks-100000.vms", "Illegal Number of Blocks."},
        {"vamas/blocks-minus1.vms", "Illegal Number of Blocks."},
        {"vamas/long-line.vms", "Error reading VAMAS file: line too long at line 29"},
        {"vamas/bad-number.vms", "Error reading VAMAS file: number expected at line 40"},
        {"vamas/huge-ordinate-count.vms",
         "Error reading VAMAS file: 2000000000 ordinate values announced, more than the rest of the file holds"},
    };
    for (const Case& c : cases) {
        // Settings and file are new for each case, so a message cannot be left over from the case
        // before.
        CScopedSettings settings;
        CVamasFile file;
        EXPECT_EQ(ReadVamasFile(file, Fixture(c.fixture)), 0) << c.fixture;
        EXPECT_EQ(file.GetLastError(), c.error) << c.fixture;
    }
}

// A file with no format identifier line (a text note, an empty file, a
// picture) is named as not a VAMAS file; lines before the identifier of a
// real one are skipped.
TEST(VamasBadInput, AFileWithoutTheFormatIdentifierIsNotAVamasFile)
{
    CScratchDir dir;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"notes.txt", "Sample notes\nSiO2 on Si, as received\nMeasured 3 March\n"},
        {"empty.vms", ""},
        {"picture.png", std::string("\x89PNG\r\n\x1a\n") + std::string(3000, '\0')},
        {"one line.vms", "VAMAS Surface Chemical Analysis"},
    };
    for (const auto& c : cases) {
        CScopedSettings settings;
        WriteText(dir / c.name, c.text);
        CVamasFile file;
        EXPECT_EQ(ReadVamasFile(file, dir / c.name), 0) << c.name;
        // The message names the file without its directory, blanks in the name included.
        EXPECT_EQ(file.GetLastError(),
                  std::string(c.name) + " is not a VAMAS file: it holds no VAMAS format identifier line.");
    }
    CScopedSettings settings;
    // One foreign line ending in CR LF stands before a valid file and must not stop the read.
    WriteText(dir / "preceded.vms", "exported by a logger\r\n" + ReadText(Fixture("vamas/minimal.vms")));
    CVamasFile file;
    EXPECT_EQ(ReadVamasFile(file, dir / "preceded.vms"), 1) << file.GetLastError();
}

TEST(VamasBadInput, DataEndingInsideTheLastBlockOpenWithAWarning)
{
    CScopedSettings settings;
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, Fixture("vamas/truncated-last-block.vms")), 1);
    EXPECT_EQ(file.GetReadWarning(), "Warning: the data of the last block end early (unexpected end of file at line "
                                     "124); the values not read are 0.");
}

TEST(VamasBadInput, MissingFileAndEmptyPathFailQuietly)
{
    CScopedSettings settings;
    CVamasFile file;
    EXPECT_EQ(ReadVamasFile(file, ""), 0);
    EXPECT_EQ(ReadVamasFile(file, Fixture("vamas/no-such-file.vms")), 0);
    // Both failures go through the same file object, and neither leaves a message, so a caller has
    // only the result 0 to go by.
    EXPECT_EQ(file.GetLastError(), "");
}

TEST(VamasBadInput, ALineOfTheLongestLengthStillReads)
{
    CScopedSettings settings;
    CScratchDir dir;
    std::string text = ReadText(Fixture("vamas/minimal.vms"));
    // 13 is the length of the phrase being replaced. The fixture must contain it, as replace
    // throws when find comes back empty-handed. The new line of 16383 characters must still be
    // read, unlike the one in the long-line fixture.
    text.replace(text.find("plain comment"), 13, std::string(16383, 'x'));
    WriteText(dir / "longest.vms", text);
    CVamasFile file;
    EXPECT_EQ(ReadVamasFile(file, dir / "longest.vms"), 1) << file.GetLastError();
}
