// Cameca IMS and Atomika depth profiles: headers, species labels, the
// first-time differences, and refused files.
#include "formats_sims/SimsFixtures.h"
#include "formats/sims/CamecaASCIIFile.h"
#include "formats/sims/HiddenCSVFile.h"

#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <algorithm>
#include <filesystem>

namespace {

using simstest::Values;

// Two species with different counting times, 2.0 s and 0.5 s, and different first times, 2.0 and
// 5.5, so that a value taken from the wrong species shows. The blank line in the conditions and
// the word "extra" after a data row are deliberate: neither may stop the reader.
const std::string kIms =
    "CAMECA IMS 6f\nSample A\nMC: MEASUREMENT CONDITIONS\n"
    "Si | silicon | x | wt 1.0 s | ct 2.0 s |\n\n16O | oxygen | x | wt 1.0 s | ct 0.5 s |\n"
    "AP: ANALYTICAL PARAMETERS\nprimary O2+\n"
    "ELEMENT Si\n3\ntime rate\n2.0 10\n4.0 11 extra\n6.0 12\n"
    "ELEMENT 16O\n2\ntime rate\n5.5 100\n7.5 200\n";

// Times are in minutes here and no counting time is given. The first times, 0.1 and 0.25 min, are
// 6 s and 15 s, from which the reader has to work out the time per species.
const std::string kAtomika =
    "ATOMIKA DEPTH PROFILE\nline two\nconditions\n"
    "ELEMENT B\n2\nmin rate\n0.1 3\n0.2 4\n"
    "ELEMENT 11B\n2\nmin rate\n0.25 5\n0.35 6\n";

class Cameca : public ::testing::Test {
protected:
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

// Follows one IMS file from the header to the blocks: comment lines, labels, counts and the
// first-time difference of each species.
TEST_F(Cameca, ImsProfile)
{
    std::string path = dir.Write("p.DP_ASCII", kIms);
    CConvertDispatcher dispatcher;
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    std::string model, species;
    file->GetExperiment().GetInstrumentModelIdentifier(model);
    EXPECT_EQ(model, "IMS CAMECA");
    std::vector<std::string> comments;
    file->GetExperiment().GetCommentLines(comments);
    ASSERT_GE(comments.size(), 7u);
    EXPECT_EQ(comments[0], "Sample A");
    EXPECT_EQ(comments[3], "");
    EXPECT_EQ(comments[6], "primary O2+");
    CVamasBlock& si = *file->GetBlock(0);
    CVamasBlock& o = *file->GetBlock(1);
    EXPECT_EQ(si.GetBlockIdentifier(), "Si");
    si.GetSpeciesLabel(species);
    // The label comes from the conditions table, while the block identifier above is the name on
    // the ELEMENT line.
    EXPECT_EQ(species, "silicon");
    o.GetSpeciesLabel(species);
    EXPECT_EQ(species, "O");
    std::string transition;
    o.GetTransitionLabel(transition);
    // "16O" is split in two: the letters become the species label and the mass number the
    // transition label.
    EXPECT_EQ(transition, "16");
    // Rate times counting time: 10, 11 and 12 at 2.0 s give 20, 22 and 24. For oxygen 100 and 200
    // at 0.5 s give 50 and 100.
    EXPECT_EQ(Values(si, 1), (std::vector<double>{20, 22, 24}));
    EXPECT_EQ(Values(si, 2), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(Values(si, 4), (std::vector<double>{2, 2, 2}));
    // Oxygen starts at 5.5 and silicon at 2.0, a difference of 3.5, repeated for each point. The
    // first species has none before it and keeps its own first time, 2.
    EXPECT_EQ(Values(o, 4), (std::vector<double>{3.5, 3.5}));
    EXPECT_EQ(Values(o, 1), (std::vector<double>{50, 100}));
    EXPECT_EQ(Values(o, 0), (std::vector<double>{0, 1}));
    EXPECT_DOUBLE_EQ(si.GetSignalCollectionTime(), 2.0);

    // Mixed-case extensions reach no depth-profile reader: no reader takes the file.
    std::string mixed = dir.Write("p.Dp_Ascii", kIms);
    const qx::CFileResult result = dispatcher.ConvertFile(mixed, 0, 0, ShownReporter());
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.reason, "p.Dp_Ascii: it is not a format this program converts");
    EXPECT_FALSE(std::filesystem::exists(mixed + ".vms"));
}

// Mode 2 reads the Atomika layout. With no counting time in the file, the gap between the first
// times of neighbouring species takes its place as the factor from rate to counts.
TEST_F(Cameca, AtomikaProfile)
{
    const std::string path = dir.Write("a.dp_atomika", kAtomika);
    ASSERT_EQ(CCamecaASCIIFile(ShownReporter()).Convert(path, 2), 1);
    auto file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    // First times 6 s and 15 s: differences 6 and 9 scale the rates.
    EXPECT_EQ(Values(*file->GetBlock(0), 2), (std::vector<double>{6, 12}));
    // The first species is scaled by its own first time, 3 x 6 = 18 and 4 x 6 = 24; the second by
    // 15 - 6 = 9, which gives 45 and 54.
    EXPECT_EQ(Values(*file->GetBlock(0), 1), (std::vector<double>{18, 24}));
    EXPECT_EQ(Values(*file->GetBlock(1), 1), (std::vector<double>{45, 54}));
    EXPECT_EQ(Values(*file->GetBlock(1), 8), (std::vector<double>{9, 9}));
    std::string transition;
    file->GetBlock(1)->GetTransitionLabel(transition);
    EXPECT_EQ(transition, "11");
}

// A species whose rows stop short of its point count (a row that does not
// read, or the end of the file) keeps the rows read, not zeros for the
// rest, and rows beyond the count are not taken; the conversion says both.
TEST_F(Cameca, SpeciesReadShortOrLongAreSaid)
{
    std::string damaged = kIms;
    // The letter l in place of a digit makes the rate unreadable. Reading of silicon stops at that
    // row, and the good row after it is not taken either; oxygen is still found by its ELEMENT
    // line.
    damaged.replace(damaged.find("4.0 11 extra"), 12, "4.0 l1");
    // Ends the text after "5.5 100", one row short of the two announced.
    std::string cut = kIms.substr(0, kIms.rfind("7.5 200"));
    std::string longer = kIms;
    // Puts two more readable rows between the last silicon row and the next ELEMENT line. They
    // must be reported and must not be taken for the start of oxygen.
    longer.replace(longer.find("ELEMENT 16O"), 0, "8.0 13\n10.0 14\n");
    std::string far = kIms;
    // The search includes "ELEMENT" because "16O" alone occurs earlier, in the conditions table.
    // Unlike the sectioned layout, this one accepts a count far beyond the file and converts the
    // rows that are there.
    far.replace(far.find("ELEMENT 16O\n2"), 13, "ELEMENT 16O\n99999999");
    const struct {
        const char* what;
        std::string text;
        std::vector<double> si_counts, o_counts;
        std::string note;
    } cases[] = {
        {"a row that does not read", damaged, {20}, {50, 100},
         "species 1 (Si) holds 1 of its 3 points: line 13, \"4.0 l1\", is not a time and a count rate"},
        {"cut inside the last species", cut, {20, 22, 24}, {50},
         "species 2 (16O) holds 1 of its 2 points: the file ends there"},
        {"rows beyond the count", longer, {20, 22, 24}, {50, 100},
         "species 1 (Si) has 2 row(s) beyond the 3 points it gives, which were not converted"},
        {"a last count far beyond the file", far, {20, 22, 24}, {50, 100},
         "species 2 (16O) holds 2 of its 99999999 points: the file ends there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.Write("short.dp_ascii", c.text);
        CConvertDispatcher dispatcher;
        const qx::CFileResult converted = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        ASSERT_TRUE(converted.Ok());
        // The conversion succeeds, so the note comes back as a warning with the file's name in
        // front. The whole list is compared: a second warning would fail the case.
        EXPECT_EQ(converted.warnings, std::vector<std::string>{"short.dp_ascii: " + c.note});
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), 2);
        EXPECT_EQ(Values(*file->GetBlock(0), 1), c.si_counts);
        EXPECT_EQ(Values(*file->GetBlock(1), 1), c.o_counts);
        std::filesystem::remove(path);
    }
}

TEST_F(Cameca, RefusedFiles)
{
    const struct {
        const char* name;
        std::string text;
        // 0 reads the IMS layout and 2 the Atomika one; the same kind of fault is worded by the
        // layout it was found in.
        int mode;
        std::vector<std::string> messages;
    } cases[] = {
        // The format's message is the reason, in one box with the file's name.
        {"no IMS word", "CAMECA\n" + kIms.substr(kIms.find('\n') + 1), 0, {"bad.dp: IMS header missing from ASCII File."}},
        {"no DEPTH PROFILE", "ATOMIKA\nx\n", 2, {"bad.dp: DEPTH PROFILE header missing from ASCII File."}},
        {"no row read", "DEPTH PROFILE\nx\nELEMENT B\n2\nx\nmin rate\n", 2,
         {"bad.dp: species 1 (B) holds none of its 2 points: line 6, \"min rate\", is not a time and a count rate"}},
        {"counting time in ms", "IMS\nMC: MEASUREMENT CONDITIONS\nSi | s | x | wt 1 s | ct 500 ms |\n"
                                "AP: ANALYTICAL PARAMETERS\nELEMENT Si\n1\nx\n1 1\n",
         0,
         {"bad.dp: line 3: \"Si | s | x | wt 1 s | ct 500 ms |\" does not give a name, \"wt <time> s\" and "
          "\"ct <time> s\" between five \"|\""}},
        {"ELEMENT without a name", kAtomika + "ELEMENT\n1\nx\n1 1\n", 2,
         {"bad.dp: line " + std::to_string(std::count(kAtomika.begin(), kAtomika.end(), '\n') + 1) +
          ": \"ELEMENT\" names no species"}},
        {"no points", "DEPTH PROFILE\nx\nELEMENT B\n0\nx\n1 1\n", 2,
         {"bad.dp: line 4: \"0\" gives species 1 (B) no points"}},
        {"a point count that is no number", "DEPTH PROFILE\nx\nELEMENT B\nmany\nx\n1 1\n", 2,
         {"bad.dp: line 4: \"many\" does not begin with the number of points of species 1 (B)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->Clear();
        const std::string path = dir.Write("bad.dp", c.text);
        EXPECT_EQ(CCamecaASCIIFile(ShownReporter()).Convert(path, c.mode), 0);
        // Called without the dispatcher, the reader shows its reason in a message box, so the text
        // is looked for on the desktop.
        EXPECT_EQ(desktop->Messages(), c.messages);
        EXPECT_FALSE(std::filesystem::exists(path + ".vms"));
    }
}

}  // namespace

namespace {

// The shared frame of the depth-profile readers: missing sources, an
// unknown mode, and the limit of 1,000 species.
TEST_F(Cameca, FrameAndSpeciesLimit)
{
    const std::string missing = dir.Path("gone.dp_ascii");
    EXPECT_EQ(CCamecaASCIIFile(ShownReporter()).Convert(missing, 0), 0);
    EXPECT_EQ(CHiddenCSVFile(ShownReporter()).Convert(dir.Path("gone.csv")), 0);
    // Both readers word a missing source alike and give the full path, not just the file name. The
    // order of the two messages is that of the calls.
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"Cannot open file : " + missing,
                                                             "Cannot open file : " + dir.Path("gone.csv")}));
    EXPECT_FALSE(std::filesystem::exists(missing + ".vms"));
    desktop->Clear();
    const std::string atomika = dir.Write("a.dp_atomika", kAtomika);
    // A mode that is none of the known ones and an empty path both return 0 without a message,
    // which is why the list is cleared before and must still be empty after.
    EXPECT_EQ(CCamecaASCIIFile(ShownReporter()).Convert(atomika, 3), 0);
    EXPECT_EQ(CCamecaASCIIFile(ShownReporter()).Convert("", 2), 0);
    EXPECT_TRUE(desktop->Messages().empty());

