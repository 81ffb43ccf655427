// CInputFilter: members, reading the input, building blocks and writing
// the output.
#include "convert/InputFilter.h"

#include "app/ApplicationLinks.h"
#include "convert/ConvertPaths.h"
#include "platform/MemoryAdvice.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Largest text file a converter takes into memory.
constexpr std::uint64_t kMaxTextFile = 2ull << 30;

}  // namespace

// Both references are kept, not copied, so the settings and the reporter must outlive the filter.
CInputFilter::CInputFilter(CInputFilterSettings& settings, qx::IReporter& reporter)
    : m_settings(settings), m_reporter(reporter)
{
}

// Defaulted here and not in the header, because destroying the unique_ptr member needs the
// complete CVamasFile, which the header only declares.
CInputFilter::~CInputFilter() = default;

int CInputFilter::ReadText(const std::string& path, std::size_t limit)
{
    // SIZE_MAX lines selects the whole text: line ends are not counted and one read takes
    // everything up to the limit.
    return ReadLeadingLines(path, SIZE_MAX, limit);
}

// Clears m_text first, so a failure leaves no text of an earlier file. With a line count it reads
// chunk by chunk and may keep more lines than asked for.
int CInputFilter::ReadLeadingLines(const std::string& path, std::size_t lines, std::size_t limit)
{
    m_text.clear();
    if (path.empty())
        return kNotConverted;
    std::error_code ec;
    // With the error code this does not throw; a path that cannot be examined counts as no folder
    // and is left to the open below.
    if (std::filesystem::is_directory(path, ec)) {
        m_error_text = "it is a folder, not a file";
        return kNotConverted;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return kNotConverted;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 0)
        return kNotConverted;
    if (length < 1)
        return kNotThisFormat;
    // Both the file and the limit must exceed 2 GiB, so the first lines of a larger file can still
    // be read.
    if (static_cast<std::uint64_t>(length) > kMaxTextFile && limit > kMaxTextFile) {
        m_error_text = "it is larger than 2 GiB, more than a text file converts";
        return kNotConverted;
    }
    const std::size_t size = std::min(static_cast<std::size_t>(length), limit);
    // The whole text at once, or chunks until enough lines have come.
    const std::size_t chunk = lines == SIZE_MAX ? size : std::min<std::size_t>(size, 256 * 1024);
    std::size_t lf = 0, cr = 0;
    if (lines == SIZE_MAX && size >= qx::kLargeBufferBytes) {
        // Reserved before the advice, so that the advised buffer is the final one: the resize
        // below stays within this capacity and does not move it.
        m_text.reserve(size);
        qx::AdviseLargeBuffer(m_text.data(), size);
    }
    // LF and CR are counted apart, so "\r\n" is not taken for two lines. For 40 lines the reading
    // stops after the chunk that brings the 41st of either.
    while (m_text.size() < size && lf <= lines && cr <= lines) {
        const std::size_t old = m_text.size();
        const std::size_t want = std::min(chunk, size - old);
        m_text.resize(old + want);
        in.read(m_text.data() + old, static_cast<std::streamsize>(want));
        // After a short read the tail would be the zero bytes that resize put there, so the text
        // is dropped as a whole.
        if (in.gcount() != static_cast<std::streamsize>(want)) {
            m_text.clear();
            return kNotConverted;
        }
        if (lines != SIZE_MAX) {
            lf += static_cast<std::size_t>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(old), m_text.end(), '\n'));
            cr += static_cast<std::size_t>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(old), m_text.end(), '\r'));
        }
    }
    return kConverted;
}

// The count and labels are set before the ordinates are allocated, and the pointers are fetched
// last. They lead into the block's own storage, so they are valid no longer than the block.
bool CInputFilter::SetUpVariables(CVamasBlock& block, const std::vector<std::string>& labels, int points,
                                  std::vector<double*>& arrays)
{
    const int count = static_cast<int>(labels.size());
    block.SetNumberOfCorrespondingVariables(count);
    for (int v = 0; v < count; ++v)
        block.SetCorrespondingVariable(v, labels[static_cast<std::size_t>(v)], kUnitsDimensionless);
    block.AllocateOrdinates(points);
    arrays.assign(labels.size(), nullptr);
    for (int v = 0; v < count; ++v) {
        int n = 0;
        // A length other than `points` is refused, since callers index the arrays up to that
        // count.
        if (!block.GetOrdinateArray(v, n, arrays[static_cast<std::size_t>(v)]) || n != points ||
            arrays[static_cast<std::size_t>(v)] == nullptr)
            return false;
    }
    return true;
}

