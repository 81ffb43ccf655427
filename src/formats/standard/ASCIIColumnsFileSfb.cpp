// ".sfb": keyword lines ("E_START=", "PE=", ...) describing one energy
// scan, then one or more data sets of an energy and four channel columns;
// four blocks per data set, ordered by channel.
#include "formats/standard/ASCIIColumnsFile.h"

#include "formats/standard/ConversionFailure.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sfb_file {

// Upper bound on the rows of one data set, reached if no row comes near the stop energy.
constexpr int kMaxRows = 100000;
// The photon energy and pass energy start with this value, and it goes into the blocks unchanged
// if the file does not give them.
constexpr double kUnset = 1e37;
// A data set holds at least three rows of five numbers, each taking two characters.
constexpr std::size_t kMinSetBytes = 30;

// Takes out blanks but not tabs, so a keyword written with blanks around its equals sign is still
// found.
std::string WithoutSpaces(std::string_view line)
{
    std::string text;
    text.reserve(line.size());
    for (char c : line)
        if (c != ' ')
            text += c;
    return text;
}

// The text after `keyword` in `line`.
std::string After(const std::string& line, std::string_view keyword)
{
    // The keyword must be in the line, which the callers test first. Otherwise the not-found
    // position plus the keyword's length would wrap round to a small number and return the wrong
    // text.
    return line.substr(line.find(keyword) + keyword.size());
}

// One list per channel, with an entry for each complete row, so the four are equally long. The
// energy of a row is not kept.
struct DataSet {
    std::vector<double> channels[4];
};

}  // namespace sfb_file

