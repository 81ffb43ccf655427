// Image folders: text images listed column by column (".aif" selects the
// folder's ".dat" or ".txt" files), binned 2 x 2, and small binary images
// with 16-bit pixels (".sai"), one image block per file.
#include "formats/standard/NistSTDFiles.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/BlockLists.h"
#include "formats/standard/BinaryFile.h"
#include "formats/standard/ConversionFailure.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <memory>

namespace image_folder {

// Used with its namespace name, because ConvertColumnFile uses a kMaxFiles that is not this one.
constexpr int kMaxFiles = 2000;
// Used when -rows or -cols is not given. Binned 2 x 2, the default image becomes 320 points by
// 256.
constexpr int kDefaultRows = 512;
constexpr int kDefaultColumns = 640;
constexpr std::size_t kSaiHeaderBytes = 24;

// Puts four bytes together, lowest first, whatever the byte order of the machine. Each is widened
// to unsigned before shifting, so a high top byte does not shift into a sign bit. The caller must
// make sure that offset + 3 is inside the buffer.
std::int32_t Int32At(const unsigned char* bytes, std::size_t offset)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[offset]) |
                                     static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

// Lowest byte first and signed: the bytes FE FF give -2.
std::int16_t Int16At(const unsigned char* bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8));
}

}  // namespace image_folder

// Every setting gets its default before any option is looked at, so a missing or rejected option
// leaves a usable value. Both folder converters call this before they use m_path_end to cut the
// path from the options.
void CNistSTDFiles::ReadImageFolderOptions(const std::string& conversion, bool aif, CVamasExp& header)
{
    header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    header.AddCommentLine("Conversion string = " + conversion);
    m_source_label = aif ? "Al" : "Electron Gun";
    m_source_energy = 1486.6;
    m_abscissa_label = aif ? "Binding Energy" : "Kinetic Energy";
    m_number_of_scans = 1;
    m_dwell_time = 1.0;
    m_counts_per_second = 0;
    m_technique = aif ? kTechniqueXPS : kTechniqueAESDir;
    m_path_end = conversion.size();
    std::string value;
    int number = 0;
    // Accepts a whole number above 0 only. number is shared by all options, so it may be used only
    // directly after a call that returned true.
    auto integer = [&](const char* option) {
        return GivenOption(conversion, option, &value) && qx::Scan(value.c_str(), " %d ", &number) == 1 && number > 0;
    };
    if (GivenOption(conversion, "-anode", &value))
        ApplyAnode(value);
    if (GivenOption(conversion, "-energy", &value) && (qx::StartsWith(value, "KE") || qx::StartsWith(value, "ke")))
        m_abscissa_label = "Kinetic Energy";
    if (GivenOption(conversion, "-cps", nullptr))
        m_counts_per_second = 1;
    // The option is divided by 1000: "-dwell 250" stores 0.25.
    if (integer("-dwell"))
        m_dwell_time = number / 1000.0;
    if (integer("-sweeps"))
        m_number_of_scans = number;
    // Only text images need their size from outside; a .sai file carries its own in its header.
    if (aif) {
        if (integer("-rows"))
            m_image_rows = number;
        if (integer("-cols"))
            m_image_columns = number;
    }
    if (integer("-skip"))
        m_skip_lines = number;
}

// Reports the m_failure text that the failed Add...ImageBlock call left behind, so nothing may
// change m_failure in between. The index must be a valid one of m_file_list.
int CNistSTDFiles::TellFileFailure(const std::string& selected, int index) const
{
    return standard_formats::TellFailure(m_reporter, selected,
                                         standard_formats::InFile(selected,
                                                                  m_file_list[static_cast<std::size_t>(index)],
                                                                  m_failure + ", so no VAMAS file was written"));
}

// first is the number of points along a row and second the number of rows, since AddAifImageBlock
// stores a point at row * first + column. The ordinates are allocated last, and the callers fetch
// the array only after this call.
void CNistSTDFiles::SetUpFolderImageBlock(CVamasBlock& block, int index, int first, int second)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    block.SetImageDimensions(first, second);
    block.SetSignalCollectionTime(1.0);
    block.SetNumberOfScans(1);
    block.SetBlockIdentifier(qx::Format("%d", index));
    block.SetSpeciesLabel("Image");
    block.SetTransitionLabel(" ");
    block.AllocateOrdinates(first * second);
}

