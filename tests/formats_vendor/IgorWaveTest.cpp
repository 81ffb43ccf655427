// Igor binary waves and packed experiments saved by SES: fixtures of
// versions 2 and 5 in both byte orders (tests/tools/make_igor_fixtures.py),
// the real wave against its text export, and damaged input.
#include "formats/vendor/ScientaIgor.h"

#include "app/QuorXPSApp.h"
#include "convert/ConvertDispatcher.h"
#include "formats/vendor/SlitQuestion.h"
#include "formats/vendor/TransFunctParameters.h"
#include "platform/headless/DialogDriver.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/RecordingReporter.h"
#include "processing/ReadVamasFile.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasFile.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name)
{
    return std::string(QUORXPS_SOURCE_DIR) + "/tests/formats_vendor/data/igor/" + name;
}

std::vector<unsigned char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the three reading steps over `bytes` as the converters do; the
// result of the first step that fails, 1 after every wave, 2 at the end.
int ReadAll(CScientaIgor& reader, std::vector<unsigned char> bytes, bool packed)
{
    reader.SetInput(std::move(bytes));
    for (;;) {
        const int headers = reader.ReadWaveHeaders(packed);
        if (headers != 1)
            return headers;
        if (reader.ReadWaveData() == 0 || reader.ParseSesNote() == 0)
            return 0;
        if (!packed)
            return 1;
    }
}

// The fixture script's value of point i, slice k, layer l.
double Value(int i, int k, int l, bool floating)
{
    return i * (floating ? 0.5 : 1.0) + 1000.0 * k + 100000.0 * l + 1.0;
}

std::vector<double> Ordinates(const CVamasBlock& block, int variable)
{
    int count = 0;
    const double* values = nullptr;
    if (block.GetOrdinateArray(variable, count, values) == 0)
        return {};
    return {values, values + count};
}

std::vector<std::string> IgorWaveComments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

struct WaveCase {
    const char* name;
    int blocks;
    int points;
    int layers;
    bool transmission;
    bool floating;
    double divisor;
    double start, increment;
    const char* abscissa_label;
    const char* source_label;
    double source_energy;
    int scans;
    double collection_time;
    int year, month, day, hours, minutes;
};

// Both byte orders of each wave read the same blocks.
TEST(IgorWave, BinaryWavesOfBothByteOrders)
{
    const WaveCase cases[] = {
        // Binding scale 1486.6 - 280 falling by 0.1; 512 x 256 detector channels; 1:05 PM.
        {"v2_%s_1d.ibw", 1, 20, 1, true, true, 512.0 * 256.0 / 1048576.0, 1206.6, -0.1, "Kinetic Energy", "Al",
         1486.6, 3, 0.1, 2005, 3, 4, 13, 5},
        // No detector keys: counted as one of 1024 x 1024 channels; three sweeps over three slices write
        // one scan; 12:30 PM.
        {"v5_%s_2d.ibw", 3, 10, 1, true, true, 1.0 / 1048576.0, 10.0, 0.02, "Kinetic Energy", "He I", 21.2, 1, 100.0, 2005, 3,
         4, 12, 30},
        // A scan size gives a distance axis; four layers and no transmission; 12:10 AM.
        {"v5_%s_3d.ibw", 2, 5, 4, false, false, 1.0, 500.0, 0.002 * 1e6 / 4, "Distance", "Sync", 1489.0, 1, 1.0,
         0, 0, 0, 0, 10},
    };
    for (const auto& c : cases) {
        for (const char* order : {"le", "be"}) {
            char name[64];
            std::snprintf(name, sizeof(name), c.name, order);
            SCOPED_TRACE(name);
            CScientaIgor reader(ShownReporter());
            ASSERT_EQ(ReadAll(reader, Bytes(Fixture(name)), false), 1);
            ASSERT_EQ(reader.m_block_count, c.blocks);
            EXPECT_EQ(reader.m_exp.GetNumberOfExperimentalVariables(), 3);
            for (int k = 0; k < c.blocks; ++k) {
                const CVamasBlock& b = reader.m_blocks[static_cast<std::size_t>(k)];
                ASSERT_EQ(b.GetNumberOfCorrespondingVariables(), c.layers + (c.transmission ? 1 : 0));
                EXPECT_DOUBLE_EQ(b.GetExperimentalVariableValueAt(0), k + 1.0);
                for (int l = 0; l < c.layers; ++l) {
                    const auto v = Ordinates(b, l);
                    ASSERT_EQ(static_cast<int>(v.size()), c.points);
                    for (int i = 0; i < c.points; ++i)
                        ASSERT_DOUBLE_EQ(v[static_cast<std::size_t>(i)], Value(i, k, l, c.floating) / c.divisor)
                            << "point " << i << " layer " << l;
                }
                if (c.transmission) {
                    for (double t : Ordinates(b, c.layers))
                        EXPECT_EQ(t, 1.0);
                }
                EXPECT_NEAR(b.GetAbscissaStart(), c.start, 1e-9);
                EXPECT_NEAR(b.GetAbscissaIncrement(), c.increment, 1e-12);
                EXPECT_EQ(b.GetAbscissaLabel(), c.abscissa_label);
                EXPECT_EQ(b.m_analysis_source_label, c.source_label);
                EXPECT_DOUBLE_EQ(b.m_source_energy, c.source_energy);
                EXPECT_EQ(b.GetNumberOfScans(), c.scans);
                EXPECT_DOUBLE_EQ(b.GetSignalCollectionTime(), c.collection_time);
                EXPECT_EQ(b.m_year, c.year);
                EXPECT_EQ(b.m_month, c.month);
                EXPECT_EQ(b.m_day, c.day);
                EXPECT_EQ(b.m_hours, c.hours);
                EXPECT_EQ(b.m_minutes, c.minutes);
            }
        }
    }
}

