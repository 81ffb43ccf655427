// Image stacks: a folder of TIFF, bitmap or text images, one image block
// each, with the energies and texts of an optional stack header file.
#include "formats/standard/NistSTDFiles.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/BinaryFile.h"
#include "formats/standard/BlockLists.h"
#include "formats/standard/ConversionFailure.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <numeric>

namespace {

// The number after a keyword's "="; false when none reads.
bool KeywordNumber(const std::string& line, double& value)
{
    // Only the first "=" counts, and text after the number is ignored. When nothing reads, `value`
    // keeps what it held, so callers test the result before storing it.
    const std::size_t equals = line.find('=');
    return equals != std::string::npos && qx::Scan(line.c_str() + equals + 1, " %lg", &value) == 1;
}

bool KeywordInteger(const std::string& line, int& value)
{
    const std::size_t equals = line.find('=');
    return equals != std::string::npos && qx::Scan(line.c_str() + equals + 1, " %d", &value) == 1;
}

// The integer directly after position `at` of `path`; false when none.
bool NumberAfter(const std::string& path, std::size_t at, int& value)
{
    // `at` must be the position of an existing character; the text after it is then at worst
    // empty. Reading is decimal and stops at the first other character, so "012.tif" gives 12.
    return qx::Scan(path.c_str() + at + 1, "%d", &value) == 1;
}

}  // namespace

// The windows of 2 on either side do not overlap, so the order of the table does not matter: 1487
// gives "Al", and 100, near none of them, gives "Sync".
std::string CNistSTDFiles::SourceLabelForEnergy(double energy)
{
    static const struct {
        double energy;
        const char* label;
    } kSources[] = {{1486.6, "Al"}, {1253.6, "Mg"}, {21.21, "He I"}, {40.8, "He II"}, {2984.2, "Ag"}, {5946, "Cr"}};
    for (const auto& source : kSources)
        if (std::fabs(source.energy - energy) < 2.0)
            return source.label;
    return "Sync";
}

// Stores keyword values in members and returns 1 only when a "FILE_ID =" line was seen. Lines are
// handled in file order and some depend on earlier ones: DET_SIZE on M_FOV, and the axis values on
// E_PH and AXIS_NAME. Texts go to fixed slots of m_header_texts that ConvertStack reads by number,
// so a slot must be changed in both places.
int CNistSTDFiles::ReadStackHeader(CColumnStream& in)
{
    // The value 1 lets DET_SIZE be divided even when no M_FOV line came before it.
    m_field_of_view_x = m_field_of_view_y = 1.0;
    bool binding = false;
    int is_header = 0;
    std::string_view raw;
    while (in.Line(raw)) {
        const std::string line = qx::TrimLeft(raw);
        double number = 0.0;
        int integer = 0;
        // The text of a keyword: the rest of the line, trimmed.
        auto text = [&](const char* keyword) { return qx::Trim(std::string_view(line).substr(std::strlen(keyword))); };
        auto is = [&](const char* keyword) { return qx::StartsWith(line, keyword); };
        if (is("FILE_ID =")) {
            is_header = 1;
        } else if (is("TIMESTAMP =")) {
            // The quotation marks are removed wherever they stand, but a blank after the "="
            // stays, unlike in the trimmed texts below.
            std::string stamp = line.substr(line.find('=') + 1);
            stamp.erase(std::remove(stamp.begin(), stamp.end(), '"'), stamp.end());
            m_header_texts[4] = stamp;
        } else if (is("MEASUREMENT_NAME =")) {
            m_header_texts[2] = text("MEASUREMENT_NAME =");
        } else if (is("EXPERIMENT_NAME =")) {
            m_header_texts[7] = text("EXPERIMENT_NAME =");
        } else if (is("SAMPLE =")) {
            m_header_texts[3] = text("SAMPLE =");
        } else if (is("COMMENT =")) {
            m_header_texts[5] = text("COMMENT =");
        } else if (is("INSTITUTION =")) {
            m_header_texts[6] = text("INSTITUTION =");
        } else if (is("EPASS =")) {
            if (KeywordNumber(line, number))
                m_pass_energy = number;
        } else if (is("SAMPLE_POS_X =")) {
            // The division brings the position to the metres in which ConvertStack writes it: 2500
            // becomes 0.0025.
            if (KeywordNumber(line, number))
                m_sample_position_x = number / 1000000.0;
        } else if (is("SAMPLE_POS_Y =")) {
            if (KeywordNumber(line, number))
                m_sample_position_y = number / 1000000.0;
        } else if (is("M_FOV = ")) {
            // The lower bound keeps zero and negative values out of the division at DET_SIZE.
            if (KeywordNumber(line, number) && number > 1e-200)
                m_field_of_view_x = m_field_of_view_y = number;
        } else if (is("DET_SIZE = ")) {
            if (KeywordNumber(line, number)) {
                // Until here the members hold the M_FOV number; now they become the quotient.
                // M_FOV 0.5 followed by DET_SIZE 40 gives 80.
                m_field_of_view_x = number / m_field_of_view_x;
                m_field_of_view_y = number / m_field_of_view_y;
            }
        } else if (is("DWELL_TIME =")) {
            if (KeywordNumber(line, number))
                m_dwell_time = number;
        } else if (is("N_SCAN =")) {
            if (KeywordInteger(line, integer))
                m_number_of_scans = integer;
        } else if (is("E_PH =")) {
            if (KeywordNumber(line, number)) {
                m_source_energy = number;
                m_source_label = SourceLabelForEnergy(number);
            }
        } else if (is("AXIS_NAME =")) {
            // Once a line has named EBIN the flag stays set, so a later axis name does not undo
            // it.
            binding = binding || qx::Contains(line, "EBIN");
        } else if (is("AXIS_START =")) {
            // A binding energy axis is turned into source energy minus value, and its step changes
            // sign to match. ConvertStack subtracts from the source energy again, which brings the
            // binding energy back.
            if (KeywordNumber(line, number))
                m_axis_start = binding ? m_source_energy - number : number;
        } else if (is("AXIS_STOP =")) {
            if (KeywordNumber(line, number))
                m_axis_stop = binding ? m_source_energy - number : number;
        } else if (is("AXIS_STEP =")) {
            if (KeywordNumber(line, number))
                m_axis_step = binding ? -number : number;
        } else if (is("AXIS_N =")) {
            if (KeywordInteger(line, integer))
                m_axis_points = integer;
        }
    }
    return is_header;
}

