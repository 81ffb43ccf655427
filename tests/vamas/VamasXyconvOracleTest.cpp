// An independent ISO 14976 reader (xylib's xyconv) as the oracle: every
// block, header item and ordinate value we read must be what it reads, for
// a real instrument file and for the files we write.
#include "platform/StringUtil.h"
#include "processing/ReadVamasFile.h"
#include "settings/Settings.h"
#include "vamas/VamasFile.h"
#include "VamasTestSupport.h"

#include <functional>
#include <map>
#include <vector>

using namespace vamas_test;

namespace {

// One spectrum as xyconv prints it. Everything stays text, because the rows are compared as
// printed and an item may be a label or a number.
struct XyBlock {
    std::string name;
    std::map<std::string, std::string> meta;
    std::vector<std::vector<std::string>> rows;  // as printed, one vector per line
};

struct XyFile {
    std::map<std::string, std::string> meta;
    std::vector<XyBlock> blocks;
};

// Turns xyconv's printout into an XyFile line by line. Items met before the first block heading
// belong to the file, later ones to the latest block.
XyFile RunXyconv(const std::string& path)
{
    int status = 0;
    // The lone "-" sends the export to standard output, where Run collects it; error output is
    // dropped so that it cannot mix with the data.
    const std::string text = Run("xyconv -t vamas '" + path + "' - 2>/dev/null", status);
    EXPECT_EQ(status, 0) << "xyconv failed on " << path;
    XyFile file;
    std::istringstream in(text);
    std::string line;
    // Null until the first block heading. It is set again after each emplace_back, since a growing
    // vector may move its elements and leave an older pointer dangling.
    XyBlock* block = nullptr;
    while (std::getline(in, line)) {
        if (line.rfind("### block #", 0) == 0) {
            file.blocks.emplace_back();
            block = &file.blocks.back();
            // The heading's prefix is 11 characters long, so the search starts at the block number
            // and stops at the blank after it: "### block #1 C 1s" gives "C 1s". With no blank
            // there the name is empty.
            const std::size_t blank = line.find(' ', 11);
            block->name = blank == std::string::npos ? std::string() : line.substr(blank + 1);
            continue;
        }
        if (line.rfind("# ", 0) == 0) {
            // The first ": " ends the key, so a value may hold more of them. "# tech: XPS" gives
            // "tech" and "XPS", and a key that itself begins with "# " keeps it, as the scan
            // count's does.
            const std::size_t colon = line.find(": ");
            if (colon == std::string::npos)
                continue;  // the column titles
            (block != nullptr ? block->meta : file.meta)[line.substr(2, colon - 2)] = line.substr(colon + 2);
            continue;
        }
        // What remains is data; a line before the first block has no block to go to and is
        // dropped.
        if (block != nullptr && !qx::Trim(line).empty())
            block->rows.push_back(qx::Split(qx::Trim(line), "\t ", false));
    }
    return file;
}

using Value = std::function<std::string(const CVamasBlock&)>;

std::string Num(double v)
{
    // 17 significant digits are enough for a double to survive the trip through text, so 0.1,
    // printed as 0.10000000000000001, still parses to the same value.
    return qx::Format("%.17g", v);
}

// Our value of each block item xyconv reports, under its key.
const std::map<std::string, Value>& BlockItems()
{
    // Keys must match xyconv's wording exactly, since the comparison looks them up as printed.
    // Coded fields go through the vocabulary tables, because xyconv prints the text and the block
    // holds the index. The map is built once, on the first call.
    static const std::map<std::string, Value> items = {
        {"# of scans to compile this blk", [](const CVamasBlock& b) { return Num(b.m_number_of_scans); }},
        {"abscissa label", [](const CVamasBlock& b) { return b.m_abscissa_label; }},
        {"abscissa units", [](const CVamasBlock& b) { return std::string(UnitNames[b.m_abscissa_units]); }},
        {"analyser axis take off azimuth", [](const CVamasBlock& b) { return Num(b.m_analyser_take_off_azimuth); }},
        {"analyser axis take off polar angle", [](const CVamasBlock& b) { return Num(b.m_analyser_take_off_polar); }},
        {"analyser mode", [](const CVamasBlock& b) { return std::string(AnalyserModeNames[b.m_analyser_mode]); }},
        {"analyser pass energy or retard ratio or mass resolution", [](const CVamasBlock& b) { return Num(b.m_analyser_pass_energy); }},
        {"analyser work function or acceptance energy of atom or ion", [](const CVamasBlock& b) { return Num(b.m_work_function); }},
        {"analysis source azimuth", [](const CVamasBlock& b) { return Num(b.m_source_azimuth); }},
        {"analysis source beam width x", [](const CVamasBlock& b) { return Num(b.m_source_beam_width_x); }},
        {"analysis source beam width y", [](const CVamasBlock& b) { return Num(b.m_source_beam_width_y); }},
        {"analysis source label", [](const CVamasBlock& b) { return b.m_analysis_source_label; }},
        {"analysis source polar angle of incidence", [](const CVamasBlock& b) { return Num(b.m_source_polar_angle); }},
        {"analysis source strength", [](const CVamasBlock& b) { return Num(b.m_source_strength); }},
        {"analysis width x", [](const CVamasBlock& b) { return Num(b.m_analysis_width_x); }},
        {"analysis width y", [](const CVamasBlock& b) { return Num(b.m_analysis_width_y); }},
        {"charge of detected particle", [](const CVamasBlock& b) { return Num(b.m_detected_particle_charge); }},
        {"date_time",
         [](const CVamasBlock& b) {
             // The offset is a sign, two digits of whole hours and a literal "00" for the minutes:
             // 1 gives "+0100" and -5 gives "-0500".
             return qx::Format("%04d-%02d-%02d %02d:%02d:%02d %+03d00", b.m_year, b.m_month, b.m_day, b.m_hours,
                               b.m_minutes, b.m_seconds, b.m_gmt_offset_hours);
         }},
        {"experimental variable value 0", [](const CVamasBlock& b) { return Num(b.GetExperimentalVariableValueAt(0)); }},
        {"field of view x", [](const CVamasBlock& b) { return Num(b.m_field_of_view_x); }},
        {"field of view y", [](const CVamasBlock& b) { return Num(b.m_field_of_view_y); }},
        {"magnification of analyser transfer lens", [](const CVamasBlock& b) { return Num(b.m_magnification); }},
        {"sample identifier", [](const CVamasBlock& b) { return b.m_sample_identifier; }},
        {"sample normal polar angle of tilt", [](const CVamasBlock& b) { return Num(b.m_sample_tilt_polar); }},
        {"sample normal polar tilt azimuth", [](const CVamasBlock& b) { return Num(b.m_sample_tilt_azimuth); }},
        {"sample rotate angle", [](const CVamasBlock& b) { return Num(b.m_sample_rotation); }},
        {"signal collection time", [](const CVamasBlock& b) { return Num(b.m_signal_collection_time); }},
        {"signal mode", [](const CVamasBlock& b) { return std::string(SignalModeNames[b.m_signal_mode]); }},
        {"signal time correction", [](const CVamasBlock& b) { return Num(b.m_signal_time_correction); }},
        {"source energy", [](const CVamasBlock& b) { return Num(b.m_source_energy); }},
        {"species label", [](const CVamasBlock& b) { return b.m_species_label; }},
        {"target bias", [](const CVamasBlock& b) { return Num(b.m_target_bias); }},
        {"tech", [](const CVamasBlock& b) { return std::string(TechniqueNames[b.m_technique]); }},
        {"transition or charge state label", [](const CVamasBlock& b) { return b.m_transition_label; }},
        {"x coordinate", [](const CVamasBlock& b) { return Num(b.m_x_coordinate); }},
        {"y coordinate", [](const CVamasBlock& b) { return Num(b.m_y_coordinate); }},
    };
    return items;
}

// Equal as numbers when both read as numbers, else as texts.
void ExpectSameItem(const std::string& key, const std::string& theirs, const std::string& ours)
{
    // Comparing numbers lets "5" equal "5.000". If just one side parses, the texts are compared
    // and the mismatch shows.
    double a = 0.0, b = 0.0;
    if (qx::ParseDouble(theirs, a) && qx::ParseDouble(ours, b))
        EXPECT_EQ(a, b) << key;
    else
        EXPECT_EQ(theirs, ours) << key;
}

// Compares a file we read with what xyconv reads from `path`. Our stored
// data run in the file's order for kinetic-energy blocks, which is what
// xyconv prints.
void ExpectSameAsXyconv(const std::string& path, const CVamasFile& file)
{
    // The ASSERT macros below return from this function alone, which is why it returns void; the
    // calling test carries on after it.
    const XyFile xy = RunXyconv(path);
    const CVamasExp& e = file.GetExperiment();
    // The keys follow xyconv's wording, even where our member is named otherwise. It numbers the
    // first variable 1 here but 0 in a block's items; both mean our index 0. The file must have at
    // least one experimental variable for the two lookups at 0.
    const std::map<std::string, std::string> header = {
        {"institution identifier", e.m_institution_identifier},
        {"institution model identifier", e.m_instrument_model_identifier},
        {"operator identifier", e.m_operator_identifier},
        {"experiment identifier", e.m_experiment_identifier},
        {"number of spectral regions", Num(e.m_number_of_spectral_regions)},
        {"number of analysis positions", Num(e.m_number_of_analysis_positions)},
        {"number of discrete x coordinates available in full map", Num(e.m_discrete_x)},
        {"number of discrete y coordinates available in full map", Num(e.m_discrete_y)},
        {"experimental variable label 1", e.m_experimental_variable_labels.at(0)},
        {"experimental variable unit 1", UnitNames[e.m_experimental_variable_units.at(0)]},
    };
    // The loop runs over xyconv's items, not ours, so one that the table lacks fails instead of
    // passing unnoticed.
    for (const auto& [key, value] : xy.meta) {
        // This line tells of the export, not of the VAMAS file, so we have nothing to compare it
        // with.
        if (key.rfind("exported by", 0) == 0)
            continue;
        const auto ours = header.find(key);
        ASSERT_NE(ours, header.end()) << "header item not compared: " << key;
        ExpectSameItem(key, value, ours->second);
    }

    // An empty item list would pass the loop above without comparing anything; the minimum rules
    // that out.
    ASSERT_GE(xy.meta.size(), 8u) << "xyconv reported too few header items to compare";
    // Must hold before the loop, which uses our block count to index xyconv's blocks.
    ASSERT_EQ(static_cast<int>(xy.blocks.size()), file.GetNumberOfBlocks());
    for (int i = 0; i < file.GetNumberOfBlocks(); ++i) {
        const CVamasBlock& b = *file.GetBlock(i);
        const XyBlock& x = xy.blocks[static_cast<std::size_t>(i)];
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(x.name, b.GetBlockIdentifier());
        EXPECT_GE(x.meta.size(), 30u) << "xyconv reported too few items to compare";
        for (const auto& [key, value] : x.meta) {
            const auto item = BlockItems().find(key);
            ASSERT_NE(item, BlockItems().end()) << "block item not compared: " << key;
            ExpectSameItem(key, value, item->second(b));
        }
        // Each printed row is one point: the abscissa, then one value for each corresponding
        // variable. With two variables a row has three columns, and variable k stands in column k
        // + 1.
        const int n = b.GetPointsPerOrdinate();
        const int v = b.GetNumberOfCorrespondingVariables();
        ASSERT_EQ(static_cast<int>(x.rows.size()), n);
        for (int p = 0; p < n; ++p) {
            const auto& row = x.rows[static_cast<std::size_t>(p)];
            // Stops here on a short row, since the columns are indexed below without a check.
            ASSERT_EQ(static_cast<int>(row.size()), v + 1) << "point " << p;
            // Compared as text in xyconv's six-decimal form: start 100, step 0.1 and point 3 give
            // "100.300000". Differences too small for the sixth decimal do not count.
            EXPECT_EQ(row[0], qx::Format("%f", b.m_abscissa_start + p * b.m_abscissa_increment)) << "point " << p;
            for (int k = 0; k < v; ++k) {
                int count = 0;
                const double* values = nullptr;
                // The pointer is read on the next line, so a failed lookup must end the comparison
                // first.
                ASSERT_TRUE(b.GetOrdinateArray(k, count, values));
                EXPECT_EQ(row[static_cast<std::size_t>(k + 1)], qx::Format("%f", values[p])) << "point " << p << " var " << k;
            }
        }
    }
}

class VamasXyconvOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without xyconv reports
        // skipped tests, not failed ones.
        if (!HaveProgram("xyconv"))
            GTEST_SKIP() << "xyconv (Debian package libxy-bin) is not installed: the independent reader is missing";
    }
};

}  // namespace

