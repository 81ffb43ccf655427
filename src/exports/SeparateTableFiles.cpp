/*
 * Writes one table file per block and lists the file names in an index stream that the caller has
 * opened. Write builds each name from the base, the running number and the identifiers, enters it
 * in the index, and lets CSpectraTableWriter fill the file through an atomic writer that is
 * committed or discarded. The separator of the index is used for the block files too and decides
 * their extension.
 */
#include "exports/SeparateTableFiles.h"

#include "exports/ExportStream.h"
#include "exports/SpectraTableWriter.h"
#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace {

// Trimmed, with inner blanks replaced by "_".
std::string NamePart(const std::string& text)
{
    // Trimming comes before the replacement, so outer blanks leave no underscores and a text of
    // blanks becomes empty, which BuildFileName treats as a missing identifier.
    std::string part = qx::Trim(text);
    for (char& c : part)
        if (c == ' ')
            c = '_';
    return part;
}

// Gives the position just after the last "/", or 0 without one: "out/run" gives 4. Backslashes do
// not count as folder separators here.
std::size_t NameStart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

// For example, "Data/Run.TXT.csv" becomes "Data/run": the name is lowered first, which is why the
// search also finds extensions in capitals.
std::string CSeparateTableFiles::BaseFromPath(const std::string& path)
{
    const std::size_t start = NameStart(path);
    std::string name = qx::ToLower(path.substr(start));
    for (const char* ext : {".txt", ".csv"}) {
        const std::size_t at = name.find(ext);
        if (at != std::string::npos && at > 0)
            name.erase(at);
    }
    return path.substr(0, start) + name;
}

std::string CSeparateTableFiles::ReplaceNameCharacters(std::string text)
{
    for (char& c : text)
        if (c == ':' || c == '*' || c == '?' || c == '"' || c == '\\' || c == '/' || c == '<' || c == '>' ||
            c == '|' || c == '\0')
            c = '#';
    return text;
}

// With base "out/run", counter 7, sample "A 1", block "C 1s" and a comma, code 0 gives
// "out/run0007.csv", code 3 "out/run_A_1_C_1s_0007.csv" and code 4 "out/0007_run.csv".
std::string CSeparateTableFiles::BuildFileName(const std::string& base, int code, int counter,
                                               const std::string& sample_id, const std::string& block_id,
                                               char separator)
{
    const std::string number = qx::Format("%.4d", counter);
    const std::string ext = separator == ',' ? ".csv" : ".txt";
    const std::string sample = NamePart(ReplaceNameCharacters(sample_id));
    const std::string block = NamePart(ReplaceNameCharacters(block_id));
    const std::size_t start = NameStart(base);
    const std::string folder = base.substr(0, start);
    const std::string stem = base.substr(start);
    if (code < 0 || code > 7)
        code = 0;
    // Codes 3 and 7 fall back to the short form only for a missing sample identifier.
    const bool with_sample = (code & kIncludeSampleId) != 0;
    const bool with_block = (code & kIncludeBlockId) != 0;
    const bool short_form = (with_sample && sample.empty()) || (with_block && !with_sample && block.empty());
    std::string middle;
    if (!short_form) {
        if (with_sample)
            middle += sample + "_";
        if (with_block)
            middle += block + "_";
    }
    // The number has to go between folder and file name, which is why the base was split above.
    if ((code & kNumberAsPrefix) != 0)
        return folder + number + "_" + middle + stem + ext;
    if (middle.empty())
        return base + number + ext;
    return base + "_" + middle + number + ext;
}

int CSeparateTableFiles::Write(CVamasFile& file, const CBlockTransform& transform, CExportStream& index,
                               const std::string& base, int code, const std::vector<int>& blocks, int* failed_files)
{
    int counter = 1;
    int failed = 0;
    const char separator = index.GetSeparator();
    for (int block_index : blocks) {
        const CVamasBlock* block = file.GetBlock(block_index);
        if (block == nullptr)
            continue;
        const std::string name =
            BuildFileName(base, code, counter, block->GetSampleIdentifier(), block->GetBlockIdentifier(), separator);
        // The number is used up even if the file then cannot be opened, so a failure leaves a gap
        // and does not shift later names. Indices without a block take no number.
        ++counter;
        index.TextCell(name).Eol();

        qx::CAtomicFileWriter writer(name);
        if (!writer.Open()) {
            ++failed;
            continue;
        }
        CExportStream out(separator);
        out.SetWriter(&writer);
        CSpectraTableWriter tables(file, transform, out);
        const int result = tables.WriteBlockTable(block_index, &index);
        // Files committed for earlier blocks stay in place; just the current one is thrown away.
        if (result == 0) {
            writer.Discard();
            if (failed_files != nullptr)
                *failed_files = failed;
            return 0;
        }
        // Text still held by the stream must reach the writer before the commit, or it would be
        // missing from the file.
        out.Flush();
        if (!writer.Commit())
            ++failed;
    }
    if (failed_files != nullptr)
        *failed_files = failed;
    return 1;
}