TEST(IgorWave, NoteFieldsReachHeaderAndBlocks)
{
    CScientaIgor reader(ShownReporter());
    ASSERT_EQ(ReadAll(reader, Bytes(Fixture("v2_be_1d.ibw")), false), 1);
    EXPECT_EQ(reader.m_exp.m_instrument_model_identifier, "R4000");
    EXPECT_EQ(reader.m_exp.m_institution_identifier, "Lab");
    EXPECT_EQ(reader.m_exp.m_operator_identifier, "Me");
    const CVamasBlock& b = reader.m_blocks[0];
    EXPECT_EQ(b.m_sample_identifier, "Foil");
    EXPECT_EQ(b.m_block_identifier, "C1s");
    EXPECT_EQ(b.m_species_label, "C1s");
    EXPECT_EQ(b.m_transition_label, " ");
    EXPECT_DOUBLE_EQ(b.m_analyser_pass_energy, 20.0);
    // A "ScanSize:" line among the comments stays a comment.
    EXPECT_EQ(IgorWaveComments(b), (std::vector<std::string>{"first", "second line", "ScanSize: 3", "Lens Mode = Transmission"}));

    CScientaIgor angular(ShownReporter());
    ASSERT_EQ(ReadAll(angular, Bytes(Fixture("v5_le_2d.ibw")), false), 1);
    for (int k = 0; k < 3; ++k) {
        const CVamasBlock& s = angular.m_blocks[static_cast<std::size_t>(k)];
        EXPECT_DOUBLE_EQ(s.GetExperimentalVariableValueAt(1), 12.5);  // decimal comma
        EXPECT_DOUBLE_EQ(s.GetExperimentalVariableValueAt(2), 3.0);
    }
}

// History and procedure records are skipped; a wave with a formula, units
// and dimension labels leaves the next record where its header says.
TEST(IgorWave, PackedExperimentsOfBothByteOrders)
{
    for (const char* name : {"packed_le.pxt", "packed_be.pxt"}) {
        SCOPED_TRACE(name);
        CScientaIgor reader(ShownReporter());
        ASSERT_EQ(ReadAll(reader, Bytes(Fixture(name)), true), 2);
        ASSERT_EQ(reader.m_block_count, 4);
        const int points[] = {8, 6, 4, 4};
        // Valence has no detector keys (one channel); C1s 512 x 256 channels; Map a scan size.
        const double divisor[] = {1.0 / 1048576.0, 0.125, 1.0, 1.0};
        const int slice[] = {0, 0, 0, 1};
        for (int b = 0; b < 4; ++b) {
            const auto v = Ordinates(reader.m_blocks[static_cast<std::size_t>(b)], 0);
            ASSERT_EQ(static_cast<int>(v.size()), points[b]);
            for (int i = 0; i < points[b]; ++i)
                EXPECT_DOUBLE_EQ(v[static_cast<std::size_t>(i)], Value(i, slice[b], 0, false) / divisor[b]);
        }
        EXPECT_EQ(reader.m_blocks[1].m_species_label, "C1s");
        EXPECT_EQ(reader.m_blocks[3].m_species_label, "Map");
    }
}

TEST(IgorWave, ConvertersWriteBesideTheInput)
{
    qxtest::CTempDir dir;
    for (const char* name : {"v5_be_2d.ibw", "packed_le.pxt"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.Path(name);
        fs::copy_file(Fixture(name), path);
        CScientaIgor reader(ShownReporter());
        std::string output = "unchanged";
        const bool packed = fs::path(name).extension() == ".pxt";
        ASSERT_EQ(packed ? reader.ConvertPxt(path.c_str(), output) : reader.ConvertIbw(path.c_str(), output), 1);
        EXPECT_EQ(output, path + ".vms");
        CVamasFile file;
        ASSERT_NE(ReadVamasFile(file, output), 0);
        EXPECT_EQ(file.GetNumberOfBlocks(), packed ? 4 : 3);
    }
}

// The real SES wave and its text export hold one measurement: the same
// 361 points on the same kinetic-energy axis, the wave's values being
// counts per detector area (617 x 308 of 1024 x 1024 channels).
TEST(IgorWave, RealWaveMatchesItsTextExport)
{
    const std::string data = QUORXPS_TESTDATA_DIR;
    std::ifstream text(data + "/scienta-Ag_0001.txt");
    std::string line;
    std::vector<double> energies, counts;
    bool in_data = false;
    while (std::getline(text, line)) {
        if (line.rfind("[Data 1]", 0) == 0) {
            in_data = true;
            continue;
        }
        double e = 0.0, c = 0.0;
        std::istringstream row(line);
        if (in_data && row >> e >> c) {
            energies.push_back(e);
            counts.push_back(c);
        }
    }
    ASSERT_EQ(energies.size(), 361u);

    CScientaIgor reader(ShownReporter());
    ASSERT_EQ(ReadAll(reader, Bytes(data + "/scienta-Ag_0001.ibw"), false), 1);
    ASSERT_EQ(reader.m_block_count, 1);
    const CVamasBlock& b = reader.m_blocks[0];
    const auto v = Ordinates(b, 0);
    ASSERT_EQ(v.size(), 361u);
    const double area = 617.0 * 308.0 / 1048576.0;
    // The text export's binding energies are the excitation energy less
    // the kinetic energies of the wave.
    EXPECT_DOUBLE_EQ(b.GetAbscissaStart(), 138.0);
    EXPECT_DOUBLE_EQ(b.GetAbscissaIncrement(), 0.05);
    EXPECT_DOUBLE_EQ(b.m_source_energy, 520.0);
    EXPECT_EQ(b.m_analysis_source_label, "Sync");
    double sum = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(520.0 - (b.GetAbscissaStart() + static_cast<double>(i) * b.GetAbscissaIncrement()), energies[i],
                    1e-9);
        EXPECT_NEAR(v[i] * area, counts[i], 1e-12 * counts[i]);
        sum += v[i] * area;
    }
    // tests/tools/igor_wave.py tests/data/scienta-Ag_0001.ibw
    EXPECT_DOUBLE_EQ(v.front() * area, 15.749489784240723);
    EXPECT_DOUBLE_EQ(v.back() * area, 13.19499397277832);
    EXPECT_NEAR(sum, 7076.812554836273, 1e-9);
    EXPECT_EQ(b.m_species_label, "Ag3d");
    EXPECT_DOUBLE_EQ(b.m_analyser_pass_energy, 50.0);
    EXPECT_DOUBLE_EQ(b.GetSignalCollectionTime(), 0.203);  // milliseconds after "Version="
    EXPECT_EQ(b.GetNumberOfScans(), 2);
    EXPECT_EQ(b.m_hours, 15);
    EXPECT_EQ(reader.m_exp.m_instrument_model_identifier, "R3000-6MS014");
}