TEST_F(VamasXyconvOracle, RealInstrumentFileReadsAsXyconvReadsIt)
{
    CScopedSettings settings;
    const std::string path = Fixture("kratos-axis-mjr9_59c.vms");
    CVamasFile file;
    // A return of 1 is not proof of a complete read, as a file that ends early also gives 1; the
    // block count and the row-by-row comparison cover the rest.
    ASSERT_EQ(ReadVamasFile(file, path), 1) << file.GetLastError();
    // A fixed count, independent of what either reader finds in the file.
    EXPECT_EQ(file.GetNumberOfBlocks(), 9);
    ExpectSameAsXyconv(path, file);
}

TEST_F(VamasXyconvOracle, XyconvReadsOurWrittenFileWithTheSameValues)
{
    CScopedSettings settings;
    // The folder goes when this leaves scope, so both readers must be done with the written file
    // before the test ends.
    CScratchDir dir;
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, Fixture("kratos-axis-mjr9_59c.vms")), 1);
    // An analysis in the own comment section must not disturb other readers.
    CVamasBlock& block = *file.GetBlock(2);
    // Block 2 has others after it, so if xyconv lost its place in the added comment lines, the
    // rest of this block and the later ones would no longer match.
    block.InsertHistoryEntry(-1, "Sm SG (5) ");
    block.InsertAnnotation(-1, "annot text Display 0.5 0.5", "O 1s");
    block.m_element_markers.push_back("O");
    const std::string written = dir / "written.vms";
    ASSERT_TRUE(file.Write(written).Ok()) << file.GetLastError();

    // A fresh object, so that what is compared comes from the written file and not from the edited
    // one in memory.
    CVamasFile again;
    ASSERT_EQ(ReadVamasFile(again, written), 1) << again.GetLastError();
    ExpectSameAsXyconv(written, again);
}
