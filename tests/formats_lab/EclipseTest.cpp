// Eclipse data sets (compact and extended layouts) and their folder
// selectors, built byte by byte from the data-set layout.
#include "formats/lab/EclipseDir.h"

#include "LabFixtures.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/StringUtil.h"
#include "processing/ReadVamasFile.h"
#include "support/LongPathFolder.h"
#include "support/TestPaths.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Describes one data set for DataSet to write; the defaults give a valid compact one with four
// points. The marker, the mask and the coefficients reach the bytes only when extended is set, so
// a test that changes them must set it too.
struct DataSetFields {
    bool extended = false;
    int type = 1;
    int technique = 100;
    std::vector<float> values = {1, 2, 3, 4};
    int mask = 0;
    // The writer puts out as many coefficients as it finds here, so a length other than eight
    // would shift the points and all that follows them.
    std::vector<float> coefficients = std::vector<float>(8, 0.0f);
    std::string species = "C_1s";
    int columns = 0, rows = 0;
    std::uint32_t marker = 0xF000F000u;
    std::string source = "Al Ka";
};

class Bytes {
public:
    // Copies the value's memory as it is, in the byte order of the host and without padding. The
    // size of T decides how far the next field moves, so callers name the type:
    // Put<std::int16_t>(4) adds two bytes, where a plain Put(4) would add the size of an int.
    template <typename T>
    Bytes& Put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        m_text.append(b, sizeof(T));
        return *this;
    }
    Bytes& Zero(std::size_t n)
    {
        m_text.append(n, '\0');
        return *this;
    }
    Bytes& Text(const std::string& t)
    {
        m_text += t;
        return *this;
    }
    // Refers to the builder's own text, so DataSet returns a copy of it before its local builder
    // goes away.
    const std::string& Str() const { return m_text; }

private:
    std::string m_text;
};

// Writes the records strictly one after another, with texts directly behind the fixed fields they
// belong to. Nothing is aligned or looked up by offset, so one byte more or less in any record
// moves all the later ones.
std::string DataSet(const DataSetFields& s)
{
    Bytes b;
    b.Zero(10).Put<std::int16_t>(static_cast<std::int16_t>(s.type)).Zero(4);
    b.Put<std::int16_t>(static_cast<std::int16_t>(s.technique)).Zero(6);
    // The value 0x8000 goes with the extended layout, whose header is 64 bytes long; the compact
    // one takes 56.
    b.Put<std::int32_t>(s.extended ? 0x8000 : 0).Zero(s.extended ? 36 : 28);
    // Analyser.
    b.Zero(4).Put<std::int16_t>(2021).Put<std::uint8_t>(3).Put<std::uint8_t>(14).Put<std::uint8_t>(10);
    b.Put<std::uint8_t>(20).Put<std::uint8_t>(30).Zero(6).Put<std::int16_t>(0).Put<float>(20).Put<float>(1);
    // The 6 matches the letters of "Medium", so the number and the text must change together. The
    // fixed part of this record is 61 bytes.
    b.Put<float>(4.5f).Zero(16).Put<float>(0).Zero(2).Put<std::int32_t>(6).Zero(4).Text("Medium");
    // Source.
    if (s.extended)
        b.Put<std::uint32_t>(s.marker).Zero(6);
    else
        b.Zero(6);
    b.Put<std::int16_t>(1).Put<float>(1486.6f).Zero(30).Put<std::int16_t>(static_cast<std::int16_t>(s.source.size()));
    b.Zero(4);
    // The extended layout has six more bytes between the length of the source text and the text
    // itself.
    if (s.extended)
        b.Put<std::int16_t>(0).Zero(4);
    b.Text(s.source);
    // Timing, long form.
    b.Put<std::int32_t>(20).Put<float>(50).Put<std::int16_t>(1).Zero(6).Put<std::int32_t>(3);
    // Experimental variable.
    b.Zero(60).Put<std::int16_t>(5).Put<float>(120);
    // The extended layout adds 74 bytes here: 40 zeros, the two bytes of the mask and eight
    // coefficients of four bytes.
    if (s.extended) {
        b.Zero(40).Put<std::int16_t>(static_cast<std::int16_t>(s.mask));
        for (float c : s.coefficients)
            b.Put<float>(c);
    }
    // Points.
    b.Zero(4).Put<std::int32_t>(s.columns).Put<std::int32_t>(s.rows).Zero(4);
    // The length is given in bytes, not points: four values are written as 16.
    b.Put<std::int32_t>(static_cast<std::int32_t>(4 * s.values.size())).Zero(4);
    for (float v : s.values)
        b.Put<float>(v);
    // Abscissa.
    b.Zero(56).Put<double>(280.0).Zero(18).Put<float>(0.5f).Zero(8);
    // Groups and labels.
    b.Zero(4).Put<std::int16_t>(1).Zero(4).Put<std::int16_t>(static_cast<std::int16_t>(s.species.size()));
    b.Put<std::int16_t>(4).Zero(8);
    // The 2 is the length of "ab", and the 4 written on the line before is that of "note". The
    // texts follow in the order "ab", species, "note", behind both fixed parts.
    b.Zero(4).Put<std::int16_t>(1).Zero(4).Zero(12).Put<std::int16_t>(2).Put<std::int16_t>(0).Zero(8).Text("ab");
    b.Text(s.species).Text("note");
    return b.Str();
}