// The slit prompt stands for the Transmission Function Parameters dialog.
TEST(IgorWave, TransmissionFromTheConfirmedSlit)
{
    qxtest::CTempDir dir;
    dir.Write("QuorXPS.trf", "[Transmission PE20 Slit 3]\nfunctiontype 5 2 0.5\n");
    CQuorXPSApp app;
    app.SetHelpPath(dir.Path("QuorXPS.hlp"));
    qx::CHeadlessDesktopScope desktop;
    int asked = 0;
    std::string answer;
    CSlitQuestion question([&](const std::string& instrument, const std::string& lens, double pass,
                               std::string& slit) {
        ++asked;
        EXPECT_EQ(instrument, "R4000");
        EXPECT_EQ(lens, "Transmission");
        EXPECT_EQ(pass, 20.0);
        slit = answer;
        return !answer.empty();
    });
    CScientaIgor reference(ShownReporter());
    reference.ReadTransmissionParameters("R4000", "Transmission", 20.0, "slit 3");
    ASSERT_EQ(reference.m_transmission_found, 1);

    answer = "Slit 3";
    CScientaIgor reader(ShownReporter(), &question);
    ASSERT_EQ(ReadAll(reader, Bytes(Fixture("packed_le.pxt")), true), 2);
    EXPECT_EQ(asked, 0);  // the first wave's setting has no function
    ASSERT_EQ(ReadAll(reader, Bytes(Fixture("v2_le_1d.ibw")), false), 1);
    EXPECT_EQ(asked, 0);  // asked for the first wave of a conversion only

    CScientaIgor confirmed(ShownReporter(), &question);
    ASSERT_EQ(ReadAll(confirmed, Bytes(Fixture("v2_le_1d.ibw")), false), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(question.Slit(), "Slit 3");
    const CVamasBlock& b = confirmed.m_blocks[0];
    const auto t = Ordinates(b, 1);
    ASSERT_EQ(t.size(), 20u);
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_DOUBLE_EQ(t[i], reference.EvaluateTransmission(1206.6 - 0.1 * static_cast<double>(i), 20.0));

    answer.clear();  // cancelled: no transmission
    CScientaIgor cancelled(ShownReporter(), &question);
    ASSERT_EQ(ReadAll(cancelled, Bytes(Fixture("v2_le_1d.ibw")), false), 1);
    for (double v : Ordinates(cancelled.m_blocks[0], 1))
        EXPECT_EQ(v, 1.0);

    answer = "slit 9";  // confirmed with a slit the file does not list
    CScientaIgor missing(ShownReporter(), &question);
    EXPECT_EQ(ReadAll(missing, Bytes(Fixture("v2_le_1d.ibw")), false), 0);
    ASSERT_FALSE((*desktop).Messages().empty());
    EXPECT_EQ((*desktop).Messages().back(), "Warning: Failed to find transmission function for slit");
}

// A conversion run for nobody at the window (a batch, the server) keeps
// what the reader tells in the reporter it was handed; the desktop shows
// nothing, and the failure has no reason of its own since it was told.
TEST(IgorWave, ConversionKeepsWhatTheReaderTellsInItsReporter)
{
    qxtest::CTempDir dir;
    dir.Write("QuorXPS.trf", "[Transmission PE20 Slit 3]\nfunctiontype 5 2 0.5\n");
    CQuorXPSApp app;
    app.SetHelpPath(dir.Path("QuorXPS.hlp"));
    qx::CHeadlessDesktopScope desktop;
    std::string path = dir.Path("wave.ibw");
    fs::copy_file(Fixture("v2_le_1d.ibw"), path);
    qx::CRecordingReporter told;
    CConvertDispatcher dispatcher;
    dispatcher.SlitQuestion() = CSlitQuestion([](const std::string&, const std::string&, double, std::string& slit) {
        slit = "slit 9";  // a slit the parameter file does not list
        return true;
    });
    const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, told);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.reason, "");
    EXPECT_EQ(told.Texts(), std::vector<std::string>{"Warning: Failed to find transmission function for slit"});
    EXPECT_TRUE(desktop->Messages().empty());
    EXPECT_FALSE(fs::exists(dir.Path("wave.ibw.vms")));
}

// The program asks through the Transmission Function Parameters dialog:
// the first wave's setting read-only, the slit of the last confirmation.
TEST(IgorWave, TransmissionDialogOfTheProgram)
{
    qxtest::CTempDir dir;
    dir.Write("QuorXPS.trf", "[Transmission PE20 Slit 3]\nfunctiontype 5 2 0.5\n");
    CQuorXPSApp app;
    app.SetHelpPath(dir.Path("QuorXPS.hlp"));
    qx::CHeadlessDesktopScope desktop;
    CConvertDispatcher dispatcher;
    const std::string path = dir.Path("wave.ibw");
    fs::copy_file(Fixture("v2_le_1d.ibw"), path);
    const struct {
        const char* slit;  // typed; null: Cancel
        const char* shown;
        bool applied;
    } runs[] = {{"Slit 3", "", true}, {nullptr, "Slit 3", false}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.shown);
        int shown = 0;
        desktop->QueueDialog([&](qx::CDialogDriver& d) {
            ++shown;
            EXPECT_EQ(d.Text(CTransFunctParameters::kInstrumentId), "R4000");
            EXPECT_EQ(d.Text(CTransFunctParameters::kLensModeId), "Transmission");
            EXPECT_EQ(std::stod(d.Text(CTransFunctParameters::kPassEnergyId)), 20.0);
            EXPECT_EQ(d.Text(CTransFunctParameters::kSlitId), run.shown);
            if (run.slit == nullptr) {
                d.Click(qx::IDCANCEL);
                return;
            }
            d.SetText(CTransFunctParameters::kSlitId, run.slit);
            d.Click(CTransFunctParameters::kUpdateId);
        });
        std::string output = path;
        ASSERT_TRUE(dispatcher.ConvertFile(output, 0, 0, ShownReporter()).Ok());
        EXPECT_EQ(shown, 1);
        CVamasFile file;
        ASSERT_NE(ReadVamasFile(file, output), 0);
        const auto t = Ordinates(*file.GetBlock(0), 1);
        ASSERT_EQ(t.size(), 20u);
        EXPECT_EQ(t.front() != 1.0, run.applied) << t.front();
    }
    EXPECT_EQ(dispatcher.SlitQuestion().Slit(), "Slit 3");
}