// Works in three steps: the keyword lines up to the data marker, then the rows of every data set,
// then the blocks. Blocks are made only after the whole file has been read, so a fault in a later
// set returns false with m_failure set and leaves the caller's blocks as they were.
bool CASCIIColumnsFile::ReadSfbBlocks(std::string_view text, const std::string& conversion, CVamasExp& header,
                                      std::vector<CVamasBlock>& blocks)
{
    using sfb_file::After;
    header.SetScanMode(kScanRegular);
    header.SetExperimentMode(kModeNORM);
    // Replaces the label set by ConvertSfb but keeps its units. The two variables declared here
    // are given their values in the same order in each block: the data set's number, then the
    // photon energy.
    m_variable_label = "Scan";
    header.SetExperimentalVariable(m_variable_label, m_variable_units);
    header.AddExperimentalVariable("Photon Energy", kUnitsEV);

    double photon_energy = sfb_file::kUnset;
    // Far below any real energy, so without a stop line no row is taken for the last one.
    double last_energy = -1e200;
    double pass_energy = sfb_file::kUnset;
    int technique = kTechniqueAESDir;
    int further = 0;
    // Changes the meaning of N_SCAN: before the configuration line it is the number of scans,
    // after it the number of further data sets.
    bool after_config = false;
    std::string comment, timestamp;
    qx::CTextLines lines(text, '\n', kMaxLine);
    std::string_view line;
    // Why the file does not read, and on which line.
    const auto fail = [this, text](std::size_t pos, const std::string& why) {
        m_failure = "line " + std::to_string(standard_formats::LineNumberAt(text, pos, '\n') + 1) + ": " + why;
        return false;
    };
    const auto refuse = [this](std::string why) {
        m_failure = std::move(why);
        return false;
    };
    // A failed read has two causes, a line that is too long or the end of the file; only the first
    // has a line worth naming.
    const auto line_fails = [&fail, &refuse](const qx::CTextLines& read, std::size_t at, const std::string& what) {
        return read.LastWasLong() ? fail(at, "the line is longer than " + std::to_string(kMaxLine) + " characters")
                                  : refuse("the file ends before " + what);
    };
    for (;;) {
        // Taken before the read, so that a message names the line that begins here and not the one
        // after it.
        const std::size_t at = lines.Position();
        if (!lines.Next(line) || lines.LastWasLong())
            return line_fails(lines, at, "its \"[DATA]\" line");
        const std::string raw(line);
        const std::string packed = sfb_file::WithoutSpaces(line);
        double value = 0.0;
        if (qx::Contains(packed, "[DATA_CONFIG]")) {
            after_config = true;
        } else if (qx::Contains(packed, "E_SCAN=1")) {
        } else if (qx::Contains(packed, "PE=")) {
            if (qx::Scan(raw.c_str(), "PE= %lg ", &value) == 1) {
                photon_energy = value;
                m_abscissa_label = "Kinetic Energy";
                m_source_energy = value;
                technique = kTechniqueXPS;
                // The photon energy decides the source and technique. Zero means an electron gun
                // and Auger spectra; within 0.3 eV of 1253.6 or 1486.6 it is the Mg or Al line, so
                // 1486.7 is Al, while 1487.0 is 0.4 away and becomes Sync.
                if (std::fabs(value) < 1e-200) {
                    technique = kTechniqueAESDir;
                    m_source_label = "Electron Gun";
                } else if (std::fabs(value - 1253.6) <= 0.3) {
                    m_source_label = "Mg";
                } else if (std::fabs(value - 1486.6) <= 0.3) {
                    m_source_label = "Al";
                } else {
                    m_source_label = "Sync";
                }
            }
        } else if (qx::Contains(packed, "EPASS=")) {
            if (qx::Scan(packed.c_str(), "EPASS= %lg ", &value) == 1)
                pass_energy = value;
        } else if (qx::Contains(packed, "E_START=")) {
            if (qx::Scan(packed.c_str(), "E_START= %lg ", &value) == 1)
                m_abscissa_start = value;
        } else if (qx::Contains(packed, "E_STOP=")) {
            if (qx::Scan(packed.c_str(), "E_STOP= %lg ", &value) == 1)
                last_energy = value;
        } else if (qx::Contains(packed, "E_STEP=")) {
            if (qx::Scan(packed.c_str(), "E_STEP= %lg ", &value) == 1)
                m_abscissa_increment = value;
        } else if (qx::Contains(packed, "T_DWELL=")) {
            // The file's value is divided by 1,000, so 250 is stored as 0.25.
            if (qx::Scan(packed.c_str(), "T_DWELL= %lg ", &value) == 1)
                m_dwell_time = value / 1000.0;
        } else if (qx::Contains(packed, "N_SCAN=")) {
            if (qx::Scan(packed.c_str(), "N_SCAN= %lg ", &value) == 1) {
                // Clamped in floating point before it becomes an int.
                const int count = static_cast<int>(std::fmax(-1.0, std::fmin(value, 1e9)));
                (after_config ? further : m_number_of_scans) = count;
            }
        } else if (qx::Contains(packed, "COMMENT=")) {
            comment = After(packed, "COMMENT=");
        } else if (qx::Contains(packed, "TIMESTAMP=")) {
            timestamp = After(packed, "TIMESTAMP=");
        }
        // Each keyword line is kept as a header comment, known or not, in its form without blanks.
        // The data marker's own line is included, since the loop ends after this.
        header.AddCommentLine(qx::Trim(packed));
        if (qx::Contains(packed, "[DATA]"))
            break;
    }
    // Every data set needs room in what is left of the file.
    const std::size_t remaining = text.size() - lines.Position();
    // Guards the allocation below against a count the file cannot fill. With 100 characters left,
    // 100 / 30 + 1 is 4, so up to 3 further sets pass. The sign is tested first, because a
    // negative number would turn into a huge one in the cast.
    if (further < 0 || static_cast<std::size_t>(further) >= remaining / sfb_file::kMinSetBytes + 1)
        return refuse("\"N_SCAN=\" after \"[DATA_CONFIG]\" gives " +
                      (further < 0 ? std::string("a negative number of further data sets")
                                   : std::to_string(further) + " further data sets, more than the rest of the file holds"));
    const int sets = further + 1;

    std::vector<sfb_file::DataSet> data(static_cast<std::size_t>(sets));
    std::size_t pos = lines.Position();
    // A little less than one step, so that rounding in the file does not hide the last row. For a
    // step of 0.5 and a stop of 10 it is 0.45: the row at 9.5 is 0.5 away and reading goes on,
    // while 10.0 ends the set. The absolute value lets it serve downward scans too.
    const double tolerance = 0.9 * std::fabs(m_abscissa_increment);
    for (int d = 0; d < sets; ++d) {
        auto& channels = data[static_cast<std::size_t>(d)].channels;
        for (int row = 0; row < sfb_file::kMaxRows; ++row) {
            double values[5];
            int read = 0;
            // Numbers are taken from the text one after another and not line by line; the position
            // moves on with each, and the next row begins where this one ended.
            while (read < 5 && qx::ScanNumber(text, pos, values[read]))
                ++read;
            if (read < 5) {
                // A row cut off by the end of the file is dropped; anything else is no data.
                std::size_t rest = pos;
                while (rest < text.size() && std::isspace(static_cast<unsigned char>(text[rest])))
                    ++rest;
                if (rest < text.size())
                    return fail(rest, "a row of data set " + std::to_string(d + 1) +
                                          " does not hold five numbers (an energy and four channels)");
                break;
            }
            // The first number is the energy, used only for the stop test; the blocks describe
            // their energies by start and step.
            for (int c = 0; c < 4; ++c)
                channels[c].push_back(values[c + 1]);
            // Tested after the row is stored, so the row at the stop energy belongs to the set.
            if (std::fabs(values[0] - last_energy) < tolerance)
                break;
        }
        // The first channel stands for the four, since a row is added to them together or not at
        // all.
        if (channels[0].size() < 3)
            return refuse("data set " + std::to_string(d + 1) + " holds " + std::to_string(channels[0].size()) +
                          " rows, fewer than 3");
        if (d + 1 < sets) {
            qx::CTextLines rest(text, '\n', kMaxLine);
            // The search starts right behind the last number read, so the first line it sees is
            // the rest of that row's line. The position then moves past the marker line, where the
            // next set's numbers begin.
            rest.Seek(pos);
            do {
                const std::size_t at = rest.Position();
                if (!rest.Next(line) || rest.LastWasLong())
                    return line_fails(rest, at,
                                      "the \"[DATA_\" line of data set " + std::to_string(d + 2) + " of " +
                                          std::to_string(sets));
            } while (!qx::Contains(line, "[DATA_"));
            pos = rest.Position();
        }
    }

    const std::string identifier = FromLastSeparator(conversion);
    blocks = std::vector<CVamasBlock>(static_cast<std::size_t>(4 * sets));
    for (int d = 0; d < sets; ++d) {
        const auto& channels = data[static_cast<std::size_t>(d)].channels;
        // Set again for each data set, as sets may differ in length.
        m_row_count = static_cast<int>(channels[0].size());
        for (int c = 0; c < 4; ++c) {
            // Blocks are grouped by channel, and by data set within it. With 3 data sets, channel
            // 0 takes blocks 0 to 2, and channel 1 of the last set is 1 * 3 + 2 = 5.
            CVamasBlock& block = blocks[static_cast<std::size_t>(c * sets + d)];
            block.SetNumberOfExperimentalVariables(2);
            block.SetExperimentalVariableValueAt(0, d);
            block.SetExperimentalVariableValueAt(1, photon_energy);
            block.SetSpeciesLabel(qx::Format("Column%d", c + 1));
            block.SetTransitionLabel("");
            block.SetBlockIdentifier(identifier);
            block.SetSampleIdentifier(identifier);
            block.SetNumberOfCorrespondingVariables(1);
            block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
            block.SetTechnique(technique);
            block.SetAnalyserMode(0);
            block.SetSignalCollectionTime(m_dwell_time);
            // The number of scans read from the file applies to the first data set; further sets
            // count as one scan each.
            block.SetNumberOfScans(d == 0 ? m_number_of_scans : 1);
            block.SetAbscissaLabel(m_abscissa_label);
            block.SetAbscissaUnits(kUnitsEV);
            block.SetSourceEnergy(m_source_energy);
            block.SetAnalysisSourceLabel(m_source_label);
            block.SetAnalyserPassEnergy(pass_energy);
            block.SetAbscissaStart(m_abscissa_start);
            block.SetAbscissaIncrement(m_abscissa_increment);
            if (!comment.empty())
                block.AddCommentLine(comment);
            if (!timestamp.empty())
                block.AddCommentLine(timestamp);
            // Room is made for this set's rows before the pointer is fetched, and the copy fills
            // it exactly, as the channel holds the same number of values.
            block.AllocateOrdinates(m_row_count);
            int points = 0;
            double* values = nullptr;
            block.GetOrdinateArray(0, points, values);
            std::copy(channels[c].begin(), channels[c].end(), values);
        }
    }
    return true;
}

