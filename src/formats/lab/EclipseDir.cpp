/*
 * Reads VG Eclipse data sets field by field into VAMAS blocks and writes the blocks as one ".vms"
 * file. Convert picks the data sets by the extension of the path, gives each one a block, and
 * hands them to ReadDataSetFile, which loads the bytes and passes them to ReadDataSet. The
 * experiment is shared by the data sets of a conversion, so a later one can replace what an
 * earlier one set there. A rejected data set leaves its reason in m_failure, which Convert reports
 * before it gives up without writing.
 */
#include "formats/lab/EclipseDir.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "formats/ByteReader.h"
#include "formats/lab/LabFolders.h"
#include "formats/lab/LabStream.h"
#include "formats/lab/LabText.h"
#include "platform/StringUtil.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasVocabulary.h"

#include <stdexcept>
#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Thrown when a data set ends before its fields.
struct EclipseShort : std::runtime_error {
    EclipseShort() : std::runtime_error("Eclipse data set shorter than its fields") {}
};

// Turns the false result of a short read into EclipseShort, so that ReadDataSet can list its
// fields in a row without testing each one. It holds only a reference, so the reads advance the
// caller's reader, whose position then tells where the data ended.
struct EclipseReader {
    qx::CByteReader& in;
    void Skip(std::size_t n)
    {
        if (!in.Skip(n))
            throw EclipseShort();
    }
    int I16()
    {
        std::int16_t v = 0;
        if (!in.ReadInt16(v))
            throw EclipseShort();
        return v;
    }
    int I32()
    {
        std::int32_t v = 0;
        if (!in.ReadInt32(v))
            throw EclipseShort();
        return v;
    }
    unsigned U8()
    {
        std::uint8_t v = 0;
        if (!in.ReadUInt8(v))
            throw EclipseShort();
        return v;
    }
    std::uint32_t U32()
    {
        std::uint32_t v = 0;
        if (!in.ReadUInt32(v))
            throw EclipseShort();
        return v;
    }
    double F32()
    {
        float v = 0;
        if (!in.ReadFloat32(v))
            throw EclipseShort();
        return v;
    }
    double F64()
    {
        double v = 0;
        if (!in.ReadFloat64(v))
            throw EclipseShort();
        return v;
    }
    // A text of `n` bytes when `n` lies strictly between 0 and `limit`.
    std::string Text(int n, int limit)
    {
        // A length outside the range reads nothing and moves nothing: with a limit of 64, a length
        // of 63 is read, while 64 gives an empty text and leaves the position where it was.
        if (n <= 0 || n >= limit)
            return std::string();
        std::string text(static_cast<std::size_t>(n), '\0');
        if (!in.ReadBytes(text.data(), text.size()))
            throw EclipseShort();
        return text;
    }
};

// The number a data-set name begins with ("7.dts", "7a.dts"); false without one.
bool DataSetNumber(const std::string& name, int& n)
{
    return qx::Scan(name.c_str(), "%d", &n) == 1;
}

}  // namespace