// Each dispatcher holds its own slit answer: a conversion is offered the
// slit last confirmed through its own dispatcher, never another's.
TEST(IgorWave, DispatchersKeepTheirOwnSlit)
{
    qxtest::CTempDir dir;
    dir.Write("QuorXPS.trf", "[Transmission PE20 Slit 3]\nfunctiontype 5 2 0.5\n"
                             "[Transmission PE20 Slit 5]\nfunctiontype 5 4 0.25\n");
    CQuorXPSApp app;
    app.SetHelpPath(dir.Path("QuorXPS.hlp"));
    qx::CHeadlessDesktopScope desktop;
    const std::string path = dir.Path("wave.ibw");
    fs::copy_file(Fixture("v2_le_1d.ibw"), path);
    struct Run {
        std::vector<std::string> shown;
        std::string typed;
    };
    CConvertDispatcher first, second;
    Run first_run, second_run;
    for (auto [dispatcher, run] : {std::pair{&first, &first_run}, std::pair{&second, &second_run}})
        dispatcher->SlitQuestion() =
            CSlitQuestion([run = run](const std::string&, const std::string&, double, std::string& slit) {
                run->shown.push_back(slit);
                slit = run->typed;
                return true;
            });
    // Transmission column of a conversion through `dispatcher`.
    auto convert = [&](CConvertDispatcher& dispatcher) {
        std::string output = path;
        EXPECT_TRUE(dispatcher.ConvertFile(output, 0, 0, ShownReporter()).Ok());
        CVamasFile file;
        EXPECT_NE(ReadVamasFile(file, output), 0);
        return file.GetNumberOfBlocks() > 0 ? Ordinates(*file.GetBlock(0), 1) : std::vector<double>{};
    };
    first_run.typed = "Slit 3";
    second_run.typed = "Slit 5";
    const std::vector<double> slit3 = convert(first), slit5 = convert(second);
    ASSERT_EQ(slit3.size(), 20u);
    ASSERT_EQ(slit5.size(), 20u);
    EXPECT_NE(slit3.front(), slit5.front());
    EXPECT_EQ(convert(first), slit3);
    EXPECT_EQ(convert(second), slit5);
    EXPECT_EQ(first_run.shown, (std::vector<std::string>{"", "Slit 3"}));
    EXPECT_EQ(second_run.shown, (std::vector<std::string>{"", "Slit 5"}));
    EXPECT_EQ(first.SlitQuestion().Slit(), "Slit 3");
    EXPECT_EQ(second.SlitQuestion().Slit(), "Slit 5");
    EXPECT_TRUE(desktop->Messages().empty());
}

void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// Sets the checksum of a little-endian version-5 wave at byte 0 again, so
// that an edited header field, not the checksum, is what is refused.
void Reseal(std::vector<unsigned char>& bytes)
{
    std::uint16_t sum = 0;
    bytes[2] = bytes[3] = 0;
    for (std::size_t at = 0; at < 384; at += 2)
        sum = static_cast<std::uint16_t>(sum + (bytes[at] | (bytes[at + 1] << 8)));
    const std::uint16_t check = static_cast<std::uint16_t>(-sum);
    bytes[2] = static_cast<unsigned char>(check);
    bytes[3] = static_cast<unsigned char>(check >> 8);
}