class Eclipse : public ::testing::Test {
protected:
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
};

TEST_F(Eclipse, CompactDataSet)
{
    std::string path = dir.Write("12.dts", DataSet({}));
    ASSERT_EQ(CEclipseDir(ShownReporter()).Convert(path), 1);
    // Convert changes the path it is given to that of the output, replacing the extension.
    // Afterwards the variable names the VAMAS file, so tests set it again before the next
    // conversion.
    EXPECT_EQ(path, dir.Path("12.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    const CVamasBlock& b = *file->GetBlock(0);
    EXPECT_EQ(b.GetBlockIdentifier(), "12.dts");
    // The underscore of "C_1s" comes back as a blank.
    EXPECT_EQ(b.m_species_label, "C 1s");
    EXPECT_EQ(b.m_analysis_source_label, "Al");
    // The data set stores 50 and the block holds 0.05, a thousandth of it.
    EXPECT_DOUBLE_EQ(b.GetSignalCollectionTime(), 0.05);
    EXPECT_EQ(b.GetNumberOfScans(), 3);
    EXPECT_EQ(b.m_year, 2021);
    EXPECT_DOUBLE_EQ(b.GetExperimentalVariableValueAt(0), 120.0);
    EXPECT_EQ(labtest::Values(b), (std::vector<double>{1, 2, 3, 4}));
    std::vector<std::string> comments;
    b.GetCommentLines(comments);
    EXPECT_NE(std::find(comments.begin(), comments.end(), "Lens Mode: Medium"), comments.end());
    EXPECT_NE(std::find(comments.begin(), comments.end(), "note"), comments.end());
    labtest::ExpectXyconvAgrees(path, *file);
    // The generator script's seed is the same data set.
    const std::string seed = labtest::Bytes(std::string(QUORXPS_SOURCE_DIR) + "/fuzz/seeds/LabFormats/compact.dts");
    // The seed file has to equal the default data set byte for byte, so a change to the defaults
    // or to DataSet needs a matching change of the seed.
    EXPECT_EQ(seed, DataSet({}));
}

TEST_F(Eclipse, ExtendedLayoutTransmissionAndRejections)
{
    DataSetFields fields;
    fields.extended = true;
    // In binary 5 is 101, so bits 0 and 2 are set, at the positions of the two coefficients below
    // that are not zero.
    fields.mask = 5;
    fields.coefficients = {0.5f, 0, -1, 0, 0, 0, 0, 0};
    std::string path = dir.Write("1.dts", DataSet(fields));
    ASSERT_EQ(CEclipseDir(ShownReporter()).Convert(path), 1);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    const std::vector<double> t = labtest::Values(*file->GetBlock(0), 1);
    ASSERT_EQ(t.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // At the first point x is log10(280 / 20), about 1.146, and the expected transmission is
        // 10 to the power -0.646, about 0.226. The coefficient at index 0 is the constant term and
        // the one at index 2 multiplies x.
        const double x = std::log10((280.0 + 0.5 * i) / 20.0);
        EXPECT_NEAR(t[static_cast<std::size_t>(i)], std::pow(10.0, -1.0 * x + 0.5), 1e-5);
    }

    // A rejected or cut data set stops the conversion, saying which file and
    // what is wrong where; nothing is written.
    DataSetFields marked = fields;
    // The copy keeps the extended layout, without which the marker would not be written at all.
    marked.marker = 0x12345678u;
    DataSetFields image;
    image.type = 3;
    // Two columns by three rows need 6 points, but the default values are 4.
    image.columns = 2;
    image.rows = 3;
    const std::string whole = DataSet({});
    const struct {
        const char* name;
        std::string bytes;
        std::string why;
    } rejected[] = {
        {"2.dts", DataSet(marked), "its source record does not begin with the marker F000F000"},
        {"3.dts", DataSet(image), "its image of 2 columns and 3 rows does not hold its 4 points"},
        // The source record starts at 56 + 61 + 6 (the lens text); 30 bytes after its energy (135) pass the end.
        {"4.dts", whole.substr(0, 150), "byte 135: the data set ends inside its fields"},
    };
    for (const auto& c : rejected) {
        desktop->Clear();
        path = dir.Write(c.name, c.bytes);
        EXPECT_EQ(CEclipseDir(ShownReporter()).Convert(path), 0) << c.name;
        EXPECT_EQ(desktop->Messages(),
                  std::vector<std::string>{std::string(c.name) + ": " + c.why + ", so no VAMAS file was written"});
        // The output name is built from the first character of the case's name, so these names
        // need a stem of one character.
        EXPECT_FALSE(std::filesystem::exists(dir.Path(std::string(c.name).substr(0, 1) + ".vms"))) << c.name;
    }
}

TEST_F(Eclipse, FolderSelectors)
{
    std::filesystem::create_directories(dir.Path("a.mle"));
    std::filesystem::create_directories(dir.Path("b.mle"));
    DataSetFields fields;
    // A name that begins with a number is a numbered data set ("7a.dts").
    for (const char* name : {"a.mle/10.dts", "a.mle/2.dts", "a.mle/notes.dts", "b.mle/1.dts", "b.mle/7a.dts"}) {
        // The first value repeats the number in the file name, so the blocks can be told apart
        // later: "10.dts" gives 10, "7a.dts" gives 7 and "notes.dts" gives 0.
        fields.values = {static_cast<float>(std::atoi(std::strchr(name, '/') + 1)), 0, 0, 0};
        dir.Write(name, DataSet(fields));
    }
    // No entry called run.mle is created: the selector works by its extension and the folder it
    // names.
    std::string path = dir.Path("run.mle");
    ASSERT_EQ(CEclipseDir(ShownReporter()).Convert(path), 1);
    auto file = convtest::ReadVamas(dir.Path("run.vms"));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    // The order is by number across both folders, so 10 comes after 2 and 7, and "notes.dts",
    // which has no number, is left out.
    const double first[] = {1, 2, 7, 10};
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(labtest::Values(*file->GetBlock(b))[0], first[b]);

    path = dir.Path("set.all");
    ASSERT_EQ(CEclipseDir(ShownReporter()).Convert(path), 1);
    file = convtest::ReadVamas(dir.Path("set.vms"));
    ASSERT_NE(file, nullptr);
    // This selector takes "notes.dts" as well, which makes three data sets from a.mle and two from
    // b.mle.
    ASSERT_EQ(file->GetNumberOfBlocks(), 5);
    EXPECT_EQ(file->GetBlock(4)->GetSampleIdentifier(), "b.mle");
    // The data set itself carries 120 as its variable; here the block has 2 instead, the place of
    // b.mle among the folders.
    EXPECT_DOUBLE_EQ(file->GetBlock(4)->GetExperimentalVariableValueAt(0), 2.0);
    std::vector<std::string> lines;
    file->m_experiment.GetCommentLines(lines);
    for (const char* line : {"VG Directory Names in PHI format:", "NoSpatialArea: 2 ", "SpatialAreaDef: 2 b.mle 1",
                              "SpatialAreaDesc: 2 n/a "})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // The "QuorRowLabel:" lines come back as row labels.
    ASSERT_EQ(file->GetNumberOfRowLabels(), 2);
    EXPECT_EQ(file->GetRowLabel(1), "b.mle");

    // 2001 data sets: the first 2000 in name order are converted, the rest said.
    fields.values = {5, 0, 0, 0};
    const std::string one = DataSet(fields);
    std::filesystem::create_directories(dir.Path("many"));
    for (int i = 0; i < 2001; ++i)
        dir.Write(qx::Format("many/%04d.dts", i), one);
    desktop->Clear();
    path = dir.Path("many/x.col");
    ASSERT_EQ(CEclipseDir(ShownReporter()).Convert(path), 1);
    file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetNumberOfBlocks(), 2000);
    EXPECT_EQ(file->GetBlock(1999)->GetBlockIdentifier(), "1999.dts");
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"x.col: only the first 2000 of the 2001 data sets (.dts) "
                                                             "found, in name order, were converted: a conversion takes "
                                                             "at most 2000, 1 left out"});

    // ".all" takes the first 2000 sub-folders and says the rest; ".mle" finds
    // its ".mle" sub-folders among any number of others.
    const std::string one_set = DataSet(fields);
    std::filesystem::create_directories(dir.Path("wide/f0000"));
    dir.Write("wide/f0000/1.dts", one_set);
    // With f0000 and g.mle this makes 2002 sub-folders. The first 2000 end at f1999, so f2000 and
    // g.mle are the two left out.
    for (int i = 1; i <= 2000; ++i)
        std::filesystem::create_directories(dir.Path(qx::Format("wide/f%04d", i)));
    // This data set lies just past the limit, so it would appear as a second block if the limit
    // did not hold.
    dir.Write("wide/f2000/2.dts", one_set);
    std::filesystem::create_directories(dir.Path("wide/g.mle"));
    dir.Write("wide/g.mle/3.dts", one_set);
    const struct {
        const char* selector;
        const char* block;
        std::vector<std::string> messages;
    } wide[] = {
        {"wide/x.all", "1.dts",
         {"x.all: only the first 2000 of the 2002 sub-folders of " + dir.Path("wide") +
          ", in name order, were converted: a conversion takes at most 2000, 2 left out"}},
        {"wide/x.mle", "3.dts", {}},
    };
    for (const auto& w : wide) {
        SCOPED_TRACE(w.selector);
        desktop->Clear();
        path = dir.Path(w.selector);
        ASSERT_EQ(CEclipseDir(ShownReporter()).Convert(path), 1);
        file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), w.block);
        // The ".mle" case expects an empty list: the other sub-folders do not count towards its
        // limit. The empty ones taken by ".all" are not reported either.
        EXPECT_EQ(desktop->Messages(), w.messages);
    }

    // No data set in the folder of a ".col" selector: a VAMAS file holds at
    // least one block, so nothing is written and the user is told why.
    path = dir.Path("none.col");
    EXPECT_EQ(CEclipseDir(ShownReporter()).Convert(path), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("none.vms")));
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_EQ(desktop->Messages().back(),
              "No Eclipse data set (.dts) found in " + std::filesystem::path(path).parent_path().string() +
                  ", so no VAMAS file was written");
}