// The fields have no tags, only positions, so each read or skip must stay in its place and keep
// its width. The block and the experiment are filled on the way, so both may be partly set when
// the data set is rejected. A rejection returns 0, but a short data set throws CLabStreamError;
// both set m_failure first.
int CEclipseDir::ReadDataSet(qx::CByteReader& bytes, const std::string& name, CVamasExp& exp, CVamasBlock& block)
{
    EclipseReader in{bytes};
    try {
        block.SetBlockIdentifier(name);
        in.Skip(10);
        const int type = in.I16();
        in.Skip(4);
        const int technique = in.I16();
        in.Skip(6);
        // This bit selects the extended layout, which has a longer header, a marker before the
        // source record, a second source text and the transmission coefficients. The later reads
        // depend on it.
        const bool extended = (in.I32() & 0x8000) != 0;
        in.Skip(extended ? 36 : 28);
        block.SetTechnique(technique == 200 || technique == 300 ? kTechniqueAESDir : kTechniqueXPS);
        // Analyser.
        in.Skip(4);
        const int year = in.I16();
        const int month = static_cast<int>(in.U8()), day = static_cast<int>(in.U8());
        const int hours = static_cast<int>(in.U8()), minutes = static_cast<int>(in.U8());
        const int seconds = static_cast<int>(in.U8());
        block.SetDateTime(year, month, day, hours, minutes, seconds);
        in.Skip(6);
        // A mode other than 1 is stored as 0.
        block.SetAnalyserMode(in.I16() == 1 ? 1 : 0);
        block.SetAnalyserPassEnergy(in.F32());
        block.SetMagnification(in.F32());
        block.SetWorkFunction(in.F32());
        in.Skip(16);
        block.m_target_bias = in.F32();
        in.Skip(2);
        // The length stands apart from its text, with four bytes between them.
        const int lens_length = in.I32();
        in.Skip(4);
        const std::string lens = in.Text(lens_length, 200);
        if (!lens.empty())
            block.AddCommentLine("Lens Mode: " + lens);
        // Source.
        if (extended && in.U32() != 0xF000F000u) {
            m_failure = "its source record does not begin with the marker F000F000";
            return 0;
        }
        in.Skip(6);
        const int mono = in.I16();
        const double source_energy = in.F32();
        in.Skip(30);
        const int text_length = in.I16();
        in.Skip(4);
        // Both lengths come before both texts, so the second must be read here, ahead of the first
        // text. It stays 0 in the compact layout.
        int second_length = 0;
        if (extended) {
            second_length = in.I16();
            in.Skip(4);
        }
        const std::string source = in.Text(text_length, 200);
        // The second text is dropped, but reading it moves the position on to the timing fields.
        if (extended)
            in.Text(second_length, 200);
        if (technique == 100 && mono != 0)
            block.AddCommentLine("Mono X-ray Source");
        block.SetSourceEnergy(source_energy);
        if (!source.empty()) {
            const std::string text = qx::TrimLeft(source);
            std::string label = text;
            // A text that holds "Al" anywhere is cut down to that label, and the magnesium
            // spellings to "Mg". "Al" is tested first and wins when both occur; other texts stay
            // as they are, without their leading blanks.
            if (qx::Contains(text, "Al"))
                label = "Al";
            else if (qx::Contains(text, "Magn") || qx::Contains(text, "Mg"))
                label = "Mg";
            const CSettings* settings = GetSettings();
            if ((label == "Al" || label == "Mg") && settings != nullptr && settings->m_thermo_source_label) {
                // An energy of 1486.6 gives "THS1486". The clamp keeps the value within the range
                // of int before the cast, and an infinite or NaN energy gives 0.
                const double floor = std::floor(source_energy);
                label = qx::Format("THS%d", std::isfinite(floor) ? static_cast<int>(std::clamp(floor, -2e9, 2e9)) : 0);
            }
            block.SetAnalysisSourceLabel(label);
        } else if (extended && (technique == 200 || technique == 300)) {
            block.SetAnalysisSourceLabel("Electron Gun");
        }
        // Timing.
        const int timing = in.I32();
        const double dwell = in.F32();
        const int unit = in.I16();
        in.Skip(6);
        int scans = 1;
        // With a timing value of 16 no scan count is read and the scans stay at 1. Otherwise the
        // field is consumed even when it is zero or negative, which also counts as one scan.
        if (timing != 16) {
            const int field = in.I32();
            scans = field > 0 ? field : 1;
        }
        // Unit 1 is divided by 1000, so a dwell of 250 becomes 0.25. Other units are taken as they
        // stand, except that unit 2 with a zero or negative dwell becomes 1.
        double time = unit == 1 ? dwell / 1000.0 : dwell;
        if (timing != 16 && unit == 2 && dwell < 1e-200)
            time = 1.0;
        block.SetSignalCollectionTime(time);
        block.SetNumberOfScans(scans);
        // Experimental variable and transmission coefficients.
        in.Skip(60);
        const int kind = in.I16();
        const double value = in.F32();
        // Each of the low eight bits of the mask tells whether the coefficient of the same index
        // is used. In the compact layout the mask stays 0, so no transmission is made.
        int mask = 0;
        double c[8] = {};
        if (extended) {
            in.Skip(40);
            mask = in.I16();
            // The eight coefficients are read whatever the mask says, because the fields after
            // them depend on the position.
            for (double& k : c)
                k = in.F32();
        }
        static const struct {
            int kind;
            const char* label;
            e_units units;
        } kVariables[] = {{1, "None", kUnitsDimensionless}, {3, "Angle", kUnitsDegree}, {4, "Temperature", kUnitsKelvin},
                          {5, "Etch Time", kUnitsSecond}};
        // A kind that is not in the table leaves the variable of the experiment as it was, which
        // in Convert is "Etch Time" or what an earlier data set chose.
        for (const auto& v : kVariables)
            if (v.kind == kind)
                exp.SetExperimentalVariable(v.label, v.units);
        block.SetNumberOfExperimentalVariables(1);
        block.SetExperimentalVariableValueAt(0, value);
        const bool transmission = (mask & 0xFF) != 0;
        block.SetNumberOfCorrespondingVariables(transmission ? 2 : 1);
        block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
        if (transmission)
            block.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
        // Points.
        in.Skip(4);
        const int columns = in.I32();
        const int rows = in.I32();
        in.Skip(4);
        const int count = in.I32();
        in.Skip(4);
        // The count is in bytes, four to a point: 1026 bytes give 256 points and two bytes over. A
        // count outside the range gives no points, and then no point data are consumed.
        const int points = count > 0 && count <= 2097152 ? count / 4 : 0;
        // The product is taken in long long because two large int values could overflow int. The
        // test comes before the values are allocated and read.
        if (type == 3 && static_cast<long long>(columns) * rows != points) {
            m_failure = qx::Format("its image of %d columns and %d rows does not hold its %d points", columns, rows, points);
            return 0;
        }
        std::vector<double> values(static_cast<std::size_t>(points));
        for (double& v : values)
            v = in.F32();
        // Steps over the one to three bytes that do not fill a point, so that the abscissa fields
        // are read from the right place.
        if (count > 0 && count <= 2097152)
            in.Skip(static_cast<std::size_t>(count - points * 4));
        if (points > 0) {
            block.AllocateOrdinates(points);
            int n = 0;
            double* out = nullptr;
            // The copy takes the smaller of the two sizes, so it neither reads past the values nor
            // writes past the block's array.
            if (block.GetOrdinateArray(0, n, out) != 0)
                std::copy_n(values.begin(), std::min(n, points), out);
        }
        if (type == 3) {
            // The modes belong to the shared experiment, while the image dimensions belong to this
            // block alone.
            exp.SetExperimentMode(kModeMAPSV);
            exp.SetScanMode(kScanMapping);
            block.SetImageDimensions(rows, columns);
        }
        // Abscissa.
        in.Skip(56);
        const double start = in.F64();
        in.Skip(18);
        const double step = in.F32();
        in.Skip(8);
        block.SetAbscissaStart(start);
        block.SetAbscissaIncrement(step);
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
        const CSettings* settings = GetSettings();
        // A setting of exactly -1e37 leaves the exponent of the block untouched.
        if (settings != nullptr && settings->m_eclipse_exponent != -1e37)
            block.SetMfpExponent(settings->m_eclipse_exponent, 1);
        // The transmission can be worked out only now, because the start and step of the energy
        // axis are stored after the points.
        if (transmission && points > 0) {
            int n = 0;
            double* t = nullptr;
            double pass = 0.0;
            block.GetAnalyserPassEnergy(pass);
            if (block.GetOrdinateArray(1, n, t) != 0)
                for (int i = 0; i < n; ++i) {
                    // The offset is multiplied in float and only then widened and added to the
                    // double start. A start of 200 and a step of 0.5 give 205 at i = 10.
                    const double e = start + static_cast<double>(static_cast<float>(i) * static_cast<float>(step));
                    double value_t = 1.0;
                    // The test keeps the division and the logarithm away from zero and negative
                    // values; a point that fails it keeps a transmission of 1.
                    if (pass > 1e-200 && e > 0.0001) {
                        const double x = std::log10(e / pass);
                        // Works from the highest coefficient down, in powers of the logarithm of
                        // energy over pass energy. With mask 3, c[0] = 1, c[1] = -0.5 and a ratio
                        // of 100, x is 2, p goes from -0.5 to -0.5 * 2 + 1 = 0, and the
                        // transmission is 1.
                        double p = (mask & 0x80) != 0 ? c[7] : 0.0;
                        for (int j = 6; j >= 0; --j)
                            if ((mask & (1 << j)) != 0)
                                p = p * x + c[j];
                        value_t = std::pow(10.0, p);
                    }
                    t[i] = value_t;
                }
        }
        // Groups and labels.
        in.Skip(4);
        const int groups = in.I16();
        in.Skip(4);
        // These two lengths come before the groups, but their texts come after them, so the groups
        // have to be walked first.
        const int species_length = in.I16();
        const int comment_length = in.I16();
        in.Skip(8);
        // Nothing of the groups is kept; the loops only move the position past their items and
        // texts. A negative count runs no turn.
        for (int g = 0; g < std::min(groups, 100); ++g) {
            in.Skip(4);
            const int items = in.I16();
            in.Skip(4);
            for (int h = 0; h < std::min(items, 100); ++h) {
                in.Skip(12);
                const int a = in.I16();
                const int b = in.I16();
                in.Skip(8);
                in.Text(a, 64);
                in.Text(b, 64);
            }
        }
        const std::string species = in.Text(species_length, 64);
        const std::string comment = in.Text(comment_length, 64);
        // Only a negative length means "Wide". A length of zero, or of 64 and more, gives an empty
        // label, and "C_1s" becomes "C 1s".
        if (species_length >= 0) {
            std::string label = qx::Trim(species);
            std::replace(label.begin(), label.end(), '_', ' ');
            block.SetSpeciesLabel(label);
        } else {
            block.SetSpeciesLabel("Wide");
        }
        block.SetTransitionLabel(std::string());
        if (comment_length >= 0)
            block.AddCommentLine(comment);
        return 1;
    } catch (const EclipseShort&) {
        // A data set shorter than its fields is a read error.
        m_failure = qx::Format("byte %llu: the data set ends inside its fields",
                               static_cast<unsigned long long>(bytes.Position()));
        // ReadDataSetFile catches this and returns 0, so Convert treats a short data set like a
        // rejected one.
        throw CLabStreamError();
    }
}