std::string Text(const std::vector<unsigned char>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::vector<unsigned char> Replaced(std::vector<unsigned char> bytes, const std::string& from, const std::string& to)
{
    std::string text = Text(bytes);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(from.size(), to.size());
    std::copy(to.begin(), to.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// SES notes whose lines end in line feeds, or in carriage returns and line
// feeds, and whose keys are spelt in another case, read like the notes SES
// writes: the real wave's axis and intensities are the same.
TEST(IgorWave, NotesWithOtherLineEndsAndKeySpellings)
{
    const auto good = Bytes(std::string(QUORXPS_TESTDATA_DIR) + "/scienta-Ag_0001.ibw");
    const std::size_t note_at = 3272, note_size = 696;  // a version-5 wave: the note size is at byte 12
    CScientaIgor reference(ShownReporter());
    ASSERT_EQ(ReadAll(reference, good, false), 1);
    const std::string note(good.begin() + note_at, good.begin() + note_at + note_size);
    ASSERT_NE(note.find("\rLow Energy=138\r"), std::string::npos);
    auto with_note = [&](std::string text) {
        std::vector<unsigned char> bytes(good.begin(), good.begin() + note_at);
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.insert(bytes.end(), good.begin() + note_at + note_size, good.end());
        Put32(bytes, 12, static_cast<std::uint32_t>(text.size()));
        Reseal(bytes);
        return bytes;
    };
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    std::string lower = note;
    for (const char* key : {"Detector First X-Channel=", "Detector Last X-Channel=", "Detector First Y-Channel=",
                            "Detector Last Y-Channel=", "Low Energy=", "Energy Step=", "Excitation Energy=",
                            "Energy Scale=", "Energy Unit=", "Region Name="})
        lower = replaced(lower, key, qx::ToLower(key));
    const struct {
        const char* what;
        std::string note;
    } cases[] = {{"line feeds", replaced(note, "\r", "\n")},
                 {"carriage returns and line feeds", replaced(note, "\r", "\r\n")},
                 {"keys in lower case", lower},
                 // The last line is read though no line end follows it.
                 {"the window's last key on the last line",
                  replaced(note, "\rDetector Last Y-Channel=398", "") + "\rDetector Last Y-Channel=398"}};
    const CVamasBlock& want = reference.m_blocks[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScientaIgor reader(ShownReporter());
        ASSERT_EQ(ReadAll(reader, with_note(c.note), false), 1) << reader.GetError();
        ASSERT_EQ(reader.m_block_count, 1);
        const CVamasBlock& b = reader.m_blocks[0];
        EXPECT_EQ(Ordinates(b, 0), Ordinates(want, 0));
        EXPECT_DOUBLE_EQ(b.GetAbscissaStart(), want.GetAbscissaStart());
        EXPECT_DOUBLE_EQ(b.GetAbscissaIncrement(), want.GetAbscissaIncrement());
        EXPECT_DOUBLE_EQ(b.m_source_energy, 520.0);
        EXPECT_EQ(b.m_species_label, "Ag3d");
    }
}

// A note without the detector window counts its values as from one of the
// 1024 x 1024 channels, and the person is told so once.
TEST(IgorWave, NoteWithoutDetectorChannelsIsTold)
{
    qx::CHeadlessDesktopScope desktop;
    CScientaIgor reader(ShownReporter());
    ASSERT_EQ(ReadAll(reader, Bytes(Fixture("v5_le_2d.ibw")), false), 1);
    ASSERT_EQ(reader.m_block_count, 3);
    EXPECT_EQ(Ordinates(reader.m_blocks[2], 0).front(), Value(0, 2, 0, true) * 1048576.0);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"the note of the wave at byte 0 (from byte 624) has no detector channels "
                                       "(\"Detector First X-Channel=\" and the others), so the intensities are counted "
                                       "as from one channel of 1024 x 1024 (multiplied by 1048576): check the energies "
                                       "and intensities converted from it"});
}

// Damaged variants of the real SES wave: each is refused with what is wrong
// and where, through the converter's entry and the dispatcher alike.
TEST(IgorWave, DamagedRealWavesSayWhy)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    const auto good = Bytes(std::string(QUORXPS_TESTDATA_DIR) + "/scienta-Ag_0001.ibw");
    ASSERT_EQ(good.size(), 4000u);
    auto flipped = good;
    for (std::size_t bit = 0; bit < 64; ++bit)
        flipped[16 + bit * 5] ^= static_cast<unsigned char>(1u << (bit % 8));
    auto one_bit = good;
    one_bit[100] ^= 0x04;
    const std::string note = "the note of the wave at byte 0 (from byte 3272)";
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        int result;  // of the reading steps: -1 headers, 0 values or note, 2 the end inside the header
        std::string error;
    } cases[] = {
        {"64 flipped bits", flipped, -1, "the header checksum of the wave at byte 0 does not match (bytes 0 to 383): the file is damaged"},
        {"one flipped bit", one_bit, -1, "the header checksum of the wave at byte 0 does not match (bytes 0 to 383): the file is damaged"},
        {"cut inside the note", {good.begin(), good.begin() + 3500}, 0,
         "the file ends inside the note of the wave at byte 0 (it starts at byte 3272 and takes 696 bytes)"},
        {"cut inside the header", {good.begin(), good.begin() + 300}, 2,
         "the file ends inside the header of the wave at byte 0 (300 of its 384 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScientaIgor reader(ShownReporter());
        EXPECT_EQ(ReadAll(reader, c.bytes, false), c.result);
        EXPECT_EQ(reader.GetError(), c.error);
        EXPECT_EQ(reader.m_block_count, 0);
        // The dispatcher shows the reason after the file's name, and writes nothing.
        const std::string path = dir.Write("Ag_0001.ibw", Text(c.bytes));
        CConvertDispatcher dispatcher;
        std::string chosen = path;
        const qx::CFileResult result = dispatcher.ConvertFile(chosen, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.reason, "Ag_0001.ibw: " + c.error);
        EXPECT_FALSE(fs::exists(path + ".vms"));
    }
}

// A note whose settings are missing or do not read converts with the
// defaults they stand for (channel 1), and says so once; a low energy that
// is missing or does not read is taken from the wave's own x scaling.
TEST(IgorWave, NotesMissingSettingsConvertWithTheirDefaultsAndSaySo)
{
    const auto good = Bytes(std::string(QUORXPS_TESTDATA_DIR) + "/scienta-Ag_0001.ibw");
    double good_start = 0.0;
    std::vector<double> good_values;
    {
        qx::CHeadlessDesktopScope desktop;
        CScientaIgor reader(ShownReporter());
        ASSERT_EQ(ReadAll(reader, good, false), 1);
        ASSERT_GT(reader.m_block_count, 0);
        good_start = reader.m_blocks[0].GetAbscissaStart();
        good_values = Ordinates(reader.m_blocks[0], 0);
    }
    const std::string note = "the note of the wave at byte 0 (from byte 3272) has ";
    const std::string check = ": check the energies and intensities converted from it";
    const std::string from_wave = "the wave at byte 0: its note gives no \"Low Energy=\" that reads: the kinetic "
                                  "energies are taken from the wave's own x scaling (382, -0.05 per point, in binding "
                                  "energy), 138 to 156 eV";
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        bool same_values;
        std::vector<std::string> messages;
    } cases[] = {
        {"the low energy key renamed", Replaced(good, "Low Energy=", "Low Enrgy=x"), true, {from_wave}},
        {"a letter for the low energy", Replaced(good, "Low Energy=138", "Low Energy=x38"), true,
         {note + "\"Low Energy=x38\", which does not hold a number (the energy axis is taken from the wave's own x "
                 "scaling)" + check,
          from_wave}},
        {"a detector channel key renamed", Replaced(good, "Detector First Y-Channel=", "Detector Frist Y-Channel="),
         false, {note + "no \"Detector First Y-Channel=\" line beside the other detector channels (1 is taken)" + check}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qx::CHeadlessDesktopScope desktop;
        CScientaIgor reader(ShownReporter());
        ASSERT_EQ(ReadAll(reader, c.bytes, false), 1);
        ASSERT_GT(reader.m_block_count, 0);
        EXPECT_NEAR(reader.m_blocks[0].GetAbscissaStart(), good_start, 1e-9);
        EXPECT_EQ(Ordinates(reader.m_blocks[0], 0) == good_values, c.same_values);
        EXPECT_EQ(desktop->Messages(), c.messages);
    }
}

