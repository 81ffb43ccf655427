// The separate-files layout of the TAB/CSV export: one numbered table file
// per block beside an index file that lists them. Block and sample
// identifiers enter the names with the characters that no file name may
// hold replaced by "#", so that no name leaves the chosen folder.
#pragma once

#include "geometry/BlockTransform.h"

#include <string>
#include <vector>

class CExportStream;
class CVamasFile;

class CSeparateTableFiles {
public:
    // Bits of the file-name code.
    enum { kIncludeSampleId = 1, kIncludeBlockId = 2, kNumberAsPrefix = 4 };

    // The base of the numbered names for a chosen path: the folder kept as
    // it is, the file name in lower case and cut before its first ".txt",
    // then its first ".csv", where those do not start it.
    static std::string BaseFromPath(const std::string& path);
    // The name of the file numbered `counter` (code outside 0..7 acts as 0).
    static std::string BuildFileName(const std::string& base, int code, int counter, const std::string& sample_id,
                                     const std::string& block_id, char separator);
    // `text` with ':', '*', '?', '"', '\', '/', '<', '>', '|' and NUL replaced by '#'.
    static std::string ReplaceNameCharacters(std::string text);

    // Writes the blocks' tables and lists them in `index`. 1 on success,
    // 0 when a block's arrays disagree (the blocks after it are not written).
    // A block file that cannot be written is named in the index and passed
    // over; `failed_files` counts them.
    static int Write(CVamasFile& file, const CBlockTransform& transform, CExportStream& index,
                     const std::string& base, int code, const std::vector<int>& blocks, int* failed_files = nullptr);
};