// The text lists the image column by column, while the block stores it row by row at half size,
// each point being the sum of a 2 x 2 square. blocks must already have a slot for index. On 0,
// m_failure says why.
int CNistSTDFiles::AddAifImageBlock(CVamasExp& /*header*/, std::vector<CVamasBlock>& blocks, int index, int rows,
                                    int columns)
{
    if (index < 0 || index >= static_cast<int>(m_file_list.size()) || index >= static_cast<int>(blocks.size()) ||
        rows < 1 || columns < 1)
        return 0;
    std::string text;
    const std::string& path = m_file_list[static_cast<std::size_t>(index)];
    m_failure = "it cannot be opened or read";
    if (path.empty() || !ReadWholeFile(path, text))
        return 0;
    // Every number takes a character and a separator: the file must hold them all.
    const long long numbers = static_cast<long long>(rows) * columns;
    m_failure = qx::Format("it holds fewer than %d x %d numbers (-rows and -cols give other sizes)", rows, columns);
    // n numbers need at least n digits and n - 1 separators, so 2n may not exceed the size plus 1:
    // "1 2 3 4" has 7 characters and just passes for 2 x 2. Testing this before the block is set
    // up keeps oversized -rows and -cols values from allocating memory for an image the file
    // cannot hold.
    if (numbers * 2 > static_cast<long long>(text.size()) + 1)
        return 0;
    // Odd sizes round up, so 5 rows give 3 binned rows, the last of them made from one row only.
    const int binned_rows = (rows + 1) / 2, binned_columns = (columns + 1) / 2;
    CVamasBlock& block = blocks[static_cast<std::size_t>(index)];
    SetUpFolderImageBlock(block, index, binned_columns, binned_rows);
    int count = 0;
    double* values = nullptr;
    block.GetOrdinateArray(0, count, values);
    // One byte per point is enough, as no point collects more than 4 samples.
    std::vector<unsigned char> samples(static_cast<std::size_t>(count), 0);
    std::size_t pos = 0;
    for (int j = 0; j < columns; ++j)
        for (int k = 0; k < rows; ++k) {
            double value = 0.0;
            // A text image short of its numbers is no image.
            if (!qx::ScanNumber(text, pos, value))
                return 0;
            // With 640 columns, row 3 and column 5 go to binned row 1 and column 2, which is point
            // 1 * 320 + 2 = 322.
            const std::size_t point = static_cast<std::size_t>(k / 2) * static_cast<std::size_t>(binned_columns) +
                                      static_cast<std::size_t>(j / 2);
            values[point] += value;
            ++samples[point];
        }
    // Brings edge points to the scale of a full square: 2 samples are doubled and a single corner
    // sample is taken four times. No count is 0, because the binned sizes are rounded up from the
    // real ones.
    for (int p = 0; p < count; ++p)
        if (samples[static_cast<std::size_t>(p)] != 4)
            values[p] *= 4.0 / samples[static_cast<std::size_t>(p)];
    return 1;
}

// Returns 1 both for an image that was read and for a .sai file of another kind, whose block is
// left untouched for ConvertSaiFolder to drop. Only 0 stops the conversion.
int CNistSTDFiles::AddSaiImageBlock(CVamasExp& /*header*/, std::vector<CVamasBlock>& blocks, int index)
{
    using namespace image_folder;
    if (index < 0 || index >= static_cast<int>(m_file_list.size()))
        return 0;
    const std::string& path = m_file_list[static_cast<std::size_t>(index)];
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    m_failure = "it cannot be opened or read";
    if (path.empty() || !CBinaryFile::LoadFile(path, bytes, size))
        return 0;
    m_failure = "it is shorter than its 24-byte header";
    // Four bytes are enough to tell the kind of file. The full header length is tested after that,
    // so a short file of another kind is passed over and does not fail the folder.
    if (size < 4)
        return 0;
    // Another kind of SAI file: its block stays as it is.
    if (Int16At(bytes.get(), 0) != 1 || Int16At(bytes.get(), 2) != 1)
        return 1;
    if (size < kSaiHeaderBytes || index >= static_cast<int>(blocks.size()))
        return 0;
    const std::int32_t first = Int32At(bytes.get(), 8);
    const std::int32_t second = Int32At(bytes.get(), 12);
    // Every pixel must be in the file.
    m_failure = "its image counts are 0 or less, or its pixels need more bytes than it holds";
    // The cast makes the product 64 bits wide, where even the two largest 32-bit counts times 2
    // still fit. A 256 x 256 image needs 131072 bytes behind the 24 of the header.
    if (first < 1 || second < 1 ||
        static_cast<std::int64_t>(first) * second * 2 > static_cast<std::int64_t>(size - kSaiHeaderBytes))
        return 0;
    CVamasBlock& block = blocks[static_cast<std::size_t>(index)];
    SetUpFolderImageBlock(block, index, first, second);
    block.SetTechnique(m_technique);
    int count = 0;
    double* values = nullptr;
    block.GetOrdinateArray(0, count, values);
    for (int p = 0; p < count; ++p)
        values[p] = Int16At(bytes.get(), kSaiHeaderBytes + 2 * static_cast<std::size_t>(p));
    return 1;
}