int CInputFilter::WriteMemberFile(std::string& path, std::string output)
{
    // m_vamas_file must be set here: it is used without a null check.
    if (m_vamas_file->GetNumberOfBlocks() < 1)
        return NoSpectra();
    if (output.empty())
        output = path + ".vms";
    m_vamas_file->SetReporter(m_reporter);
    const bool written = m_vamas_file->Write(output, GetAppProgressOwner()).Ok();
    // The outcome is taken before this, and the file is released after a failed write too.
    m_vamas_file.reset();
    if (!written)
        return kNoVamas;
    path = output;
    return kConverted;
}

int CInputFilter::NoSpectra()
{
    // A VAMAS file holds at least one block: a file without spectra gets a
    // reason and no file, never one that cannot be read back.
    m_error_text = "it holds no spectra, so no VAMAS file was written";
    return DropVamas(kBadValue);
}

int CInputFilter::NoVamasBlocks(int blocks)
{
    m_error_text = "no VAMAS file of " + std::to_string(blocks) + (blocks == 1 ? " block" : " blocks") +
                   " could be made";
    return DropVamas(kNoVamas);
}

// Pointers obtained through SetUpVariables dangle after this call.
int CInputFilter::DropVamas(int code)
{
    m_vamas_file.reset();
    return code;
}

int CInputFilter::Refuse(int code, std::string why)
{
    m_error_text = std::move(why);
    return DropVamas(code);
}

long long CInputFilter::LineNumberAt(std::size_t offset) const
{
    const std::size_t end = std::min(offset, m_text.size());
    return 1 + std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(end), m_line_end);
}

bool CInputFilter::LastLineUnended() const
{
    return !m_text.empty() && m_text.back() != '\n' && m_text.back() != '\r';
}

// In "1 2\n3 4" offset 4 gives true, but offset 3 gives false because it finds the line end. An
// offset past the end is clamped.
bool CInputFilter::InUnendedLastLine(std::size_t offset) const
{
    return LastLineUnended() && m_text.find_first_of("\r\n", std::min(offset, m_text.size())) == std::string::npos;
}

std::string CInputFilter::UnendedLastLineWarning() const
{
    return "line " + std::to_string(LineNumberAt(m_text.size())) +
           ", the last, has no line end: the file may be cut inside its last value";
}

bool CInputFilter::OnlyBlanksFrom(std::size_t offset) const
{
    return m_text.find_first_not_of(" \t\r\n", offset) == std::string::npos;
}

void CInputFilter::AddWarning(const std::string& text)
{
    m_warning_text += (m_warning_text.empty() ? "" : "; ") + text;
}

bool CInputFilter::RowsFitCutText(long long rows, std::size_t remaining)
{
    // Two bytes make the shortest line, a character and its end; the 1 added is for a last line
    // without an end. With 10 bytes left, held is 6 and up to 1048582 rows pass.
    const long long held = static_cast<long long>(remaining / 2) + 1;
    return rows <= held + std::max(held, 1LL << 20);
}

std::string CInputFilter::NameAndFolder(const std::string& path)
{
    const std::size_t separator = qx::LastSeparator(path);
    if (separator == std::string::npos || separator == 0)
        return path;
    return path.substr(separator + 1) + " Dir:" + path.substr(0, separator + 1);
}

std::string CInputFilter::StemVmsPath(const std::string& path)
{
    std::string output = path;
    const std::size_t dot = output.rfind('.');
    // Exactly three characters must follow the dot, with no separator among them: "run.txt"
    // becomes "run.vms", while "d.v/a" becomes "d.v/a.vms".
    if (dot != std::string::npos && dot + 4 == output.size() && qx::LastSeparator(output.substr(dot)) == std::string::npos)
        output.resize(dot);
    output += ".vms";
    // "run.vms" would give its own name, so it becomes "run.vms.vms".
    if (output == path)
        output = path + ".vms";
    return output;
}
