// Scratch files of the fuzz targets: one per process under $TMPDIR (or /tmp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline std::string FuzzScratchPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/quorxps-fuzz-" + std::to_string(getpid()) + "-" + name;
}

// Writes the input bytes to `path`; false when the file cannot be written.
inline bool WriteFuzzInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}