// All images are read before anything is written, and the first bad one ends the conversion.
// conversion gets the output name only once the file is written, so on failure the caller still
// has its own string.
int CNistSTDFiles::ConvertAif(std::string& conversion)
{
    CVamasExp header;
    ReadImageFolderOptions(conversion, true, header);
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(conversion, mask, folder))
        return 0;
    // The .txt files are listed only if there is no .dat file, and the second listing then
    // replaces m_files_matched as well.
    m_file_list = ListFolderFiles(folder, ".dat", image_folder::kMaxFiles, false, &m_files_matched);
    const bool dat = !m_file_list.empty();
    if (!dat)
        m_file_list = ListFolderFiles(folder, ".txt", image_folder::kMaxFiles, false, &m_files_matched);
    const std::string selected = qx::TrimRight(conversion.substr(0, m_path_end));
    if (m_file_list.empty())
        return standard_formats::TellFailure(m_reporter, selected,
                                             "its folder holds no .dat or .txt image, so no VAMAS file was written");
    const int rows = m_image_rows > 0 ? m_image_rows : image_folder::kDefaultRows;
    const int columns = m_image_columns > 0 ? m_image_columns : image_folder::kDefaultColumns;
    header.SetExperimentMode(kModeMAPSV);
    header.SetScanMode(kScanMapping);
    // One slot per file from the start, so block i belongs to file i.
    std::vector<CVamasBlock> blocks(m_file_list.size());
    for (int i = 0; i < static_cast<int>(m_file_list.size()); ++i)
        if (AddAifImageBlock(header, blocks, i, rows, columns) == 0)
            return TellFileFailure(selected, i);
    const std::string output = OutputName(conversion, ".aif", m_path_end);
    if (CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1) == 0)
        return 0;
    standard_formats::TellLeftOut(m_reporter, selected, m_file_list.size(), m_files_matched,
                                  dat ? "\".dat\" images" : "\".txt\" images");
    conversion = output;
    return 1;
}

// Works like ConvertAif, but asks before taking more than one file and passes over .sai files of
// another kind.
int CNistSTDFiles::ConvertSaiFolder(std::string& conversion)
{
    CVamasExp header;
    ReadImageFolderOptions(conversion, false, header);
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(conversion, mask, folder))
        return 0;
    m_file_list = ListFolderFiles(folder, ".sai", image_folder::kMaxFiles, false, &m_files_matched);
    if (m_file_list.empty()) {
        m_reporter.Warn("Failed to find any SAI file in current directory.");
        return 0;
    }
    // A single file is converted without asking. Any answer but Yes ends here with 0, before any
    // file has been read.
    if (m_file_list.size() > 1 && m_reporter.Show(qx::Format("%d SAI files found in current directory.\nContinue?",
                                                             static_cast<int>(m_file_list.size())),
                                                  qx::MsgButtons::YesNo, qx::MsgIcon::None) != qx::MsgAnswer::Yes)
        return 0;
    header.SetExperimentMode(kModeMAPSV);
    header.SetScanMode(kScanMapping);
    std::vector<CVamasBlock> blocks(m_file_list.size());
    const std::string selected = qx::TrimRight(conversion.substr(0, m_path_end));
    for (int i = 0; i < static_cast<int>(m_file_list.size()); ++i)
        if (AddSaiImageBlock(header, blocks, i) == 0)
            return TellFileFailure(selected, i);
    // A file of another kind leaves its block without data, which no VAMAS
    // file can hold: it is left out.
    standard_formats::DropBlocksWithoutValues(blocks);
    if (blocks.empty())
        return standard_formats::TellFailure(
            m_reporter, selected,
            "no .sai file of its folder holds an image this program reads (its first two words 1 and 1), "
            "so no VAMAS file was written");
    const std::string output = OutputName(conversion, ".sai", m_path_end);
    if (CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1) == 0)
        return 0;
    standard_formats::TellLeftOut(m_reporter, selected, m_file_list.size(), m_files_matched, "\".sai\" images");
    conversion = output;
    return 1;
}