// A file that cannot be opened returns 1 with the block untouched, so the caller has to look at
// the number of points to tell that nothing was read.
int CEclipseDir::ReadDataSetFile(const std::string& path, CVamasExp& exp, CVamasBlock& block)
{
    std::string bytes;
    if (!CLabStream::ReadFileBytes(path, bytes))
        return 1;
    qx::CByteReader in(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
    // Clears the reason left by an earlier data set before this one is read.
    m_failure.clear();
    try {
        return ReadDataSet(in, qx::FileNamePart(path), exp, block);
    } catch (const CLabStreamError&) {
        return 0;
    }
}

// The path is replaced only on success; each failing return leaves it as it came. One rejected
// data set stops the conversion, while one that cannot be opened or holds no points is left out
// and told in a note.
int CEclipseDir::Convert(std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : qx::ToLower(path.substr(dot));
    CVamasExp exp;
    exp.SetExperimentalVariable("Etch Time", kUnitsSecond);
    m_data_set_files.clear();
    // Filled only for ".all", in step with m_data_set_files: the entry at k is the folder number,
    // counted from 1, of data set k.
    std::vector<int> numbers;
    // Data sets found, of which the first kMaxFiles are converted.
    constexpr std::size_t kAll = static_cast<std::size_t>(-1);
    constexpr std::size_t kKept = kMaxFiles;
    // Counts past the limit as well, so that the closing note can tell how many data sets were
    // left out.
    std::size_t listed = 0;
    std::string folders_left_out;  // ".all": sub-folders past kMaxFiles
    // This tests how the extension begins, so a longer one such as ".all2" is accepted too.
    const bool all = extension.rfind(".all", 0) == 0;
    if (extension.rfind(".dts", 0) == 0 || extension.rfind(".dti", 0) == 0) {
        m_data_set_files.push_back(path);
    } else {
        std::string mask, folder;
        if (!qx::GetFolderSearchMask(path, mask, folder))
            return 0;
        if (extension.rfind(".mle", 0) == 0) {
            // Every ".mle" sub-folder, or every sub-folder; the data sets are limited.
            const std::vector<lab::CEntry> subs = lab::Folders(folder, kAll);
            std::vector<lab::CEntry> folders;
            for (const lab::CEntry& sub : subs)
                if (qx::EndsWithNoCase(sub.name, ".mle"))
                    folders.push_back(sub);
            // Without a ".mle" sub-folder, the data sets are looked for in all the sub-folders.
            if (folders.empty())
                folders = subs;
            if (folders.empty())
                return 0;
            std::vector<std::pair<int, std::string>> sets;
            for (const lab::CEntry& sub : folders)
                for (const lab::CEntry& file : lab::Files(sub.path, ".dts", false, kAll)) {
                    int n = 0;
                    // A name without a leading number is passed over and is not counted in the
                    // total either.
                    if (DataSetNumber(file.name, n))
                        sets.emplace_back(n, file.path);
                }
            listed = sets.size();
            // The cut comes before the sort, so the sets kept are the first in folder and name
            // order, not those with the lowest numbers.
            if (sets.size() > kKept)
                sets.resize(kKept);
            // Sorting by number puts "2.dts" before "10.dts", which name order does not. Being
            // stable, it keeps equal numbers from different folders in folder order.
            std::stable_sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& set : sets)
                m_data_set_files.push_back(set.second);
        } else if (all) {
            m_folder_names.clear();
            std::vector<lab::CEntry> folders = lab::Folders(folder, kAll);
            if (folders.empty())
                return 0;
            if (folders.size() > kKept) {
                folders_left_out = qx::Format("only the first %zu of the %zu sub-folders of %s, in name order, were "
                                              "converted: a conversion takes at most %zu, %zu left out",
                                              kKept, folders.size(), folder.c_str(), kKept, folders.size() - kKept);
                folders.resize(kKept);
            }
            for (std::size_t i = 0; i < folders.size(); ++i) {
                m_folder_names.push_back(folders[i].name);
                for (const lab::CEntry& file : lab::Files(folders[i].path, ".dts", false, kAll)) {
                    if (++listed > kKept)
                        continue;
                    m_data_set_files.push_back(file.path);
                    numbers.push_back(static_cast<int>(i) + 1);
                }
            }
        } else {
            // Any other extension, ".col" among them, takes the data sets of the folder itself.
            for (const lab::CEntry& file : lab::Files(folder, ".dts", false, kAll))
                if (++listed <= kKept)
                    m_data_set_files.push_back(file.path);
        }
    }
    if (m_data_set_files.empty())
        return lab::NothingWritten(m_reporter, "No Eclipse data set (.dts) found in " + qx::FolderPart(path));
    std::vector<CVamasBlock> blocks(m_data_set_files.size());
    std::vector<std::string> left_out;  // data sets that give no block, with why
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const int number = all ? numbers[k] : 0;
        // Outside ".all" the number is 0, so folder names kept from an earlier conversion are not
        // used.
        const bool named = number >= 1 && number <= static_cast<int>(m_folder_names.size());
        if (named) {
            blocks[k].AddCommentLine(m_folder_names[static_cast<std::size_t>(number - 1)]);
            blocks[k].SetSampleIdentifier(m_folder_names[static_cast<std::size_t>(number - 1)]);
        }
        if (ReadDataSetFile(m_data_set_files[k], exp, blocks[k]) == 0)
            return lab::TellFailure(m_reporter, path, m_data_set_files[k], m_failure);
        // A block without points has two causes, and opening the file once more tells them apart
        // for the note.
        if (blocks[k].GetPointsPerOrdinate() < 1)
            left_out.push_back(qx::FileNamePart(m_data_set_files[k]) +
                               (std::ifstream(m_data_set_files[k], std::ios::binary).is_open() ? " holds no points"
                                                                                                : " cannot be opened"));
        // Must follow the read, which stores the data set's own value at index 0; here the folder
        // number replaces it.
        if (all) {
            blocks[k].SetNumberOfExperimentalVariables(1);
            blocks[k].SetExperimentalVariableValueAt(0, number);
        }
    }
    // Done after the loop because ReadDataSet may set the experimental variable too, and the last
    // setting counts.
    if (all) {
        exp.SetExperimentalVariable("Dataset", kUnitsDimensionless);
        exp.AddCommentLine("VG Directory Names in PHI format:");
        exp.AddCommentLine(qx::Format("NoSpatialArea: %d ", static_cast<int>(m_folder_names.size())));
        // The areas are numbered from 1, matching the value given to the blocks: a second folder
        // "B" gives "SpatialAreaDef: 2 B 1".
        for (std::size_t i = 0; i < m_folder_names.size(); ++i) {
            exp.AddCommentLine(qx::Format("SpatialAreaDef: %d %s 1", static_cast<int>(i) + 1, m_folder_names[i].c_str()));
            exp.AddCommentLine(qx::Format("SpatialAreaDesc: %d %s ", static_cast<int>(i) + 1, "n/a"));
        }
        for (const std::string& name : m_folder_names)
            exp.AddCommentLine(qx::Format("QuorRowLabel: %s ", name.c_str()));
    }
    // A data set that could not be opened left its block without points,
    // which no VAMAS file holds: the conversion goes on without it.
    std::erase_if(blocks, [](const CVamasBlock& block) { return block.GetPointsPerOrdinate() < 1; });
    if (blocks.empty())
        return lab::TellFailure(m_reporter, path, path, "no data set of it could be read");
    // A dot before the file name belongs to a folder, so "/a.b/run" becomes "/a.b/run.vms", while
    // "/a/run.mle" becomes "/a/run.vms".
    const std::string output = (dot == std::string::npos || dot < qx::NameStart(path) ? path : path.substr(0, dot)) + ".vms";
    if (CVamasExp::WriteFile(output, exp, static_cast<int>(blocks.size()), blocks, -1) == 0)
        return 0;
    // The notes are told only once the file is written, and while the path still names what was
    // asked for.
    if (!left_out.empty()) {
        std::string told;
        for (const std::string& why : left_out)
            told += (told.empty() ? "" : "; ") + why;
        TellConversionNote(m_reporter, path, told + ": left out");
    }
    if (!folders_left_out.empty())
        TellConversionNote(m_reporter, path, folders_left_out);
    if (listed > kKept)
        TellConversionNote(m_reporter, path,
                           qx::Format("only the first %zu of the %zu data sets (.dts) found, in name order, were "
                                      "converted: a conversion takes at most %zu, %zu left out",
                                      kKept, listed, kKept, listed - kKept));
    path = output;
    return 1;
}