int CNistSTDFiles::ConvertTifStack(std::string& conversion)
{
    return ConvertStack(conversion, StackKind::kTif);
}

int CNistSTDFiles::ConvertBmpStack(std::string& conversion)
{
    return ConvertStack(conversion, StackKind::kBmp);
}

int CNistSTDFiles::ConvertMpiStack(std::string& conversion)
{
    return ConvertStack(conversion, StackKind::kMpi);
}

// Builds one block for each image file in the folder of `conversion` and writes them as one file.
// Defaults come first, then options, then the stack header, so a header's E_PH or DWELL_TIME
// replaces what an option set. On the way to writing, `conversion` is replaced by the output name,
// which the caller sees.
int CNistSTDFiles::ConvertStack(std::string& conversion, StackKind kind)
{
    const bool tif = kind == StackKind::kTif;
    CVamasExp header;
    header.SetExperimentalVariable(tif ? "Binding Energy" : "File Index", kUnitsEV);
    header.AddCommentLine("Conversion string = " + conversion);
    m_source_label = tif ? "Al" : "Sync";
    m_source_energy = tif ? 1486.6 : 0.0;
    m_abscissa_label = "Binding Energy";
    m_number_of_scans = 1;
    m_dwell_time = 1.0;
    m_counts_per_second = 0;
    m_technique = kTechniqueXPS;

    // Starts as the whole string; the text before m_path_end is later taken as the selected path.
    m_path_end = conversion.size();
    std::string value;
    int number = 0;
    if (GivenOption(conversion, "-anode", &value))
        ApplyAnode(value);
    GivenOption(conversion, "-energy", nullptr);
    if (GivenOption(conversion, "-cps", nullptr))
        m_counts_per_second = 1;
    // Only a positive whole number is taken, and it is divided by 1000: 200 gives 0.2. Anything
    // else leaves the default in place.
    if (GivenOption(conversion, "-dwell", &value) && qx::Scan(value.c_str(), " %d ", &number) == 1 && number > 0)
        m_dwell_time = number / 1000.0;
    if (GivenOption(conversion, "-sweeps", &value) && qx::Scan(value.c_str(), " %d ", &number) == 1 && number > 0)
        m_number_of_scans = number;
    if (GivenOption(conversion, "-rows", &value) && qx::Scan(value.c_str(), " %d ", &number) == 1 && number > 0)
        m_image_rows = number;
    if (GivenOption(conversion, "-cols", &value) && qx::Scan(value.c_str(), " %d ", &number) == 1 && number > 0)
        m_image_columns = number;
    if (GivenOption(conversion, "-skip", &value) && qx::Scan(value.c_str(), " %d ", &number) == 1 && number > 0)
        m_skip_lines = number;
    // Zero stands for not given. A number outside 1 to 12 is ignored, and the factor is then
    // chosen from the number of images.
    int cfactor = 0;
    if (GivenOption(conversion, "-cfactor", &value) && qx::Scan(value.c_str(), " %d ", &number) == 1 &&
        number >= 1 && number <= 12)
        cfactor = number;

    std::string mask, folder;
    if (!qx::GetFolderSearchMask(conversion, mask, folder))
        return 0;

    // The first ".dat" file of the folder may be the stack's header.
    bool has_header = false;
    const std::vector<std::string> dat = ListFolderFiles(folder, ".dat", 1);
    std::string text;
    if (!dat.empty() && ReadWholeFile(dat.front(), text)) {
        // The delimiter has to be known before the stream is built on the text.
        m_line_delimiter = ChooseLineDelimiter(text);
        CColumnStream in(text, m_line_delimiter, kMaxLine);
        has_header = ReadStackHeader(in) == 1;
    }

    // The kMpi kind reads ".txt" images, though its output name is cut at ".mpi" further down.
    const char* extension = kind == StackKind::kTif ? ".tif" : kind == StackKind::kBmp ? ".bmp" : ".txt";
    m_file_list = ListFolderFiles(folder, extension, kMaxStackImages);
    const int n = static_cast<int>(m_file_list.size());
    // Kept apart because `conversion` becomes the output name before the last note is given.
    const std::string selected = qx::TrimRight(conversion.substr(0, m_path_end));
    if (n == 0)
        return standard_formats::TellFailure(m_reporter, selected,
                                             std::string("its folder holds no ") + extension +
                                                 " file, so no VAMAS file was written");
    header.SetExperimentMode(kModeMAPSV);
    header.SetScanMode(kScanMapping);
    // Without a given factor larger stacks get a larger one: 250 images give 4, 251 give 6 and
    // 2001 give 12.
    const int bin = cfactor > 0 ? cfactor : n <= 250 ? 4 : n <= 2000 ? 6 : 12;

    // All blocks exist before the loop, so block m belongs to file m until the sort below.
    std::vector<CVamasBlock> blocks(static_cast<std::size_t>(n));
    CBinaryFile images(m_reporter);
    std::vector<std::string> left_out;  // names of the images that cannot be opened
    for (int m = 0; m < n; ++m) {
        const int built = kind == StackKind::kTif   ? images.AddImageBlocks(header, blocks, m, m_file_list, bin)
                          : kind == StackKind::kBmp ? images.AddBmpImageBlocks(header, blocks, m, m_file_list, bin)
                                                    : images.AddTextImageBlocks(header, blocks, m, m_file_list, bin);
        // A result of 0 ends the whole conversion, whereas an image that merely cannot be opened
        // leaves a block without points and the loop goes on.
        if (built == 0)
            return standard_formats::TellFailure(
                m_reporter, selected,
                standard_formats::InFile(selected, m_file_list[static_cast<std::size_t>(m)],
                                         images.ImageFailure() + ", so no VAMAS file was written"));
        CVamasBlock& block = blocks[static_cast<std::size_t>(m)];
        // The numbers come from the file's own name, never from its folders.
        const std::string& full = m_file_list[static_cast<std::size_t>(m)];
        const std::size_t slash = full.find_last_of('/');
        const std::string path = slash == std::string::npos ? full : full.substr(slash + 1);
        // The name is noted now, because after the sort and the removal of blocks an index no
        // longer leads back to its file.
        if (block.GetPointsPerOrdinate() <= 0)
            left_out.push_back(path);
        const std::size_t last = path.rfind('_');
        // With the underscore at position 0, last - 1 would wrap round to the largest value and
        // the search below would find the same underscore again. In "run_3_012.tif" the last
        // underscore gives file number 12 and the one before it scan 3.
        if (last != std::string::npos && last > 0) {
            int file_number = 0, scan = -1;
            const bool numbered = NumberAfter(path, last, file_number);
            const std::size_t before = path.rfind('_', last - 1);
            if (before != std::string::npos && !NumberAfter(path, before, scan))
                scan = -1;
            block.SetNumberOfExperimentalVariables(1);
            // A name with no number after its last underscore gets 1e37, which also puts it ahead
            // of ordinary energies in the descending sort. Its "ALL" label is replaced below if a
            // scan number was found.
            if (!numbered) {
                block.SetTransitionLabel("ALL");
                block.SetExperimentalVariableValueAt(0, 1e37);
            } else if (has_header) {
                // File numbers count from 1. With source energy 1486.6, a binding axis starting at
                // 100 and step 0.5, the members hold 1386.6 and -0.5, so file 3 gets 1486.6 -
                // 1385.6 = 101.
                block.SetExperimentalVariableValueAt(0, m_source_energy - (m_axis_start + (file_number - 1) * m_axis_step));
            } else if (!tif) {
                block.SetExperimentalVariableValueAt(0, file_number);
                block.SetBlockIdentifier(qx::Format(kind == StackKind::kBmp ? "BMP %d" : "TXT %d", file_number));
            }
            if (has_header) {
                block.SetSourceEnergy(m_source_energy);
                block.SetAnalysisSourceLabel(m_source_label);
                block.SetSampleIdentifier(m_header_texts[3]);
                block.SetBlockIdentifier(m_header_texts[2]);
                block.AddCommentLine(qx::Format("( %g m , %g m , 0 m ) Angle: 0", m_sample_position_x,
                                                m_sample_position_y));
                block.AddCommentLine(m_header_texts[5]);
                block.AddCommentLine(m_header_texts[4]);
                block.SetFieldOfView(m_field_of_view_x, m_field_of_view_y);
            }
            // A missing scan is -1, so scan 0 is still labelled.
            if (scan >= 0)
                block.SetTransitionLabel(qx::Format("Scan %d", scan));
        }
    }

    if (has_header) {
        header.SetInstrumentModelIdentifier("NanoESCA");
        header.SetInstitutionIdentifier(m_header_texts[6]);
        header.AddCommentLine(m_header_texts[7]);
        header.AddCommentLine(m_header_texts[6]);
        // Descending energy; path order among equal values.
        std::vector<int> order(static_cast<std::size_t>(n));
        // Indices are sorted instead of blocks, so each block is moved just once. The sort must be
        // finished before the moves, since it reads the energies from `blocks`.
        std::iota(order.begin(), order.end(), 0);
        auto energy = [&](int i) { return blocks[static_cast<std::size_t>(i)].GetExperimentalVariableValueAt(0); };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return energy(a) > energy(b); });
        std::vector<CVamasBlock> ordered;
        ordered.reserve(blocks.size());
        for (int i : order)
            ordered.push_back(std::move(blocks[static_cast<std::size_t>(i)]));
        blocks = std::move(ordered);
    }

    // An image that could not be opened leaves its block without values,
    // which no VAMAS file can hold: the stack is written without it.
    standard_formats::DropBlocksWithoutValues(blocks);
    if (blocks.empty())
        return standard_formats::TellFailure(m_reporter, selected,
                                             std::string("no ") + extension +
                                                 " file of its folder can be opened, so no VAMAS file was written");
    // Numbered only after sorting and dropping, so the indices run from 0 without gaps in the
    // order written.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i].SetBlockIndex(static_cast<int>(i));
    const char* cut = kind == StackKind::kTif ? ".tif" : kind == StackKind::kBmp ? ".bmp" : ".mpi";
    conversion = OutputName(conversion, cut, m_path_end, false);
    const int written = CVamasExp::WriteFile(conversion, header, static_cast<int>(blocks.size()), blocks, -1);
    // The note is given only once the file has been written. At most three names are listed: five
    // unopened images give three names and "and 2 more".
    if (written != 0 && !left_out.empty()) {
        std::string names = left_out.front();
        const std::size_t shown = std::min<std::size_t>(left_out.size(), 3);
        for (std::size_t i = 1; i < shown; ++i)
            names += ", " + left_out[i];
        if (left_out.size() > shown)
            names += qx::Format(" and %d more", static_cast<int>(left_out.size() - shown));
        // The verb follows the number of images left out, not the number of names shown.
        names += left_out.size() == 1 ? " cannot be opened and is" : " cannot be opened and are";
        TellConversionNote(m_reporter, selected, names + " left out of the stack");
    }
    return written;
}