// Damaged waves fail without a crash and write nothing.
TEST(IgorWave, DamagedWavesFail)
{
    const auto good = Bytes(Fixture("v5_le_2d.ibw"));
    struct Case {
        const char* what;
        std::size_t at;  // little-endian 32-bit field to overwrite, or a 16-bit one when `two`
        std::uint32_t value;
        bool two;
    };
    const Case cases[] = {
        {"unknown version", 0, 4, true},
        {"no points", 64 + 12, 0, false},
        {"too many points", 64 + 12, 20000001, false},
        {"points beyond the file", 64 + 12, 1000, false},
        {"unknown data type", 64 + 16, 1, true},
        {"no note", 12, 0, false},
        {"note beyond the file", 12, 100000, false},
        {"slices beyond the points", 64 + 72, 4, false},
        {"negative dimension", 64 + 72, 0xffffffffu, false},
        {"formula beyond the file", 8, 0x7fffffffu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        if (c.two) {
            bytes[c.at] = static_cast<unsigned char>(c.value);
            bytes[c.at + 1] = 0;
        } else {
            Put32(bytes, c.at, c.value);
        }
        Reseal(bytes);
        CScientaIgor reader(ShownReporter());
        EXPECT_NE(ReadAll(reader, bytes, false), 1);
        EXPECT_EQ(reader.m_block_count, 0);
    }
    // Every cut of a wave or a packed file is refused or read in part.
    for (const char* name : {"v2_le_1d.ibw", "v5_be_3d.ibw", "packed_be.pxt"}) {
        const auto bytes = Bytes(Fixture(name));
        const bool packed = fs::path(name).extension() == ".pxt";
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            CScientaIgor reader(ShownReporter());
            const int result = ReadAll(reader, {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)}, packed);
            EXPECT_TRUE(packed ? result != 1 : result != 1 || n == bytes.size()) << name << " cut at " << n;
        }
    }
    // An all-zero note.
    auto zero = Bytes(Fixture("v2_le_1d.ibw"));
    const std::size_t note = zero[6] | (zero[7] << 8);  // the note closes a version-2 wave
    std::fill(zero.end() - static_cast<std::ptrdiff_t>(note), zero.end(), 0);
    CScientaIgor reader(ShownReporter());
    EXPECT_EQ(ReadAll(reader, zero, false), 0);
}

