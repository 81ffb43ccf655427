// The column converter: lists the files of the selected file's folder (or
// takes the one ".tsf" file), reads each block by block and writes all
// blocks into one VAMAS file.
#include "formats/standard/NistSTDFiles.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/ConversionFailure.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <exception>
#include <utility>

// Matching ignores case, and the result is sorted by lower-cased path before it is cut to limit,
// so the same files are kept whatever order the folder listing has. If given, matched receives the
// count before the cut, from which callers report how many files were left out.
std::vector<std::string> CNistSTDFiles::ListFolderFiles(const std::string& folder, std::string_view extension,
                                                        int limit, bool with_folders, std::size_t* matched)
{
    std::vector<std::pair<std::string, std::string>> found;
    for (const qx::CFolderEntry& entry : qx::ListFolder(folder)) {
        // Hidden files are listed like the others; a folder only when asked for.
        if ((entry.directory && !with_folders) || !qx::EndsWithNoCase(entry.name, extension))
            continue;
        std::string path = folder + "/" + entry.name;
        // std::move is only a cast here: path is emptied inside emplace_back, after ToLower has
        // already made the key from it.
        found.emplace_back(qx::ToLower(path), std::move(path));
    }
    // Pairs compare by key first and then by the real path, so names that differ only in case
    // still get a fixed order.
    std::sort(found.begin(), found.end());
    if (matched)
        *matched = found.size();
    // A negative limit counts as 0; cast directly to size_t it would become a huge number and
    // nothing would be cut.
    if (found.size() > static_cast<std::size_t>(std::max(limit, 0)))
        found.resize(static_cast<std::size_t>(std::max(limit, 0)));
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (auto& [key, path] : found)
        paths.push_back(std::move(path));
    return paths;
}

// The string holds the path and its options, with m_path_end marking where the path stops. The
// first file that fails ends the whole conversion with nothing written. Before the write,
// conversion is replaced by the output name, so messages from there on use the copy in selected.
int CNistSTDFiles::ConvertColumnFile(std::string& conversion, int mode)
{
    // A bare file name lies in the working folder.
    if (!conversion.empty() && qx::LastSeparator(conversion) == std::string::npos)
        conversion = "./" + conversion;
    CVamasExp header;
    if (!ReadColumnOptions(conversion, header))
        return standard_formats::TellFailure(m_reporter, qx::TrimRight(conversion.substr(0, m_path_end)),
                                             "its \"-expand\" option is not a number above 1 and at most "
                                             "50, so no VAMAS file was written");
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(conversion, mask, folder))
        return standard_formats::TellFailure(
            m_reporter, conversion, "its path names no folder of files to convert, so no VAMAS file was written");

    m_file_list.clear();
    m_files_matched = 0;
    std::string listed_as;
    // A ".tsf" path is cut right behind its extension, which drops the options: in "runs/a.tsf -x"
    // the match is at 6, so the first 10 characters are kept. The folder is not listed then.
    const std::size_t tsf = conversion.find(".tsf");
    const bool single = tsf != std::string::npos && tsf > 0;
    if (single) {
        m_file_list.push_back(conversion.substr(0, tsf + 4));
    } else {
        // The first extension with a match wins: a folder with both .dat and .txt files converts
        // only the .dat ones. m_files_matched and listed_as then belong to that same listing, as
        // the note on left-out files needs.
        for (const char* extension : {".dat", ".txt", ".csv"}) {
            m_file_list = ListFolderFiles(folder, extension, kMaxFiles, false, &m_files_matched);
            listed_as = extension;
            if (!m_file_list.empty())
                break;
        }
    }

    const std::string selected = qx::TrimRight(conversion.substr(0, m_path_end));
    if (m_file_list.empty())
        return standard_formats::TellFailure(
            m_reporter, selected, "its folder holds no .dat, .txt or .csv file, so no VAMAS file was written");
    // Slots are made as blocks come, never beyond kMaxBlocks.
    std::vector<CVamasBlock> blocks;
    // Slot of the last block kept, or -1 for none, so last + 1 is both the number of blocks and
    // the next free slot.
    int last = -1;
    int index = 0;
    int cut = -1;  // the file whose further blocks found no slot
    // A file is opened only while at least one slot is free. After the loop, index equals the
    // number of files opened, which the count of unread files below relies on.
    for (; index < static_cast<int>(m_file_list.size()) && last < kMaxBlocks - 1; ++index) {
        m_blocks_full = false;
        // Only kFailed stops here. A file that cannot be opened, or that ends within its header
        // lines, returns kFileEnded and the next one is tried.
        if (ReadColumnFile(header, blocks, index, last, mode) == kFailed)
            return standard_formats::TellFailure(
                m_reporter, selected,
                standard_formats::InFile(selected, m_file_list[static_cast<std::size_t>(index)],
                                         m_failure + ", so no VAMAS file was written"));
        if (m_blocks_full)
            cut = index;
    }
    if (last < 0)
        return standard_formats::TellFailure(
            m_reporter, selected,
            single ? "it holds no block of data, so no VAMAS file was written"
                   : "no file of its folder holds a block of data, so no VAMAS file was written");
    conversion = OutputName(conversion, ".dat", m_path_end);
    const int written = CVamasExp::WriteFile(conversion, header, last + 1, blocks, -1);
    if (written == 0)
        return 0;
    // The notes describe blocks that are in the output, so they wait until the write has
    // succeeded.
    for (const auto& [path, note] : m_dsims_notes)
        TellConversionNote(m_reporter, selected, standard_formats::InFile(selected, path, note));
    if (!single)
        standard_formats::TellLeftOut(m_reporter, selected, m_file_list.size(), m_files_matched,
                                      "\"" + listed_as + "\" files");
    // If the slots run out inside the third of five files, cut is 2, index is 3 and unread is 2.
    // If that file's last block exactly fills the last slot, cut stays -1 and only the two unread
    // files are named.
    const std::size_t unread = m_file_list.size() - static_cast<std::size_t>(index);
    if (cut >= 0 || unread > 0) {
        std::string left_out;
        if (cut >= 0)
            left_out = "the further blocks of " + qx::FileNamePart(m_file_list[static_cast<std::size_t>(cut)]);
        if (unread > 0)
            left_out += qx::Format("%s%zu further %s in name order", left_out.empty() ? "" : " and ", unread,
                                   unread == 1 ? "file" : "files");
        TellConversionNote(m_reporter, selected,
                           qx::Format("only the first %d blocks were converted: a conversion takes at most "
                                      "%d; %s were left out",
                                      kMaxBlocks, kMaxBlocks, left_out.c_str()));
    }
    return written;
}

