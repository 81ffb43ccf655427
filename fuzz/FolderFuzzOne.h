// Helpers of the fuzz targets whose readers take a folder of files (or one
// file beside others): the input is cut into parts at each "QXFZ", each
// part becomes one file of a fresh scratch folder, the reader's entry runs
// on it, and every VAMAS file it leaves there must read back with as many
// values per variable as its blocks say.
#pragma once

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace folderfuzz {

// The input cut at each "QXFZ", at most `most` parts (the last takes the rest).
inline std::vector<std::string_view> Parts(const std::uint8_t* data, std::size_t size, std::size_t most)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < most) {
        const std::size_t at = all.find("QXFZ", start);
        if (at == std::string_view::npos)
            break;
        parts.push_back(all.substr(start, at - start));
        start = at + 4;
    }
    parts.push_back(all.substr(start));
    return parts;
}

// An empty scratch folder of this process, made anew on every call.
inline std::string FreshFolder(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    const std::filesystem::path folder = std::filesystem::path(dir != nullptr ? dir : "/tmp") /
                                         ("quorxps-fuzz-" + std::to_string(getpid())) / name;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    return folder.string();
}

inline bool Write(const std::string& path, std::string_view bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Every ".vms" file under `folder` reads back consistent (or not at all:
// then it was never a whole VAMAS file, which no writer leaves).
inline bool WrittenFilesConsistent(const std::string& folder)
{
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".vms")
            continue;
        CVamasFile file;
        if (!file.Read(it->path().string(), 0))
            return false;
        for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
            const CVamasBlock* block = file.GetBlock(b);
            const int points = block->GetPointsPerOrdinate();
            for (int v = 0; v < block->GetNumberOfCorrespondingVariables() && points > 0; ++v) {
                int count = 0;
                const double* values = nullptr;
                if (block->GetOrdinateArray(v, count, values) == 0 || count != points)
                    return false;
            }
        }
    }
    return true;
}

}  // namespace folderfuzz