// A data set that cannot be opened (its full path is longer than the system
// takes), or holds no points, gives no block; the others are written and the
// ones left out are said. Alone, it fails with a message.
TEST_F(Eclipse, DataSetThatCannotBeOpenedIsLeftOut)
{
    qxtest::CLongPathFolder folder(dir.Path(""));
    ASSERT_TRUE(folder.Ok());
    DataSetFields fields;
    const std::string far = qxtest::CLongPathFolder::UnopenableName(".dts");
    for (const std::string& name : {std::string("1.dts"), far, std::string("3.dts")}) {
        fields.values = {static_cast<float>(name[0] - '0'), 0, 0, 0};
        ASSERT_TRUE(folder.Write(name, DataSet(fields)));
    }
    // With no values the byte count becomes 0, but the other records are still complete, so the
    // file opens and is left out for its lack of points.
    fields.values.clear();
    ASSERT_TRUE(folder.Write("4.dts", DataSet(fields)));
    folder.Made("x.vms");
    std::string path = folder.Path() + "/x.col";
    ASSERT_EQ(CEclipseDir(ShownReporter()).Convert(path), 1);
    // One message covers both files, each with its own reason, while the conversion still returns
    // 1.
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"x.col: 4.dts holds no points; " + far + " cannot be opened: left out"});
    desktop->Clear();
    CVamasFile file;
    ASSERT_NE(ReadVamasFile(file, path), 0);
    ASSERT_EQ(file.GetNumberOfBlocks(), 2);
    EXPECT_EQ(labtest::Values(*file.GetBlock(0))[0], 1.0);
    // The blocks close up over the file left out: the second one holds the data of 3.dts.
    EXPECT_EQ(labtest::Values(*file.GetBlock(1))[0], 3.0);

    path = folder.Path() + "/" + far;
    // With this file alone no block remains, so the same fault now makes the conversion fail.
    EXPECT_EQ(CEclipseDir(ShownReporter()).Convert(path), 0);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{far + ": no data set of it could be read, so no VAMAS file was written"});
}

}  // namespace