// Any mode without a case of its own is read as a TSF block. Only the kModeIrl reader uses pass,
// which tells it the value column to take.
int CNistSTDFiles::ReadBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block, int mode, int pass)
{
    switch (mode) {
    case kModeIrr: return ReadIrrBlock(in, header, block);
    case kModeIrf: return ReadIrfBlock(in, header, block);
    case kModeIrm: return ReadIrmBlock(in, header, block);
    case kModeIrs: return ReadIrsBlock(in, header, block);
    case kModeIrl: return ReadIrlBlock(in, header, block, pass);
    default: return ReadTsfBlock(in, header, block);
    }
}

// Appends the blocks of one file behind slot last and moves last along. Exceptions are turned into
// kFailed with m_failure set, so the caller handles them like a rejected file.
int CNistSTDFiles::ReadColumnFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& last, int mode)
{
    if (index < 0 || index >= static_cast<int>(m_file_list.size()))
        return kFailed;
    const std::string& path = m_file_list[static_cast<std::size_t>(index)];
    std::string text;
    if (!ReadWholeFile(path, text)) {
        m_line_delimiter = '\n';
        return kFileEnded;
    }
    const std::string name = qx::FileNamePart(path);
    int result = kFileEnded;
    m_failure.clear();
    m_dsims_stop_line = 0;
    try {
        m_line_delimiter = ChooseLineDelimiter(text);
        CColumnStream in(text, m_line_delimiter, kMaxLine);
        std::string_view line;
        for (int h = 0; h < m_header_lines; ++h)
            if (!in.Line(line))
                return kFileEnded;
        // Marks where this file's blocks begin, so that the cycle times are worked out from this
        // file alone.
        const int first_slot = last + 1;
        int count = 1;
        int pass = 1;
        do {
            // The caller enters with a free slot, so this is met only after a block that returned
            // kMoreBlocks. That is why m_blocks_full means that the file had more to read.
            if (last + 1 >= kMaxBlocks) {
                m_blocks_full = true;
                break;
            }
            ++last;
            // Growing the vector can move its blocks, so the reference below is taken after the
            // resize and holds for this pass only.
            blocks.resize(static_cast<std::size_t>(last) + 1);
            CVamasBlock& block = blocks[static_cast<std::size_t>(last)];
            block.SetNumberOfExperimentalVariables(1);
            block.SetExperimentalVariableValueAt(0, index + 1);
            block.SetBlockIdentifier(name);
            block.SetSampleIdentifier(path);
            block.SetSpeciesLabel(qx::Format("%d", count));
            block.SetTransitionLabel(" ");
            if (m_dsims) {
                block.SetBlockIdentifier(qx::Format("Mass%d ", count) + name);
                block.SetSampleIdentifier(name);
                block.AddCommentLine(name);
                block.AddCommentLine(path);
                result = ReadDsimsProfileBlock(in, header, block, count == 1);
            } else {
                result = ReadBlock(in, header, block, mode, pass);
            }
            if (mode == kModeIrl && !m_dsims) {
                // Each pass reads the next value column from the first line on.
                in.Rewind();
                ++pass;
            }
            // A block ended before its first point is given back like no block.
            if (result == kNoBlock || result == kFailed || block.GetPointsPerOrdinate() <= 0) {
                // The slot and count are both reused by the next block, so labels stay
                // consecutive: after blocks 1 and 2, an empty one leaves 3 to its successor.
                blocks.pop_back();
                --last;
            } else {
                ++count;
            }
        } while (result == kMoreBlocks);
        // A mass's cycle time needs the first etch time of the block after it, so this has to wait
        // until all runs are read.
        if (m_dsims && result != kFailed)
            SetDsimsCycleTimes(header, blocks, first_slot, last);
        if (m_dsims && m_dsims_stop_line > 0)
            m_dsims_notes.emplace_back(path, qx::Format("line %d: a run does not begin with an etch time and a "
                                                        "count separated by white space, so the rest of the "
                                                        "file was not converted",
                                                        m_dsims_stop_line));
    } catch (const std::exception&) {
        m_reporter.Warn("System : Standard library error");
        m_failure = "it could not be read";
        return kFailed;
    } catch (...) {
        m_reporter.Warn("System : Unknown error");
        m_failure = "it could not be read";
        return kFailed;
    }
    if (result == kFailed) {
        // A reader rejects a file only for what it holds: a row that is no
        // data, too few points, or no usable step.
        if (m_failure.empty())
            m_failure = "its values could not be stored";
        return kFailed;
    }
    header.AddCommentLine("QuorRowLabel:" + path);
    return result;
}