    // The last count that is accepted and the first that is refused.
    for (int count : {1000, 1001}) {
        SCOPED_TRACE(count);
        desktop->Clear();
        std::string text = "ATOMIKA DEPTH PROFILE\nline two\n";
        for (int s = 0; s < count; ++s)
            text += "ELEMENT E" + std::to_string(s) + "\n2\nmin rate\n0.1 3\n0.2 4\n";
        const std::string path = dir.Write("many.dp_atomika", text);
        // Both rounds write under the same name. Without this the output of the round with 1000
        // species would still be there when the round with 1001 checks that nothing was written.
        std::filesystem::remove(path + ".vms");
        const int result = CCamecaASCIIFile(ShownReporter()).Convert(path, 2);
        EXPECT_EQ(result, count <= 1000 ? 1 : 0);
        if (result == 0) {
            EXPECT_EQ(desktop->Messages(),
                      std::vector<std::string>{"many.dp_atomika: it lists 1001 species, not 1 to 1000"});
            EXPECT_FALSE(std::filesystem::exists(path + ".vms"));
            continue;
        }
        auto file = convtest::ReadVamas(path + ".vms");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), count);
        // The last block is the one to look at: a table that stops short of the limit would show
        // there first.
        const CVamasBlock& last = *file->GetBlock(count - 1);
        EXPECT_EQ(Values(last, 0), (std::vector<double>{0, 1}));
        EXPECT_EQ(Values(last, 3), (std::vector<double>{1, 1}));
        EXPECT_EQ(Values(last, 5), (std::vector<double>{1, 1}));
    }
}

}  // namespace