int CASCIIColumnsFile::ReadSfbFile(std::string_view text, std::string& conversion)
{
    return WriteBlocksBeside(text, conversion, &CASCIIColumnsFile::ReadSfbBlocks);
}

int CASCIIColumnsFile::OpenSfbFile(std::string& conversion)
{
    return OpenFileOrTxtTwin(conversion, &CASCIIColumnsFile::ReadSfbFile);
}

// Sets the defaults, then hands over to OpenSfbFile, which passes ReadSfbFile on as the reader,
// which in turn passes ReadSfbBlocks. The defaults must come first, because a keyword line
// replaces only its own value and what the file leaves out goes into the blocks as set here.
int CASCIIColumnsFile::ConvertSfb(std::string& conversion)
{
    m_source_label = "Al";
    m_source_energy = 1486.6;
    m_abscissa_label = "Binding Energy";
    m_number_of_scans = 1;
    m_dwell_time = 1.0;
    m_variable_label = "Ring Current (mA)";
    m_variable_units = kUnitsDimensionless;
    // Not given by every file: a start of 0 and a step of 1 eV.
    m_abscissa_start = 0.0;
    m_abscissa_increment = 1.0;
    return OpenTellingWhy(conversion, &CASCIIColumnsFile::OpenSfbFile);
}