// The fuzz target's seeds: read in both modes without a fault.
TEST(IgorWave, FuzzSeeds)
{
    const fs::path seeds = fs::path(QUORXPS_SOURCE_DIR) / "fuzz" / "seeds" / "IgorWave";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        SCOPED_TRACE(entry.path().string());
        for (const bool packed : {false, true}) {
            CScientaIgor reader(ShownReporter());
            const int result = ReadAll(reader, Bytes(entry.path().string()), packed);
            EXPECT_TRUE(result == -1 || result == 0 || result == 1 || result == 2);
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST(IgorWave, ConvertersFailWithoutWritingOnBadInput)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    std::string output = "unchanged";
    CScientaIgor reader(ShownReporter());
    EXPECT_EQ(reader.ConvertIbw(nullptr, output), 0);
    EXPECT_EQ(reader.ConvertIbw("", output), 0);
    EXPECT_EQ(reader.ConvertIbw(dir.Path("missing.ibw").c_str(), output), 0);
    const std::string cut = dir.Write("cut.ibw", "\x05\x00\x01");
    EXPECT_EQ(reader.ConvertIbw(cut.c_str(), output), 0);
    const std::string bad = dir.Write("bad.pxt", std::string("\x03\x00\x00\x00\xff\x00\x00\x00", 8) + "xx");
    EXPECT_EQ(reader.ConvertPxt(bad.c_str(), output), 0);
    // A packed file of seven bytes holds no wave: that, not a write, failed.
    const std::string tiny = dir.Write("tiny.pxt", std::string("\x03\x00\x05\x00\x01\x00\x00", 7));
    EXPECT_EQ(reader.ConvertPxt(tiny.c_str(), output), 0);
    EXPECT_EQ(output, "unchanged");
    EXPECT_FALSE(fs::exists(cut + ".vms"));
    EXPECT_FALSE(fs::exists(bad + ".vms"));
    EXPECT_FALSE(fs::exists(tiny + ".vms"));
    EXPECT_EQ(desktop->Messages(),
              (std::vector<std::string>{"missing.ibw: the file cannot be opened",
                                        "cut.ibw: the file ends before its wave header (it holds 1 byte)",
                                        "bad.pxt: the record at byte 0 says it holds 255 bytes, more than the file "
                                        "has left",
                                        "tiny.pxt: it holds no wave: the file ends before a wave record (record type "
                                        "3), after 7 bytes"}));
}

// A little-endian version-5 wave of `points` float values i + 1 in
// `slices` slices, with its x scaling (point i at x_start + i * x_delta)
// and its note.
std::vector<unsigned char> Wave5(const std::string& note, int points, double x_start, double x_delta, int slices = 1)
{
    std::vector<unsigned char> wave(64 + 320);
    const auto put_double = [&](std::size_t at, double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            wave[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (8 * i));
    };
    wave[0] = 5;
    Put32(wave, 4, static_cast<std::uint32_t>(320 + 4 * points));
    Put32(wave, 12, static_cast<std::uint32_t>(note.size()));
    Put32(wave, 64 + 12, static_cast<std::uint32_t>(points));
    wave[64 + 16] = 2;  // 32-bit floats
    wave[64 + 26] = 1;
    Put32(wave, 64 + 68, static_cast<std::uint32_t>(points / slices));
    if (slices > 1)
        Put32(wave, 64 + 72, static_cast<std::uint32_t>(slices));
    put_double(64 + 84, x_delta);
    put_double(64 + 116, x_start);
    Reseal(wave);
    for (int i = 0; i < points; ++i) {
        const float v = static_cast<float>(i + 1);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        for (int b = 0; b < 4; ++b)
            wave.push_back(static_cast<unsigned char>(bits >> (8 * b)));
    }
    wave.insert(wave.end(), note.begin(), note.end());
    return wave;
}

// A packed experiment of one wave record.
std::vector<unsigned char> Packed(const std::vector<unsigned char>& wave)
{
    std::vector<unsigned char> bytes(8);
    bytes[0] = 3;
    Put32(bytes, 4, static_cast<std::uint32_t>(wave.size()));
    bytes.insert(bytes.end(), wave.begin(), wave.end());
    return bytes;
}

// The note of a beamline's SES region: a "[BCS]" section first, the
// binding scale shown, and no "Energy Unit=" line; its low, centre and high
// energies (30, 65.5, 101) are kinetic.
std::string BeamlineNote(double photon_energy, const std::string& extra = "")
{
    return "[BCS]\rBeamline Energy=" + qx::Format("%g", photon_energy) +
           "\rEntrance Slit=20\r[SES]\rVersion=1.3.1\rRegion Name=VB\rLens Mode=Angular30\rPass Energy=20\r"
           "Number of Sweeps=5\rExcitation Energy=" + qx::Format("%g", photon_energy) +
           "\rEnergy Scale=Binding\r" + extra + "Acquisition Mode=Swept\rCenter Energy=65.5\rLow Energy=30\r"
           "High Energy=101\rEnergy Step=0.5\rStep Time=100\rDetector First X-Channel=1\r"
           "Detector Last X-Channel=1024\rDetector First Y-Channel=1\rDetector Last Y-Channel=1024\r"
           "Number of Slices=1\r";
}

// A packed file whose slices come to more blocks than one VAMAS file holds
// is refused with that reason, whether a wave passes the limit or follows a
// wave that reached it, and nothing is written.
TEST(IgorWave, MoreSlicesThanAFileHoldsAreRefusedWithTheReason)
{
    qxtest::CTempDir dir;
    const auto half = Packed(Wave5(BeamlineNote(100), 20000, 0, 1, 20000));
    const auto one = Packed(Wave5(BeamlineNote(100), 8, 0, 1));
    const auto over = Packed(Wave5(BeamlineNote(100), 20001, 0, 1, 20001));
    const struct {
        const char* name;
        std::vector<std::vector<unsigned char>> records;
    } cases[] = {{"a wave after the limit", {half, half, one}}, {"a wave past the limit", {half, over}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes;
        for (const auto& r : c.records)
            bytes.insert(bytes.end(), r.begin(), r.end());
        const std::string path = dir.Write("many.pxt", Text(bytes));
        const std::string last_wave = std::to_string(bytes.size() - c.records.back().size() + 8);
        qx::CRecordingReporter told;
        std::string output = "unchanged";
        EXPECT_EQ(CScientaIgor(told).ConvertPxt(path.c_str(), output), 0);
        EXPECT_EQ(told.Texts(), std::vector<std::string>{"many.pxt: the wave at byte " + last_wave +
                                                         " brings the slices to more than the 40000 blocks one "
                                                         "VAMAS file holds"});
        EXPECT_EQ(output, "unchanged");
        EXPECT_FALSE(fs::exists(path + ".vms"));
    }
}

std::vector<std::string> WarningLines(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    for (const std::string& line : IgorWaveComments(block))
        if (line.rfind("Conversion warning: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// "Energy Scale=Binding" without "Energy Unit=": the low energy is taken as
// a binding energy unless that would put kinetic energies below
// 0, and the wave's own x scaling (in the energy of its scale) settles the
// reading; where note and wave disagree, the reading taken is said.
TEST(IgorWave, EnergyAxisFromTheNoteAndTheWavesScalingTogether)
{
    const std::string below = "its \"Low Energy=\" of 30 eV taken as a binding energy would put kinetic energies "
                              "below 0 (70 to -1 eV)";
    const struct {
        const char* what;
        std::string note;
        int points;
        double x_start, x_delta;
        double start, increment;
        std::string warning;
    } cases[] = {
        {"beamline, x in binding energy", BeamlineNote(100), 143, 70, -0.5, 30, 0.5, ""},
        {"beamline at 96 eV, x in binding energy", BeamlineNote(96), 143, 66, -0.5, 30, 0.5, ""},
        {"beamline, no x scaling", BeamlineNote(100), 143, 0, 1, 30, 0.5,
         below + ": the kinetic energies are taken from 30 to 101 eV"},
        {"beamline, x in kinetic energy", BeamlineNote(100), 143, 30, 0.5, 30, 0.5,
         below + ", which the wave's own x scaling (30, +0.5 per point, in binding energy) gives as well: the kinetic "
                 "energies are taken from 30 to 101 eV"},
        // A binding low energy below the photon energy, as the x scaling has it too.
        {"binding low energy", "[SES]\rExcitation Energy=1486.6\rEnergy Scale=Binding\rLow Energy=280\r"
                               "Energy Step=0.1\rPass Energy=20\rDetector First X-Channel=1\rDetector Last X-Channel=512"
                               "\rDetector First Y-Channel=1\rDetector Last Y-Channel=256\r",
         20, 280, 0.1, 1206.6, -0.1, ""},
        // "Energy Unit=" settles the note; a scaling that disagrees is said.
        {"kinetic unit, x scaling of a binding low energy", BeamlineNote(100, "Energy Unit=Kinetic\r"), 143, 30, 0.5, 30,
         0.5,
         "the wave's own x scaling (30, +0.5 per point, in binding energy) does not agree with the note's \"Low "
         "Energy=\" and \"Energy Step=\" read as kinetic energies by its \"Energy Unit=\" line: the kinetic energies are "
         "taken from 30 to 101 eV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qx::CHeadlessDesktopScope desktop;
        CScientaIgor reader(ShownReporter());
        ASSERT_EQ(ReadAll(reader, Packed(Wave5(c.note, c.points, c.x_start, c.x_delta)), true), 2)
            << reader.GetError();
        ASSERT_EQ(reader.m_block_count, 1);
        const CVamasBlock& b = reader.m_blocks[0];
        EXPECT_NEAR(b.GetAbscissaStart(), c.start, 1e-9);
        EXPECT_NEAR(b.GetAbscissaIncrement(), c.increment, 1e-12);
        if (c.warning.empty()) {
            EXPECT_EQ(desktop->Messages(), std::vector<std::string>{});
            EXPECT_EQ(WarningLines(b), std::vector<std::string>{});
        } else {
            EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"the wave at byte 8: " + c.warning});
            EXPECT_EQ(WarningLines(b), std::vector<std::string>{"Conversion warning: " + c.warning});
        }
    }

    // Converted, the file says it and the dispatcher lists it after the name.
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    const std::string path = dir.Write("vb.pxt", Text(Packed(Wave5(BeamlineNote(100), 143, 0, 1))));
    CConvertDispatcher dispatcher;
    std::string chosen = path;
    const qx::CFileResult converted = dispatcher.ConvertFile(chosen, 0, 0, ShownReporter());
    ASSERT_TRUE(converted.Ok());
    const std::string note = "the wave at byte 8: " + below + ": the kinetic energies are taken from 30 to 101 eV";
    EXPECT_EQ(converted.warnings, std::vector<std::string>{"vb.pxt: " + note});
    CVamasFile file;
    ASSERT_NE(ReadVamasFile(file, path + ".vms"), 0);
    EXPECT_DOUBLE_EQ(file.GetBlock(0)->GetAbscissaStart(), 30.0);
    EXPECT_EQ(WarningLines(*file.GetBlock(0)), std::vector<std::string>{"Conversion warning: " + note.substr(20)});
}

// A wave whose note holds none of the SES keys is no SES wave and is
// refused so. One that lacks some converts on their defaults, and its
// blocks' comments say which, so that the VAMAS file tells a batch, a
// server conversion and a later reader; the x scaling stands in for a
// missing low energy or step.
TEST(IgorWave, NotesWithoutSesSettings)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    const std::string foreign = dir.Write("foreign.ibw", Text(Wave5("Recorded by hand\rsample 4, second run\r", 8, 0, 1)));
    {
        CConvertDispatcher dispatcher;
        std::string chosen = foreign;
        const qx::CFileResult result = dispatcher.ConvertFile(chosen, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.reason, "foreign.ibw: the note of the wave at byte 0 holds none of the SES settings "
                                 "(\"Region Name=\", \"Low Energy=\", \"Energy Step=\" and the others): it is not a "
                                 "wave saved by SES");
        EXPECT_FALSE(fs::exists(foreign + ".vms"));
    }
    const std::string sparse = "[SES]\rRegion Name=C1s\rExcitation Energy=1486.6\r";
    const std::string channels = "Conversion warning: the note has no detector channels (\"Detector First X-Channel=\" "
                                 "and the others), so the intensities are counted as from one channel of 1024 x 1024 "
                                 "(multiplied by 1048576)";
    const struct {
        const char* what;
        double x_start, x_delta;
        double start, increment;
        std::vector<std::string> warnings;
    } cases[] = {
        {"no x scaling", 0, 1, 0, 1,
         {"Conversion warning: the note has no \"Low Energy=\" line (0 is taken)",
          "Conversion warning: the note has no \"Energy Step=\" line (1 is taken)",
          "Conversion warning: the note has no \"Pass Energy=\" line (150 is taken)", channels}},
        {"x scaling", 280, 0.1, 280, 0.1,
         {"Conversion warning: the note has no \"Pass Energy=\" line (150 is taken)", channels,
          "Conversion warning: its note gives no \"Low Energy=\" or \"Energy Step=\" that reads: the kinetic energies "
          "are taken from the wave's own x scaling (280, +0.1 per point, in kinetic energy), 280 to 280.7 eV"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("sparse.ibw", Text(Wave5(sparse, 8, c.x_start, c.x_delta)));
        CConvertDispatcher dispatcher;
        std::string chosen = path;
        const qx::CFileResult converted = dispatcher.ConvertFile(chosen, 0, 0, ShownReporter());
        ASSERT_TRUE(converted.Ok());
        EXPECT_FALSE(converted.warnings.empty());
        CVamasFile file;
        ASSERT_NE(ReadVamasFile(file, path + ".vms"), 0);
        const CVamasBlock& b = *file.GetBlock(0);
        EXPECT_DOUBLE_EQ(b.GetAbscissaStart(), c.start);
        EXPECT_DOUBLE_EQ(b.GetAbscissaIncrement(), c.increment);
        EXPECT_EQ(WarningLines(b), c.warnings);
        fs::remove(path + ".vms");
    }

    // The real SES wave rests on no default and is told nothing.
    CScientaIgor reader(ShownReporter());
    ASSERT_EQ(ReadAll(reader, Bytes(std::string(QUORXPS_TESTDATA_DIR) + "/scienta-Ag_0001.ibw"), false), 1);
    EXPECT_EQ(WarningLines(reader.m_blocks[0]), std::vector<std::string>{});
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{});
}

}  // namespace
